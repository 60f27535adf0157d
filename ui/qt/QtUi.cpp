#include "ui/qt/QtUi.h"

#include <QApplication>

#include "ui/qt/QX_AnswerYes.h"
#include "ui/qt/QX_DisplayMessage.h"
#include "ui/qt/QX_Wait.h"
#include "ui/BoxDesigns.h"

namespace ui {

QtUi::QtUi(RecoveryDialog recovery_dialog) : recovery_dialog_(std::move(recovery_dialog)) {}

void QtUi::ShowMessageBox(std::int32_t kind, const std::string& text) {
  if (QuitRequested()) return;
  const WaitWindowHidden no_wait_window;
  RunMessageBox(kind, text);
}

bool QtUi::ShowInformationOffering(const std::string& text, const std::string& action) {
  if (QuitRequested()) return false;
  const WaitWindowHidden no_wait_window;
  return RunMessageBoxOffering(text, action);
}

bool QtUi::AskQuestion(std::int32_t kind, const std::string& text) {
  if (QuitRequested()) return false;
  const WaitWindowHidden no_wait_window;
  return RunQuestionBox(kind, text);
}

bool QtUi::AskRecovery(const RecoveryOffer& offer) {
  if (QuitRequested() || !recovery_dialog_) return false;
  return recovery_dialog_(offer);
}

void QtUi::ShowLockWait(const std::string& file_block) { SetWaitNote(LockWaitNote(file_block)); }

void QtUi::RequestQuit() {
  Ui::RequestQuit();
  // Before the main loop runs, a quit would be forgotten (the loop resets it
  // when it starts): RunMainLoop reads the flag instead.
  if (main_loop_running_) QCoreApplication::exit(0);
}

void QtUi::EndOperation() {
  if (!main_window_closed_ && main_window_closer_) {
    // Marked first: the close steps may fail and end an operation themselves.
    main_window_closed_ = true;
    main_window_closer_();
  }
  throw OperationEnded{};
}

void QtUi::SetMainWindowCloser(std::function<void()> closer) {
  main_window_closer_ = std::move(closer);
  main_window_closed_ = false;  // a main window opened again (after a repair at the start) closes once more
}

int QtUi::RunMainLoop() {
  if (QuitRequested()) return 0;
  main_loop_running_ = true;
  const int result = QApplication::exec();
  main_loop_running_ = false;
  return result;
}

}  // namespace ui

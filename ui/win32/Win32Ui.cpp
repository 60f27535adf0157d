#include "ui/win32/Win32Ui.h"

#include "ui/win32/Form.h"
#include "ui/win32/QX_AnswerYes.h"
#include "ui/win32/QX_DisplayMessage.h"
#include "ui/win32/QX_Wait.h"
#include "ui/BoxDesigns.h"

namespace ui::win32 {

Win32Ui::Win32Ui(RecoveryDialog recovery_dialog) : recovery_dialog_(std::move(recovery_dialog)) {}

namespace {

// For the life of a box: the wait window out of its way, and afterwards the
// keyboard focus back on the control that had it (the system gives the
// activation back to the window, not the focus to its control).
class AroundABox {
 public:
  AroundABox() : focused_(::GetFocus()) {}
  ~AroundABox() {
    if (focused_ != nullptr && ::IsWindow(focused_) && ::IsWindowVisible(focused_)) ::SetFocus(focused_);
  }
  AroundABox(const AroundABox&) = delete;
  AroundABox& operator=(const AroundABox&) = delete;

 private:
  HWND focused_;
  WaitWindowHidden no_wait_window_;
};

}  // namespace

void Win32Ui::ShowMessageBox(std::int32_t kind, const std::string& text) {
  if (QuitRequested()) return;
  const AroundABox around;
  RunMessageBox(kind, text);
}

bool Win32Ui::AskQuestion(std::int32_t kind, const std::string& text) {
  if (QuitRequested()) return false;
  const AroundABox around;
  return RunQuestionBox(kind, text);
}

bool Win32Ui::ShowInformationOffering(const std::string& text, const std::string& action) {
  if (QuitRequested()) return false;
  const AroundABox around;
  return RunMessageBoxOffering(text, action);
}

bool Win32Ui::AskRecovery(const RecoveryOffer& offer) {
  if (QuitRequested() || !recovery_dialog_) return false;
  const AroundABox around;
  return recovery_dialog_(offer);
}

void Win32Ui::ShowLockWait(const std::string& file_block) { SetWaitNote(LockWaitNote(file_block)); }

void Win32Ui::RequestQuit() {
  Ui::RequestQuit();
  if (main_loop_running_) ::PostQuitMessage(0);
}

void Win32Ui::EndOperation() {
  if (!main_window_closed_ && main_window_closer_) {
    // Marked first: the close steps may fail and end an operation themselves.
    main_window_closed_ = true;
    main_window_closer_();
  }
  throw OperationEnded{};
}

void Win32Ui::SetMainWindowCloser(std::function<void()> closer) {
  main_window_closer_ = std::move(closer);
  main_window_closed_ = false;  // a main window opened again (after a repair at the start) closes once more
}

int Win32Ui::RunMainLoop() {
  if (QuitRequested()) return 0;
  main_loop_running_ = true;
  const int result = RunMessageLoop();
  main_loop_running_ = false;
  return result;
}

}  // namespace ui::win32

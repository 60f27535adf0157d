// The Ui of the Windows window program: shows the message box, the question
// box and the recovery dialog as Win32 forms (the Qt program's ui::QtUi on
// the other toolkit).
//
// Once the end of the application has been requested, every box and dialog
// answers "cancel" at once without being shown, and the main loop is left as
// soon as it is reached (RunMainLoop). EndOperation closes the main window
// once, through the closer the window program sets, then unwinds the failed
// operation with ui::OperationEnded.
//
// Window thread only.
#pragma once

#include <functional>

#include "ui/Ui.h"

namespace ui::win32 {

// The recovery dialog: true only when the user agreed to move the temporary
// file back (the dialog lives in filer/win32/).
using RecoveryDialog = std::function<bool(const RecoveryOffer&)>;

class Win32Ui : public Ui {
 public:
  // Without a recovery dialog every recovery offer is answered "No".
  explicit Win32Ui(RecoveryDialog recovery_dialog = {});

  void ShowMessageBox(std::int32_t kind, const std::string& text) override;
  bool AskQuestion(std::int32_t kind, const std::string& text) override;
  bool AskRecovery(const RecoveryOffer& offer) override;
  bool ShowInformationOffering(const std::string& text, const std::string& action) override;
  // The window offers the vendor file's repair after a failure that calls for it.
  bool OffersRepair() const override { return true; }
  // The wait window names the file waited for.
  void ShowLockWait(const std::string& file_block) override;
  // Sets the flag; when the main loop is running, also posts the quit
  // message that leaves it.
  void RequestQuit() override;
  // Runs the main window's closer (at most once in the process), then throws
  // OperationEnded.
  [[noreturn]] void EndOperation() override;

  // Also after an earlier close: the window was opened again.
  void SetMainWindowCloser(std::function<void()> closer);
  void MainWindowOpenedAgain() override { main_window_closed_ = false; }

  // The main loop: 0 at once when the end of the application was requested
  // before it was reached, else the thread's message loop until WM_QUIT.
  int RunMainLoop();

 private:
  RecoveryDialog recovery_dialog_;
  std::function<void()> main_window_closer_;
  bool main_window_closed_ = false;
  bool main_loop_running_ = false;
};

}  // namespace ui::win32

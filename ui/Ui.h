// The Ui port: the one way logic code talks to the user.
//
// Logic that must tell or ask the user (the failure report of the data-access
// wrapper, the lock-conflict question, the recovery checks, the import run's
// final message) calls the plain procedures of ui/Messages.h (`ShowError`,
// `AskYesNo` ...). Those forward to one process-wide `Ui` object:
//   - the window program installs one that shows the real Qt forms;
//   - tests install a scripted one that records what was shown and answers
//     questions from a script;
//   - the command-line importer installs a console one.
//
// Texts are code page 874 bytes throughout.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// Kinds of the message box.
enum MessageKind : std::int32_t { kInformation = 1, kError = 2, kWarning = 3 };
// Kinds of the question box.
enum QuestionKind : std::int32_t { kQuestion = 1, kQuestionWarning = 2 };

// One left-over repair file found before a fileblock is opened, as the
// recovery dialog shows it: the three texts of its bold labels.
struct RecoveryOffer {
  std::string file_name;     // the ".SAV" or ".IX~" file, e.g. "GLFILE01.SAV"
  std::string saved_size;    // its size, e.g. "100,000 byte(s)" (index files: "100,000")
  std::string regular_size;  // the size of the ".DAT" or ".IX" file beside it, same form
  // What each side holds (records, last change), one line per file, shown
  // after the question; empty when not known.
  std::string details{};
  // No rather than Yes answers Enter: the saved file is older, holds fewer
  // records, or cannot be put back.
  bool no_by_default = false;
};

// Thrown by `EndOperation` and caught at the event-handler boundary (or the
// command-line main): unwinds the failed operation so that none of its later
// steps runs. Not an error report: the report was shown before.
struct OperationEnded {};

// Callers use the procedures of ui/Messages.h rather than these methods:
// they apply the question mark rule and answer "cancel" themselves once the
// end of the application has been requested.
class Ui {
 public:
  virtual ~Ui() = default;
  virtual void ShowMessageBox(std::int32_t kind, const std::string& text) = 0;
  // True only when the user chose "Yes".
  virtual bool AskQuestion(std::int32_t kind, const std::string& text) = 0;
  // The recovery dialog: true when the user agreed to move the file back.
  virtual bool AskRecovery(const RecoveryOffer& offer) = 0;
  // An information box with a second button beside "OK" captioned `action`
  // (code page 874): true only when that button closed it. A Ui without such
  // a box shows the plain information box.
  virtual bool ShowInformationOffering(const std::string& text, const std::string& /*action*/) {
    ShowMessageBox(kInformation, text);
    return false;
  }
  // The request to end the application ("post the quit message"): every modal
  // dialog opened afterwards returns "cancel" at once.
  virtual void RequestQuit() { quit_requested_ = true; }
  bool QuitRequested() const { return quit_requested_; }
  // Closes the main window once (its close steps write the files back), then
  // throws OperationEnded.
  virtual void EndOperation() = 0;
  // The main window that EndOperation closed is open again (the vendor file
  // repaired from the box after a failed import): the next EndOperation
  // closes it once more.
  virtual void MainWindowOpenedAgain() {}
  // A lock conflict on the fileblock `file_block` is being waited out (the
  // wait window says so); an empty name: the wait is over.
  virtual void ShowLockWait(const std::string& file_block) {}
  // True when the program offers the vendor file's repair itself after a
  // failure that calls for it (the window programs): the failure report then
  // does not send the user to the command line.
  virtual bool OffersRepair() const { return false; }
  // False when the answers are given in advance rather than by somebody
  // watching (the command line): a question asked again and again then needs
  // a bound of its own.
  virtual bool Attended() const { return true; }

 protected:
  bool quit_requested_ = false;
};

// The installed Ui; a console one (questions answered "No") when nothing
// was installed.
Ui& CurrentUi();
// Installs `ui` (not owned; nullptr restores the default); returns the previous one.
Ui* SetUi(Ui* ui);

// Installs a Ui for the lifetime of this object and restores the previous
// one afterwards (tests, the command-line main).
class ScopedUi {
 public:
  explicit ScopedUi(Ui& ui) : previous_(SetUi(&ui)) {}
  ~ScopedUi() { SetUi(previous_); }
  ScopedUi(const ScopedUi&) = delete;
  ScopedUi& operator=(const ScopedUi&) = delete;

 private:
  Ui* previous_;
};

}  // namespace ui

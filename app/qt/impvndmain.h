// The main window of the vendor import (TForm1).
//
// Design (client area 459 x 118, fixed border, no maximise box, centred):
//   Label1      "*** WARNING: FOR TECHNICAL SUPPORT ONLY! ***"  red, bold, 12 px, at 70,97
//   Label3      "V 1.02"                                        11 px, at 418,97
//   Label2      "**INCLUDE FIX**" (emptied at start)            red, bold, right-aligned, 346,13 107 x 14
//   cxLabel2    "File to import (.csv):"                        at 8,13
//   Inp_2       the sheet's path, with an ellipsis button       at 8,32, width 441
//   cxButton1   "Import": default button, disabled at start     at 141,65, 85 x 25
//   cxButton2   "Exit"                                          at 233,65, 85 x 25
// The sheet grid is not a widget: the window holds it as data.
//
// The window sees every key first: Ctrl+Alt+F12 (exactly) toggles Label2 and
// is consumed; Enter and Ctrl+Enter act by the focused control as
// app/MainWindowRules.h decides; every other key passes on. Typing into the
// file field disables "Import" until the typed path is loaded (Enter).
//
// Life: FormCreate runs the start-up (company choice, the company session);
// closing the window, whatever closes it, runs the close steps once and ends
// the program (the main loop), but only once the import's handler has shown
// its last box when the close came during an import (a No to the lock
// question, a failure report). After a failure that the vendor file's repair
// from the box mended (app/ImportEnding.h) the window is shown again instead.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "app/ImportOutcome.h"
#include "app/MainWindowRules.h"
#include "app/SheetGrid.h"
#include "app/SheetLoading.h"
#include "platform/environment.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class TForm1 : public QWidget {
 public:
  // Asks the user for a company: its data directory (code page 874), or
  // nothing when the user left the dialog.
  using CompanyChooser = std::function<std::optional<std::string>()>;
  // Asks the user for the sheet file: its full path, or nothing on cancel.
  using SheetChooser = std::function<std::optional<std::string>(QWidget& parent)>;

  TForm1();

  // How the start-up ended.
  enum class Start {
    kReady,        // show the window and run the main loop
    kExit,         // end now without the close steps (no company, no APINFO.DAT, ...)
    kClosed,       // a failure report ended the program; the close steps have run
  };
  Start FormCreate(const CompanyChooser& choose_company);

  void SetSheetChooser(SheetChooser chooser) { choose_sheet_ = std::move(chooser); }
  // The clock that stamps the report's name (tests fix it).
  using Clock = std::function<platform::LocalClock()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  // The milliseconds clock that paces the progress repaints (tests drive it).
  void SetProgressClock(std::function<std::uint64_t()> clock) { progress_clock_ = std::move(clock); }
  // The chosen company's name, for the question before writing.
  void SetCompanyName(std::string name) { company_name_ = std::move(name); }
  // The program's exit code: 0, or what an import's ending set
  // (app/ImportJob.h).
  int ExitCode() const { return exit_code_; }

  // Event handlers, named after their controls.
  void cxButtonEdit1PropertiesButtonClick();
  void cxButton1Click();
  void cxButton2Click() { close(); }

  // A request to end the program (terminate, hang-up at log-off) seen by the
  // main loop: the window closes as by "Exit", so that every file is written
  // back. While the import runs it does nothing: the run itself stops
  // between two rows and then closes the window.
  void CloseOnInterrupt() {
    if (!importing_) close();
  }
  bool Importing() const { return importing_; }

  const SheetGrid& Grid() const { return AdvStringGrid1; }

  // The controls, for the program's own tests.
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* cxLabel2 = nullptr;
  QLineEdit* Inp_2 = nullptr;
  QToolButton* Inp_2Button = nullptr;  // the field's "..." button
  QPushButton* cxButton1 = nullptr;
  QPushButton* cxButton2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // Enter and Ctrl+Enter by the focused control (MainWindowRules.h); true
  // when the key was used.
  bool EnterKeyDown(const QWidget& target, Qt::KeyboardModifiers modifiers);
  MainWindowFocus Focus(const QWidget& focused) const;
  // Loads the path typed into the file field, with the checks of a choice.
  void LoadTypedPath();
  void FormClose();
  bool RepairOffered(const std::string& directory);
  // Loads the sheet `path` and sets "Import" and the file field by the outcome.
  void LoadSheet(const std::string& path);
  // Sets "Import", the file field and the focus by a load's outcome, after
  // its message.
  void ApplyLoad(const SheetLoadResult& loaded);
  // The end of the import's handler: the program ends here when the window
  // was closed during it (the last box is shown first).
  void EndImportHandler();

  SheetGrid AdvStringGrid1;
  SheetChooser choose_sheet_;
  Clock clock_;
  std::function<std::uint64_t()> progress_clock_;  // empty: the system's
  std::string loaded_sheet_;  // the path of the sheet accepted last
  std::string company_name_;
  std::string company_dir_;
  int exit_code_ = 0;
  bool closed_ = false;
  bool importing_ = false;
  bool in_import_handler_ = false;  // from "Import" to its last box
  bool field_edited_ = false;  // the file field was typed into since the last load
};

// The file-open dialog of the sheet (OpenDialog1): the filters "*.txt; *.csv"
// and "*.*", an existing file required, the current directory unchanged.
std::optional<std::string> ShowOpenDialog1(QWidget& parent);

}  // namespace app

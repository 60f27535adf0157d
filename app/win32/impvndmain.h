// The main window of the vendor import (TForm1) as a Win32 form: the same
// design, keys and behaviour as the other toolkit's (app/qt/impvndmain.h);
// what it decides comes from app/MainWindowRules.h and app/ImportJob.h.
//
// Design (client area 459 x 118 designed pixels, fixed border, system menu
// and minimise box, no maximise box, centred):
//   Label1      "*** WARNING: FOR TECHNICAL SUPPORT ONLY! ***"  red, bold, 12 px, at 70,97
//   Label3      "V 1.02"                                        11 px, at 418,97
//   Label2      "**INCLUDE FIX**" (emptied at start)            red, bold, right-aligned, 346,13 107 x 14
//   cxLabel2    "File to import (.csv):"                        at 8,13
//   Inp_2       the sheet's path (8,32, 420 x 23) and its "..." button
//               (428,32, 21 x 23): together the designed 441-pixel field
//   cxButton1   "Import": default button, disabled at start     at 141,65, 85 x 25
//   cxButton2   "Exit"                                          at 233,65, 85 x 25
// Tab order: the field, "...", "Import", "Exit".
//
// The window sees every key first: Ctrl+Alt+F12 (exactly) toggles Label2 and
// is consumed; Enter and Ctrl+Enter act by the focused control as
// app/MainWindowRules.h decides. Typing into the field disables "Import"
// until the typed path is loaded (Enter). "..." opens the system's file
// dialog.
//
// Life: FormCreate runs the start-up (company choice, the company session);
// Close, whatever asks for it, runs the close steps once and ends the main
// loop (when it comes during an import, the window is hidden and goes once
// the import's last box is shown; after a failure that the vendor file's
// repair from the box mended, app/ImportEnding.h, it is shown again instead).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/MainWindowRules.h"
#include "app/SheetGrid.h"
#include "app/SheetLoading.h"
#include "platform/environment.h"
#include "ui/win32/Form.h"

namespace app::win32 {

inline constexpr wchar_t kMainWindowClass[] = L"TForm1";

class TForm1 : public ui::win32::Form {
 public:
  // The company's data directory (code page 874), or nothing when the user
  // left the dialog.
  using CompanyChooser = std::function<std::optional<std::string>()>;
  // The sheet's full path, or nothing on cancel.
  using SheetChooser = std::function<std::optional<std::string>(HWND owner)>;

  static constexpr int kImportId = 1;
  static constexpr int kExitId = 2;
  static constexpr int kFieldId = 10;
  static constexpr int kEllipsisId = 11;

  TForm1();

  enum class Start { kReady, kExit, kClosed };
  Start FormCreate(const CompanyChooser& choose_company);
  // Shows the window centred with the focus in the file field.
  void Show();
  // Closes the window: the close steps once, then the main loop ends.
  void Close();

  void SetSheetChooser(SheetChooser chooser) { choose_sheet_ = std::move(chooser); }
  void SetClock(std::function<platform::LocalClock()> clock) { clock_ = std::move(clock); }
  // The milliseconds clock that paces the progress repaints (tests drive it).
  void SetProgressClock(std::function<std::uint64_t()> clock) { progress_clock_ = std::move(clock); }
  // The chosen company's name, for the question before writing.
  void SetCompanyName(std::string name) { company_name_ = std::move(name); }
  // The program's exit code: 0, or what an import's ending set
  // (app/ImportJob.h).
  int ExitCode() const { return exit_code_; }

  // A request to end the program seen by the main loop: the window closes
  // as by "Exit" (not while the import runs: the run stops between two rows
  // and closes the window itself). A close asked for by the user during the
  // import (Alt+F4, the close box) is asked about first (OnCloseBox).
  void CloseOnInterrupt() {
    if (!importing_) Close();
  }

  const SheetGrid& Grid() const { return AdvStringGrid1; }

  HWND Label1, Label2, Label3, cxLabel2, Inp_2, Inp_2Button, cxButton1, cxButton2;

 protected:
  void OnCommand(int id, int notification, HWND control) override;
  bool KeyPreview(const MSG& message) override;
  void OnEscape() override {}
  void OnCloseBox() override;
  COLORREF LabelColour(HWND control) override;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void BuildControls();
  // Enter on `target`, the control the key was sent to: the one that had the
  // focus when the key was pressed (the focus may have moved since, when the
  // window manager activates the window late).
  bool EnterKeyDown(bool ctrl, HWND target);
  MainWindowFocus FocusOn(HWND control) const;
  void cxButtonEdit1PropertiesButtonClick();
  void cxButton1Click();
  void LoadTypedPath();
  void LoadSheet(const std::string& path);
  // Sets "Import", the file field and the focus by a load's outcome, after
  // its message.
  void ApplyLoad(const SheetLoadResult& loaded);
  // The end of the import's handler: the main loop is left here when the
  // window was closed during it (the last box is shown first).
  void EndImportHandler();
  void SetField(const std::string& text);
  void FormClose();
  bool RepairOffered(const std::string& directory);

  SheetGrid AdvStringGrid1;
  SheetChooser choose_sheet_;
  std::function<platform::LocalClock()> clock_;
  std::function<std::uint64_t()> progress_clock_;  // empty: the system's
  std::string loaded_sheet_;
  std::string company_name_;
  std::string company_dir_;
  int exit_code_ = 0;
  bool closed_ = false;
  bool importing_ = false;
  bool in_import_handler_ = false;  // from "Import" to its last box
  bool field_edited_ = false;
  bool setting_field_ = false;  // the program, not the user, changes the field
};

// The file-open dialog of the sheet (OpenDialog1): the system's own, with the
// filters "*.txt; *.csv" and "*.*", an existing file required, the current
// directory unchanged.
std::optional<std::string> ShowOpenDialog1(HWND owner);

}  // namespace app::win32

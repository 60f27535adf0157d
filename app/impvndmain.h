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
// is consumed; every other key passes on.
//
// Life: FormCreate runs the start-up (company choice, the company session);
// closing the window, whatever closes it, runs the close steps once.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "app/SheetGrid.h"

class QLabel;
class QLineEdit;
class QPushButton;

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

  // Event handlers, named after their controls.
  void cxButtonEdit1PropertiesButtonClick();
  void cxButton1Click();
  void cxButton2Click() { close(); }

  const SheetGrid& Grid() const { return AdvStringGrid1; }

  // The controls, for the program's own tests.
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* cxLabel2 = nullptr;
  QLineEdit* Inp_2 = nullptr;
  QPushButton* cxButton1 = nullptr;
  QPushButton* cxButton2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void FormClose();
  void ImportRows();

  SheetGrid AdvStringGrid1;
  SheetChooser choose_sheet_;
  bool closed_ = false;
};

// The file-open dialog of the sheet (OpenDialog1): the filters "*.txt; *.csv"
// and "*.*", an existing file required, the current directory unchanged.
std::optional<std::string> ShowOpenDialog1(QWidget& parent);

}  // namespace app

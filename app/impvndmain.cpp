/*
 * Runs the import window: start-up opens a company session, a chosen sheet is loaded into the
 * grid, and the Import button sends that grid to the vendor import. Import becomes available only
 * once a loaded sheet's header has been accepted. After a finished run the window tells the user
 * and closes itself. The closed_ flag is shared by start-up and closing, so that the company
 * session is not closed a second time.
 */
#include "app/impvndmain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/CompanySession.h"
#include "app/VendorImport.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"
#include "ui/forms/DesignFont.h"
#include "ui/forms/FormParts.h"
#include "ui/forms/FormText.h"
#include "ui/forms/QX_Wait.h"

namespace app {
namespace {

constexpr int kClientWidth = 459;
constexpr int kClientHeight = 118;

QLabel* MakeLabel(QWidget& parent, const char* text, int left, int top, int pixel_height, bool bold, bool red) {
  auto* label = new QLabel(ui::ToQString(platform::Utf8ToCp874(text)), &parent);
  QFont font = ui::DesignFont();
  font.setPixelSize(pixel_height);
  font.setBold(bold);
  label->setFont(font);
  if (red) label->setStyleSheet("color: red");
  label->move(left, top);
  // Sizing comes last because it depends on both the text and the font set above.
  label->adjustSize();
  return label;
}

QPushButton* MakeButton(QWidget& parent, const char* caption, int left) {
  auto* button = new QPushButton(caption, &parent);
  button->setGeometry(left, 65, 85, 25);
  return button;
}

// The toolkit's standard report of an unexpected error: an error box with
// the error's text.
void ReportUnexpected(const std::string& text) { ui::ShowError(text); }

}  // namespace

TForm1::TForm1() {
  setWindowTitle("Form1");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  setFont(ui::DesignFont());
  // The controls must exist before the event filter is installed, since the key handler reads
  // Label2.
  BuildControls();
  choose_sheet_ = ShowOpenDialog1;
  // KeyPreview: the window sees every key before the focused control.
  qApp->installEventFilter(this);
}

void TForm1::BuildControls() {
  Label1 = MakeLabel(*this, "*** WARNING: FOR TECHNICAL SUPPORT ONLY! ***", 70, 97, 12, true, true);
  Label3 = MakeLabel(*this, "V 1.02", 418, 97, 11, false, false);
  Label2 = MakeLabel(*this, "**INCLUDE FIX**", 346, 13, 12, true, true);
  // A fixed box replaces the fitted size, so the right-aligned text ends at 346 + 107 = 453, 6
  // pixels inside the 459 wide client area.
  Label2->setGeometry(346, 13, 107, 14);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cxLabel2 = MakeLabel(*this, "File to import (.csv):", 8, 13, ui::kDesignFontPixelHeight, false, false);
  Inp_2 = new QLineEdit(this);
  Inp_2->setGeometry(8, 32, 441, 23);
  QAction* ellipsis = Inp_2->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
  ellipsis->setToolTip("...");
  connect(ellipsis, &QAction::triggered, this, [this] { cxButtonEdit1PropertiesButtonClick(); });
  cxButton1 = MakeButton(*this, "Import", 141);
  cxButton1->setDefault(true);
  cxButton1->setEnabled(false);
  connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
  cxButton2 = MakeButton(*this, "Exit", 233);
  connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
}

TForm1::Start TForm1::FormCreate(const CompanyChooser& choose_company) {
  const std::optional<std::string> directory = choose_company();
  // Leaving the dialog and choosing an empty directory are treated alike: no session is opened, so
  // there is nothing to close.
  if (!directory || directory->empty()) return Start::kExit;
  switch (OpenCompanySession(*directory)) {
    case SessionStart::kReady:
      break;
    case SessionStart::kCannotEnter:
      ReportUnexpected("I/O error: cannot change to the directory " + *directory);
      return Start::kExit;
    case SessionStart::kNoApInfo:
    // Both cases end the start-up without a message from here.
    case SessionStart::kRecoveryDeclined:
      return Start::kExit;
    case SessionStart::kEnded:
      // The session has already ended, so the flag is set here to make FormClose skip
      // CloseCompanySession.
      closed_ = true;
      return Start::kClosed;
  }
  setWindowTitle(ui::ToQString(*directory));
  // The marker is built with its text showing and is emptied only when the start-up succeeds.
  Label2->clear();
  return Start::kReady;
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Inp_2->setFocus();
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TForm1::FormClose() {
  if (closed_) return;
  // Set before the session is closed, so a close event arriving meanwhile returns at once.
  closed_ = true;
  CloseCompanySession();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the application and sees events for all its objects; the active-window test
  // keeps it from acting on keys typed while a dialog is in front.
  if (event->type() == QEvent::KeyPress && isActiveWindow()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (FormKeyDown(key->key(), key->modifiers())) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The hidden marker: exactly Ctrl+Alt with F12.
bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // The keypad flag is masked out before the comparison, and any other extra modifier fails it:
  // Ctrl+Alt+Shift+F12 leaves Shift in the value and is passed on.
  if (key != Qt::Key_F12 || (modifiers & ~Qt::KeypadModifier) != (Qt::ControlModifier | Qt::AltModifier)) {
    return false;
  }
  // The label's text is itself the on/off state; no separate flag is kept.
  if (Label2->text().isEmpty()) {
    Label2->setText("**INCLUDE FIX**");
  } else {
    Label2->clear();
  }
  return true;
}

void TForm1::cxButtonEdit1PropertiesButtonClick() {
  const std::optional<std::string> chosen = choose_sheet_(*this);
  // Cancelling leaves the field, the grid and the Import button as they were.
  if (!chosen) return;
  Inp_2->setText(ui::ToQString(*chosen));
  // The old rows go before the new file is read, so a failed load does not leave the previous
  // sheet in place.
  AdvStringGrid1.Clear();
  try {
    AdvStringGrid1.LoadFromFile(ui::FromQString(Inp_2->text()));
  } catch (const SheetError& e) {
    ReportUnexpected(e.what());
    return;
  }
  if (SheetHeaderAccepted(AdvStringGrid1)) {
    cxButton1->setEnabled(true);
    cxButton1->setFocus();
    return;
  }
  // The file could be read but its header was refused: Import is disabled and the field emptied,
  // ready for another choice.
  ui::ShowError("Can not load file.");
  cxButton1->setEnabled(false);
  Inp_2->clear();
  Inp_2->setFocus();
}

// The loop runs without processing window messages: the window neither
// repaints nor responds until it ends. A column-12 error stops it; the wait
// window and the hourglass go before the error is shown.
void TForm1::cxButton1Click() {
  ui::ShowWaitWindow();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Remembered so that the run can end in the directory it started from, whichever way it ends.
  const std::string directory = platform::CurrentDirectory();
  bool finished = false;
  try {
    ImportRows();
    // Reached only when ImportRows returns normally; it separates a completed run from one ended
    // by OperationEnded, since both continue below.
    finished = true;
  } catch (const SheetError& e) {
    platform::SetCurrentDirectory(directory);
    ui::CloseWaitWindow();
    // Override cursors are stacked, so each way out must restore exactly once for the one set
    // above.
    QApplication::restoreOverrideCursor();
    ReportUnexpected(e.what());
    // The window stays open with its sheet still loaded; only a completed run reaches close()
    // below.
    return;
  } catch (const ui::OperationEnded&) {
    // The failure report or a No closed the window already.
  }
  if (platform::SetCurrentDirectory(directory) != platform::kOk) {
    ReportUnexpected("I/O error: cannot change back to the directory " + directory);
  }
  ui::CloseWaitWindow();
  QApplication::restoreOverrideCursor();
  // After OperationEnded there is neither a success message nor a second close.
  if (!finished) return;
  ui::ShowInformation(platform::Utf8ToCp874("การทำงานเสร็จเรียบร้อยแล้ว"));
  // Goes through closeEvent, and so through FormClose, which ends the company session.
  close();
}

void TForm1::ImportRows() {
  ImportCounts counts;
  // Errors leave as exceptions for cxButton1Click to handle; the counts are dropped when this
  // returns.
  ImportAllRows(AdvStringGrid1, counts);
}

std::optional<std::string> ShowOpenDialog1(QWidget& parent) {
  QFileDialog OpenDialog1(&parent);
  OpenDialog1.setFileMode(QFileDialog::ExistingFile);
  // The toolkit's own dialog: the same on every desktop, and one the
  // program's tests can drive.
  OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
  // Qt matches on the patterns in parentheses and shows the rest as the label, so the second entry
  // reads "*.*" but also lists files without an extension.
  OpenDialog1.setNameFilters({"*.txt; *.csv (*.txt *.csv)", "*.* (*)"});
  if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty()) return std::nullopt;
  // Qt hands the path over as UTF-8, while the rest of the program keeps paths in code page 874.
  return platform::Utf8ToCp874(OpenDialog1.selectedFiles().first().toStdString());
}

}  // namespace app

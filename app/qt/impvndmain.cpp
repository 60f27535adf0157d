#include "app/qt/impvndmain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/CompanySession.h"
#include "app/ImportCancel.h"
#include "app/ImportEnding.h"
#include "app/ImportJob.h"
#include "app/ImportQuestion.h"
#include "app/VendorRepair.h"
#include "app/MainWindowRules.h"
#include "app/SheetLoading.h"
#include "config/LastSheetFolder.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"
#include "ui/qt/DesignFont.h"
#include "ui/qt/FormParts.h"
#include "ui/qt/FormText.h"
#include "ui/qt/QX_Wait.h"

namespace app {
namespace {

constexpr int kClientWidth = 459;
constexpr int kClientHeight = 118;
constexpr int kEllipsisWidth = 21;

QLabel* MakeLabel(QWidget& parent, const char* text, int left, int top, int pixel_height, bool bold, bool red) {
  auto* label = new QLabel(ui::ToQString(platform::Utf8ToCp874(text)), &parent);
  QFont font = ui::DesignFont();
  font.setPixelSize(pixel_height);
  font.setBold(bold);
  label->setFont(font);
  if (red) label->setStyleSheet("color: red");
  label->move(left, top);
  label->adjustSize();
  return label;
}

QPushButton* MakeButton(QWidget& parent, const char* caption, int left) {
  auto* button = new QPushButton(caption, &parent);
  button->setGeometry(left, 65, 85, 25);
  return button;
}

// The folder of the sheet loaded last in this session (code page 874), where
// the file dialog opens; empty before the first.
std::string open_dialog_folder;

// The toolkit's standard report of an unexpected error: an error box with
// the error's text.
void ReportUnexpected(const std::string& text) { ui::ShowError(text); }

// The detail view of the file dialog: every column at least as wide as its
// title, so that no title is cut.
void WidenColumnsToTheirTitles(QFileDialog& dialog) {
  constexpr int kTitlePadding = 24;  // the sort mark and the section's margins
  for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
    QHeaderView* header = view->header();
    const QFontMetrics metrics(header->font());
    for (int section = 0; section < header->count(); ++section) {
      const QString title = view->model()->headerData(section, Qt::Horizontal).toString();
      const int wanted = metrics.horizontalAdvance(title) + kTitlePadding;
      if (header->sectionSize(section) < wanted) header->resizeSection(section, wanted);
    }
  }
}

}  // namespace

TForm1::TForm1() {
  setWindowTitle("Form1");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  setFont(ui::DesignFont());
  BuildControls();
  choose_sheet_ = ShowOpenDialog1;
  // The open dialog starts in the folder of the sheet loaded last, also at
  // the first load after a new start.
  if (open_dialog_folder.empty()) open_dialog_folder = config::RememberedSheetFolder();
  clock_ = platform::LocalTimeNow;
  // KeyPreview: the window sees every key before the focused control.
  qApp->installEventFilter(this);
}

void TForm1::BuildControls() {
  Label1 = MakeLabel(*this, "*** WARNING: FOR TECHNICAL SUPPORT ONLY! ***", 70, 97, 12, true, true);
  Label3 = MakeLabel(*this, "V 1.02", 418, 97, 11, false, false);
  Label2 = MakeLabel(*this, "**INCLUDE FIX**", 346, 13, 12, true, true);
  Label2->setGeometry(346, 13, 107, 14);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cxLabel2 = MakeLabel(*this, "File to import (.csv):", 8, 13, ui::kDesignFontPixelHeight, false, false);
  Inp_2 = new QLineEdit(this);
  Inp_2->setGeometry(8, 32, 441, 23);
  // The field's "..." button sits inside its right end and takes the focus
  // by Tab like any button.
  Inp_2Button = new QToolButton(Inp_2);
  Inp_2Button->setText("...");
  Inp_2Button->setFocusPolicy(Qt::StrongFocus);
  Inp_2Button->setGeometry(Inp_2->width() - kEllipsisWidth - 1, 1, kEllipsisWidth, Inp_2->height() - 2);
  Inp_2Button->setCursor(Qt::ArrowCursor);
  Inp_2->setTextMargins(0, 0, kEllipsisWidth, 0);
  connect(Inp_2Button, &QToolButton::clicked, this, [this] { cxButtonEdit1PropertiesButtonClick(); });
  // A typed path is not the sheet loaded: "Import" waits until it is.
  connect(Inp_2, &QLineEdit::textEdited, this, [this] {
    field_edited_ = true;
    cxButton1->setEnabled(false);
  });
  cxButton1 = MakeButton(*this, "Import", 141);
  cxButton1->setDefault(true);
  cxButton1->setEnabled(false);
  connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
  cxButton2 = MakeButton(*this, "Exit", 233);
  connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
  setTabOrder(Inp_2, Inp_2Button);
  setTabOrder(Inp_2Button, cxButton1);
  setTabOrder(cxButton1, cxButton2);
}

// The vendor file found needing a rebuild at the start: the box asks; Yes
// rebuilds it (the wait window while it runs), tells what was found and
// done, and opens the company again. True when the window is then ready.
bool TForm1::RepairOffered(const std::string& directory) {
  if (!OfferVendorRepair(directory, [] { ui::ShowWaitWindow(); }, [] { ui::CloseWaitWindow(); })) return false;
  closed_ = false;
  return true;
}

TForm1::Start TForm1::FormCreate(const CompanyChooser& choose_company) {
  const std::optional<std::string> directory = choose_company();
  if (!directory || directory->empty()) return Start::kExit;
  switch (OpenCompanySession(*directory)) {
    case SessionStart::kReady:
      break;
    case SessionStart::kCannotEnter:
      ReportUnexpected("I/O error: cannot change to the directory " + *directory);
      return Start::kExit;
    case SessionStart::kNoApInfo:
    case SessionStart::kRecoveryDeclined:
      return Start::kExit;
    case SessionStart::kEnded:
      closed_ = true;
      if (!RepairOffered(*directory)) return Start::kClosed;
      break;
  }
  setWindowTitle(ui::ToQString(*directory));
  company_dir_ = *directory;
  Label2->clear();
  return Start::kReady;
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Inp_2->setFocus();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The import lets the window system's events through to repaint the wait
  // window: a close asked for from outside (Alt+F4, the window manager's
  // close box) is put to the user at the next row (app/ImportCancel.h); Yes
  // stops the run there, and its ending closes the window. The program's own
  // close (a failure report) is not spontaneous and goes through.
  if (importing_ && event->spontaneous()) {
    RequestImportClose();
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
  if (!in_import_handler_) QCoreApplication::quit();
}

void TForm1::FormClose() {
  if (closed_) return;
  closed_ = true;
  CloseCompanySession();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Keys for a control of this window (not for a dialog over it), whether or
  // not the window system has told the toolkit yet that the window is active.
  const auto* target = qobject_cast<QWidget*>(watched);
  if (event->type() == QEvent::KeyPress && target != nullptr && target->window() == this) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (FormKeyDown(key->key(), key->modifiers())) return true;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && EnterKeyDown(*target, key->modifiers())) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The hidden marker: exactly Ctrl+Alt with F12.
bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (key != Qt::Key_F12 || (modifiers & ~Qt::KeypadModifier) != (Qt::ControlModifier | Qt::AltModifier)) {
    return false;
  }
  if (Label2->text().isEmpty()) {
    Label2->setText("**INCLUDE FIX**");
  } else {
    Label2->clear();
  }
  return true;
}

MainWindowFocus TForm1::Focus(const QWidget& focused_widget) const {
  const QWidget* focused = &focused_widget;
  if (focused == Inp_2) return MainWindowFocus::kFileField;
  if (focused == Inp_2Button) return MainWindowFocus::kEllipsisButton;
  if (focused == cxButton1) return MainWindowFocus::kImportButton;
  if (focused == cxButton2) return MainWindowFocus::kExitButton;
  return MainWindowFocus::kOther;
}

bool TForm1::EnterKeyDown(const QWidget& target, Qt::KeyboardModifiers modifiers) {
  const MainWindowState state{Focus(target), field_edited_, cxButton1->isEnabled()};
  switch (EnterKeyAction(state, modifiers.testFlag(Qt::ControlModifier))) {
    case EnterAction::kNothing:
      return false;
    case EnterAction::kChooseSheet:
      cxButtonEdit1PropertiesButtonClick();
      return true;
    case EnterAction::kLoadTypedPath:
      LoadTypedPath();
      return true;
    case EnterAction::kImport:
      cxButton1->click();
      return true;
    case EnterAction::kExit:
      cxButton2->click();
      return true;
  }
  return false;
}

void TForm1::LoadTypedPath() {
  const std::string path = TypedSheetPath(ui::FromQString(Inp_2->text()), platform::CurrentDirectory());
  if (const std::optional<std::string> problem = TypedPathProblem(path)) {
    field_edited_ = false;
    cxButton1->setEnabled(false);
    ui::ShowError(CannotLoadMessage(*problem));
    Inp_2->setFocus();
    return;
  }
  Inp_2->setText(ui::ToQString(path));
  LoadSheet(path);
}

void TForm1::cxButtonEdit1PropertiesButtonClick() {
  const std::optional<std::string> chosen = choose_sheet_(*this);
  if (!chosen) return;
  Inp_2->setText(ui::ToQString(*chosen));
  LoadSheet(ui::FromQString(Inp_2->text()));
}

void TForm1::LoadSheet(const std::string& path) {
  field_edited_ = false;
  open_dialog_folder = SheetDialogFolder(path);
  const SheetLoadResult loaded = LoadVendorSheet(AdvStringGrid1, path);
  if (loaded.kind == SheetLoadResult::Kind::kAccepted) {
    loaded_sheet_ = path;
    config::RememberSheetFolder(open_dialog_folder);  // a convenience: a failed write is passed over
  }
  ApplyLoad(loaded);
}

void TForm1::ApplyLoad(const SheetLoadResult& loaded) {
  const AfterSheetLoad after = AfterLoading(loaded.kind);
  cxButton1->setEnabled(after.import_enabled);
  if (!loaded.message.empty()) ui::ShowError(loaded.message);
  if (after.clear_field) Inp_2->clear();
  field_edited_ = after.reload_by_enter;
  switch (after.focus) {
    case AfterSheetLoad::Focus::kImportButton: cxButton1->setFocus(); break;
    case AfterSheetLoad::Focus::kFileField: Inp_2->setFocus(); break;
    case AfterSheetLoad::Focus::kUnchanged: break;
  }
}

// The run (app/ImportJob.h) processes no user input but the wait window's
// "Cancel" (and Esc), which stops it before the next row: the window takes no
// other keys or clicks until it ends, and those typed meanwhile are
// discarded. The wait window and the hourglass go before the final box is
// shown.
void TForm1::cxButton1Click() {
  in_import_handler_ = true;
  const ImportTarget target{loaded_sheet_, company_name_, company_dir_, VendorsHeldNow()};
  const BeforeImport before = PrepareImport(AdvStringGrid1, target);
  switch (before.gate) {
    case BeforeImport::Gate::kSheetProblem:
      ApplyLoad(before.load);
      return EndImportHandler();
    case BeforeImport::Gate::kDeclined:
      cxButton1->setFocus();
      return EndImportHandler();
    case BeforeImport::Gate::kGo:
      break;
  }
  ui::ShowWaitWindow();
  ui::OfferWaitCancel([] { RequestImportCancel(); });
  QApplication::setOverrideCursor(Qt::WaitCursor);
  importing_ = true;
  ImportJobSetup setup;
  setup.sheet_path = loaded_sheet_;
  setup.temp_dir = config::paths().TempDir;
  setup.clock = clock_;
  setup.progress_clock = progress_clock_;
  setup.show_progress = [](int row, int rows) { ui::SetWaitProgress(row, rows); };
  setup.end_waiting = [this] {
    importing_ = false;
    ui::CloseWaitWindow();
    QApplication::restoreOverrideCursor();
  };
  const ImportJobResult result = RunImportJob(AdvStringGrid1, setup);
  const RepairWaiting waiting{[] { ui::ShowWaitWindow(); }, [] { ui::CloseWaitWindow(); }};
  switch (TellImportEnding(result, company_dir_, waiting, exit_code_)) {
    case AfterImport::kStay:
      cxButton1->setFocus();
      break;
    case AfterImport::kClose:
      close();
      break;
    case AfterImport::kClosed:
      break;
    case AfterImport::kReopened:
      // The failure's close hid the window; the company is open again.
      closed_ = false;
      show();
      activateWindow();
      cxButton1->setFocus();
      break;
  }
  EndImportHandler();
}

void TForm1::EndImportHandler() {
  in_import_handler_ = false;
  if (closed_) QCoreApplication::quit();
}

std::optional<std::string> ShowOpenDialog1(QWidget& parent) {
  QFileDialog OpenDialog1(&parent);
  if (!open_dialog_folder.empty()) OpenDialog1.setDirectory(ui::ToQString(open_dialog_folder));
  OpenDialog1.setFileMode(QFileDialog::ExistingFile);
  // The toolkit's own dialog: the same on every desktop, and one the
  // program's tests can drive.
  OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog1.setNameFilters({"*.txt; *.csv (*.txt *.csv)", "*.* (*)"});
  // Once shown: the dialog sets its columns' widths when it is laid out.
  QTimer::singleShot(0, &OpenDialog1, [&OpenDialog1] { WidenColumnsToTheirTitles(OpenDialog1); });
  if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty()) return std::nullopt;
  return platform::Utf8ToCp874(OpenDialog1.selectedFiles().first().toStdString());
}

}  // namespace app

/*
 * Shows the company list in a grid and turns clicks, menu items and keys into calls on Model_,
 * which holds the rows and the current row; the grid is redrawn from it. Model rows count from 1
 * and grid rows from 0, so a row number is shifted by one whenever it crosses over.
 * SelectCompany() hands RunSelection() the automatic attempt and the modal run. The first show
 * notes the current directory and loads the list; done() saves the list and column width and goes
 * back to that directory. Handlers that run a nested dialog check for a requested program end
 * afterwards.
 */
#include "company/qt/QX_OpenCompany.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>

#include "company/CompanyChoice.h"
#include "company/CompanyDialogRules.h"
#include "company/CompanySelectionRules.h"
#include "company/SelectionRun.h"
#include "company/qt/QX_OpenCompany_Edit.h"
#include "company/qt/QX_OpenCompany_ReportTemplate.h"
#include "company/qt/QX_OpenCompany_Search.h"
#include "config/MyConfig.h"
#include "config/PathText.h"
#include "config/TextFile.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"
#include "ui/qt/DesignFont.h"
#include "ui/qt/DialogPreparation.h"
#include "ui/qt/FormText.h"

namespace company {

namespace {

// Grid design.
constexpr int kNameColumn = 0;
constexpr int kDirectoryColumn = 1;
constexpr int kTemplateColumn = 2;
constexpr int kNameWidth = 335;
constexpr int kDirectoryWidth = 324;
constexpr int kRowHeight = 26;
constexpr int kVisibleRows = 12;

// The hourglass while a directory is checked and the choice stored.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { Restore(); }
  // Qt stacks override cursors, so each one set needs exactly one restore. The flag keeps the
  // destructor from taking off a second one after an explicit Restore().
  void Restore() {
    if (active_) QApplication::restoreOverrideCursor();
    active_ = false;
  }
  // A copy would restore the same cursor a second time.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool active_ = true;
};

std::string Thai(const char* utf8) { return platform::Utf8ToCp874(utf8); }

QList<QKeySequence> KeysOf(const CompanyShortcut& shortcut) {
  int key = 0;
  switch (shortcut.key) {
    // The menu names the first key: "Enter", as the keyboard does.
    case CompanyKey::Enter: return {QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)};
    case CompanyKey::F10: key = Qt::Key_F10; break;
    case CompanyKey::Escape: key = Qt::Key_Escape; break;
    case CompanyKey::F5: key = Qt::Key_F5; break;
    case CompanyKey::Insert: key = Qt::Key_Insert; break;
    case CompanyKey::Delete: key = Qt::Key_Delete; break;
    case CompanyKey::Up: key = Qt::Key_Up; break;
    case CompanyKey::Down: key = Qt::Key_Down; break;
    case CompanyKey::F8: key = Qt::Key_F8; break;
    case CompanyKey::F9: key = Qt::Key_F9; break;
  }
  // Qt packs a key and its modifiers into one value, so Ctrl with Down becomes Key_Down | CTRL.
  // Enter has returned above and is not combined with modifiers.
  if (shortcut.ctrl) key |= Qt::CTRL;
  if (shortcut.shift) key |= Qt::SHIFT;
  return {QKeySequence(key)};
}

// The code page 874 byte a key press types, when it is one of 32 to 254.
std::optional<char> TypedCharacter(const QKeyEvent& event) {
  // Shift is let through because capitals need it; Ctrl, Alt and Meta mark a command and not typed
  // text.
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
  const QString text = event.text();
  if (text.size() != 1) return std::nullopt;
  const std::string bytes = ui::FromQString(text);
  if (bytes.size() != 1) return std::nullopt;
  // "?" also stands for a character without a byte.
  if (bytes[0] == '?' && text != QStringLiteral("?")) return std::nullopt;
  // The Delete key reports DEL (127) as its text; it types no character.
  if (!StartsSearch(static_cast<unsigned char>(bytes[0]))) return std::nullopt;
  return bytes[0];
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

TForm_OpenCompany::TForm_OpenCompany(QWidget* parent)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form_OpenCompany"));
  setFont(ui::DesignFont());
  // The order matters: the menu hangs its keys on Grid1, and FormCreate() sizes the grid and sets
  // its current row.
  CreateControls();
  CreateMenu();
  FormCreate();
  // The designed size before any window exists: a window system without a
  // window manager does not apply the size a show asks for later.
  adjustSize();
}

void TForm_OpenCompany::CreateControls() {
  cxGroupBox1 = new QGroupBox(QString::fromUtf8("เลือกแฟ้มข้อมูลกิจการ"), this);
  cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));

  Grid1 = new QTableWidget(0, 3, cxGroupBox1);
  Grid1->setObjectName(QStringLiteral("Grid1"));
  Grid1->setHorizontalHeaderLabels(
      {QString::fromUtf8("ชื่อกิจการ"), QString::fromUtf8("แฟ้มข้อมูล"), QString()});
  Grid1->verticalHeader()->hide();
  Grid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
  QHeaderView* header = Grid1->horizontalHeader();
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setFixedHeight(kRowHeight);
  Grid1->setColumnWidth(kNameColumn, kNameWidth);
  Grid1->setColumnWidth(kDirectoryColumn, kDirectoryWidth);
  header->setSectionResizeMode(kNameColumn, QHeaderView::Interactive);
  header->setSectionResizeMode(kDirectoryColumn, QHeaderView::Stretch);
  header->setSectionResizeMode(kTemplateColumn, QHeaderView::Fixed);
  // ShowRow() still fills this column; it is only kept out of sight.
  Grid1->setColumnHidden(kTemplateColumn, true);
  Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab moves on to the next control instead of stepping through the cells.
  Grid1->setTabKeyNavigation(false);
  Grid1->setWordWrap(false);
  Grid1->setAlternatingRowColors(true);
  Grid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // Room for both visible columns, 335 + 324 = 659 pixels, plus frame and scroll bar. The height
  // takes twelve rows and the header, 13 * 26 = 338 pixels, plus the frame.
  Grid1->setMinimumSize(kNameWidth + kDirectoryWidth + 2 * Grid1->frameWidth() +
                            Grid1->verticalScrollBar()->sizeHint().width(),
                        (kVisibleRows + 1) * kRowHeight + 2 * Grid1->frameWidth());

  cxCheckBox1 = new QCheckBox(QString::fromUtf8("เลือกกิจการนี้โดยอัตโนมัติทุกครั้ง"), cxGroupBox1);
  cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
  auto* group = new QVBoxLayout(cxGroupBox1);
  group->addWidget(Grid1);
  group->addWidget(cxCheckBox1);

  Btn_Select = new QPushButton(QString::fromUtf8("เลือก"), this);
  Btn_Select->setObjectName(QStringLiteral("Btn_Select"));
  Btn_Select->setDefault(true);
  Btn_Select_OK = new QPushButton(QString::fromUtf8("ตกลง"), this);
  Btn_Select_OK->setObjectName(QStringLiteral("Btn_Select_OK"));
  // FormShow() later shows one of the two select buttons, depending on UseOkButton; both run the
  // same handler.
  Btn_Select_OK->hide();
  Btn_Edit = new QPushButton(QString::fromUtf8("แก้ไข"), this);
  Btn_Edit->setObjectName(QStringLiteral("Btn_Edit"));
  Btn_Exit = new QPushButton(QString::fromUtf8("ออก"), this);
  Btn_Exit->setObjectName(QStringLiteral("Btn_Exit"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Btn_Select);
  buttons->addWidget(Btn_Select_OK);
  buttons->addWidget(Btn_Edit);
  buttons->addWidget(Btn_Exit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cxGroupBox1);
  layout->addLayout(buttons);
  // The dialog takes its size from the layout and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  const auto select = [this] { Guarded([this] { Btn_SelectClick(); }); };
  connect(Btn_Select, &QPushButton::clicked, this, select);
  connect(Btn_Select_OK, &QPushButton::clicked, this, select);
  connect(Btn_Edit, &QPushButton::clicked, this, [this] { Guarded([this] { Btn_EditClick(); }); });
  connect(Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid1, &QTableWidget::cellDoubleClicked, this, select);
  connect(Grid1, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previous_row, int) {
            // Grid row 0 is model row 1. Qt reports -1 when no cell is current, and the model then
            // keeps its last row.
            if (row >= 0) Model_.SetCurrentRow(row + 1);
            // A move between columns of the same row leaves the directory, and so the buttons,
            // unchanged.
            if (row != previous_row) UpdateSelectButton();
          });
  // The clicked signal is not sent by setChecked(), so showing the stored tick while loading does
  // not mark the list as modified.
  connect(cxCheckBox1, &QCheckBox::clicked, this, [this] { Model_.SetListModified(true); });

  // A key press goes to the focused control first, so the filter is put on each control for the
  // form to see Escape and typed characters before them.
  for (QWidget* control : std::initializer_list<QWidget*>{Grid1, Grid1->viewport(), cxCheckBox1, Btn_Select,
                                                          Btn_Select_OK, Btn_Edit, Btn_Exit, cxGroupBox1})
    control->installEventFilter(this);
}

void TForm_OpenCompany::CreateMenu() {
  // The menu belongs to the grid: its keys act while the grid has the focus
  // (which it gets when the dialog shows and after every sub-dialog).
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  QMenu& menu = *PopupMenu1;
  for (const CompanyMenuItem& item : CompanyMenuItems()) {
    if (item.separator_before) menu.addSeparator();
    const CompanyCommand command = item.command;
    QAction* action = AddMenuItem(*Grid1, menu, item.object_name, QString::fromUtf8(item.caption_utf8),
                                  KeysOf(item.shortcut), item.hidden, [this, command] { RunCommand(command); });
    // For a hidden item AddMenuItem() returns the action on the grid, which is not in the menu, so
    // only the visible select item can serve as N9.
    if (command == CompanyCommand::Select && !item.hidden) N9 = action;
    if (command == CompanyCommand::Delete) N2 = action;
    if (command == CompanyCommand::ReportTemplate) ReportTemplate1 = action;
  }
  // The item table must hold a visible select item, a delete item and a report template item:
  // their pointers are used from here on without a check.
  menu.setDefaultAction(N9);
  ReportTemplate1->setCheckable(false);

  connect(Grid1, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->exec(Grid1->viewport()->mapToGlobal(at));
  });
  // The keys of the items act on whatever row is current once the menu is
  // closed; the handlers check the row themselves.
  connect(PopupMenu1, &QMenu::aboutToHide, this, [this] {
    // Qt ignores the shortcut of a disabled action, so what PopupMenu1Popup() greyed out is
    // enabled again.
    N9->setEnabled(true);
    ReportTemplate1->setEnabled(true);
  });
}

// The menu actions already wrap their handlers in Guarded(), so the cases call the click methods
// directly.
void TForm_OpenCompany::RunCommand(CompanyCommand command) {
  switch (command) {
    case CompanyCommand::Select: return Btn_SelectClick();
    case CompanyCommand::Close: return reject();
    case CompanyCommand::Edit: return Btn_EditClick();
    case CompanyCommand::Insert: return InsertClick();
    case CompanyCommand::Delete: return DeleteClick();
    case CompanyCommand::MoveUp: return MoveClick(-1);
    case CompanyCommand::MoveDown: return MoveClick(+1);
    case CompanyCommand::Search: return SearchClick(0);
    case CompanyCommand::ReportTemplate: return ReportTemplate1Click();
    case CompanyCommand::OpenListFile: return USERDRVINI1Click();
  }
}

void TForm_OpenCompany::FormCreate() {
  // RunCompanySelection() sets this flag after construction, so the reset here does not undo it.
  NoAutoSelect = false;
  UseOkButton = false;
  ClearListCreated();
  ApplyListRedirect();
  config::ReadSettings();
  // Made anew once the settings are read, because the list size follows them.
  Model_ = CompanySelectionModel();
  SizeGrid();
  SetCurrentRow(1);
  OfferNumberedListCopy();
  setWindowTitle(ui::ToQString(SelectionCaption()));
}

// ---------------------------------------------------------------------------
// The selection

bool TForm_OpenCompany::SelectCompany() {
  Selected_ = false;
  // Accepted alone does not count as a choice: Btn_SelectClick() must also have set Selected_,
  // which is cleared above so that an earlier run cannot count.
  return RunSelection({[this] { return TryAutoSelect(); }, [this] { return exec() == Accepted && Selected_; }});
}

bool TForm_OpenCompany::TryAutoSelect() {
  // After false the dialog is shown, and FormShow() tries the file once more and reports it if it
  // is still missing.
  if (!EnsureListFile()) return false;
  LoadAndStoreToGrid();
  // Tested only after loading, because the tick has just been set from the list. With NoAutoSelect
  // the tick is shown but not acted on.
  if (RowsWithDirectory() == 0 || NoAutoSelect || !cxCheckBox1->isChecked()) return false;
  return Model_.AutoSelect(Busy());
}

void TForm_OpenCompany::LoadAndStoreToGrid() {
  const std::uint32_t rc = platform::ChangeDirectory(ListFolder());
  // Thrown and not shown here, because the callers differ: from TryAutoSelect() it reaches
  // RunSelection(), while in FormShow() it ends the Guarded() block before loaded is set.
  if (rc != platform::kOk) throw config::FileError(rc, ListFolder());
  if (!Model_.Load()) return;
  // The list size follows the settings just read, which may differ from
  // those read when the dialog was created.
  const std::int32_t current = Model_.CurrentRow();
  // Shrinking the grid can move its current cell, and that signal writes the row into the model.
  // The loaded row was therefore taken beforehand and is put back after the rows are shown.
  SizeGrid();
  ShowRows(1, Model_.RowCount());
  SetCurrentRow(current);
  cxCheckBox1->setChecked(Model_.AutoSelectTicked());
}

void TForm_OpenCompany::Btn_SelectClick() {
  // The model decides the outcome: Edit opens the edit dialog for the current row, Stay leaves
  // this dialog open, and only Chosen closes it with Accepted.
  switch (Model_.Select(Grid1->columnWidth(kNameColumn), cxCheckBox1->isChecked(), Busy())) {
    case CompanySelectionModel::SelectOutcome::Edit:
      Btn_EditClick();
      CloseIfEndRequested();
      return;
    case CompanySelectionModel::SelectOutcome::Stay:
      CloseIfEndRequested();
      return;
    case CompanySelectionModel::SelectOutcome::Chosen:
      Selected_ = true;
      accept();
      return;
  }
}

// std::function needs a copyable target and WaitCursor cannot be copied, so all copies share one
// through the pointer. The cursor goes back on a call with false or, if an exception skips that
// call, when the last copy is destroyed.
std::function<void(bool)> TForm_OpenCompany::Busy() {
  // The hourglass while a directory is checked and the choice stored.
  return [cursor = std::make_shared<std::optional<WaitCursor>>()](bool on) {
    if (on) {
      // emplace() destroys a cursor already held before making the new one, so a repeated true
      // still leaves a single override to undo.
      cursor->emplace();
    } else {
      cursor->reset();
    }
  };
}

// ---------------------------------------------------------------------------
// Showing and closing

void TForm_OpenCompany::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example after minimising. Shown_
  // limits the setup to the first show made by the program.
  if (!event->spontaneous() && !Shown_) {
    Shown_ = true;
    FormShow();
  }
  ModalDialog::showEvent(event);
}

void TForm_OpenCompany::FormShow() {
  ui::ApplyGridBands(*Grid1);
  Grid1->setColumnHidden(kTemplateColumn, true);
  // Noted before LoadAndStoreToGrid() changes to the list folder; FormClose() returns to it.
  SavedDir = platform::CurrentDirectory();
  Model_.SetListModified(false);
  Btn_Select->setVisible(!UseOkButton);
  Btn_Select_OK->setVisible(UseOkButton);
  (UseOkButton ? Btn_Select_OK : Btn_Select)->setDefault(true);

  bool edit_now = false;
  // Stays false when the list file is missing and also when loading throws; either way the dialog
  // is rejected below.
  bool loaded = false;
  Guarded([&] {
    if (!EnsureListFile()) {
      ui::ShowError(Thai("ไม่พบแฟ้ม ") + ListFileName());
      return;
    }
    LoadAndStoreToGrid();
    loaded = true;
    if (Model_.EditWhenShown()) {
      SetCurrentRow(1);
      edit_now = true;
      ClearListCreated();
    }
  });
  // Called directly because the grid sends no signal when the current row is the same as before,
  // although its directory may have changed with the load.
  UpdateSelectButton();
  Grid1->setFocus();
  const std::int32_t width = config::settings().OPENCOMPANY_COLPOSITION;
  // A stored width of zero leaves the designed 335 pixels in place.
  if (width != 0) Grid1->setColumnWidth(kNameColumn, width);
  ui::PrepareDialog(*this);

  // What needs the dialog on the screen runs from its own event loop.
  if (!loaded) {
    // exec() shows the dialog before it starts its event loop, so a rejection made right here
    // would come too early to end that loop.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
  } else if (edit_now) {
    QMetaObject::invokeMethod(this, [this] { Guarded([this] { Btn_EditClick(); }); }, Qt::QueuedConnection);
  } else {
    QMetaObject::invokeMethod(this, [this] { PlaceCurrentRowOnTop(); }, Qt::QueuedConnection);
  }
}

void TForm_OpenCompany::PlaceCurrentRowOnTop() {
  const std::int32_t current = CurrentRow();
  const QModelIndex cell = Grid1->model()->index(current - 1, kNameColumn);
  // The first scroll brings the row into sight, so the top row measured next is the one after that
  // scroll.
  Grid1->scrollTo(cell, QAbstractItemView::EnsureVisible);
  // rowAt(0) is the grid row at the top edge, or -1 when there is none, so the model receives a
  // top row counted from 1, or 0.
  if (Model_.PlaceCurrentOnTop(Grid1->rowAt(0) + 1))
    Grid1->scrollTo(cell, QAbstractItemView::PositionAtTop);
}

void TForm_OpenCompany::done(int result) {
  // accept(), reject() and the close button all arrive in done(). Closed_ keeps a second call from
  // saving again, and Shown_ skips the closing work for a dialog that never appeared, whose
  // SavedDir was not noted.
  if (Shown_ && !Closed_) {
    Closed_ = true;
    FormClose();
  }
  ModalDialog::done(result);
}

void TForm_OpenCompany::FormClose() {
  // Each step has a Guarded() of its own, so a failed save does not keep the width from being
  // stored or the directory from being restored.
  Guarded([this] { Model_.SaveIfModified(); });
  const std::int32_t width = Grid1->columnWidth(kNameColumn);
  Guarded([this, width] { Model_.StoreColumnWidth(width); });
  Guarded([this] {
    const std::uint32_t rc = platform::ChangeDirectory(SavedDir);
    if (rc != platform::kOk) throw config::FileError(rc, SavedDir);
  });
}

// ---------------------------------------------------------------------------
// Keeping the list

void TForm_OpenCompany::Btn_EditClick() {
  // Noted before the nested dialog runs, so the row redrawn afterwards is the one that was current
  // when editing began.
  const std::int32_t current = CurrentRow();
  TForm_OpenCompany_Edit edit(this);
  edit.Prefill(Model_.EditName(), Model_.EditDirectory(platform::CurrentDirectory()));
  if (edit.exec() == Accepted) {
    Model_.ApplyEdit(edit.CompanyName(), edit.Directory());
    ShowRow(current);
  }
  if (CloseIfEndRequested()) return;
  UpdateSelectButton();
  Grid1->setFocus();
}

void TForm_OpenCompany::InsertClick() {
  // Redrawing starts at the current row and runs to the end of the list: with row 3 current out of
  // 10, rows 3 to 10 are shown again.
  const std::int32_t current = CurrentRow();
  Model_.Insert();
  // The remembered row, if it moved, lies in the rows shown again.
  ShowRows(current, Model_.RowCount());
  UpdateSelectButton();
}

void TForm_OpenCompany::DeleteClick() {
  const std::int32_t current = CurrentRow();
  const bool deleted = Model_.Delete();
  // The end request is tested first, so the dialog closes even when nothing was deleted.
  if (CloseIfEndRequested() || !deleted) return;
  ShowRows(current, Model_.RowCount());
  UpdateSelectButton();
}

void TForm_OpenCompany::MoveClick(int direction) {
  // Move() returns the row to redraw besides the one that is current afterwards: moving row 4 up
  // gives 4 and 3. The rest of the grid stays as it is.
  const std::int32_t before = Model_.Move(direction);
  const std::int32_t other = Model_.CurrentRow();
  ShowRow(before);
  ShowRow(other);
  SetCurrentRow(other);
}

void TForm_OpenCompany::SearchClick(char first_char) {
  TForm_OpenCompany_Search search(this);
  search.FirstChar = first_char;
  // The result of exec() is not used: however the search was closed, its SearchText decides.
  // Without a match the current row stays where it is.
  search.exec();
  if (CloseIfEndRequested()) return;
  const std::optional<std::int32_t> found = Model_.Search(search.SearchText);
  if (!found) return;
  SetCurrentRow(*found);
  Grid1->scrollTo(Grid1->model()->index(*found - 1, kNameColumn), QAbstractItemView::PositionAtTop);
}

void TForm_OpenCompany::ReportTemplate1Click() {
  const std::int32_t current = CurrentRow();
  TForm_OpenCompany_ReportTemplate choice(this);
  choice.Prefill(Model_.TemplateOwnFolder(), Model_.TemplateFolder());
  if (choice.exec() == Accepted) {
    Model_.ApplyTemplate(choice.DefaultChosen(), choice.Folder());
    ShowRow(current);
  }
  // Unlike after an edit, the select buttons need no update, because they depend on the directory
  // and not on the template folder.
  CloseIfEndRequested();
}

void TForm_OpenCompany::USERDRVINI1Click() {
  if (OpenListInEditor() != platform::kOk)
    ui::ShowError(Thai("ไม่สามารถเปิดแฟ้ม ") + ListFileName() + Thai(" ได้"));
}

void TForm_OpenCompany::PopupMenu1Popup() {
  const MenuState state = Model_.Menu();
  N9->setEnabled(state.select_enabled);
  ReportTemplate1->setEnabled(state.template_enabled);
  // Checkable only when checked: an unchecked checkable item draws an empty square.
  ReportTemplate1->setCheckable(state.template_checked);
  ReportTemplate1->setChecked(state.template_checked);
  // A menu is a window of its own and does not take the dialog's font.
  PopupMenu1->setFont(font());
  N2->setText(ui::ToQString(state.delete_caption));
}

// ---------------------------------------------------------------------------
// Keys typed into the form

bool TForm_OpenCompany::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the key, so the grid's own keyboard search does not act on it as well.
  if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent&>(*event))) return true;
  return ModalDialog::eventFilter(watched, event);
}

void TForm_OpenCompany::keyPressEvent(QKeyEvent* event) {
  // Keys that a child control leaves unhandled can arrive here after the filter has passed them
  // on, and they get the same answer.
  if (!FormKeyPress(*event)) ModalDialog::keyPressEvent(event);
}

bool TForm_OpenCompany::FormKeyPress(QKeyEvent& event) {
  if (event.key() == Qt::Key_Escape) {
    // Escape closes the dialog from whichever control has the focus, while the menu's keys act
    // only in the grid.
    reject();
    return true;
  }
  const std::optional<char> typed = TypedCharacter(event);
  if (!typed) return false;
  const QWidget* focused = QApplication::focusWidget();
  // A refused character goes on to the focused control, where a space, for example, presses a
  // button.
  if (!TypedCharacterStartsSearch(focused == Grid1 || focused == Grid1->viewport())) return false;
  Guarded([&] { SearchClick(*typed); });
  return true;
}

// ---------------------------------------------------------------------------
// The grid

std::int32_t TForm_OpenCompany::CurrentRow() const { return Model_.CurrentRow(); }

void TForm_OpenCompany::SetCurrentRow(std::int32_t row) {
  Model_.SetCurrentRow(row);
  // The row is read back from the model and not taken from the argument, so grid and model agree
  // even if the model settles on another row. The signal this sends only sets the same row again.
  Grid1->setCurrentCell(Model_.CurrentRow() - 1, kNameColumn);
}

void TForm_OpenCompany::SizeGrid() {
  if (Grid1->rowCount() != Model_.RowCount()) Grid1->setRowCount(Model_.RowCount());
}

void TForm_OpenCompany::ShowRow(std::int32_t row) {
  // Row numbers outside 1 to RowCount() are ignored, so callers can pass on what the model
  // returned without checking it.
  if (row < 1 || row > Model_.RowCount()) return;
  const CompanyEntry& entry = Model_.Row(row);
  const QString texts[] = {ui::ToQString(entry.Name), ui::ToQString(entry.Directory),
                           ui::ToQString(entry.TemplateDir)};
  // Only the weight is set, so the row keeps the grid's face and size
  // (including a custom face applied later).
  QVariant weight;
  if (row == Model_.RememberedRow()) {
    QFont bold;
    bold.setBold(true);
    weight = bold;
  }
  for (int column = 0; column < Grid1->columnCount(); ++column) {
    QTableWidgetItem* cell = Grid1->item(row - 1, column);
    // Cells are made when something is shown in them: a large numbered
    // list is mostly empty positions.
    if (!cell) {
      // Only a missing cell is skipped. An existing one goes on to be rewritten, so a row that has
      // become empty loses its old text.
      if (texts[column].isEmpty() && weight.isNull()) continue;
      cell = new QTableWidgetItem;
      cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      Grid1->setItem(row - 1, column, cell);
    }
    cell->setText(texts[column]);
    // For a row other than the remembered one weight is a null QVariant, which clears a bold face
    // set earlier.
    cell->setData(Qt::FontRole, weight);
  }
}

void TForm_OpenCompany::ShowRows(std::int32_t from, std::int32_t to) {
  // Both ends are included, and nothing happens when from is greater than to.
  for (std::int32_t row = from; row <= to; ++row) ShowRow(row);
}

void TForm_OpenCompany::UpdateSelectButton() {
  const bool has_directory = Model_.SelectEnabled();
  // Both buttons are kept in step, so it does not matter which of them is the visible one.
  Btn_Select->setEnabled(has_directory);
  Btn_Select_OK->setEnabled(has_directory);
}

// ---------------------------------------------------------------------------

bool RunCompanySelection(QWidget* parent) {
  std::unique_ptr<TForm_OpenCompany> form;
  try {
    // The try covers only the construction, where FormCreate() reads the settings. If that fails
    // there is no form to show, and the answer is that nothing was chosen.
    form = std::make_unique<TForm_OpenCompany>(parent);
  } catch (const std::exception& error) {
    ui::ShowError(platform::Utf8ToCp874(error.what()));
    return false;
  }
  // TryAutoSelect() still loads the list but then returns false, so the user gets the dialog even
  // when the automatic choice is ticked.
  form->NoAutoSelect = true;
  return form->SelectCompany();
}

}  // namespace company

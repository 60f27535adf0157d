/*
 * Shows the company list in a Win32 list view and carries the user's actions to a
 * CompanySelectionModel, which holds the rows and the current row. The list view stores no text:
 * it asks for each cell through OnNotify, so handlers change the model first and then call
 * ShowRows. SelectCompany offers the automatic choice and then the dialog; FormShow loads the
 * list, and FormClose saves it and returns to the earlier directory. Buttons, menu and shortcuts
 * lead to the same handlers. Rows count from 1 in the model and from 0 in the list view.
 */
#include "company/win32/QX_OpenCompany.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "company/CompanyChoice.h"
#include "company/CompanyList.h"
#include "company/CompanySelectionRules.h"
#include "company/SelectionRun.h"
#include "company/win32/OpenCompanyDialog.h"
#include "company/win32/QX_OpenCompany_Edit.h"
#include "company/win32/QX_OpenCompany_ReportTemplate.h"
#include "company/win32/QX_OpenCompany_Search.h"
#include "config/ColorTables.h"
#include "config/MyConfig.h"
#include "config/TextFile.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"
#include "ui/win32/Design.h"
#include "ui/win32/WinText.h"

namespace company::win32 {

namespace {

using ui::win32::Scaled;
using ui::win32::Widen;

// The design, in client pixels at 96 DPI.
constexpr int kClientWidth = 716;
constexpr int kClientHeight = 440;
constexpr int kGroupLeft = 8;
constexpr int kGroupTop = 4;
constexpr int kGroupWidth = 700;
constexpr int kGroupHeight = 392;
constexpr int kGridLeft = 18;
constexpr int kGridTop = 24;
constexpr int kNameWidth = 335;
constexpr int kDirectoryWidth = 324;
constexpr int kRowHeight = 26;
constexpr int kVisibleRows = 12;
// The list view's frame and vertical scroll bar beside the two columns.
constexpr int kGridWidth = kNameWidth + kDirectoryWidth + 21;
// The header plus 12 rows of 26 pixels and 4 more: 13 * 26 + 4 = 342.
constexpr int kGridHeight = (kVisibleRows + 1) * kRowHeight + 4;
// 24 + 342 + 8 = 374. The check box is 22 high and so ends at 396, the bottom edge of the group
// box (4 + 392).
constexpr int kCheckTop = kGridTop + kGridHeight + 8;
constexpr int kButtonTop = 406;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// Work that needs the dialog on the screen, posted from FormShow.
constexpr UINT kAfterShow = WM_APP + 1;
// Sent as the WPARAM of kAfterShow; FormShow posts exactly one of them per showing.
enum AfterShow : WPARAM { kCloseNow, kEditNow, kPlaceOnTop };

// The literals are UTF-8 but Widen expects code page 874, so the text is converted twice.
std::wstring Thai(const char* utf8) { return Widen(platform::Utf8ToCp874(utf8)); }

// The key of a menu item a key press stands for, when it is one.
std::optional<CompanyKey> KeyOf(WPARAM virtual_key) {
  switch (virtual_key) {
    case VK_RETURN: return CompanyKey::Enter;
    case VK_F10: return CompanyKey::F10;
    case VK_ESCAPE: return CompanyKey::Escape;
    case VK_F5: return CompanyKey::F5;
    case VK_INSERT: return CompanyKey::Insert;
    case VK_DELETE: return CompanyKey::Delete;
    case VK_UP: return CompanyKey::Up;
    case VK_DOWN: return CompanyKey::Down;
    case VK_F8: return CompanyKey::F8;
    case VK_F9: return CompanyKey::F9;
    default: return std::nullopt;
  }
}

// The text shown beside a menu caption. F5 alone has two forms, told apart by the shift flag.
const wchar_t* KeyName(const CompanyShortcut& shortcut) {
  switch (shortcut.key) {
    case CompanyKey::Enter: return L"Enter";
    case CompanyKey::F10: return L"F10";
    case CompanyKey::Escape: return L"Esc";
    case CompanyKey::F5: return shortcut.shift ? L"Ctrl+Shift+F5" : L"F5";
    case CompanyKey::Insert: return L"Ins";
    case CompanyKey::Delete: return L"Del";
    case CompanyKey::Up: return L"Ctrl+Up";
    case CompanyKey::Down: return L"Ctrl+Down";
    case CompanyKey::F8: return L"F8";
    case CompanyKey::F9: return L"F9";
  }
  return L"";
}

// The high bit says the key is down. The low bit is the toggle state and must be masked out.
bool Pressed(int virtual_key) { return (::GetKeyState(virtual_key) & 0x8000) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Creation

TForm_OpenCompany::TForm_OpenCompany() {
  CreateForm(kCompanyDialogClass, L"Select Directory", kStyle, kExStyle, kClientWidth, kClientHeight);
  cxGroupBox1 = AddControl(L"BUTTON", Thai("เลือกแฟ้มข้อมูลกิจการ"), BS_GROUPBOX, kGroupLeft, kGroupTop, kGroupWidth,
                           kGroupHeight, kGroupId);
  // LVS_OWNERDATA makes the list virtual, so it holds a row count and no texts. LVS_SHOWSELALWAYS
  // keeps the current row visible while a button has the focus.
  Grid1 = AddControl(WC_LISTVIEWW, L"",
                     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | LVS_NOSORTHEADER | WS_TABSTOP,
                     kGridLeft, kGridTop, kGridWidth, kGridHeight, kGridId, nullptr, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(Grid1, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
  // A report view's rows are as tall as its small images.
  RowHeight_ = ImageList_Create(1, Scaled(kRowHeight), ILC_COLOR, 0, 1);
  ListView_SetImageList(Grid1, RowHeight_, LVSIL_SMALL);
  const std::wstring headers[] = {Thai("ชื่อกิจการ"), Thai("แฟ้มข้อมูล")};
  const int widths[] = {kNameWidth, kDirectoryWidth};
  for (int column = 0; column < 2; ++column) {
    LVCOLUMNW column_format{};
    column_format.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column_format.fmt = LVCFMT_LEFT;
    column_format.cx = Scaled(widths[column]);
    column_format.pszText = const_cast<wchar_t*>(headers[column].c_str());
    ListView_InsertColumn(Grid1, column, &column_format);
  }
  // The header's texts are centred (the first column's format is fixed at
  // left when inserted).
  HWND header = ListView_GetHeader(Grid1);
  for (int column = 0; column < 2; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, column, &item);
    // Only the alignment bits are replaced. The format is read first because the other bits, such
    // as the one that makes the header show its text, must be kept.
    item.fmt = (item.fmt & ~HDF_JUSTIFYMASK) | HDF_CENTER;
    Header_SetItem(header, column, &item);
  }
  cxCheckBox1 = AddControl(L"BUTTON", Thai("เลือกกิจการนี้โดยอัตโนมัติทุกครั้ง"), BS_AUTOCHECKBOX | WS_TABSTOP,
                           kGridLeft, kCheckTop, 400, 22, kCheckBoxId);
  const int right = kGroupLeft + kGroupWidth;
  Btn_Select = AddButton(Thai("เลือก"), right - 3 * kButtonWidth - 2 * kButtonGap, kButtonTop, kButtonWidth,
                         kButtonHeight, kSelectId);
  Btn_Edit = AddButton(Thai("แก้ไข"), right - 2 * kButtonWidth - kButtonGap, kButtonTop, kButtonWidth, kButtonHeight,
                       kEditId);
  Btn_Exit = AddButton(Thai("ออก"), right - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight, kExitId);
  SetDefaultButton(kSelectId);

  // FormCreate.
  ClearListCreated();
  // An exception from here leaves the constructor, and RunCompanySelection catches and reports it.
  ApplyListRedirect();
  config::ReadSettings();
  Model_ = CompanySelectionModel();
  // The list needs its row count before a row can be selected in it.
  ShowRows();
  SetCurrentRow(1);
  OfferNumberedListCopy();
  ::SetWindowTextW(Handle(), Widen(SelectionCaption()).c_str());
}

// ---------------------------------------------------------------------------
// The selection

bool TForm_OpenCompany::SelectCompany() {
  // Reset so that a second run of the same form cannot report the earlier choice.
  Selected_ = false;
  // The first step is the automatic choice, the second the dialog. The dialog counts as a choice
  // only when it ended with kChosenResult and Btn_SelectClick has set Selected_.
  return RunSelection({[this] { return TryAutoSelect(); }, [this] { return Run() == kChosenResult && Selected_; }});
}

bool TForm_OpenCompany::TryAutoSelect() {
  if (!EnsureListFile()) return false;
  // Loading comes before the test below because AutoSelectTicked reads the check box, which is set
  // from the loaded list. With NoAutoSelect set the list is still loaded, but nothing is chosen.
  LoadAndStoreToGrid();
  if (Model_.RowsWithDirectory() == 0 || NoAutoSelect || !AutoSelectTicked()) return false;
  return Model_.AutoSelect(Busy());
}

void TForm_OpenCompany::LoadAndStoreToGrid() {
  // The list folder becomes the current directory, and Btn_EditClick relies on that when it gives
  // the current directory to the model. FormClose later goes back to SavedDir.
  const std::uint32_t rc = platform::ChangeDirectory(ListFolder());
  if (rc != platform::kOk) throw config::FileError(rc, ListFolder());
  // When nothing was loaded, the grid and the check box stay as they are.
  if (!Model_.Load()) return;
  ShowRows();
  SetCurrentRow(Model_.CurrentRow());
  ::SendMessageW(cxCheckBox1, BM_SETCHECK, Model_.AutoSelectTicked() ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TForm_OpenCompany::Btn_SelectClick() {
  // The model decides what a selection leads to: the edit dialog, staying open, or a finished
  // choice. Only the last sets Selected_ and ends the dialog as chosen. The other two check for a
  // program end, which may have been requested in the meantime.
  switch (Model_.Select(NameColumnWidth(), AutoSelectTicked(), Busy())) {
    case CompanySelectionModel::SelectOutcome::Edit:
      Btn_EditClick();
      CloseIfEndRequested();
      return;
    case CompanySelectionModel::SelectOutcome::Stay:
      CloseIfEndRequested();
      return;
    case CompanySelectionModel::SelectOutcome::Chosen:
      Selected_ = true;
      EndModal(kChosenResult);
      return;
  }
}

std::function<void(bool)> TForm_OpenCompany::Busy() {
  // The hourglass while a directory is checked and the choice stored.
  return [](bool on) { ::SetCursor(::LoadCursorW(nullptr, on ? IDC_WAIT : IDC_ARROW)); };
}

// ---------------------------------------------------------------------------
// Showing and closing

int TForm_OpenCompany::Run() {
  const int result = ShowModal();
  // Without FormShow there is no SavedDir to return to. FormClose still reads the grid's column
  // width, so the window must exist after ShowModal returns.
  if (Shown_) FormClose();
  return result;
}

void TForm_OpenCompany::FormShow() {
  Shown_ = true;
  // Noted before LoadAndStoreToGrid changes the current directory.
  SavedDir = platform::CurrentDirectory();
  Model_.SetListModified(false);
  bool edit_now = false;
  // Set only after the load has returned, so a missing list file or an exception leaves it false.
  // The dialog is then told to close, which takes precedence over editing and scrolling.
  bool loaded = false;
  Guarded([&] {
    if (!EnsureListFile()) {
      ui::ShowError(platform::Utf8ToCp874("ไม่พบแฟ้ม ") + ListFileName());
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
  UpdateSelectButton();
  // 0 means that no width is stored, and the designed width stays. The value is kept in 96 DPI
  // units: a stored 300 becomes 450 pixels at 150 % scaling, and NameColumnWidth converts it back.
  const std::int32_t width = config::settings().OPENCOMPANY_COLPOSITION;
  if (width != 0) ListView_SetColumnWidth(Grid1, 0, Scaled(width));
  // Runs after the name column has its width, since the directory column takes the rest.
  FillDirectoryColumn();
  ui::win32::PlaceDialog(Handle());
  SetInitialFocus(Grid1);
  ::PostMessageW(Handle(), kAfterShow, !loaded ? kCloseNow : edit_now ? kEditNow : kPlaceOnTop, 0);
}

void TForm_OpenCompany::PlaceCurrentRowOnTop() {
  const std::int32_t current = Model_.CurrentRow();
  // The row is scrolled into view first, so that the top index read next is the one the distance
  // is measured from. The + 1 turns that index into a model row.
  ListView_EnsureVisible(Grid1, current - 1, FALSE);
  if (!Model_.PlaceCurrentOnTop(ListView_GetTopIndex(Grid1) + 1)) return;
  RECT row{};
  // Rows are equally high, so the first one serves as the measure even when it is scrolled out of
  // view.
  ListView_GetItemRect(Grid1, 0, &row, LVIR_BOUNDS);
  // ListView_Scroll takes pixels. With current row 20, top index 8 and rows 26 pixels high this is
  // (20 - 1 - 8) * 26 = 286, which brings the row to the top.
  ListView_Scroll(Grid1, 0, (current - 1 - ListView_GetTopIndex(Grid1)) * (row.bottom - row.top));
}

void TForm_OpenCompany::FormClose() {
  // Three separate guarded steps, so that a list that cannot be saved does not keep the column
  // width from being stored or the directory from being restored. The directory comes last, after
  // both have been written.
  Guarded([this] { Model_.SaveIfModified(); });
  const std::int32_t width = NameColumnWidth();
  Guarded([this, width] { Model_.StoreColumnWidth(width); });
  Guarded([this] {
    const std::uint32_t rc = platform::ChangeDirectory(SavedDir);
    if (rc != platform::kOk) throw config::FileError(rc, SavedDir);
  });
}

bool TForm_OpenCompany::CloseIfEndRequested() {
  // A sub-dialog or message box can return because the whole program is ending. True tells the
  // caller that this dialog is closing too and that it should stop there.
  if (!ui::ApplicationEndRequested()) return false;
  EndModal(ui::win32::kCancelResult);
  return true;
}

// ---------------------------------------------------------------------------
// Keeping the list

void TForm_OpenCompany::RunCommand(CompanyCommand command) {
  // Shared by the popup menu and the keyboard shortcuts. A move of -1 goes towards the top of the
  // list, and a search started with 0 opens with an empty field.
  switch (command) {
    case CompanyCommand::Select: return Btn_SelectClick();
    case CompanyCommand::Close: return EndModal(ui::win32::kCancelResult);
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

void TForm_OpenCompany::Btn_EditClick() {
  TForm_OpenCompany_Edit edit;
  // The current directory is the list folder at this point; the model uses it to work out the
  // directory to propose.
  edit.Prefill(Model_.EditName(), Model_.EditDirectory(platform::CurrentDirectory()));
  if (edit.ShowModal() == TForm_OpenCompany_Edit::kOkResult) {
    // The model changes only after OK. The grid is then redrawn, as it keeps no copy of the texts.
    Model_.ApplyEdit(edit.CompanyName(), edit.Directory());
    ShowRows();
  }
  if (CloseIfEndRequested()) return;
  UpdateSelectButton();
  ::SetFocus(Grid1);
}

void TForm_OpenCompany::InsertClick() {
  Model_.Insert();
  ShowRows();
  UpdateSelectButton();
}

void TForm_OpenCompany::DeleteClick() {
  const bool deleted = Model_.Delete();
  // The end of the program is checked first, whether or not a row was deleted. If none was, the
  // grid needs no refresh.
  if (CloseIfEndRequested() || !deleted) return;
  ShowRows();
  UpdateSelectButton();
}

void TForm_OpenCompany::MoveClick(int direction) {
  Model_.Move(direction);
  ShowRows();
  // The current row can change with the move, so the list view's selection is set from the model
  // again.
  SetCurrentRow(Model_.CurrentRow());
}

void TForm_OpenCompany::SearchClick(char first_char) {
  TForm_OpenCompany_Search search;
  search.FirstChar = first_char;
  // The dialog's result is not needed, because SearchText alone tells the model what to look for.
  search.ShowModal();
  if (CloseIfEndRequested()) return;
  ::SetFocus(Grid1);
  const std::optional<std::int32_t> found = Model_.Search(search.SearchText);
  // Without a match the current row and the scroll position stay.
  if (!found) return;
  SetCurrentRow(*found);
  // The found row on top.
  RECT row{};
  ListView_GetItemRect(Grid1, 0, &row, LVIR_BOUNDS);
  // SetCurrentRow has already brought the row into view, so the distance is never negative. Row 5
  // with top index 0 and rows of 26 pixels scrolls by (5 - 1 - 0) * 26 = 104; near the end of the
  // list the scrolling stops at the last page.
  ListView_Scroll(Grid1, 0, (*found - 1 - ListView_GetTopIndex(Grid1)) * (row.bottom - row.top));
}

void TForm_OpenCompany::ReportTemplate1Click() {
  TForm_OpenCompany_ReportTemplate choice;
  choice.Prefill(Model_.TemplateOwnFolder(), Model_.TemplateFolder());
  if (choice.ShowModal() == TForm_OpenCompany_ReportTemplate::kOkResult) {
    // The model gets both the choice and the folder text, since the folder field may hold text
    // even when the default was chosen.
    Model_.ApplyTemplate(choice.DefaultChosen(), choice.Folder());
    ShowRows();
  }
  if (!CloseIfEndRequested()) ::SetFocus(Grid1);
}

void TForm_OpenCompany::USERDRVINI1Click() {
  // A failure comes back as a code and not as an exception, so it has to be shown here.
  if (OpenListInEditor() != platform::kOk)
    ui::ShowError(platform::Utf8ToCp874("ไม่สามารถเปิดแฟ้ม ") + ListFileName() + platform::Utf8ToCp874(" ได้"));
}

void TForm_OpenCompany::PopupMenu1Popup(POINT at) {
  const MenuState state = Model_.Menu();
  HMENU menu = ::CreatePopupMenu();
  const auto& items = CompanyMenuItems();
  for (std::size_t k = 0; k < items.size(); ++k) {
    const CompanyMenuItem& item = items[k];
    // Skipped items still use up their index. The command id is kMenuCommandBase + k, and both the
    // lookup after TrackPopupMenu and OnCommand use it to index the full item table.
    if (item.hidden) continue;
    if (item.separator_before) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // The delete caption depends on the model's state and is already in code page 874, so it is
    // only widened; the other captions are UTF-8.
    std::wstring caption = item.command == CompanyCommand::Delete ? Widen(state.delete_caption)
                                                                  : Thai(item.caption_utf8);
    // A tab in a menu text moves what follows into the right-hand shortcut column.
    caption += L"\t";
    caption += KeyName(item.shortcut);
    UINT flags = MF_STRING;
    if ((item.command == CompanyCommand::Select && !state.select_enabled) ||
        (item.command == CompanyCommand::ReportTemplate && !state.template_enabled))
      flags |= MF_GRAYED;
    if (item.command == CompanyCommand::ReportTemplate && state.template_checked) flags |= MF_CHECKED;
    ::AppendMenuW(menu, flags, kMenuCommandBase + k, caption.c_str());
  }
  ::SetMenuDefaultItem(menu, kMenuCommandBase, FALSE);
  // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND. It is 0 when the menu is
  // dismissed, and the range check below drops that.
  const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr);
  ::DestroyMenu(menu);
  if (chosen >= kMenuCommandBase) Guarded([&] { RunCommand(items[chosen - kMenuCommandBase].command); });
}

// ---------------------------------------------------------------------------
// Messages, keys and commands

void TForm_OpenCompany::OnCommand(int id, int notification, HWND control) {
  // Ids in this range are menu commands; the offset from the base is the index in the item table.
  if (id >= kMenuCommandBase && id < kMenuCommandBase + static_cast<int>(CompanyMenuItems().size())) {
    const CompanyCommand command = CompanyMenuItems()[id - kMenuCommandBase].command;
    Guarded([&] { RunCommand(command); });
    return;
  }
  if (notification != BN_CLICKED) return;
  switch (id) {
    case kSelectId: return Guarded([this] { Btn_SelectClick(); });
    case kEditId: return Guarded([this] { Btn_EditClick(); });
    case kExitId: return EndModal(ui::win32::kCancelResult);
    // The button switches its own tick. Marking the list as modified makes FormClose save it.
    case kCheckBoxId: return Model_.SetListModified(true);
    default: return;
  }
}

bool TForm_OpenCompany::KeyPreview(const MSG& message) {
  // A key goes to the control with the focus.
  const bool on_grid = message.hwnd == Grid1;
  const bool key_down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  // Tested before the focus, so Esc closes the dialog from any control.
  if (key_down && message.wParam == VK_ESCAPE) {
    EndModal(ui::win32::kCancelResult);
    return true;
  }
  // Shortcuts work only while the grid has the focus. On a button, Enter has to reach that button.
  if (key_down && on_grid) {
    const std::optional<CompanyKey> key = KeyOf(message.wParam);
    if (!key) return false;
    const CompanyShortcut pressed{*key, Pressed(VK_CONTROL), Pressed(VK_SHIFT)};
    for (const CompanyMenuItem& item : CompanyMenuItems()) {
      const CompanyShortcut& shortcut = item.shortcut;
      // The modifiers must match exactly: Ctrl+Up moves a company, while Up alone finds no item
      // and goes on to the list view, which changes the row. Hidden menu items are compared too,
      // so their shortcuts work.
      if (shortcut.key == pressed.key && shortcut.ctrl == pressed.ctrl && shortcut.shift == pressed.shift) {
        const CompanyCommand command = item.command;
        Guarded([&] { RunCommand(command); });
        return true;
      }
    }
    return false;
  }
  if (message.message == WM_CHAR && on_grid) {
    const std::string typed = ui::win32::Narrow(std::wstring(1, static_cast<wchar_t>(message.wParam)));
    // "?" also stands for a character without a byte.
    if (typed.size() != 1 || (typed[0] == '?' && message.wParam != L'?')) return false;
    // The cast keeps Thai bytes above 127 from turning negative.
    if (!StartsSearch(static_cast<unsigned char>(typed[0]))) return false;
    // The typed character becomes the start of the search text, so it is not lost when the dialog
    // opens.
    Guarded([&] { SearchClick(typed[0]); });
    return true;
  }
  return false;
}

LRESULT TForm_OpenCompany::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lparam));
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wparam) == Grid1) {
        // The coordinates are signed: on a monitor left of or above the primary one they are
        // negative, and without the casts they would become large positive numbers.
        POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        if (at.x == -1 && at.y == -1) {
          // From the keyboard: below the current row.
          RECT row{};
          ListView_GetItemRect(Grid1, Model_.CurrentRow() - 1, &row, LVIR_LABEL);
          at = {row.left, row.bottom};
          ::ClientToScreen(Grid1, &at);
        }
        PopupMenu1Popup(at);
        return 0;
      }
      break;
    case kAfterShow:
      if (wparam == kCloseNow) EndModal(ui::win32::kCancelResult);
      if (wparam == kEditNow) Guarded([this] { Btn_EditClick(); });
      if (wparam == kPlaceOnTop) PlaceCurrentRowOnTop();
      return 0;
    case WM_DESTROY:
      if (RowHeight_ != nullptr) ImageList_Destroy(RowHeight_);
      RowHeight_ = nullptr;
      break;
    default:
      break;
  }
  return Form::HandleMessage(message, wparam, lparam);
}

LRESULT TForm_OpenCompany::OnNotify(const NMHDR& header) {
  if (header.hwndFrom == ListView_GetHeader(Grid1)) {
    // The directory column fills what the name column leaves.
    if (header.code == HDN_ENDTRACKW || header.code == HDN_ITEMCHANGEDW) FillDirectoryColumn();
    return 0;
  }
  if (header.hwndFrom != Grid1) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
      if ((info.item.mask & LVIF_TEXT) == 0) return 0;
      const CompanyEntry& row = Model_.Row(info.item.iItem + 1);
      // The list view reads the text after this handler has returned, so it must live in a member;
      // a local string would be gone by then.
      CellText_ = Widen(info.item.iSubItem == 0 ? row.Name : row.Directory);
      info.item.pszText = const_cast<wchar_t*>(CellText_.c_str());
      return 0;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // Filling_ shuts out the changes that SetCurrentRow and ShowRows cause themselves. An index
      // of -1 stands for all rows, and a row losing its selection is of no interest, because only
      // the newly selected one becomes current.
      if (Filling_ || change.iItem < 0 || (change.uNewState & LVIS_SELECTED) == 0) return 0;
      Model_.SetCurrentRow(change.iItem + 1);
      UpdateSelectButton();
      return 0;
    }
    case NM_DBLCLK: {
      const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
      // A double click on the empty area below the rows has index -1 and chooses nothing.
      if (click.iItem >= 0) Guarded([this] { Btn_SelectClick(); });
      return 0;
    }
    case NM_CUSTOMDRAW:
      return DrawRow(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
    default:
      return 0;
  }
}

LRESULT TForm_OpenCompany::DrawRow(NMLVCUSTOMDRAW& draw) {
  // Without this answer the list view would not ask about the single rows at all.
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const auto row = static_cast<std::int32_t>(draw.nmcd.dwItemSpec) + 1;
  // Bands: the grid colour of the user's scheme, then the window colour.
  const config::Settings& s = config::settings();
  // Row 1 gets the grid colour, row 2 the window colour, and so on.
  draw.clrTextBk = row % 2 == 1 ? static_cast<COLORREF>(config::SchemeColor(s.Colors.GridColor, s.USER_COLOR_TYPE))
                                : ::GetSysColor(COLOR_WINDOW);
  if (row != Model_.RememberedRow()) return CDRF_DODEFAULT;
  ::SelectObject(draw.nmcd.hdc, ui::win32::BoldDesignFont());
  // The list view must be told of the new font, or it would go on with its own measurements. Only
  // the remembered company is drawn bold.
  return CDRF_NEWFONT;
}

// ---------------------------------------------------------------------------
// The list view

void TForm_OpenCompany::SetCurrentRow(std::int32_t row) {
  Model_.SetCurrentRow(row);
  // The row is read back from the model instead of using the argument, so that both agree even if
  // the model settled on another row.
  const int item = Model_.CurrentRow() - 1;
  Filling_ = true;
  // Index -1 addresses all rows: the old selection and focus are cleared before the new row gets
  // them.
  ListView_SetItemState(Grid1, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(Grid1, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  Filling_ = false;
  ListView_EnsureVisible(Grid1, item, FALSE);
  UpdateSelectButton();
}

void TForm_OpenCompany::ShowRows() {
  Filling_ = true;
  // The count is set only when it differs, without scrolling. The whole grid is then repainted in
  // any case, because texts can change while the count stays the same.
  if (ListView_GetItemCount(Grid1) != Model_.RowCount())
    ListView_SetItemCountEx(Grid1, Model_.RowCount(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  Filling_ = false;
  ::InvalidateRect(Grid1, nullptr, FALSE);
}

void TForm_OpenCompany::FillDirectoryColumn() {
  RECT client{};
  ::GetClientRect(Grid1, &client);
  // The client width leaves out a visible vertical scroll bar. With 659 pixels and a name column
  // of 335, the directory column gets 324; a very wide name column still leaves it the minimum of
  // 40 design pixels.
  const int rest = client.right - ListView_GetColumnWidth(Grid1, 0);
  ListView_SetColumnWidth(Grid1, 1, std::max(rest, Scaled(40)));
}

void TForm_OpenCompany::UpdateSelectButton() { ::EnableWindow(Btn_Select, Model_.SelectEnabled()); }

std::int32_t TForm_OpenCompany::NameColumnWidth() const {
  return ui::win32::Unscaled(ListView_GetColumnWidth(Grid1, 0));
}

bool TForm_OpenCompany::AutoSelectTicked() const {
  return ::SendMessageW(cxCheckBox1, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// ---------------------------------------------------------------------------

bool RunCompanySelection(HWND owner) {
  // The dialog is application modal: Form disables the thread's other
  // windows, the owner included, while it runs.
  (void)owner;
  // The optional lets the constructor run inside the try block while the form lives on after it.
  std::optional<TForm_OpenCompany> form;
  try {
    form.emplace();
  } catch (const std::exception& error) {
    ui::ShowError(platform::Utf8ToCp874(error.what()));
    return false;
  }
  // Has to be set before SelectCompany, since TryAutoSelect reads it.
  form->NoAutoSelect = true;
  return form->SelectCompany();
}

}  // namespace company::win32

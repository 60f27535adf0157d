/*
 * Drives the dialog that edits one company's name and data directory. The constructor lays out the
 * controls, Prefill writes the starting values, and FormShow passes the current and the proposed
 * directory to Rules, so Prefill has to come first. While the user types, OnCommand lets Rules
 * derive the directory from the name. Saving writes the accepted directory back to its field,
 * because the getters read the controls rather than stored copies.
 */
#include "company/win32/QX_OpenCompany_Edit.h"

#include <algorithm>

#include "company/CompanySelectionModel.h"
#include "company/win32/FolderPicker.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"
#include "ui/win32/Design.h"
#include "ui/win32/WinText.h"

namespace company::win32 {

namespace {

using ui::win32::Widen;

// The design, in client pixels at 96 DPI.
// The fields leave room for the longer label, "ไดเร็คทอรี่ของแฟ้มข้อมูล:";
// they are tall enough for Thai marks above and below a line.
constexpr int kClientWidth = 574;
constexpr int kClientHeight = 126;
constexpr int kLabelLeft = 12;
constexpr int kFieldLeft = 202;
constexpr int kFieldWidth = 360;
constexpr int kBrowseWidth = 26;
constexpr int kFieldHeight = 26;
constexpr int kNameTop = 12;
constexpr int kDirectoryTop = 48;
constexpr int kButtonTop = 90;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// The literals are UTF-8; they pass through code page 874, the form Widen is given here, before
// becoming wide text.
std::wstring Thai(const char* utf8) { return Widen(platform::Utf8ToCp874(utf8)); }

}  // namespace

TForm_OpenCompany_Edit::TForm_OpenCompany_Edit() {
  CreateForm(kEditDialogClass, L"Edit Company", kStyle, kExStyle, kClientWidth, kClientHeight);
  Label2 = AddLabel(Thai("ชื่อกิจการ:"), kLabelLeft, kNameTop + 4, 0);
  Edit1 = AddControl(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, kFieldLeft, kNameTop, kFieldWidth, kFieldHeight,
                     kNameId, nullptr, WS_EX_CLIENTEDGE);
  ::SendMessageW(Edit1, EM_LIMITTEXT, kCompanyNameLength, 0);
  Label1 = AddLabel(Thai("ไดเร็คทอรี่ของแฟ้มข้อมูล:"), kLabelLeft, kDirectoryTop + 4, 0);
  Edit2 = AddControl(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, kFieldLeft, kDirectoryTop,
                     kFieldWidth - kBrowseWidth, kFieldHeight, kDirectoryId, nullptr, WS_EX_CLIENTEDGE);
  Browse = AddButton(L"...", kFieldLeft + kFieldWidth - kBrowseWidth, kDirectoryTop, kBrowseWidth, kFieldHeight,
                     kBrowseId);
  // The right edge shared by the folder button and Cancel: 202 + 360 = 562. Save then starts at
  // 562 - 160 - 8 = 394 and Cancel at 482, which leaves 8 pixels between them.
  const int right = kFieldLeft + kFieldWidth;
  cxButton1 = AddButton(Thai("ตกลง"), right - 2 * kButtonWidth - 8, kButtonTop, kButtonWidth, kButtonHeight, kSaveId);
  Btn_Cancel = AddButton(Thai("ยกเลิก"), right - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight, kCancelId);
  ::EnableWindow(cxButton1, FALSE);
  // Enter anywhere but on another button.
  SetDefaultButton(kSaveId);
}

void TForm_OpenCompany_Edit::Prefill(const std::string& name, const std::string& directory) {
  // A longer name from the list file is shown whole, never cut.
  ::SendMessageW(Edit1, EM_LIMITTEXT, std::max<std::size_t>(kCompanyNameLength, name.size()), 0);
  // Setting the text raises EN_CHANGE, which would otherwise run Edit1Change and could replace the
  // directory and enable the save button.
  Writing_ = true;
  ui::win32::WriteText(Edit1, name);
  ui::win32::WriteText(Edit2, directory);
  Writing_ = false;
}

std::string TForm_OpenCompany_Edit::CompanyName() const { return CleanFieldText(ui::win32::ReadText(Edit1)); }
std::string TForm_OpenCompany_Edit::Directory() const { return CleanFieldText(ui::win32::ReadText(Edit2)); }

void TForm_OpenCompany_Edit::SetDirectory(const std::string& directory) {
  Writing_ = true;
  ui::win32::WriteText(Edit2, directory);
  Writing_ = false;
}

void TForm_OpenCompany_Edit::FormShow() {
  const CompanyEditRules::Fields fields = Rules.Show(platform::CurrentDirectory(), Directory());
  SetDirectory(fields.directory);
  ::EnableWindow(Edit2, fields.directory_enabled);
  ::EnableWindow(Browse, fields.directory_enabled);
  ::EnableWindow(cxButton1, fields.save_enabled);
  ui::win32::PlaceDialog(Handle());
  SetInitialFocus(Edit1);
}

// When Rules says the directory does not follow the name, it stays as it is. The controls are
// enabled on any change, even one that empties the name, so judging the name is left to
// Rules.Save.
void TForm_OpenCompany_Edit::Edit1Change() {
  std::string directory;
  if (Rules.DirectoryFollowsName(CompanyName(), directory)) SetDirectory(directory);
  ::EnableWindow(cxButton1, TRUE);
  ::EnableWindow(Edit2, TRUE);
  ::EnableWindow(Browse, TRUE);
}

void TForm_OpenCompany_Edit::OnCommand(int id, int notification, HWND control) {
  // Hands Rules both values as they stand when the name gets the focus, before any typing changes
  // them.
  if (id == kNameId && notification == EN_SETFOCUS) Rules.NameEntered(CompanyName(), Directory());
  if (id == kNameId && notification == EN_CHANGE && !Writing_) Edit1Change();
  if (notification != BN_CLICKED) return;
  if (id == kSaveId) Guarded([this] { cxButton1Click(); });
  if (id == kCancelId) EndModal(ui::win32::kCancelResult);
  // An empty result leaves the directory as it was; the focus moves to the field either way.
  if (id == kBrowseId) {
    const std::string folder = PickFolder(Handle(), Directory());
    if (!folder.empty()) SetDirectory(folder);
    ::SetFocus(Edit2);
  }
}

bool TForm_OpenCompany_Edit::KeyPreview(const MSG& message) {
  // F10 arrives as a system key.
  const bool key_down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  if (!key_down || message.wParam != VK_F10) return false;
  // Calls the handler directly instead of clicking the button, so the button's enabled state plays
  // no part.
  Guarded([this] { cxButton1Click(); });
  return true;
}

void TForm_OpenCompany_Edit::cxButton1Click() {
  std::string directory = Directory();
  // Save takes the directory by reference, so the accepted text can differ from the typed one and
  // must reach the control before the dialog ends.
  const CompanyEditRules::SaveOutcome outcome = Rules.Save(CompanyName(), directory);
  if (outcome == CompanyEditRules::SaveOutcome::Accepted) {
    SetDirectory(directory);
    EndModal(kOkResult);
    return;
  }
  // If the application has been asked to end, a refused save closes the dialog as cancelled
  // instead of putting the user back in a field.
  if (ui::ApplicationEndRequested()) {
    EndModal(ui::win32::kCancelResult);
    return;
  }
  ::SetFocus(outcome == CompanyEditRules::SaveOutcome::FocusName ? Edit1 : Edit2);
}

}  // namespace company::win32

/*
 * Drives the dialog that chooses between the program's default report template and a folder of the
 * user's own. The two radio buttons hold the choice, and RadioButtonClick derives from them
 * whether the folder field and its button are enabled. OK and F10 both end in cxButton1Click,
 * where Rules accepts or refuses the choice. FormShow gives Rules the current directory
 * beforehand, and callers read the result from the controls through DefaultChosen and Folder.
 */
#include "company/win32/QX_OpenCompany_ReportTemplate.h"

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
constexpr int kClientWidth = 480;
constexpr int kClientHeight = 136;
constexpr int kGroupLeft = 8;
constexpr int kGroupTop = 6;
constexpr int kGroupWidth = 464;
constexpr int kGroupHeight = 88;
constexpr int kRadioLeft = 20;
constexpr int kDefaultTop = 30;
constexpr int kOwnTop = 60;
constexpr int kRadioWidth = 110;
constexpr int kFieldLeft = 132;
constexpr int kFieldWidth = 320;
constexpr int kBrowseWidth = 26;
constexpr int kFieldHeight = 26;
constexpr int kButtonTop = 102;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

std::wstring Thai(const char* utf8) { return Widen(platform::Utf8ToCp874(utf8)); }

bool Checked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace

TForm_OpenCompany_ReportTemplate::TForm_OpenCompany_ReportTemplate() {
  CreateForm(kTemplateDialogClass, L"Report Template", kStyle, kExStyle, kClientWidth, kClientHeight);
  cxGroupBox1 = AddControl(L"BUTTON", Thai("กำหนดเท็มเพลตรายงาน"), BS_GROUPBOX, kGroupLeft, kGroupTop, kGroupWidth,
                           kGroupHeight, kGroupId);
  // WS_GROUP here and again on the edit field bounds the radio group, so arrow keys and automatic
  // unchecking stay between the two buttons.
  cxRadioButton1 = AddControl(L"BUTTON", Thai("ค่าปกติที่โปรแกรมกำหนดไว้"), BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP,
                              kRadioLeft, kDefaultTop, kGroupWidth - 2 * kRadioLeft, kFieldHeight, kDefaultId);
  cxRadioButton2 = AddControl(L"BUTTON", Thai("กำหนดเอง:"), BS_AUTORADIOBUTTON, kRadioLeft, kOwnTop, kRadioWidth,
                              kFieldHeight, kOwnId);
  Edit1 = AddControl(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, kFieldLeft, kOwnTop,
                     kFieldWidth - kBrowseWidth, kFieldHeight, kFolderId, nullptr, WS_EX_CLIENTEDGE);
  Browse = AddButton(L"...", kFieldLeft + kFieldWidth - kBrowseWidth, kOwnTop, kBrowseWidth, kFieldHeight, kBrowseId);
  // Lines the buttons up with the group box: 8 + 464 = 472, so OK starts at 472 - 160 - 8 = 304
  // and Cancel at 392.
  const int right = kGroupLeft + kGroupWidth;
  cxButton1 = AddButton(Thai("ตกลง"), right - 2 * kButtonWidth - 8, kButtonTop, kButtonWidth, kButtonHeight, kOkId);
  Btn_Cancel = AddButton(Thai("ยกเลิก"), right - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight, kCancelId);
  // Starts with the default checked and the folder field disabled. Prefill touches both radio
  // buttons, Edit1 and Browse, so they must exist by now.
  Prefill(false, std::string());
  // Enter anywhere but on another button.
  SetDefaultButton(kOkId);
}

// BM_SETCHECK neither unchecks the other button nor sends BN_CLICKED, so both buttons are set
// explicitly and RadioButtonClick is called by hand.
void TForm_OpenCompany_ReportTemplate::Prefill(bool own_folder, const std::string& folder) {
  ::SendMessageW(cxRadioButton1, BM_SETCHECK, own_folder ? BST_UNCHECKED : BST_CHECKED, 0);
  ::SendMessageW(cxRadioButton2, BM_SETCHECK, own_folder ? BST_CHECKED : BST_UNCHECKED, 0);
  ui::win32::WriteText(Edit1, folder);
  RadioButtonClick();
}

bool TForm_OpenCompany_ReportTemplate::DefaultChosen() const { return Checked(cxRadioButton1); }
// Returns the field's text even while the default is chosen, so a caller has to ask DefaultChosen
// as well.
std::string TForm_OpenCompany_ReportTemplate::Folder() const { return CleanFieldText(ui::win32::ReadText(Edit1)); }

void TForm_OpenCompany_ReportTemplate::FormShow() {
  Rules.Show(platform::CurrentDirectory());
  ui::win32::PlaceDialog(Handle());
  // The group box itself takes no focus: its selected button does.
  SetInitialFocus(TemplateDialogRules::FocusOnFolder(Checked(cxRadioButton2)) ? Edit1 : cxRadioButton1);
}

void TForm_OpenCompany_ReportTemplate::RadioButtonClick() {
  const bool enabled = TemplateDialogRules::FolderEnabled(Checked(cxRadioButton2));
  ::EnableWindow(Edit1, enabled);
  ::EnableWindow(Browse, enabled);
}

void TForm_OpenCompany_ReportTemplate::OnCommand(int id, int notification, HWND control) {
  if (notification != BN_CLICKED) return;
  switch (id) {
    // An automatic radio button has already moved the check when BN_CLICKED arrives, so the
    // handler can read the new state.
    case kDefaultId:
    case kOwnId: return RadioButtonClick();
    case kOkId: return Guarded([this] { cxButton1Click(); });
    case kCancelId: return EndModal(ui::win32::kCancelResult);
    case kBrowseId: {
      const std::string folder = PickFolder(Handle(), Folder());
      if (!folder.empty()) ui::win32::WriteText(Edit1, folder);
      ::SetFocus(Edit1);
      return;
    }
    default: return;
  }
}

bool TForm_OpenCompany_ReportTemplate::KeyPreview(const MSG& message) {
  // F10 arrives as a system key.
  const bool key_down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  if (!key_down || message.wParam != VK_F10) return false;
  Guarded([this] { cxButton1Click(); });
  // The key counts as handled even when the choice is refused and the dialog stays open.
  return true;
}

// Accept takes the folder by reference and may rewrite it. The text goes back to the field just
// for the user's own folder; with the default chosen the field keeps what it had. A refusal leaves
// the dialog open with the focus in the folder field, unless the application has been asked to
// end, which closes it as cancelled.
void TForm_OpenCompany_ReportTemplate::cxButton1Click() {
  const bool own = Checked(cxRadioButton2);
  std::string folder = Folder();
  if (!Rules.Accept(own, folder)) {
    if (ui::ApplicationEndRequested()) {
      EndModal(ui::win32::kCancelResult);
    } else {
      ::SetFocus(Edit1);
    }
    return;
  }
  if (own) ui::win32::WriteText(Edit1, folder);
  EndModal(kOkResult);
}

}  // namespace company::win32

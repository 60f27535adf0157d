/*
 * Collects a search text through a one-field modal dialog. The caller sets FirstChar, and FormShow
 * seeds the field from it. Enter passes the field through cleaning and conversion into SearchText,
 * while Esc and the close box empty it, so the caller can judge the outcome by that one string.
 */
#include "company/win32/QX_OpenCompany_Search.h"

#include "company/CompanyDialogRules.h"
#include "company/CompanySelectionModel.h"
#include "platform/text.h"
#include "ui/win32/Design.h"
#include "ui/win32/WinText.h"

namespace company::win32 {

namespace {

constexpr int kClientWidth = 300;
constexpr int kClientHeight = 26;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

}  // namespace

TForm_OpenCompany_Search::TForm_OpenCompany_Search() {
  CreateForm(kSearchBoxClass, ui::win32::Widen(platform::Utf8ToCp874("ค้นหาชื่อกิจการ")), kStyle, kExStyle,
             kClientWidth, kClientHeight);
  Edit1 = AddControl(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, 0, 0, kClientWidth, kClientHeight, kEditId, nullptr,
                     WS_EX_CLIENTEDGE);
  ::SendMessageW(Edit1, EM_LIMITTEXT, kCompanyNameLength, 0);
}

void TForm_OpenCompany_Search::FormShow() {
  ui::win32::PlaceDialog(Handle());
  ui::win32::WriteText(Edit1, SearchFieldStart(FirstChar));
  // The caret after the text: the next typed character follows the first.
  const auto length = ::GetWindowTextLengthW(Edit1);
  ::SendMessageW(Edit1, EM_SETSEL, length, length);
  SetInitialFocus(Edit1);
}

bool TForm_OpenCompany_Search::KeyPreview(const MSG& message) {
  // Enter arrives as a key press and again as a character; the character is claimed too, and only
  // the key press closes the dialog.
  if (message.message == WM_CHAR && message.wParam == L'\r') return true;
  if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) return false;
  SearchText = SearchTextFromField(CleanFieldText(ui::win32::ReadText(Edit1)));
  EndModal(1);
  return true;
}

void TForm_OpenCompany_Search::OnEscape() {
  // Clearing drops text kept from an earlier showing of the same object.
  SearchText.clear();
  EndModal(ui::win32::kCancelResult);
}

void TForm_OpenCompany_Search::OnCloseBox() { OnEscape(); }

}  // namespace company::win32

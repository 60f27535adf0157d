#include "ui/win32/QX_DisplayMessage.h"

#include "ui/BoxDesigns.h"
#include <algorithm>
#include <cstring>

#include "ui/Ui.h"
#include "ui/win32/Design.h"
#include "ui/win32/WinText.h"

namespace ui::win32 {

namespace {

using namespace ui::message_box_design;
constexpr int kButtonLeft = 47;  // inside the panel
constexpr int kButtonTop = 2;
constexpr int kActionLeft = 121;  // inside the panel, right of "OK"
constexpr int kActionWidth = 150;

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_DLGFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;


}  // namespace

TForm_DisplayMessage::TForm_DisplayMessage(std::int32_t kind, std::string text) : kind_(kind), text_(std::move(text)) {
  CreateForm(kMessageBoxClass, L"Information", kStyle, kExStyle, kClientWidth, kClientHeight);
  Image1 = AddIcon(IDI_INFORMATION, 12, 12, true);
  Image2 = AddIcon(IDI_ERROR, 12, 12, false);
  Image3 = AddIcon(IDI_WARNING, 12, 12, false);
  Label1 = AddLabel(L"Label1", kLabelLeft, kLabelTop, 100);
  cxButton1 = AddButton(L"OK", kPanelLeft + kButtonLeft, kPanelTop + kButtonTop, 66, 25, kOkId);
  SetDefaultButton(kOkId);
}

void TForm_DisplayMessage::FormShow() {
  const SIZE label = FitLabel(Label1, WidenLabel(WrappedForScreen(
                                               DesignFont(), text_,
                                               Scaled(kLabelLeft + kLabelRightMargin) + FrameWidth(kStyle, kExStyle))));
  if (const char* caption = MessageCaption(kind_)) ::SetWindowTextW(Handle(), Widen(caption).c_str());
  ::ShowWindow(Image1, kind_ == kInformation ? SW_SHOW : SW_HIDE);
  ::ShowWindow(Image2, kind_ == kError ? SW_SHOW : SW_HIDE);
  ::ShowWindow(Image3, kind_ == kWarning ? SW_SHOW : SW_HIDE);

  const int min_client = Scaled(kMinOuterWidth) - FrameWidth(kStyle, kExStyle);
  const int width = std::max<int>(label.cx + Scaled(kLabelLeft + kLabelRightMargin), min_client);
  // Designed for one line; each further line of the text makes it taller.
  const int one_line = LineHeight(DesignFont());
  const int extra = label.cy > one_line ? label.cy - one_line : 0;
  SetClientSize(Handle(), width, Scaled(kClientHeight) + extra);
  const int panel_left = KeepCentred(Scaled(kPanelLeft), Scaled(kClientWidth), width);
  ::SetWindowPos(cxButton1, nullptr, panel_left + Scaled(kButtonLeft), Scaled(kPanelTop + kButtonTop) + extra, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (cxButton2 != nullptr)
    ::SetWindowPos(cxButton2, nullptr, panel_left + Scaled(kActionLeft), Scaled(kPanelTop + kButtonTop) + extra, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceDialog(Handle());
  SetInitialFocus(cxButton1);
}

bool TForm_DisplayMessage::KeyPreview(const MSG& message) {
  // For letter keys wParam is the virtual key code, which equals the capital letter whether or not
  // Shift is held, so Shift is checked separately below.
  if (message.message != WM_KEYDOWN || message.wParam != 'C') return false;
  // GetKeyState sets the high bit of a SHORT while the key is down, which makes the value
  // negative.
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  const bool alt = ::GetKeyState(VK_MENU) < 0;
  if (!ctrl || shift || alt) return false;
  // Widen rather than WidenLabel: the copy keeps the line breaks of text_ as they were given, not
  // the CR LF form shown in the label.
  CopyTextToClipboard(Widen(text_));
  return true;
}

void TForm_DisplayMessage::OnCommand(int id, int notification, HWND control) {
  if (id == kOkId && notification == BN_CLICKED) EndModal(1);
  if (id == kActionId && notification == BN_CLICKED) EndModal(2);
}

void TForm_DisplayMessage::AddAction(const std::string& caption) {
  cxButton2 = AddButton(Widen(caption), kPanelLeft + kActionLeft, kPanelTop + kButtonTop, kActionWidth, 25, kActionId);
}

void RunMessageBox(std::int32_t kind, const std::string& text) {
  TForm_DisplayMessage box(kind, text);
  box.ShowModal();
}

bool RunMessageBoxOffering(const std::string& text, const std::string& action) {
  TForm_DisplayMessage box(kInformation, text);
  box.AddAction(action);
  return box.ShowModal() == 2;
}

bool CopyTextToClipboard(const std::wstring& text) {
  // Counts the terminating null that CF_UNICODETEXT requires: two characters need (2 + 1) * 2 = 6
  // bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // SetClipboardData requires a movable block, hence the lock before writing to it.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return false;
  void* memory = ::GlobalLock(block);
  if (memory == nullptr) {
    ::GlobalFree(block);
    return false;
  }
  std::memcpy(memory, text.c_str(), bytes);
  ::GlobalUnlock(block);
  if (!::OpenClipboard(nullptr)) {
    ::GlobalFree(block);
    return false;
  }
  ::EmptyClipboard();
  const bool handed = ::SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  ::CloseClipboard();
  // Once SetClipboardData succeeds the system owns the block and it must not be freed here; on
  // failure it is still ours.
  if (!handed) ::GlobalFree(block);
  return handed;
}

}  // namespace ui::win32

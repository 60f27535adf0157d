#include "ui/win32/QX_Wait.h"

#include "ui/BoxDesigns.h"
#include <commctrl.h>

#include <memory>

#include "platform/text.h"
#include "ui/win32/Design.h"
#include "ui/win32/WinText.h"

namespace ui::win32 {

namespace {

using namespace ui::wait_window_design;
constexpr int kPanelId = 100;

// The single owner of the wait window, empty while there is none. Resetting it destroys the form,
// so a pointer from CurrentWaitWindow must not be kept across a close or a new show.
std::unique_ptr<TForm_Wait>& CurrentWindow() {
  static std::unique_ptr<TForm_Wait> window;
  return window;
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// The close of the top-level window that `target` belongs to, as its close
// box would ask for it; not the wait window's own.
void CloseTopLevelOf(HWND target, const TForm_Wait& wait) {
  HWND root = target != nullptr ? ::GetAncestor(target, GA_ROOT) : nullptr;
  if (root != nullptr && root != wait.Handle()) ::SendMessageW(root, WM_CLOSE, 0, 0);
}

// The input that came while the caller's work ran: "Cancel" and Esc ask to
// stop, Alt+F4 and the close box close their window, the rest is discarded.
// Taken by message range, so that keys posted to a window count as typed.
void TakeInputDuringWait(TForm_Wait& wait) {
  constexpr UINT kRanges[][2] = {
      {WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}, {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
  MSG message;
  for (const auto& range : kRanges) {
    while (::PeekMessageW(&message, nullptr, range[0], range[1], PM_REMOVE)) {
      if (IsKeyMessage(message.message)) {
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) wait.PressCancel();
        if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4) CloseTopLevelOf(message.hwnd, wait);
      } else if (message.hwnd == wait.CancelButton()) {
        ::DispatchMessageW(&message);
      } else if (message.message == WM_NCLBUTTONDOWN && message.wParam == HTCLOSE) {
        CloseTopLevelOf(message.hwnd, wait);
      }
      if (CurrentWaitWindow() != &wait) return;
    }
  }
}

}  // namespace

TForm_Wait::TForm_Wait() {
  CreateForm(kWaitWindowClass, L"Please Wait...", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
             kClientWidth, kClientHeight);
  Panel1 = AddControl(L"STATIC", L"", SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 0, 0, kClientWidth, kClientHeight, kPanelId,
                      BoldDesignFont(), WS_EX_STATICEDGE);
  ProgressBar1 = AddControl(PROGRESS_CLASSW, L"", 0, kBarMargin, kClientHeight - kBarMargin - kBarHeight,
                            kClientWidth - 2 * kBarMargin, kBarHeight, 101);
  ::ShowWindow(ProgressBar1, SW_HIDE);
  // A starting text; ShowWaitWindow replaces it before the window becomes visible.
  SetWaitingText(platform::Utf8ToCp874("กำลังปิดบัญชีสิ้นปี โปรดรอสักครู่..."));
}

void TForm_Wait::OfferCancel(std::function<void()> cancel) {
  cancel_ = std::move(cancel);
  if (cxButton1 == nullptr) {
    cxButton1 = AddButton(L"Cancel", 0, kCancelButtonTop, kCancelButtonWidth, kCancelButtonHeight, kCancelId);
    // Never the focus: the window is not activated, the keys go to the main window.
    ::SetWindowLongPtrW(cxButton1, GWL_STYLE, ::GetWindowLongPtrW(cxButton1, GWL_STYLE) & ~WS_TABSTOP);
  }
  SetClientSize(Handle(), Scaled(kCancelShownWidth), Scaled(kCancelClientHeight));
  Layout();
  PlaceDialog(Handle());
}

void TForm_Wait::PressCancel() {
  if (cxButton1 == nullptr || !::IsWindowEnabled(cxButton1)) return;
  // Once: the run stops at its next row, which may take a moment.
  ::EnableWindow(cxButton1, FALSE);
  if (cancel_) cancel_();
}

void TForm_Wait::OnCommand(int id, int notification, HWND control) {
  if (id == kCancelId && notification == BN_CLICKED) PressCancel();
}

void TForm_Wait::Layout() {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  // With "Cancel" the panel keeps its designed height and the button sits
  // centred under it.
  const int panel_height = cxButton1 != nullptr ? Scaled(kClientHeight) : client.bottom;
  ::SetWindowPos(Panel1, nullptr, 0, 0, client.right, panel_height, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(ProgressBar1, nullptr, Scaled(kBarMargin), panel_height - Scaled(kBarMargin + kBarHeight),
                 client.right - 2 * Scaled(kBarMargin), Scaled(kBarHeight), SWP_NOZORDER | SWP_NOACTIVATE);
  if (cxButton1 != nullptr) {
    ::SetWindowPos(cxButton1, nullptr, (client.right - Scaled(kCancelButtonWidth)) / 2, Scaled(kCancelButtonTop),
                   Scaled(kCancelButtonWidth), Scaled(kCancelButtonHeight), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TForm_Wait::SetWaitingText(const std::string& text) {
  waiting_text_ = text;
  ShowPanelText();
}

void TForm_Wait::SetNote(const std::string& note) {
  note_ = note;
  ShowPanelText();
}

void TForm_Wait::ShowPanelText() {
  ::SetWindowTextW(Panel1, WidenLabel(WaitPanelText(waiting_text_, note_, count_)).c_str());
}

void TForm_Wait::SetProgress(int done, int total) {
  const int bounded_total = total > 0 ? total : 1;
  const int bounded = done < 0 ? 0 : done > bounded_total ? bounded_total : done;
  ::SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, bounded_total);
  ::SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(bounded), 0);
  ::ShowWindow(ProgressBar1, SW_SHOWNA);
  // "N/M" after the waiting text, with separators.
  count_ = WaitCountText(bounded, total);
  ShowPanelText();
}

void ShowWaitWindow() {
  CloseWaitWindow();
  CurrentWindow() = std::make_unique<TForm_Wait>();
  TForm_Wait& window = *CurrentWindow();
  // The outer width is 185; the panel fills what is left of the client area.
  SetClientSize(window.Handle(), Scaled(kShownWidth), Scaled(kClientHeight));
  window.Layout();
  window.SetWaitingText(platform::Utf8ToCp874("รอสักครู่..."));
  PlaceDialog(window.Handle());
  ::ShowWindow(window.Handle(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(window.Handle());
  PaintPendingWindows();
}

void SetWaitNote(const std::string& note) {
  TForm_Wait* window = CurrentWaitWindow();
  if (window == nullptr) return;
  window->SetNote(note);
  ::RedrawWindow(window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PaintPendingWindows();
}

void OfferWaitCancel(std::function<void()> cancel) {
  TForm_Wait* window = CurrentWaitWindow();
  if (window == nullptr) return;
  window->OfferCancel(std::move(cancel));
  ::RedrawWindow(window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PaintPendingWindows();
}

void SetWaitProgress(int done, int total) {
  TForm_Wait* window = CurrentWaitWindow();
  if (window == nullptr) return;
  window->SetProgress(done, total);
  ::RedrawWindow(window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PaintPendingWindows();
  if (window->CancelButton() != nullptr) TakeInputDuringWait(*window);
}

void CloseWaitWindow() { CurrentWindow().reset(); }

TForm_Wait* CurrentWaitWindow() { return CurrentWindow().get(); }

WaitWindowHidden::WaitWindowHidden() {
  TForm_Wait* window = CurrentWaitWindow();
  // hidden_ stays false when there was nothing to hide. With nested guards the inner one therefore
  // does not show the window again while the outer one still wants it hidden.
  if (window == nullptr || !::IsWindowVisible(window->Handle())) return;
  ::ShowWindow(window->Handle(), SW_HIDE);
  hidden_ = true;
}

WaitWindowHidden::~WaitWindowHidden() {
  // Looked up again instead of remembered, since the window may have been closed or replaced
  // during this object's life.
  TForm_Wait* window = CurrentWaitWindow();
  if (!hidden_ || window == nullptr) return;
  ::ShowWindow(window->Handle(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(window->Handle());
  PaintPendingWindows();
}

}  // namespace ui::win32

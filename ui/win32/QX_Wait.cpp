/*
 * Keeps one wait window per process and paints it while the caller's own loop holds the window
 * thread. CurrentWindow holds the owning pointer that the free functions share: ShowWaitWindow
 * fills it, SetWaitProgress updates the form through it and CloseWaitWindow empties it.
 * WaitWindowHidden reaches the same window to take it off the screen for a scope.
 */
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

void TForm_Wait::SetWaitingText(const std::string& text) {
  // Kept without any count, so that SetProgress builds each caption afresh: "3/10" is followed by
  // "4/10", not by "3/10 4/10".
  waiting_text_ = text;
  ::SetWindowTextW(Panel1, WidenLabel(text).c_str());
}

void TForm_Wait::SetProgress(int done, int total) {
  // A total of zero or less would give the bar an empty range, so its range becomes 0 to 1.
  const int bounded_total = total > 0 ? total : 1;
  // Clamps into the range: 7 of 5 is shown as 5, and -1 as 0.
  const int bounded = done < 0 ? 0 : done > bounded_total ? bounded_total : done;
  ::SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, bounded_total);
  ::SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(bounded), 0);
  ::ShowWindow(ProgressBar1, SW_SHOWNA);
  // "N/M" after the waiting text: short enough for the 185-pixel window.
  const std::string count = std::to_string(bounded) + "/" + std::to_string(total);
  ::SetWindowTextW(Panel1, (WidenLabel(waiting_text_) + L" " + Widen(count)).c_str());
}

void ShowWaitWindow() {
  CloseWaitWindow();
  CurrentWindow() = std::make_unique<TForm_Wait>();
  TForm_Wait& window = *CurrentWindow();
  // The outer width is 185; the panel fills what is left of the client area.
  SetClientSize(window.Handle(), Scaled(kShownWidth), Scaled(kClientHeight));
  // The panel and the bar are laid out from the real client area, so this must come after
  // SetClientSize.
  RECT client{};
  ::GetClientRect(window.Handle(), &client);
  ::SetWindowPos(window.Panel(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(window.ProgressBar(), nullptr, Scaled(kBarMargin), client.bottom - Scaled(kBarMargin + kBarHeight),
                 client.right - 2 * Scaled(kBarMargin), Scaled(kBarHeight), SWP_NOZORDER | SWP_NOACTIVATE);
  window.SetWaitingText(platform::Utf8ToCp874("รอสักครู่..."));
  PlaceDialog(window.Handle());
  ::ShowWindow(window.Handle(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(window.Handle());
  // The caller's loop may not dispatch messages for a while, so waiting paint messages are handled
  // now.
  PaintPendingWindows();
}

void SetWaitProgress(int done, int total) {
  TForm_Wait* window = CurrentWaitWindow();
  if (window == nullptr) return;
  window->SetProgress(done, total);
  ::RedrawWindow(window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PaintPendingWindows();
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

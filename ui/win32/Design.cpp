#include "ui/win32/Design.h"

#include "ui/LineWrap.h"
#include "ui/win32/WinText.h"

#include <map>
#include <utility>

#include "config/MyConfig.h"
#include "ui/StartupUtilities.h"
#include "ui/win32/WinText.h"

namespace ui::win32 {

namespace {

// The effective DPI of the primary monitor as the system gives it now to a
// program aware of each monitor's DPI (shcore.dll, Windows 8.1 and later,
// looked up at run time); 0 when it cannot be read.
int PrimaryMonitorDpi() {
  HMODULE shcore = ::LoadLibraryW(L"shcore.dll");
  if (shcore == nullptr) return 0;
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  const auto get_dpi =
      reinterpret_cast<GetDpiForMonitorFunction>(reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")));
  UINT x = 0, y = 0;
  const HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  // A missing entry point and a failed call both end as 0, which sends ScreenDpi to its fallback.
  const bool read = get_dpi != nullptr && get_dpi(primary, 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK;
  ::FreeLibrary(shcore);
  return read ? static_cast<int>(y) : 0;
}

}  // namespace

int ScreenDpi() {
  // The static runs this lambda on the first call only. Cached fonts and controls already placed
  // depend on the value never changing.
  static const int dpi = [] {
    // The forms open on the primary monitor: its DPI, which a program
    // declared aware of each monitor's DPI (its manifest) reads as it is now,
    // not as it was when the user logged on.
    if (const int primary = PrimaryMonitorDpi(); primary > 0) return primary;
    HDC screen = ::GetDC(nullptr);
    const int read = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return read > 0 ? read : kDesignDpi;
  }();
  return dpi;
}

// MulDiv rounds to the nearest integer: at 120 DPI a designed 15 is 18.75 and becomes 19, and
// Unscaled(19) is 15.2, back to 15.
int Scaled(int designed) { return ::MulDiv(designed, ScreenDpi(), kDesignDpi); }
int Unscaled(int pixels) { return ::MulDiv(pixels, kDesignDpi, ScreenDpi()); }

HFONT DesignFont(int character_height, bool bold) {
  static std::map<std::pair<int, bool>, HFONT> fonts;
  // The key holds the designed height, not the scaled one, and not the face: a font already made
  // keeps its face if CUSTOMFONTNAME changes later.
  const auto key = std::make_pair(character_height, bold);
  if (auto found = fonts.find(key); found != fonts.end()) return found->second;
  LOGFONTW font{};
  // Negative asks for the character height without internal leading; 15 at 120 DPI gives -19.
  font.lfHeight = -Scaled(character_height);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = THAI_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  const std::string& custom = config::settings().CUSTOMFONTNAME;
  const std::wstring face = custom.empty() ? std::wstring(L"Tahoma") : Widen(custom);
  // Cuts a longer name to LF_FACESIZE - 1 characters and always ends it with a null.
  lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT made = ::CreateFontIndirectW(&font);
  fonts.emplace(key, made);
  return made;
}

namespace {

RECT DrawnRect(HFONT font, const std::wstring& text, int width, UINT flags) {
  RECT rect{0, 0, width, 0};
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ previous = ::SelectObject(dc, font);
  // A space stands in for empty text so that the result still has the height of one line;
  // MeasureText sets the width back to 0. DT_CALCRECT only adjusts the rectangle and draws
  // nothing.
  const std::wstring shown = text.empty() ? std::wstring(L" ") : text;
  ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &rect, flags | DT_CALCRECT | DT_NOPREFIX);
  ::SelectObject(dc, previous);
  ::ReleaseDC(nullptr, dc);
  return rect;
}

}  // namespace

std::string WrappedForScreen(HFONT font, const std::string& text, int room_beside) {
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), 0};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int room = (work.right - work.left) - room_beside;
  return WrapToWidth(text, room, [font](const std::string& line) { return static_cast<int>(MeasureText(font, WidenLabel(line)).cx); });
}

SIZE MeasureText(HFONT font, const std::wstring& text) {
  const RECT rect = DrawnRect(font, text, 0, DT_LEFT);
  SIZE size{rect.right - rect.left, rect.bottom - rect.top};
  if (text.empty()) size.cx = 0;
  return size;
}

int MeasureWrappedHeight(HFONT font, const std::wstring& text, int width) {
  const RECT rect = DrawnRect(font, text, width, DT_LEFT | DT_WORDBREAK);
  return rect.bottom - rect.top;
}

int LineHeight(HFONT font) { return MeasureText(font, L"Ag").cy; }

void SetClientSize(HWND window, int width, int height) {
  // Starts from the wanted client area and lets the system add the borders and caption for the
  // styles the window has now, so call this after changing styles. FALSE means no menu bar is
  // counted.
  RECT rect{0, 0, width, height};
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
  ::AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  ::SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

SIZE OuterSize(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

void PlaceDialog(HWND window) {
  const SIZE outer = OuterSize(window);
  // The outer size is read here, so the window must have its final size before it is placed. The
  // ui:: prefix is needed because the plain name would find this function instead.
  const DialogPlacement place = ui::PlaceDialog(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                                                outer.cx, outer.cy, NewerWindows());
  ::SetWindowPos(window, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOnScreen(HWND window) {
  const SIZE outer = OuterSize(window);
  const int left = (::GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2;
  const int top = (::GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2;
  ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ui::win32

namespace ui::win32 {

int KeepCentred(int design_left, int design_client_width, int client_width) {
  // A growth of 5 moves the control right by 2, a growth of -5 moves it left by 3; plain integer
  // division would give 2 both ways.
  const int growth = client_width - design_client_width;
  // Half the growth, rounded toward minus infinity, so shrinking by an odd
  // number moves the same way as growing.
  return design_left + (growth >= 0 ? growth / 2 : -((-growth + 1) / 2));
}

int FrameWidth(DWORD style, DWORD ex_style) {
  // The 100 is an arbitrary client size that is subtracted again, leaving only the borders.
  RECT rect{0, 0, 100, 100};
  ::AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  return (rect.right - rect.left) - 100;
}

HICON SystemIcon(LPCWSTR which) {
  // Loading a system icon from a null module needs LR_SHARED, and the system then owns the handle.
  const int size = Scaled(32);
  return static_cast<HICON>(::LoadImageW(nullptr, which, IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace ui::win32

// The designed look of the forms on Win32: pixel positions, the design font,
// the placement on the screen.
//
// Every form is designed in pixels at 96 DPI. On a monitor of another DPI
// every designed length is scaled by DPI / 96 (Scaled), so a form keeps its
// proportions and its text fits; at 96 DPI a designed pixel is a pixel.
//
// The design font is "Tahoma" at a character height of 15 designed pixels
// (the height without the internal leading: a negative LOGFONT height), Thai
// character set. Thai letters are drawn through the system's font link for
// Tahoma (on a workstation Tahoma's own linked Thai face; under Wine the
// prefix links Tahoma to an installed Thai face). The custom font setting
// (CUSTOMFONTNAME) replaces only the face, as on the other toolkit.
//
// Window thread only. Fonts made here live until the process ends.
#pragma once

#include <windows.h>

#include <string>

namespace ui::win32 {

inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignFontHeight = 15;

// The DPI of the primary monitor, where the forms open (96 when it cannot be
// read), read once. A window moved to a monitor of another DPI keeps its size.
int ScreenDpi();
// A designed length in pixels on this screen.
int Scaled(int designed);
// A length on this screen back in designed pixels.
int Unscaled(int pixels);

// The design font at `character_height` designed pixels, shared: never
// delete it. The face is the custom font setting when set, else "Tahoma".
HFONT DesignFont(int character_height = kDesignFontHeight, bool bold = false);
inline HFONT BoldDesignFont() { return DesignFont(kDesignFontHeight, true); }

// The size `text` takes drawn in `font`, in pixels: one line per line break,
// no word wrap (CR LF line ends: see WidenLabel).
SIZE MeasureText(HFONT font, const std::wstring& text);
// `text` (code page 874) wrapped (ui/LineWrap.h) so that a label in `font`
// shows it within the primary screen's work area, less `room_beside` pixels
// (the box's margins and frame around the label).
std::string WrappedForScreen(HFONT font, const std::string& text, int room_beside);
// The height of `text` word-wrapped into `width` pixels.
int MeasureWrappedHeight(HFONT font, const std::wstring& text, int width);
// The height of one line of `font`.
int LineHeight(HFONT font);

// Sets the window's size so that its client area is `width` x `height`
// pixels (already scaled) with its present styles.
void SetClientSize(HWND window, int width, int height);

// Moves a top-level window to the middle of the primary screen by its outer
// size with the suite's arithmetic (ui::PlaceDialog of ui/StartupUtilities.h).
void PlaceDialog(HWND window);
// The platform's plain centring (the recovery dialog, the main window).
void CentreOnScreen(HWND window);

}  // namespace ui::win32

namespace ui::win32 {

// The left edge of a control anchored to neither side, which keeps its place
// relative to the middle of the form: `design_left` in a form whose client
// width was `design_client_width`, now `client_width` (all in one unit).
int KeepCentred(int design_left, int design_client_width, int client_width);

// Width of the frame (left + right border) of a window with these styles.
int FrameWidth(DWORD style, DWORD ex_style);

// A 32 x 32 (designed) system icon: IDI_INFORMATION, IDI_ERROR, IDI_WARNING,
// IDI_QUESTION. Shared: never destroy it.
HICON SystemIcon(LPCWSTR which);

}  // namespace ui::win32

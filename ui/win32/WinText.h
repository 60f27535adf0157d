// Text at the Win32 window boundary: program text is code page 874 bytes,
// windows take UTF-16.
//
// The conversion uses the program's own code page table (platform/text.h),
// never the system's "ANSI" one: a byte the code page leaves undefined shows
// as U+FFFD instead of whatever the system's table makes of it, and a
// character without a code page 874 byte reads back as "?".
#pragma once

#include <windows.h>

#include <string>

namespace ui::win32 {

// Code page 874 bytes as UTF-16, character for character.
std::wstring Widen(const std::string& cp874);
// The same for a label or a multi-line control: LF and lone CR line ends
// become CR LF, so that every line break of the text starts a new line.
std::wstring WidenLabel(const std::string& cp874);
// UTF-16 as code page 874 bytes ("?" for a character without a byte).
std::string Narrow(const std::wstring& wide);

// A window's text, read and written in code page 874.
std::string ReadText(HWND window);
std::wstring ReadWideText(HWND window);
void WriteText(HWND window, const std::string& cp874);

}  // namespace ui::win32

/*
 * Converts between the program's code page 874 strings and the UTF-16 that windows use. Widen does
 * the plain conversion by way of UTF-8, and WidenLabel adds line end handling on top of it;
 * WriteText and ReadText apply these conversions to a window's text.
 */
#include "ui/win32/WinText.h"

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace ui::win32 {

std::wstring Widen(const std::string& cp874) {
  const std::string utf8 = platform::Cp874ToUtf8(cp874);
  std::wstring wide;
  wide.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // NextUtf8Char moves i on, which is why the loop has no increment.
    char32_t code = platform::NextUtf8Char(utf8, i);
    if (code == platform::kMalformedUtf8) code = 0xFFFD;
    if (code >= 0x10000) {
      // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, giving 0xD83D and
      // 0xDE00.
      code -= 0x10000;
      wide.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
      wide.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
    } else {
      wide.push_back(static_cast<wchar_t>(code));
    }
  }
  return wide;
}

std::wstring WidenLabel(const std::string& cp874) {
  const std::wstring wide = Widen(cp874);
  std::wstring lines;
  lines.reserve(wide.size() + 8);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'\r') {
      // Skips the LF of an existing CR LF pair, which would otherwise become two line breaks.
      if (i + 1 < wide.size() && wide[i + 1] == L'\n') ++i;
      lines += L"\r\n";
    } else if (wide[i] == L'\n') {
      lines += L"\r\n";
    } else {
      lines.push_back(wide[i]);
    }
  }
  return lines;
}

std::string Narrow(const std::wstring& wide) { return platform::win32::FromWide(wide); }

std::wstring ReadWideText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  // Drops the room for the terminator, and any excess if fewer characters were copied than
  // announced.
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

std::string ReadText(HWND window) { return Narrow(ReadWideText(window)); }

void WriteText(HWND window, const std::string& cp874) { ::SetWindowTextW(window, WidenLabel(cp874).c_str()); }

}  // namespace ui::win32

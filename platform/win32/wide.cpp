// Code page 874 <-> UTF-16 through the program's own table and UTF-8 (the
// system's UTF-8 conversion is exact both ways).
#include "platform/win32/wide.h"

#include <windows.h>

#include "platform/text.h"

namespace platform::win32 {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD, what an undefined byte reads as

std::wstring Utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string WideToUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The full path of `path` (relative to the current directory, "." and ".."
// resolved, "/" made "\"), as the system would resolve it.
bool FullPath(const std::wstring& path, std::wstring& full) {
  DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  full.assign(n, L'\0');
  n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return false;
  full.resize(n);
  return true;
}

}  // namespace

bool ToWide(const std::string& cp874, std::wstring& wide) {
  if (cp874.find('\0') != std::string::npos) return false;
  const std::string utf8 = Cp874ToUtf8(cp874);
  if (utf8.find(kReplacementUtf8) != std::string::npos) return false;
  wide = Utf8ToWide(utf8);
  return true;
}

std::string FromWide(const std::wstring& wide) { return Utf8ToCp874(WideToUtf8(wide)); }

bool ToSystemPath(const std::string& cp874, std::wstring& path) {
  if (!ToWide(cp874, path)) return false;
  if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) return true;  // prefixed already
  std::wstring full;
  if (!FullPath(path, full) || full.size() < kLongPath) return true;  // short: as given
  if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1])) {
    path = L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\... -> \\?\UNC\server\share\...
  } else {
    path = L"\\\\?\\" + full;
  }
  return true;
}

}  // namespace platform::win32

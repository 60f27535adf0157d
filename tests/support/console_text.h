// What a program of ours wrote to a file or pipe, read back as UTF-8. On
// Windows such output is in the console's output code page, else the OEM code
// page (platform/console.h); on Linux it is UTF-8 already.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace test_support {

inline std::string FromConsoleCodePage(const std::string& bytes) {
#ifdef _WIN32
  const UINT console = ::GetConsoleOutputCP();
  const UINT code_page = console != 0 ? console : ::GetOEMCP();
  if (bytes.empty() || code_page == CP_UTF8) return bytes;
  const int n = ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  const int m = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(m), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, utf8.data(), m, nullptr, nullptr);
  return utf8;
#else
  return bytes;
#endif
}

}  // namespace test_support

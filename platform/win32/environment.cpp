// Environment, clock, drives and program start on Windows.
#include "platform/environment.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/win32/wide.h"

namespace platform {

std::optional<std::string> GetEnvironment(const std::string& name) {
  std::wstring key;
  if (name.empty() || !win32::ToWide(name, key)) return std::nullopt;
  DWORD n = ::GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (n == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(n, L'\0');
  n = ::GetEnvironmentVariableW(key.c_str(), value.data(), n);
  if (n >= value.size()) return std::nullopt;  // changed in between
  value.resize(n);
  return win32::FromWide(value);
}

void SleepMilliseconds(unsigned milliseconds) { ::Sleep(milliseconds); }

std::uint64_t MonotonicMilliseconds() { return ::GetTickCount64(); }

LocalClock LocalTimeNow() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::string TemporaryFolderFallback() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, buffer);
  if (n == 0 || n > MAX_PATH + 1) return "C:\\";
  return win32::FromWide(std::wstring(buffer, n));
}

// The drive of `root` (its volume's root folder) as the system types it.
bool IsRemovableDrive(const std::string& root) {
  std::wstring path;
  if (!win32::ToWide(root, path)) return false;
  wchar_t volume[MAX_PATH + 1];
  if (!::GetVolumePathNameW(path.c_str(), volume, MAX_PATH + 1)) return false;
  return ::GetDriveTypeW(volume) == DRIVE_REMOVABLE;
}

std::string ProgramDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    if (buffer.size() > 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
  const auto slash = buffer.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {};
  // The root of a drive keeps its separator ("C:\").
  return win32::FromWide(buffer.substr(0, slash == 2 && buffer[1] == L':' ? 3 : slash));
}

namespace {

// One argument as the system's command-line parser (CommandLineToArgvW and the
// C runtime) reads it back: plain when it has no blank or quote and is not
// empty; else quoted, with each run of backslashes before a quote (or before
// the closing quote) doubled and the quote itself escaped.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

// CreateProcessW with the program named on its own (no search through a
// shell) and a command line built from the argument vector. A program name
// without a folder is looked up the way the system looks up a program
// (SearchPathW, ".exe" added when it has no extension).
std::uint32_t StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  std::wstring name;
  if (program.empty() || !win32::ToWide(program, name)) return kFileNotFound;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::SearchPathW(nullptr, name.c_str(), L".exe", static_cast<DWORD>(path.size()), path.data(),
                                  nullptr);
    if (n == 0) return kFileNotFound;
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(n);
  }
  std::wstring line;
  AppendQuoted(line, name);
  for (const std::string& a : arguments) {
    std::wstring wide;
    if (!win32::ToWide(a, wide)) return kInvalidParameter;
    line += L' ';
    AppendQuoted(line, wide);
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                        &process)) {
    const DWORD e = ::GetLastError();
    return e == 0 ? kGeneralFailure : static_cast<std::uint32_t>(e);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return kOk;
}

}  // namespace platform

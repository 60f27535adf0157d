// The command line and the console on Windows.
#include "platform/console.h"

#include <windows.h>
// <shellapi.h> needs <windows.h> first.
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <streambuf>

#include "platform/command_line.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

std::string Utf8(const std::wstring& wide) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

bool IsFolder(const std::string& utf8) {
  const DWORD attributes = ::GetFileAttributesW(Wide(utf8).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  const wchar_t* line = ::GetCommandLineW();
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(line, &count);
  std::vector<std::string> args;
  if (wide == nullptr) {  // out of memory: the C runtime's reading is all there is
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    return args;
  }
  // The system's split, in UTF-8, then the reading of a folder typed with a
  // backslash before its closing quote (platform/command_line.h).
  std::vector<std::string> usual;
  for (int i = 1; i < count; ++i) usual.push_back(Utf8(wide[i]));
  ::LocalFree(wide);
  const std::string whole = Utf8(line);
  for (const std::string& argument : ChooseArguments(usual, AfterProgramName(whole), IsFolder))
    args.push_back(win32::FromWide(Wide(argument)));
  return args;
}

namespace {

// The length of `utf8` without a trailing incomplete UTF-8 sequence (at most
// 3 bytes), which waits for the rest of its character.
std::size_t CompleteLength(const std::string& utf8) {
  for (std::size_t back = 1; back <= 3 && back <= utf8.size(); ++back) {
    const auto b = static_cast<unsigned char>(utf8[utf8.size() - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t needed = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return needed > back ? utf8.size() - back : utf8.size();
  }
  return utf8.size();
}

// A stream buffer that takes UTF-8 and hands it on in whole characters: an
// incomplete character is kept back until its last byte arrives, so that a
// character is never split between two writes. A line end, 4 KB or a flush
// hand on what is complete.
class CharacterBuffer : public std::streambuf {
 protected:
  // Writes `utf8`, whole characters only.
  virtual void Write(const std::string& utf8) = 0;
  // After a flush of the stream: flushes what lies behind.
  virtual int Flushed() { return 0; }

  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      pending_ += static_cast<char>(c);
      if (c == '\n' || pending_.size() >= 4096) WriteComplete();
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    WriteComplete();
    return n;
  }
  int sync() override {
    WriteComplete();
    return Flushed();
  }

 private:
  void WriteComplete() {
    const std::size_t end = CompleteLength(pending_);
    if (end == 0) return;
    Write(pending_.substr(0, end));
    pending_.erase(0, end);
  }

  std::string pending_;
};

// To a console, as wide characters (whatever the console's code page).
class ConsoleBuffer final : public CharacterBuffer {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 private:
  void Write(const std::string& utf8) override {
    const std::wstring wide = Wide(utf8);
    DWORD written = 0;
    ::WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }

  HANDLE console_;
};

// To a file or a pipe, in a code page, through the stream's own buffer: so
// that `type` and the other programs of a command prompt read it as the
// console shows text.
class CodePageBuffer final : public CharacterBuffer {
 public:
  CodePageBuffer(std::streambuf* target, UINT code_page) : target_(target), code_page_(code_page) {}

 private:
  void Write(const std::string& utf8) override {
    const std::wstring wide = Wide(utf8);
    // A character the code page lacks becomes its best fit or "?".
    const int n = ::WideCharToMultiByte(code_page_, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(code_page_, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, nullptr,
                          nullptr);
    target_->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  int Flushed() override { return target_->pubsync(); }

  std::streambuf* target_;
  UINT code_page_;
};

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

// The code page a redirected stream is written in: the one the console of
// the command prompt shows (chcp), else, without a console, the system's OEM
// code page, the one a console starts with (874 on a Thai system).
UINT RedirectedCodePage() {
  const UINT console = ::GetConsoleOutputCP();
  return console != 0 ? console : ::GetOEMCP();
}

void Redirect(std::ostream& stream, DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  static std::streambuf* buffers[2] = {};  // live until the end of the process, like the streams
  std::streambuf*& slot = buffers[which == STD_OUTPUT_HANDLE ? 0 : 1];
  if (slot != nullptr) return;
  stream.flush();
  if (IsConsole(h)) {
    slot = new ConsoleBuffer(h);
  } else {
    const UINT code_page = RedirectedCodePage();
    if (code_page == CP_UTF8) return;  // the bytes as they are
    slot = new CodePageBuffer(stream.rdbuf(), code_page);
  }
  stream.rdbuf(slot);
}

}  // namespace

void PrepareConsoleOutput() {
  Redirect(std::cout, STD_OUTPUT_HANDLE);
  Redirect(std::cerr, STD_ERROR_HANDLE);
}

namespace {

bool GoesSomewhere(DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace

void PrepareParentConsoleOutput() {
  // A window program started from a command prompt has no standard handles
  // unless they were redirected; the prompt's console is borrowed instead.
  if (!GoesSomewhere(STD_OUTPUT_HANDLE) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::FILE* ignored = nullptr;
    ::freopen_s(&ignored, "CONOUT$", "w", stdout);
    if (!GoesSomewhere(STD_ERROR_HANDLE)) ::freopen_s(&ignored, "CONOUT$", "w", stderr);
    ::SetStdHandle(STD_OUTPUT_HANDLE, ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                                    nullptr, OPEN_EXISTING, 0, nullptr));
    if (!GoesSomewhere(STD_ERROR_HANDLE)) ::SetStdHandle(STD_ERROR_HANDLE, ::GetStdHandle(STD_OUTPUT_HANDLE));
  }
  PrepareConsoleOutput();
}

bool UserLanguageIsThai() { return PRIMARYLANGID(LANGIDFROMLCID(::GetThreadLocale())) == LANG_THAI; }

}  // namespace platform

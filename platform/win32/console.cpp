// The command line and the console on Windows.
#include "platform/console.h"

#include <windows.h>
// <shellapi.h> needs <windows.h> first.
#include <shellapi.h>

#include <iostream>
#include <streambuf>

#include "platform/win32/wide.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (wide == nullptr) {  // out of memory: the C runtime's reading is all there is
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    return args;
  }
  for (int i = 1; i < count; ++i) args.push_back(win32::FromWide(wide[i]));
  ::LocalFree(wide);
  return args;
}

namespace {

// A stream buffer that takes UTF-8 and writes it to a console as wide
// characters. It keeps an incomplete character back until its last byte
// arrives, so a character is never split between two writes.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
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
    return 0;
  }

 private:
  // Writes every complete character of pending_.
  void WriteComplete() {
    std::size_t end = pending_.size();
    // Step back over a trailing incomplete UTF-8 sequence (at most 3 bytes).
    for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
      const auto b = static_cast<unsigned char>(pending_[pending_.size() - back]);
      if ((b & 0xC0) == 0x80) continue;  // a continuation byte
      const std::size_t needed = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (needed > back) end = pending_.size() - back;
      break;
    }
    if (end == 0) return;
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(end), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(end), wide.data(), n);
    DWORD written = 0;
    ::WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    pending_.erase(0, end);
  }

  HANDLE console_;
  std::string pending_;
};

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

void Redirect(std::ostream& stream, DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  if (!IsConsole(h)) return;  // a file or a pipe: the UTF-8 bytes as they are
  stream.flush();
  static ConsoleBuffer* buffers[2] = {};  // live until the end of the process, like the streams
  ConsoleBuffer*& slot = buffers[which == STD_OUTPUT_HANDLE ? 0 : 1];
  if (slot == nullptr) slot = new ConsoleBuffer(h);
  stream.rdbuf(slot);
}

}  // namespace

void PrepareConsoleOutput() {
  Redirect(std::cout, STD_OUTPUT_HANDLE);
  Redirect(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace platform

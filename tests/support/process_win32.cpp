// Processes on Windows: CreateProcessW with an argument vector (process.h).
#include <windows.h>

#include <cstdio>
#include <thread>

#include "platform/text.h"
#include "tests/support/process.h"

namespace test_support {

// Starts a program with CreateProcessW, passes bytes over its pipes and collects its exit code.
// The constructor turns code page 874 texts into a UTF-16 command line and environment block, sets
// up the standard handles, starts the process and then a watchdog thread. That thread waits on two
// handles it shares with the object, the process and the done event: Wait sets the event, and the
// destructor joins the thread before closing either handle.
struct Process::System {
  HANDLE process = nullptr;
  DWORD id = 0;
  HANDLE to_child = nullptr;
  HANDLE from_child = nullptr;
  HANDLE done = nullptr;  // set when the process has been waited for: the watchdog stops
  std::thread watchdog;
};

namespace {

constexpr int kStartAttempts = 3;

std::wstring Wide(const std::string& utf8) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here. The
  // first call below only counts, the second converts.
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// Test texts are code page 874, as the program's own.
std::wstring FromCp874(const std::string& text) { return Wide(platform::Cp874ToUtf8(text)); }

// Both values are tested because CreateFileW reports failure as INVALID_HANDLE_VALUE while the
// other calls leave null. Setting null makes a second call harmless.
void CloseIf(HANDLE& h) {
  if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  h = nullptr;
}

// One argument as the system's command-line parser reads it back.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  // An empty argument must be quoted too, or it would vanish from the command line.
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
    // Backslashes are special only before a quote: there each is doubled and one more escapes the
    // quote, so one backslash and a quote become three backslashes and a quote. Before other
    // characters they stay as they are.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // Trailing backslashes stand before the closing quote and are doubled so that they do not escape
  // it.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The inherited environment with `changes` applied, as a block of
// NUL-ended entries ended by one more NUL.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::wstring block;
  for (const auto& [name, value] : changes) block += FromCp874(name) + L"=" + FromCp874(value) + L'\0';
  wchar_t* strings = ::GetEnvironmentStringsW();
  // Entries lie one after another, each with its own NUL; an empty entry marks the end.
  for (const wchar_t* e = strings; e != nullptr && *e != L'\0'; e += wcslen(e) + 1) {
    const std::wstring entry(e);
    bool replaced = false;
    for (const auto& change : changes) {
      const std::wstring prefix = FromCp874(change.first) + L"=";
      // Compared without regard to case, as Windows treats variable names: a change of "Path"
      // replaces "PATH=...". The "=" in the prefix keeps TEMP from matching "TEMPDIR=...".
      replaced = replaced || (entry.size() >= prefix.size() &&
                              ::CompareStringOrdinal(entry.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                                     static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL);
    }
    if (!replaced) block += entry + L'\0';
  }
  if (strings != nullptr) ::FreeEnvironmentStringsW(strings);
  block += L'\0';
  return block;
}

// The sharing flags let a test read or delete the file while the child still has it open. An
// existing file is emptied.
HANDLE InheritableFile(const std::string& name) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(FromCp874(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The empty input of a process started without pipes.
HANDLE InheritableNul() {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A pipe whose end `child_end` (0 read, 1 write) the child inherits and the other end nobody does.
bool MakePipe(HANDLE ends[2], int child_end) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!::CreatePipe(&ends[0], &ends[1], &inherit, 0)) return false;
  // CreatePipe made both ends inheritable; this takes it back for the parent's. For child_end 0
  // that is ends[1]: a child holding the write end of its own input would never see end of file.
  return ::SetHandleInformation(ends[1 - child_end], HANDLE_FLAG_INHERIT, 0) != 0;
}

}  // namespace

Process::Process(const std::string& program, const std::vector<std::string>& args, const ProcessOptions& options)
    : system_(std::make_unique<System>()) {
  std::string name = program;
  // The length is tested first, since size() - 4 would wrap around for a shorter name and compare
  // would throw.
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".exe") != 0) name += ".exe";
  std::wstring line;
  // The program's name leads the command line because the child reads its argv[0] from there.
  AppendQuoted(line, FromCp874(name));
  for (const std::string& a : args) {
    line += L' ';
    AppendQuoted(line, FromCp874(a));
  }
  HANDLE in[2] = {nullptr, nullptr}, out[2] = {nullptr, nullptr}, out_file = nullptr, err_file = nullptr,
         nul = nullptr;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // With this flag all three handles are taken from the structure, so those not redirected below
  // must be the parent's own.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  bool ready = true;
  // The first step that fails names itself and the system's error.
  const auto failed = [this, &ready](const char* step) {
    if (ready) start_error_ = std::string(step) + ": error " + std::to_string(::GetLastError());
    ready = false;
  };
  if (options.pipes) {
    if (!MakePipe(in, 0) || !MakePipe(out, 1)) failed("CreatePipe");
    startup.hStdInput = in[0];
    startup.hStdOutput = out[1];
  } else {
    nul = InheritableNul();
    startup.hStdInput = nul;
    if (nul == INVALID_HANDLE_VALUE) failed("CreateFileW NUL");
    if (ready && !options.out_file.empty()) {
      out_file = InheritableFile(options.out_file);
      startup.hStdOutput = out_file;
      if (out_file == INVALID_HANDLE_VALUE) failed("CreateFileW (standard output)");
    }
  }
  if (ready && !options.err_file.empty()) {
    err_file = InheritableFile(options.err_file);
    startup.hStdError = err_file;
    if (err_file == INVALID_HANDLE_VALUE) failed("CreateFileW (standard error)");
  }
  std::wstring environment = EnvironmentBlock(options.environment);
  const std::wstring directory = FromCp874(options.directory);
  PROCESS_INFORMATION info = {};
  // Started from the main thread only, and every handle made inheritable
  // here is closed right after: no other child can inherit them.
  // A refused start (under Wine: the new process ended before its start-up
  // was done) ran nothing of the program, so it is tried again, twice at
  // most; each refusal is said on standard error.
  for (int attempt = 0; ready && attempt < kStartAttempts; ++attempt) {
    // The command line is passed as a writable buffer, which CreateProcessW requires. The flag
    // marks the environment block as UTF-16, and a null directory means the parent's current one.
    if (::CreateProcessW(FromCp874(name).c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                         environment.data(), directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
      ::CloseHandle(info.hThread);
      system_->process = info.hProcess;
      system_->id = info.dwProcessId;
      break;
    }
    // Read at once and put back after the message, because printing may change the error that
    // failed() reports.
    const DWORD error = ::GetLastError();
    std::fprintf(stderr, "[ harness  ] CreateProcessW for %s refused (error %lu), attempt %d of %d\n",
                 platform::Cp874ToUtf8(name).c_str(), static_cast<unsigned long>(error), attempt + 1, kStartAttempts);
    ::SetLastError(error);
    if (attempt + 1 == kStartAttempts) failed("CreateProcessW");
  }
  // The child has its own copies by now. If the parent kept out[1] open, Receive would wait
  // forever instead of seeing the end.
  CloseIf(in[0]);
  CloseIf(out[1]);
  CloseIf(out_file);
  CloseIf(err_file);
  CloseIf(nul);
  system_->to_child = in[1];
  system_->from_child = out[0];
  if (!started()) {
    CloseIf(system_->to_child);
    CloseIf(system_->from_child);
    return;
  }
  // A manual-reset event stays set, so the watchdog sees it even if Wait finishes before the
  // thread begins to wait.
  system_->done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE handles[2] = {system_->done, system_->process};
  const DWORD limit_ms = options.limit_seconds * 1000u;
  // The handles are copied into the thread, which does not touch the object. Either handle ends
  // the wait early; only the time limit, 120000 ms for 120 seconds, leads to the termination.
  system_->watchdog = std::thread([handles, limit_ms] {
    if (::WaitForMultipleObjects(2, handles, FALSE, limit_ms) == WAIT_TIMEOUT)
      ::TerminateProcess(handles[1], kHangStatus);
  });
}

// Order matters: the process is ended first so that the watchdog wakes and the join returns, and
// only then are the handles it waited on closed.
Process::~Process() {
  if (started() && !waited_) Kill();
  CloseIf(system_->to_child);
  CloseIf(system_->from_child);
  if (system_->watchdog.joinable()) system_->watchdog.join();
  CloseIf(system_->done);
  CloseIf(system_->process);
}

bool Process::started() const { return system_->process != nullptr; }
std::int64_t Process::id() const { return system_->id; }

void Process::Send(char c) {
  DWORD put = 0;
  if (system_->to_child != nullptr) ::WriteFile(system_->to_child, &c, 1, &put, nullptr);
}

// ReadFile fails once the child's end is closed and the pipe is empty, which gives 0 here.
char Process::Receive() {
  char c = 0;
  DWORD got = 0;
  if (system_->from_child == nullptr || !::ReadFile(system_->from_child, &c, 1, &got, nullptr) || got != 1) return 0;
  return c;
}

void Process::CloseInput() { CloseIf(system_->to_child); }

// The wait has no limit of its own; the watchdog bounds it by ending a hung process, whose code is
// then kHangStatus.
int Process::Wait() {
  if (waited_ || !started()) return status_;
  ::WaitForSingleObject(system_->process, INFINITE);
  DWORD code = 0;
  status_ = ::GetExitCodeProcess(system_->process, &code) ? static_cast<int>(code) : -1;
  waited_ = true;
  ::SetEvent(system_->done);
  return status_;
}

int Process::Kill() {
  // On a process that has already ended this fails without effect, and Wait gives the process's
  // own exit code.
  if (!waited_ && started()) ::TerminateProcess(system_->process, kKilledStatus);
  return Wait();
}

std::string SelfProgram() {
  std::wstring buffer(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(n);
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, buffer.data(), static_cast<int>(buffer.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, buffer.data(), static_cast<int>(buffer.size()), utf8.data(), size, nullptr,
                        nullptr);
  // Given back in code page 874 because the constructor converts the program name from it when
  // StartChild passes this path on.
  return platform::Utf8ToCp874(utf8);
}

// Writes to the handle without the C library's text mode, so a line feed arrives as one byte, not
// as CR LF.
void SendToParent(char c) {
  DWORD put = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), &c, 1, &put, nullptr);
}

char ReceiveFromParent() {
  char c = 0;
  DWORD got = 0;
  if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) || got != 1) return 0;
  return c;
}

}  // namespace test_support

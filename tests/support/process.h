// Real processes for the tests, the same way on Linux and on Windows: the
// built programs, and the test program itself started again in a child mode
// to act as another workstation.
//
// Start. Linux: fork, then in the child only the redirections, the folder,
// an alarm and execve (the alarm survives the exec). Windows: CreateProcessW
// with the program named on its own and a command line built from the
// argument vector (no shell); a watchdog thread ends the process when its
// time is up. A start the system refuses has run nothing of the program: it
// is tried again, up to three attempts, each refusal said on standard error.
// Either way a process that hangs ends with kHangStatus, so a hang fails the
// test instead of stalling it.
//
// Exit status: the process's exit code; on Linux 128 + the signal when a
// signal ended it; Kill gives kKilledStatus on both systems.
//
// Standard input is empty (/dev/null, NUL) unless pipes are asked for:
// nothing a test starts reads or holds the input of the test program. A
// process that may outlive its test (a Wine program may start Wine's own
// services) must get its output files too, so that it never holds ctest's
// output pipe.
//
// Pipes. With Options::pipes the child's standard input and output are pipes
// to the parent, one byte a message: Send / Receive in the parent,
// SendToParent / ReceiveFromParent in the child. A side that has ended shows
// as end of file (Receive gives 0), never as a hang. The parent's ends are
// never inherited by other children, so end of file comes when it should.
//
// Child mode (link the program with impvnd_test_child_main instead of gtest's
// main): TEST_CHILD(name) { ... } defines a part that StartChild(name, args)
// runs in a new process of the same program; it returns the exit status.
// The child starts fresh (nothing of the parent's state is inherited): it
// opens what it needs itself. It writes diagnostics to standard error only;
// its standard output is the channel to the parent.
//
// Used from the test's main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

inline constexpr int kHangStatus = 128 + 14;   // SIGALRM on Linux; the watchdog's code on Windows
inline constexpr int kKilledStatus = 128 + 9;  // SIGKILL on Linux; TerminateProcess's code on Windows

struct ProcessOptions {
  std::string directory;  // where it starts; empty: the current directory
  std::string out_file;   // standard output to this file (created); empty: the parent's
  std::string err_file;   // standard error likewise
  bool pipes = false;     // standard input and output as pipes to the parent (out_file unused)
  // Variables set (or replaced) in the environment the child inherits.
  std::vector<std::pair<std::string, std::string>> environment;
  unsigned limit_seconds = 120;
};

class Process {
 public:
  // Starts `program` (a full path; on Windows ".exe" is added when missing).
  // started() says whether it could be; start_error() then says why.
  Process(const std::string& program, const std::vector<std::string>& args, const ProcessOptions& options);
  ~Process();  // a process still running is killed
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const;
  const std::string& start_error() const { return start_error_; }
  // The system's number of the process (to signal it on Linux).
  std::int64_t id() const;

  void Send(char c);
  char Receive();  // 0 at end of file
  void CloseInput();

  // Waits for the end; the exit status as described above.
  int Wait();
  // Ends it at once and waits.
  int Kill();
  // The peak resident memory in kB (Linux; 0 elsewhere), once waited for.
  long max_rss_kb() const { return max_rss_kb_; }

 private:
  struct System;
  std::unique_ptr<System> system_;
  std::string start_error_;
  int status_ = -1;
  bool waited_ = false;
  long max_rss_kb_ = 0;
};

// The full path of the running test program.
std::string SelfProgram();

// ---- child mode ----

using ChildBody = int (*)(const std::vector<std::string>& args);
bool RegisterChild(const char* name, ChildBody body);
// Runs the registered part named by the command line "--child NAME ARGS..."
// and returns true with its status, or false when the command line is not one.
bool RunChildFromCommandLine(int argc, char** argv, int& status);

// Starts the part `name` of this program in a new process with pipes.
std::unique_ptr<Process> StartChild(const std::string& name, const std::vector<std::string>& args,
                                    unsigned limit_seconds = 120);

// In a child: the channel to the parent.
void SendToParent(char c);
char ReceiveFromParent();  // 0 when the parent closed its end or ended

}  // namespace test_support

#define TEST_CHILD(name)                                                                      \
  static int name(const std::vector<std::string>& args);                                     \
  [[maybe_unused]] static const bool name##_registered = ::test_support::RegisterChild(#name, name); \
  static int name([[maybe_unused]] const std::vector<std::string>& args)

// Processes on Linux: fork and execve (process.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tests/support/process.h"

// Starts a program with fork and execve, exchanges single bytes with it over two pipes and turns
// its wait status into one number. The constructor prepares everything it can before the fork, and
// the child only redirects, changes folder and execs. Process::System holds the pid and the
// parent's pipe ends, with -1 for none; Wait reaps the child once and keeps the status, and Kill
// and the destructor rely on that.
extern char** environ;

namespace test_support {

struct Process::System {
  pid_t pid = -1;
  int to_child = -1;    // the parent's end of the child's standard input
  int from_child = -1;  // the parent's end of the child's standard output
};

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> env;
  for (const auto& [name, value] : changes) env.push_back(name + "=" + value);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    // The "=" is part of the match: a change of PATH replaces "PATH=/bin" but leaves
    // "PATH_EXTRA=1" alone.
    for (const auto& change : changes) replaced = replaced || entry.starts_with(change.first + "=");
    if (!replaced) env.emplace_back(entry);
  }
  return env;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged until the
// exec. The null at the end is where execve stops reading.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Process::Process(const std::string& program, const std::vector<std::string>& args, const ProcessOptions& options)
    : system_(std::make_unique<System>()) {
  // Built before the fork, because allocating memory in the child would not be async-signal-safe.
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<std::string> env_text = EnvironmentWith(options.environment);
  std::vector<char*> argv = Pointers(argv_text), envp = Pointers(env_text);
  // Every descriptor the parent keeps is closed on exec: no other child inherits it.
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if (options.pipes && (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)) {
    start_error_ = std::string("pipe2: ") + std::strerror(errno);
    return;
  }
  const std::string out_file = options.pipes ? "" : options.out_file;

  // Puts the parent's buffered output ahead of whatever the child writes to the same place.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  // Saved at once, as the closes below may change errno.
  const int fork_error = errno;
  if (pid == 0) {
    // The child: only async-signal-safe calls from here to the exec.
    if (options.pipes && (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0)) ::_exit(127);
    if (!options.pipes) {
      const int fd = ::open("/dev/null", O_RDONLY);
      if (fd < 0 || ::dup2(fd, 0) < 0) ::_exit(127);
    }
    if (!out_file.empty()) {
      const int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(127);
    }
    if (!options.err_file.empty()) {
      const int fd = ::open(options.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
    }
    // Comes after the files are opened, so relative output names count from the parent's folder. A
    // step that fails in the child cannot reach start_error_: started() stays true and Wait gives
    // 127.
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(127);
    ::alarm(options.limit_seconds);  // survives the exec: a hang ends with SIGALRM
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // The parent must drop the child's ends: with its own copy of out[1] open, Receive would never
  // see end of file.
  CloseFd(in[0]);
  CloseFd(out[1]);
  system_->pid = pid;
  system_->to_child = in[1];
  system_->from_child = out[0];
  if (pid < 0) {
    start_error_ = std::string("fork: ") + std::strerror(fork_error);
    CloseFd(system_->to_child);
    CloseFd(system_->from_child);
  }
}

Process::~Process() {
  if (started() && !waited_) Kill();
  CloseFd(system_->to_child);
  CloseFd(system_->from_child);
}

bool Process::started() const { return system_->pid > 0; }
std::int64_t Process::id() const { return system_->pid; }

void Process::Send(char c) {
  if (system_->to_child < 0) return;
  // A child that has gone makes the write fail (EPIPE); the test sees it at Receive or Wait.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  while (::write(system_->to_child, &c, 1) < 0 && errno == EINTR) {
  }
  ::signal(SIGPIPE, previous);
}

// A zero byte sent by the child looks the same as end of file, so messages should be other values.
char Process::Receive() {
  char c = 0;
  for (;;) {
    const ssize_t n = system_->from_child < 0 ? 0 : ::read(system_->from_child, &c, 1);
    if (n == 1) return c;
    if (n == 0 || errno != EINTR) return 0;
  }
}

void Process::CloseInput() { CloseFd(system_->to_child); }

// Leaves the child's input open: a child that reads to end of file needs CloseInput first, or it
// runs until its alarm. Once reaped, the pid may belong to another process, so later calls return
// the kept status.
int Process::Wait() {
  if (waited_ || !started()) return status_;
  int raw = 0;
  struct rusage usage {};
  while (::wait4(system_->pid, &raw, 0, &usage) < 0) {
    if (errno != EINTR) return status_;
  }
  waited_ = true;
  max_rss_kb_ = usage.ru_maxrss;
  // An exit with 3 gives 3; the alarm's SIGALRM (14) gives 142, which is kHangStatus.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  return status_;
}

// A child that ended by itself before the signal keeps its own status.
int Process::Kill() {
  if (!waited_ && started()) ::kill(system_->pid, SIGKILL);
  return Wait();
}

std::string SelfProgram() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink writes no ending NUL, so its count sets the length; a failure gives an empty path.
  path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return path;
}

// Writes to the descriptor directly, so no byte is left waiting in a stdio buffer.
void SendToParent(char c) {
  while (::write(1, &c, 1) < 0 && errno == EINTR) {
  }
}

char ReceiveFromParent() {
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(0, &c, 1);
    if (n == 1) return c;
    if (n == 0 || errno != EINTR) return 0;
  }
}

}  // namespace test_support

// Forked processes for the crash tests on Linux, and the pipes they
// synchronise through (the portable workstations are in workstations.h).
//
// A forked child inherits the engine's state and every open descriptor of the
// parent. It must leave the parent's fileblocks alone (closing or unlocking an
// inherited descriptor would drop the parent's locks) and end with _exit, so
// that no exit handler of the engine or of the test framework runs in it.
// Each child arms an alarm: a child that waits for something that never comes
// dies instead of hanging the test.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "isam/isam.h"
#include "platform/files.h"
#include "tests/isam/workstations.h"

namespace isam_test {

// A one-way channel of single bytes. Receive gives 0 when every writer has
// gone (a dead child shows up as end of file, never as a hang).
class Pipe {
 public:
  Pipe() {
    if (::pipe(fd_) != 0) fd_[0] = fd_[1] = -1;
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void Send(char c) {
    while (::write(fd_[1], &c, 1) < 0 && errno == EINTR) {
    }
  }
  char Receive() {
    char c = 0;
    for (;;) {
      const ssize_t n = ::read(fd_[0], &c, 1);
      if (n == 1) return c;
      if (n == 0) return 0;
      if (errno != EINTR) return 0;
    }
  }
  void CloseRead() { Close(fd_[0]); }
  void CloseWrite() { Close(fd_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd_[2] = {-1, -1};
};

// Runs `body` in a forked child that ends with its result as exit status.
inline pid_t Spawn(const std::function<int()>& body, unsigned alarm_seconds = 60) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(alarm_seconds);
    const int code = body();
    _exit(code);  // NOLINT: no clean-up in the forked child
  }
  return pid;
}

// The exit status of a child; 128 + the signal when a signal ended it.
inline int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

inline int KillAndWait(pid_t pid) {
  ::kill(pid, SIGKILL);
  return WaitFor(pid);
}

}  // namespace isam_test

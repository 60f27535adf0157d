// Real processes for the shared-use and crash tests: forked workstations, the
// pipes they synchronise through, and a helper that holds byte-range locks.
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

namespace isam_test {

// Ends a child with a message when a condition fails.
#define CHILD_REQUIRE(cond)                                                                          \
  do {                                                                                               \
    if (!(cond)) {                                                                                   \
      std::fprintf(stderr, "child %d: %s failed at %s:%d (engine code %d)\n", static_cast<int>(getpid()), \
                   #cond, __FILE__, __LINE__, static_cast<int>(IsamErrorCode));                      \
      std::fflush(stderr);                                                                           \
      _exit(3);                                                                                      \
    }                                                                                                \
  } while (0)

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

// A temporary folder for one test, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "isamprocXXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A byte range as the engine's protocol names it (offset, length).
struct ByteRange {
  std::int64_t offset;
  std::int64_t length;
};

// Another process that holds byte-range locks on a file (as another
// workstation of the suite would) until it is released. Construction returns
// once every range is held; a range that cannot be taken fails the test.
class LockHolder {
 public:
  LockHolder(const std::string& file, std::vector<ByteRange> ranges) {
    pid_ = Spawn([&] {
      to_parent_.CloseRead();
      from_parent_.CloseWrite();
      platform::FileHandle h = platform::kNoHandle;
      if (platform::files().Open(file, platform::Access::kReadWrite, platform::Share::kShared, h) != 0) return 2;
      for (const ByteRange& r : ranges)
        if (platform::files().Lock(h, r.offset, r.length) != 0) return 3;
      to_parent_.Send('L');
      from_parent_.Receive();  // until the parent lets go (or dies)
      return 0;
    });
    to_parent_.CloseWrite();
    from_parent_.CloseRead();
    held_ = to_parent_.Receive() == 'L';
    EXPECT_TRUE(held_) << "the helper could not take its locks";
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }
  // Lets the helper end; its locks go with it.
  void Release() {
    if (pid_ <= 0) return;
    from_parent_.CloseWrite();
    EXPECT_EQ(WaitFor(pid_), 0);
    pid_ = -1;
  }

 private:
  Pipe to_parent_, from_parent_;
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace isam_test

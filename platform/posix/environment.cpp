// Environment, clock, drives and program start on Linux.
#include "platform/environment.h"

#include <ctime>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/files.h"
#include "platform/text.h"

extern char** environ;

namespace platform {

std::optional<std::string> GetEnvironment(const std::string& name) {
  const std::string key = Cp874ToUtf8(name);
  if (key.empty() || key.find('\0') != std::string::npos) return std::nullopt;
  const char* value = ::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8ToCp874(value);
}

void SleepMilliseconds(unsigned milliseconds) {
  struct timespec rest;
  rest.tv_sec = milliseconds / 1000;
  rest.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

std::uint64_t MonotonicMilliseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

LocalClock LocalTimeNow() {
  // localtime_r, unlike localtime, does not look at the time zone file again
  // on every call; tzset once reads it.
  static const bool zone_read = (::tzset(), true);
  (void)zone_read;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) ::gmtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string TemporaryFolderFallback() { return "/tmp"; }

namespace {

bool ReadsOne(const std::string& attribute_file) {
  std::ifstream in(attribute_file);
  int value = 0;
  return in >> value && value == 1;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// The file system holding `root` names its block device in st_dev;
// /sys/dev/block/MAJ:MIN leads to that device, and a partition's folder lies
// inside the folder of its disk, which carries the `removable` attribute.
// Anything else (no block device, a mapper or network device) is not removable.
bool IsRemovableDrive(const std::string& root) {
  const std::string path = Cp874ToUtf8(root);
  struct stat st;
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return false;
  if (::major(st.st_dev) == 0) return false;  // tmpfs, overlay, network: no block device
  const std::string link =
      "/sys/dev/block/" + std::to_string(::major(st.st_dev)) + ":" + std::to_string(::minor(st.st_dev));
  char resolved[PATH_MAX];
  if (::realpath(link.c_str(), resolved) == nullptr) return false;
  std::string device = resolved;
  if (IsFile(device + "/partition")) {
    const auto slash = device.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    device.resize(slash);
  }
  return ReadsOne(device + "/removable");
}

std::string ProgramDirectory() {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(n));
  const auto slash = buffer.rfind('/');
  if (slash == std::string::npos) return {};
  return Utf8ToCp874(slash == 0 ? std::string("/") : buffer.substr(0, slash));
}

namespace {

bool IsExecutableFile(const std::string& path) {
  return IsFile(path) && ::access(path.c_str(), X_OK) == 0;
}

// Looks `program` up like a shell would (a name with "/" is taken as it is),
// before any fork: the children may only make async-signal-safe calls.
std::uint32_t ResolveProgram(const std::string& program, std::string& path) {
  if (program.empty() || program.find('\0') != std::string::npos) return kFileNotFound;
  if (program.find('/') != std::string::npos) {
    path = program;
    if (IsExecutableFile(path)) return kOk;
    return IsFile(path) ? kAccessDenied : kFileNotFound;
  }
  const char* search = ::getenv("PATH");
  const std::string folders = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
  bool seen_unrunnable = false;
  std::size_t start = 0;
  for (;;) {
    const auto end = folders.find(':', start);
    std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + program;
    if (IsExecutableFile(candidate)) {
      path = candidate;
      return kOk;
    }
    seen_unrunnable = seen_unrunnable || IsFile(candidate);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return seen_unrunnable ? kAccessDenied : kFileNotFound;
}

std::uint32_t FromExecErrno(int e) {
  switch (e) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM: return kAccessDenied;
    case ENOMEM: return kNotEnoughMemory;
    case ENOEXEC: return 193;  // "not a valid application"
    default: return kGeneralFailure;
  }
}

}  // namespace

// Double fork: the intermediate child ends at once and is reaped here, so the
// program is adopted by init and never stays behind as our zombie, whatever
// the rest of the process does with SIGCHLD. A close-on-exec pipe carries the
// errno of a failed exec back; end of file on it means the exec succeeded.
std::uint32_t StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  std::string path;
  const std::uint32_t found = ResolveProgram(Cp874ToUtf8(program), path);
  if (found != kOk) return found;

  std::vector<std::string> texts;
  texts.push_back(Cp874ToUtf8(program));
  for (const std::string& a : arguments) texts.push_back(Cp874ToUtf8(a));
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return kTooManyOpenFiles;
  const pid_t middle = ::fork();
  if (middle < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return kNotEnoughMemory;
  }
  if (middle == 0) {
    ::close(report[0]);
    const pid_t program_pid = ::fork();
    if (program_pid == 0) {
      // The program starts as from a fresh session: no signals blocked or
      // ignored on our account, no terminal signals from our session.
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGHUP}) ::signal(sig, SIG_DFL);
      ::setsid();
      ::execve(path.c_str(), argv.data(), environ);
      const int e = errno;
      [[maybe_unused]] ssize_t ignored = ::write(report[1], &e, sizeof e);
      ::_exit(127);
    }
    ::_exit(program_pid < 0 ? 1 : 0);
  }
  ::close(report[1]);
  int exec_errno = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(middle, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // ECHILD: somebody else reaped it (SIGCHLD ignored or a handler); the pipe has told us enough.
  if (waited == middle && WIFEXITED(status) && WEXITSTATUS(status) != 0) return kNotEnoughMemory;
  if (got == static_cast<ssize_t>(sizeof exec_errno)) return FromExecErrno(exec_errno);
  return kOk;
}

}  // namespace platform

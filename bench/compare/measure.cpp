// bench-measure: runs one command and reports what it cost.
//
//   bench-measure RESULT_FILE COMMAND [ARGS...]
//
// Appends one line to RESULT_FILE:
//
//   wall_us=.. user_us=.. sys_us=.. maxrss_kb=.. rchar=.. wchar=.. syscr=.. syscw=.. status=..
//
// wall time from fork to exit (monotonic clock); CPU times and the peak
// resident set size from the child's rusage; rchar/wchar (bytes passed to
// read and write calls) and syscr/syscw (the number of such calls) from
// /proc/PID/io, read while the exited child is still a zombie. The child
// inherits standard input, output and error. The exit status is the child's
// (128 + signal when it was killed).
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

std::int64_t NowMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

std::int64_t Micros(const timeval& t) { return std::int64_t{t.tv_sec} * 1000000 + t.tv_usec; }

std::map<std::string, std::int64_t> ReadIo(pid_t pid) {
  std::map<std::string, std::int64_t> io;
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::int64_t value = 0;
  while (in >> key >> value) io[key.substr(0, key.size() - 1)] = value;  // "wchar:" -> "wchar"
  return io;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench-measure RESULT_FILE COMMAND [ARGS...]\n");
    return 125;
  }
  const std::int64_t start = NowMicros();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("bench-measure: fork");
    return 125;
  }
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "bench-measure: cannot run %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == -1 && errno == EINTR) {
  }
  const std::int64_t wall = NowMicros() - start;
  auto io = ReadIo(pid);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) == -1 && errno == EINTR) {
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ostringstream line;
  line << "wall_us=" << wall << " user_us=" << Micros(usage.ru_utime) << " sys_us=" << Micros(usage.ru_stime)
       << " maxrss_kb=" << usage.ru_maxrss << " rchar=" << io["rchar"] << " wchar=" << io["wchar"]
       << " syscr=" << io["syscr"] << " syscw=" << io["syscw"] << " status=" << code << "\n";
  std::ofstream out(argv[1], std::ios::app);
  out << line.str();
  return code;
}

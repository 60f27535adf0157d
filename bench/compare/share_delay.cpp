// bench-share-delay.so: a shared folder in a preload library. Every file
// system call on the files under one folder costs a fixed round trip, as it
// does when that folder is on a file server; everything else runs as before.
// The calls are counted by kind and written out at exit.
//
//   env LD_PRELOAD=bench-share-delay.so BENCH_SHARE_PREFIX=/abs/folder
//       BENCH_SHARE_DELAY_US=500 BENCH_SHARE_REPORT=/abs/counts.txt PROGRAM ...
//
// BENCH_SHARE_PREFIX   the folder; a path is on the "share" when it is the
//                      folder or lies below it (relative paths are taken from
//                      the current directory, openat's from its directory).
//                      Descriptors opened there are tracked until closed.
// BENCH_SHARE_DELAY_US the round trip in µs (decimals allowed; 0 or unset:
//                      count only).
// BENCH_SHARE_NS_PER_BYTE the transfer time per byte read or written, in ns
//                      (decimals allowed; 10 is about a 1 Gbit/s link): a
//                      read or write of n bytes costs the round trip plus
//                      n x this (the bytes asked for). 0 or unset: none.
// BENCH_SHARE_REPORT   a file the counts are appended to at exit, one line:
//                        reads=.. writes=.. locks=.. unlocks=.. other=.. local=.. delayed=.. served_us=.. max_us=..
//                        model_us=.. bytes=..
//                        holds=.. hold_max_us=.. hold_p99_us=.. hold_max_run_us=.. hold_calls=..
//                        hold_calls_max=.. holds_untracked=..
//                      (the lock holds: see below)
// BENCH_SHARE_TRACE    optional: a file that gets one line per counted call
//                      ("kind call file offset length", locks with their
//                      range), to see which call belongs to which step.
//
// What a round trip is (delayed and counted):
//   reads    read, pread, pread64, readv, preadv, preadv64, preadv2
//   writes   write, pwrite, pwrite64, writev, pwritev, pwritev64, pwritev2
//   locks    fcntl F_SETLK/F_SETLKW/F_OFD_SETLK/F_OFD_SETLKW taking a lock, flock
//   unlocks  the same calls releasing one
//   other    open/openat (all variants), close, fstat/stat/lstat/fstatat,
//            access/faccessat, unlink/unlinkat, rename/renameat/renameat2,
//            fsync, fdatasync, ftruncate, fchmod, fcntl F_GETLK/F_OFD_GETLK
// What the client answers itself (counted as "local", not delayed): lseek,
// the other fcntl commands (descriptor and status flags), and fchown, which
// SQLite makes on its journal only when the program runs as root (the
// benchmark does; a user's program does not).
//
// The delay is a sleep, not a busy wait: a round trip leaves the client's CPU
// idle, and the benchmark shares 2 cores with other work, where a spinning
// wait would take a core for the whole delayed run (and is preempted under
// load just the same). A plain nanosleep overshoots by the timer slack (50 µs
// by default) plus the wake-up latency, so the library sets the slack to 1 ns,
// sleeps to an absolute deadline, and ends each sleep early by a running
// median of the overshoot it has seen (adjusted by 1 µs per call): the median
// delay served is then the one asked for. Every delay served is measured;
// served_us is their sum and max_us the longest, so the report shows what the
// model really cost. model_us is the sum of the delays the model asked for
// (round trips and transfer), bytes the bytes read and written: a time "at d"
// is wall - served + model.
//
// Lock holds: how long a program keeps a range locked, which is how long
// another workstation's attempt on that range has to wait.
//   A hold starts at a successful lock call (fcntl F_SETLK/F_SETLKW/
//   F_OFD_SETLK/F_OFD_SETLKW taking a read or write lock, or flock LOCK_SH/
//   LOCK_EX) on the share whose range is longer than one byte: a length of 0
//   (to the end of the file, and flock's whole file) or of more than 1 either
//   way. Single-byte locks (a workstation's number or slot, a sharing
//   sentinel, a database's pending or reserved byte) are not holds in this
//   sense and are left out, whatever file they are on. A lock released right
//   away (a probe whether others are in the file) is a hold of two calls.
//   A lock call on a range that is held already (the same descriptor, the
//   same start and length: an upgrade from read to write, or the same lock
//   taken again) continues that hold.
//   It ends at the unlock on the same descriptor whose range covers the held
//   one: the same start and length, or a wider unlock such as the whole file
//   (start 0, length 0, which is how SQLite lets go of everything); flock's
//   LOCK_UN ends a flock hold; and closing the descriptor ends its holds (the
//   locks go with it; as for open-file-description locks, a close ends only
//   the holds of that descriptor). A hold still open at exit ends there.
// For each hold: wall = time from just before the lock call's delay to just
// after the unlock call returns (its delay included); served = the delays
// served within it; calls = the round trips within it, the lock and the
// unlock included (on every file of the share: the program works under the
// lock). Its length "at d" = wall - served + the model's delays within it, as
// for the whole run.
// Reported: holds (how many), hold_max_us (longest at d), hold_p99_us (the
// 99th percentile at d, from a histogram of 10 µs buckets up to 200 ms and
// one overflow bucket: the upper edge of the bucket it falls in, never more
// than the longest), hold_max_run_us (longest wall time as run), hold_calls
// (round trips within all holds; / holds = calls per hold) and
// hold_calls_max (the most in one hold). At most 64 holds can be open at
// once; a hold beyond that is counted in holds_untracked and not measured.
// The memory is fixed (no list of holds), so the library adds nothing that
// grows with the run.
//
// Calls made inside the C library itself (fopen, streams) do not pass through
// here; the project's file layer and SQLite call the functions above directly.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Kind { kRead, kWrite, kLock, kUnlock, kOther, kLocal, kKinds };
const char* const kKindName[kKinds] = {"reads", "writes", "locks", "unlocks", "other", "local"};

constexpr int kMaxFd = 4096;
constexpr std::size_t kMaxPath = 4096;

char g_prefix[kMaxPath];
std::size_t g_prefix_length = 0;
std::int64_t g_delay_ns = 0;
double g_ns_per_byte = 0;
const char* g_report = nullptr;
int g_trace = -1;

std::atomic<std::int64_t> g_count[kKinds];
std::atomic<std::int64_t> g_delayed{0};
std::atomic<std::int64_t> g_served_ns{0};
std::atomic<std::int64_t> g_max_ns{0};
std::atomic<std::int64_t> g_overshoot_ns{0};  // running median of the sleeps' overshoot
std::atomic<std::int64_t> g_trips{0};  // round trips made (delayed or not)
std::atomic<std::int64_t> g_model_ns{0};  // the delays the model asked for
std::atomic<std::int64_t> g_bytes{0};     // bytes read and written
std::atomic<bool> g_tracked[kMaxFd];
char* g_name[kMaxFd];  // base name of a tracked descriptor's file, for the trace

template <typename F>
F Real(F& slot, const char* name) {
  if (!slot) slot = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
  if (!slot) {
    static const char kMessage[] = "bench-share-delay: a C library function is missing\n";
    [[maybe_unused]] ssize_t ignored = ::syscall(SYS_write, 2, kMessage, sizeof kMessage - 1);
    std::abort();
  }
  return slot;
}
#define REAL(name) Real(real_##name, #name)

// The real functions, looked up on first use.
int (*real_open)(const char*, int, ...);
int (*real_open64)(const char*, int, ...);
int (*real___open_2)(const char*, int);
int (*real___open64_2)(const char*, int);
int (*real_openat)(int, const char*, int, ...);
int (*real_openat64)(int, const char*, int, ...);
int (*real_close)(int);
ssize_t (*real_read)(int, void*, size_t);
ssize_t (*real_write)(int, const void*, size_t);
ssize_t (*real_pread)(int, void*, size_t, off_t);
ssize_t (*real_pread64)(int, void*, size_t, off64_t);
ssize_t (*real_pwrite)(int, const void*, size_t, off_t);
ssize_t (*real_pwrite64)(int, const void*, size_t, off64_t);
ssize_t (*real_readv)(int, const struct iovec*, int);
ssize_t (*real_writev)(int, const struct iovec*, int);
ssize_t (*real_preadv)(int, const struct iovec*, int, off_t);
ssize_t (*real_preadv64)(int, const struct iovec*, int, off64_t);
ssize_t (*real_pwritev)(int, const struct iovec*, int, off_t);
ssize_t (*real_pwritev64)(int, const struct iovec*, int, off64_t);
ssize_t (*real_preadv2)(int, const struct iovec*, int, off_t, int);
ssize_t (*real_pwritev2)(int, const struct iovec*, int, off_t, int);
int (*real_fcntl)(int, int, ...);
int (*real_fcntl64)(int, int, ...);
int (*real_flock)(int, int);
int (*real_fstat)(int, struct stat*);
int (*real_fstat64)(int, struct stat64*);
int (*real_stat)(const char*, struct stat*);
int (*real_stat64)(const char*, struct stat64*);
int (*real_lstat)(const char*, struct stat*);
int (*real_lstat64)(const char*, struct stat64*);
int (*real_fstatat)(int, const char*, struct stat*, int);
int (*real_fstatat64)(int, const char*, struct stat64*, int);
int (*real_access)(const char*, int);
int (*real_faccessat)(int, const char*, int, int);
int (*real_unlink)(const char*);
int (*real_unlinkat)(int, const char*, int);
int (*real_rename)(const char*, const char*);
int (*real_renameat)(int, const char*, int, const char*);
int (*real_renameat2)(int, const char*, int, const char*, unsigned);
int (*real_fsync)(int);
int (*real_fdatasync)(int);
int (*real_ftruncate)(int, off_t);
int (*real_ftruncate64)(int, off64_t);
int (*real_fchmod)(int, mode_t);
int (*real_fchown)(int, uid_t, gid_t);
off_t (*real_lseek)(int, off_t, int);
off64_t (*real_lseek64)(int, off64_t, int);
ssize_t (*real_readlink)(const char*, char*, size_t);
char* (*real_getcwd)(char*, size_t);

std::int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// One round trip of `delay_ns`: sleep to the deadline, less the usual overshoot.
void Delay(std::int64_t delay_ns) {
  if (delay_ns <= 0) return;
  g_model_ns.fetch_add(delay_ns, std::memory_order_relaxed);
  const std::int64_t start = Now();
  const std::int64_t estimate = g_overshoot_ns.load(std::memory_order_relaxed);
  const std::int64_t target = start + delay_ns - estimate;
  timespec t{};
  t.tv_sec = static_cast<time_t>(target / 1000000000);
  t.tv_nsec = static_cast<long>(target % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
  const std::int64_t end = Now();
  const std::int64_t step = (end - target > estimate) ? 1000 : -1000;
  if (estimate + step >= 0 && estimate + step <= delay_ns / 2) g_overshoot_ns.store(estimate + step);
  const std::int64_t served = end - start;
  g_delayed.fetch_add(1, std::memory_order_relaxed);
  g_served_ns.fetch_add(served, std::memory_order_relaxed);
  std::int64_t max = g_max_ns.load(std::memory_order_relaxed);
  while (served > max && !g_max_ns.compare_exchange_weak(max, served)) {
  }
}

void Trace(Kind kind, const char* call, const char* file, long long a, long long b) {
  if (g_trace < 0) return;
  char line[600];
  const int n = std::snprintf(line, sizeof line, "%s %s %s %lld %lld\n", kKindName[kind], call, file ? file : "-", a, b);
  if (n > 0) REAL(write)(g_trace, line, static_cast<size_t>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1));
}

bool Tracked(int fd) { return fd >= 0 && fd < kMaxFd && g_tracked[fd].load(std::memory_order_relaxed); }

const char* NameOf(int fd) { return (Tracked(fd) && g_name[fd]) ? g_name[fd] : "?"; }

// A counted call: counted, traced and delayed (a read or write of `bytes`
// also by their transfer time).
void RoundTrip(Kind kind, const char* call, const char* file, long long a = -1, long long b = -1,
               long long bytes = 0) {
  g_count[kind].fetch_add(1, std::memory_order_relaxed);
  Trace(kind, call, file, a, b);
  if (kind == kLocal) return;
  g_trips.fetch_add(1, std::memory_order_relaxed);
  if (bytes > 0) g_bytes.fetch_add(bytes, std::memory_order_relaxed);
  Delay(g_delay_ns + (bytes > 0 ? std::llround(static_cast<double>(bytes) * g_ns_per_byte) : 0));
}

long long VectorBytes(const struct iovec* iov, int count) {
  long long n = 0;
  for (int i = 0; i < count; ++i) n += static_cast<long long>(iov[i].iov_len);
  return n;
}

// ---- lock holds (see the top of the file) -----------------------------------

// Where a hold or a run stands: the time, the delay served and the round trips so far.
struct Mark {
  std::int64_t at_ns;
  std::int64_t served_ns;
  std::int64_t trips;
  std::int64_t model_ns;
};

Mark Here() {
  return {Now(), g_served_ns.load(std::memory_order_relaxed), g_trips.load(std::memory_order_relaxed),
          g_model_ns.load(std::memory_order_relaxed)};
}

// A locked range of a descriptor. flock ranges are the whole file, and kept
// apart from fcntl ranges (the two kinds of lock do not release each other).
struct Range {
  int fd;
  bool by_flock;
  short whence;
  long long start;
  long long length;  // 0: to the end of the file; never negative here
};

Range MakeRange(int fd, bool by_flock, short whence, long long start, long long length) {
  if (length < 0) {  // a negative length locks the bytes before start
    start += length;
    length = -length;
  }
  return {fd, by_flock, whence, start, length};
}

bool HoldWorthy(const Range& r) { return r.length == 0 || r.length > 1; }

bool Same(const Range& a, const Range& b) {
  return a.fd == b.fd && a.by_flock == b.by_flock && a.whence == b.whence && a.start == b.start &&
         a.length == b.length;
}

// True when unlocking `u` releases all of the held range `h`.
bool Covers(const Range& u, const Range& h) {
  if (u.fd != h.fd || u.by_flock != h.by_flock) return false;
  if (u.by_flock) return true;
  if (u.whence != h.whence || u.start > h.start) return false;
  if (u.length == 0) return true;
  return h.length != 0 && u.start + u.length >= h.start + h.length;
}

struct Hold {
  bool open;
  Range range;
  Mark begin;
};

constexpr int kMaxHolds = 64;
constexpr std::int64_t kBucketNs = 10000;  // 10 µs
constexpr int kBuckets = 20000;           // up to 200 ms, then the overflow bucket

std::atomic_flag g_hold_guard = ATOMIC_FLAG_INIT;
Hold g_holds[kMaxHolds];
std::int64_t g_histogram[kBuckets + 1];
std::int64_t g_hold_count = 0;
std::int64_t g_hold_max_ns = 0;      // at d
std::int64_t g_hold_max_run_ns = 0;  // as run
std::int64_t g_hold_calls = 0;
std::int64_t g_hold_calls_max = 0;
std::int64_t g_holds_untracked = 0;

class HoldGuard {
 public:
  HoldGuard() {
    while (g_hold_guard.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~HoldGuard() { g_hold_guard.clear(std::memory_order_release); }
  HoldGuard(const HoldGuard&) = delete;
  HoldGuard& operator=(const HoldGuard&) = delete;
};

// After a successful lock call that began at `begin`.
void BeginHold(const Range& range, const Mark& begin) {
  if (!HoldWorthy(range)) return;
  HoldGuard guard;
  Hold* free_slot = nullptr;
  for (Hold& h : g_holds) {
    if (h.open && Same(h.range, range)) return;  // held already: the hold goes on
    if (!h.open && !free_slot) free_slot = &h;
  }
  if (!free_slot) {
    ++g_holds_untracked;
    return;
  }
  *free_slot = {true, range, begin};
}

void Record(const Mark& begin, const Mark& end) {
  const std::int64_t wall = end.at_ns - begin.at_ns;
  const std::int64_t served = end.served_ns - begin.served_ns;
  const std::int64_t calls = end.trips - begin.trips;
  std::int64_t at_d = wall - served + (end.model_ns - begin.model_ns);
  if (at_d < 0) at_d = 0;
  const std::int64_t bucket = at_d / kBucketNs;
  ++g_histogram[bucket < kBuckets ? bucket : kBuckets];
  ++g_hold_count;
  if (at_d > g_hold_max_ns) g_hold_max_ns = at_d;
  if (wall > g_hold_max_run_ns) g_hold_max_run_ns = wall;
  g_hold_calls += calls;
  if (calls > g_hold_calls_max) g_hold_calls_max = calls;
}

// After a successful unlock of `range` (or a close: every range of the descriptor).
void EndHolds(const Range& range, bool closed) {
  const Mark end = Here();
  HoldGuard guard;
  for (Hold& h : g_holds) {
    if (!h.open || h.range.fd != range.fd) continue;
    if (!closed && !Covers(range, h.range)) continue;
    Record(h.begin, end);
    h.open = false;
  }
}

void EndHoldsAtExit() {
  const Mark end = Here();
  HoldGuard guard;
  for (Hold& h : g_holds) {
    if (!h.open) continue;
    Record(h.begin, end);
    h.open = false;
  }
}

// The 99th percentile of the holds at d, in ns: the upper edge of its bucket,
// at most the longest hold.
std::int64_t HoldP99() {
  if (g_hold_count == 0) return 0;
  const std::int64_t rank = (g_hold_count * 99 + 99) / 100;  // ceil(0.99 x count)
  std::int64_t seen = 0;
  for (int i = 0; i < kBuckets; ++i) {
    seen += g_histogram[i];
    if (seen >= rank) return std::min<std::int64_t>((i + 1) * kBucketNs, g_hold_max_ns);
  }
  return g_hold_max_ns;
}

// The absolute form of `path` as seen from directory descriptor `dirfd`
// (AT_FDCWD: the current directory); false when it cannot be told.
bool Absolute(int dirfd, const char* path, char* out) {
  if (!path) return false;
  if (path[0] == '/') return std::snprintf(out, kMaxPath, "%s", path) < static_cast<int>(kMaxPath);
  char base[kMaxPath];
  if (dirfd == AT_FDCWD) {
    if (!REAL(getcwd)(base, sizeof base)) return false;
  } else {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t n = REAL(readlink)(link, base, sizeof base - 1);
    if (n <= 0) return false;
    base[n] = '\0';
  }
  return std::snprintf(out, kMaxPath, "%s/%s", base, path) < static_cast<int>(kMaxPath);
}

bool OnShare(int dirfd, const char* path) {
  if (g_prefix_length == 0) return false;
  char full[kMaxPath];
  if (!Absolute(dirfd, path, full)) return false;
  if (std::strncmp(full, g_prefix, g_prefix_length) != 0) return false;
  const char next = full[g_prefix_length];
  return next == '\0' || next == '/';
}

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// After an open: tracks the descriptor when the file is on the share.
int Opened(int fd, bool on_share, const char* path, const char* call) {
  if (!on_share) return fd;
  if (fd >= 0 && fd < kMaxFd) {
    std::free(g_name[fd]);
    g_name[fd] = strdup(BaseName(path));
    g_tracked[fd].store(true);
  }
  RoundTrip(kOther, call, BaseName(path));
  return fd;
}

bool LockCommand(int cmd) { return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW; }
bool TestCommand(int cmd) { return cmd == F_GETLK || cmd == F_OFD_GETLK; }

// fcntl takes an int or a pointer as its third argument; both travel in the
// same register, so the argument is passed on as a pointer-sized value.
// A lock or unlock: the round trip, the call, and the hold it begins or ends.
int LockCall(int (*real)(int, int, ...), const char* call, int fd, int cmd, const struct flock* fl) {
  const bool unlock = fl->l_type == F_UNLCK;
  const Range range = MakeRange(fd, false, fl->l_whence, fl->l_start, fl->l_len);
  const Mark begin = Here();
  RoundTrip(unlock ? kUnlock : kLock, call, NameOf(fd), static_cast<long long>(fl->l_start),
            static_cast<long long>(fl->l_len));
  const int result = real(fd, cmd, fl);
  if (result == 0) {
    const int saved = errno;
    if (unlock) {
      EndHolds(range, false);
    } else {
      BeginHold(range, begin);
    }
    errno = saved;
  }
  return result;
}

int Fcntl(int (*real)(int, int, ...), const char* call, int fd, int cmd, void* arg) {
  if (Tracked(fd)) {
    if (LockCommand(cmd)) {
      return LockCall(real, call, fd, cmd, static_cast<const struct flock*>(arg));
    } else if (TestCommand(cmd)) {
      RoundTrip(kOther, call, NameOf(fd));
    } else {
      RoundTrip(kLocal, call, NameOf(fd), cmd);
    }
  }
  return real(fd, cmd, arg);
}

void Report() {
  if (!g_report) return;
  char line[1024];
  int n = 0;
  for (int k = 0; k < kKinds; ++k)
    n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%s=%lld ", kKindName[k],
                       static_cast<long long>(g_count[k].load()));
  n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n),
                     "delayed=%lld served_us=%lld max_us=%lld model_us=%lld bytes=%lld",
                     static_cast<long long>(g_delayed.load()), static_cast<long long>(g_served_ns.load() / 1000),
                     static_cast<long long>(g_max_ns.load() / 1000), static_cast<long long>(g_model_ns.load() / 1000),
                     static_cast<long long>(g_bytes.load()));
  {
    HoldGuard guard;
    n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n),
                       " holds=%lld hold_max_us=%lld hold_p99_us=%lld hold_max_run_us=%lld hold_calls=%lld"
                       " hold_calls_max=%lld holds_untracked=%lld\n",
                       static_cast<long long>(g_hold_count), static_cast<long long>(g_hold_max_ns / 1000),
                       static_cast<long long>(HoldP99() / 1000), static_cast<long long>(g_hold_max_run_ns / 1000),
                       static_cast<long long>(g_hold_calls), static_cast<long long>(g_hold_calls_max),
                       static_cast<long long>(g_holds_untracked));
  }
  const int fd = REAL(open)(g_report, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] ssize_t ignored = REAL(write)(fd, line, static_cast<size_t>(n));
  REAL(close)(fd);
}

__attribute__((constructor)) void Start() {
  if (const char* prefix = std::getenv("BENCH_SHARE_PREFIX")) {
    std::snprintf(g_prefix, sizeof g_prefix, "%s", prefix);
    g_prefix_length = std::strlen(g_prefix);
    while (g_prefix_length > 1 && g_prefix[g_prefix_length - 1] == '/') g_prefix[--g_prefix_length] = '\0';
  }
  if (const char* delay = std::getenv("BENCH_SHARE_DELAY_US")) g_delay_ns = std::llround(std::atof(delay) * 1000);
  if (const char* per_byte = std::getenv("BENCH_SHARE_NS_PER_BYTE")) g_ns_per_byte = std::max(0.0, std::atof(per_byte));
  g_report = std::getenv("BENCH_SHARE_REPORT");
  if (const char* trace = std::getenv("BENCH_SHARE_TRACE"))
    g_trace = REAL(open)(trace, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (g_delay_ns > 0 || g_ns_per_byte > 0) prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
}

__attribute__((destructor)) void Stop() {
  EndHoldsAtExit();
  Report();
}

}  // namespace

// ---- the intercepted functions ---------------------------------------------

extern "C" {

#define OPEN_MODE(flags)                                         \
  mode_t mode = 0;                                               \
  if ((flags) & (O_CREAT | O_TMPFILE)) {                         \
    va_list ap;                                                  \
    va_start(ap, flags);                                         \
    mode = static_cast<mode_t>(va_arg(ap, int));                 \
    va_end(ap);                                                  \
  }

int open(const char* path, int flags, ...) {
  OPEN_MODE(flags);
  const bool share = OnShare(AT_FDCWD, path);
  return Opened(REAL(open)(path, flags, mode), share, path, "open");
}
int open64(const char* path, int flags, ...) {
  OPEN_MODE(flags);
  const bool share = OnShare(AT_FDCWD, path);
  return Opened(REAL(open64)(path, flags, mode), share, path, "open");
}
int __open_2(const char* path, int flags) {
  const bool share = OnShare(AT_FDCWD, path);
  return Opened(REAL(__open_2)(path, flags), share, path, "open");
}
int __open64_2(const char* path, int flags) {
  const bool share = OnShare(AT_FDCWD, path);
  return Opened(REAL(__open64_2)(path, flags), share, path, "open");
}
int openat(int dirfd, const char* path, int flags, ...) {
  OPEN_MODE(flags);
  const bool share = OnShare(dirfd, path);
  return Opened(REAL(openat)(dirfd, path, flags, mode), share, path, "openat");
}
int openat64(int dirfd, const char* path, int flags, ...) {
  OPEN_MODE(flags);
  const bool share = OnShare(dirfd, path);
  return Opened(REAL(openat64)(dirfd, path, flags, mode), share, path, "openat");
}

int close(int fd) {
  if (!Tracked(fd)) return REAL(close)(fd);
  RoundTrip(kOther, "close", NameOf(fd));
  g_tracked[fd].store(false);
  const int result = REAL(close)(fd);
  const int saved = errno;
  EndHolds(MakeRange(fd, false, SEEK_SET, 0, 0), true);  // its locks go with it
  errno = saved;
  return result;
}

ssize_t read(int fd, void* buffer, size_t n) {
  if (Tracked(fd)) RoundTrip(kRead, "read", NameOf(fd), -1, static_cast<long long>(n), static_cast<long long>(n));
  return REAL(read)(fd, buffer, n);
}
ssize_t write(int fd, const void* buffer, size_t n) {
  if (Tracked(fd)) RoundTrip(kWrite, "write", NameOf(fd), -1, static_cast<long long>(n), static_cast<long long>(n));
  return REAL(write)(fd, buffer, n);
}
ssize_t pread(int fd, void* buffer, size_t n, off_t offset) {
  if (Tracked(fd)) RoundTrip(kRead, "pread", NameOf(fd), offset, static_cast<long long>(n), static_cast<long long>(n));
  return REAL(pread)(fd, buffer, n, offset);
}
ssize_t pread64(int fd, void* buffer, size_t n, off64_t offset) {
  if (Tracked(fd)) RoundTrip(kRead, "pread", NameOf(fd), offset, static_cast<long long>(n), static_cast<long long>(n));
  return REAL(pread64)(fd, buffer, n, offset);
}
ssize_t pwrite(int fd, const void* buffer, size_t n, off_t offset) {
  if (Tracked(fd)) RoundTrip(kWrite, "pwrite", NameOf(fd), offset, static_cast<long long>(n), static_cast<long long>(n));
  return REAL(pwrite)(fd, buffer, n, offset);
}
ssize_t pwrite64(int fd, const void* buffer, size_t n, off64_t offset) {
  if (Tracked(fd)) RoundTrip(kWrite, "pwrite", NameOf(fd), offset, static_cast<long long>(n), static_cast<long long>(n));
  return REAL(pwrite64)(fd, buffer, n, offset);
}

ssize_t readv(int fd, const struct iovec* iov, int count) {
  if (Tracked(fd)) RoundTrip(kRead, "readv", NameOf(fd), -1, VectorBytes(iov, count), VectorBytes(iov, count));
  return REAL(readv)(fd, iov, count);
}
ssize_t writev(int fd, const struct iovec* iov, int count) {
  if (Tracked(fd)) RoundTrip(kWrite, "writev", NameOf(fd), -1, VectorBytes(iov, count), VectorBytes(iov, count));
  return REAL(writev)(fd, iov, count);
}
ssize_t preadv(int fd, const struct iovec* iov, int count, off_t offset) {
  if (Tracked(fd)) RoundTrip(kRead, "preadv", NameOf(fd), offset, VectorBytes(iov, count), VectorBytes(iov, count));
  return REAL(preadv)(fd, iov, count, offset);
}
ssize_t preadv64(int fd, const struct iovec* iov, int count, off64_t offset) {
  if (Tracked(fd)) RoundTrip(kRead, "preadv", NameOf(fd), offset, VectorBytes(iov, count), VectorBytes(iov, count));
  return REAL(preadv64)(fd, iov, count, offset);
}
ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
  if (Tracked(fd)) RoundTrip(kWrite, "pwritev", NameOf(fd), offset, VectorBytes(iov, count), VectorBytes(iov, count));
  return REAL(pwritev)(fd, iov, count, offset);
}
ssize_t pwritev64(int fd, const struct iovec* iov, int count, off64_t offset) {
  if (Tracked(fd)) RoundTrip(kWrite, "pwritev", NameOf(fd), offset, VectorBytes(iov, count), VectorBytes(iov, count));
  return REAL(pwritev64)(fd, iov, count, offset);
}
ssize_t preadv2(int fd, const struct iovec* iov, int count, off_t offset, int flags) {
  if (Tracked(fd)) RoundTrip(kRead, "preadv2", NameOf(fd), offset, VectorBytes(iov, count), VectorBytes(iov, count));
  return REAL(preadv2)(fd, iov, count, offset, flags);
}
ssize_t pwritev2(int fd, const struct iovec* iov, int count, off_t offset, int flags) {
  if (Tracked(fd)) RoundTrip(kWrite, "pwritev2", NameOf(fd), offset, VectorBytes(iov, count), VectorBytes(iov, count));
  return REAL(pwritev2)(fd, iov, count, offset, flags);
}

int fcntl(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  return Fcntl(REAL(fcntl), "fcntl", fd, cmd, arg);
}
int fcntl64(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  return Fcntl(REAL(fcntl64), "fcntl", fd, cmd, arg);
}
int flock(int fd, int operation) __THROW {
  if (!Tracked(fd)) return REAL(flock)(fd, operation);
  const bool unlock = (operation & LOCK_UN) != 0;
  const Range whole = MakeRange(fd, true, SEEK_SET, 0, 0);
  const Mark begin = Here();
  RoundTrip(unlock ? kUnlock : kLock, "flock", NameOf(fd));
  const int result = REAL(flock)(fd, operation);
  if (result == 0) {
    const int saved = errno;
    if (unlock) {
      EndHolds(whole, false);
    } else {
      BeginHold(whole, begin);
    }
    errno = saved;
  }
  return result;
}

int fstat(int fd, struct stat* st) __THROW {
  if (Tracked(fd)) RoundTrip(kOther, "fstat", NameOf(fd));
  return REAL(fstat)(fd, st);
}
int fstat64(int fd, struct stat64* st) __THROW {
  if (Tracked(fd)) RoundTrip(kOther, "fstat", NameOf(fd));
  return REAL(fstat64)(fd, st);
}
int stat(const char* path, struct stat* st) __THROW {
  if (OnShare(AT_FDCWD, path)) RoundTrip(kOther, "stat", BaseName(path));
  return REAL(stat)(path, st);
}
int stat64(const char* path, struct stat64* st) __THROW {
  if (OnShare(AT_FDCWD, path)) RoundTrip(kOther, "stat", BaseName(path));
  return REAL(stat64)(path, st);
}
int lstat(const char* path, struct stat* st) __THROW {
  if (OnShare(AT_FDCWD, path)) RoundTrip(kOther, "lstat", BaseName(path));
  return REAL(lstat)(path, st);
}
int lstat64(const char* path, struct stat64* st) __THROW {
  if (OnShare(AT_FDCWD, path)) RoundTrip(kOther, "lstat", BaseName(path));
  return REAL(lstat64)(path, st);
}
int fstatat(int dirfd, const char* path, struct stat* st, int flags) __THROW {
  const bool by_fd = (flags & AT_EMPTY_PATH) && path[0] == '\0';
  if (by_fd ? Tracked(dirfd) : OnShare(dirfd, path)) RoundTrip(kOther, "fstatat", by_fd ? NameOf(dirfd) : BaseName(path));
  return REAL(fstatat)(dirfd, path, st, flags);
}
int fstatat64(int dirfd, const char* path, struct stat64* st, int flags) __THROW {
  const bool by_fd = (flags & AT_EMPTY_PATH) && path[0] == '\0';
  if (by_fd ? Tracked(dirfd) : OnShare(dirfd, path)) RoundTrip(kOther, "fstatat", by_fd ? NameOf(dirfd) : BaseName(path));
  return REAL(fstatat64)(dirfd, path, st, flags);
}
int access(const char* path, int mode) __THROW {
  if (OnShare(AT_FDCWD, path)) RoundTrip(kOther, "access", BaseName(path));
  return REAL(access)(path, mode);
}
int faccessat(int dirfd, const char* path, int mode, int flags) __THROW {
  if (OnShare(dirfd, path)) RoundTrip(kOther, "faccessat", BaseName(path));
  return REAL(faccessat)(dirfd, path, mode, flags);
}
int unlink(const char* path) __THROW {
  if (OnShare(AT_FDCWD, path)) RoundTrip(kOther, "unlink", BaseName(path));
  return REAL(unlink)(path);
}
int unlinkat(int dirfd, const char* path, int flags) __THROW {
  if (OnShare(dirfd, path)) RoundTrip(kOther, "unlinkat", BaseName(path));
  return REAL(unlinkat)(dirfd, path, flags);
}
int rename(const char* from, const char* to) __THROW {
  if (OnShare(AT_FDCWD, from) || OnShare(AT_FDCWD, to)) RoundTrip(kOther, "rename", BaseName(to));
  return REAL(rename)(from, to);
}
int renameat(int from_dir, const char* from, int to_dir, const char* to) __THROW {
  if (OnShare(from_dir, from) || OnShare(to_dir, to)) RoundTrip(kOther, "renameat", BaseName(to));
  return REAL(renameat)(from_dir, from, to_dir, to);
}
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) __THROW {
  if (OnShare(from_dir, from) || OnShare(to_dir, to)) RoundTrip(kOther, "renameat2", BaseName(to));
  return REAL(renameat2)(from_dir, from, to_dir, to, flags);
}

int fsync(int fd) {
  if (Tracked(fd)) RoundTrip(kOther, "fsync", NameOf(fd));
  return REAL(fsync)(fd);
}
int fdatasync(int fd) {
  if (Tracked(fd)) RoundTrip(kOther, "fdatasync", NameOf(fd));
  return REAL(fdatasync)(fd);
}
int ftruncate(int fd, off_t size) __THROW {
  if (Tracked(fd)) RoundTrip(kOther, "ftruncate", NameOf(fd), size);
  return REAL(ftruncate)(fd, size);
}
int ftruncate64(int fd, off64_t size) __THROW {
  if (Tracked(fd)) RoundTrip(kOther, "ftruncate", NameOf(fd), size);
  return REAL(ftruncate64)(fd, size);
}
int fchmod(int fd, mode_t mode) __THROW {
  if (Tracked(fd)) RoundTrip(kOther, "fchmod", NameOf(fd));
  return REAL(fchmod)(fd, mode);
}
int fchown(int fd, uid_t uid, gid_t gid) __THROW {
  if (Tracked(fd)) RoundTrip(kLocal, "fchown", NameOf(fd));
  return REAL(fchown)(fd, uid, gid);
}
off_t lseek(int fd, off_t offset, int whence) __THROW {
  if (Tracked(fd)) RoundTrip(kLocal, "lseek", NameOf(fd), offset, whence);
  return REAL(lseek)(fd, offset, whence);
}
off64_t lseek64(int fd, off64_t offset, int whence) __THROW {
  if (Tracked(fd)) RoundTrip(kLocal, "lseek", NameOf(fd), offset, whence);
  return REAL(lseek64)(fd, offset, whence);
}

}  // extern "C"

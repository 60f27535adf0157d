// bench-colleague: another program of the suite using the vendor file while
// the import runs, as the benchmark's measure of fairness.
//
//   bench-colleague COMPANY_DIR REPORT [--opener] [--seed N]
//
// Colleague (default): opens "APFILE01" for shared use (so it holds a
// workstation number the whole time, and the importer sees it), writes
// "ready" to standard output, and then until SIGTERM: pauses a random 0-150
// ms, then takes either its own read lock (normal budget, 768 ms) or the
// fileblock write lock (long budget, 3,072 ms) through the engine, as the
// suite's programs do: single attempts 64 ms apart until the budget is
// spent; it holds the lock 2 ms and lets it go.
// Opener (--opener): until SIGTERM, pauses a random 0-300 ms, opens the
// fileblock (its open guard: long budget), takes its read lock once as above
// and closes again; the time from the open call to the open done is the
// figure.
//
// At the end one line goes to REPORT:
//   ops=.. reads=.. writes=.. failures=.. attempts_max=.. attempts_p99=..
//   over_two_pauses=.. wait_max_ms=.. opens=.. open_max_ms=.. open_p99_ms=..
//   opens_over_1s=.. open_failures=..
// attempts = lock attempts of one operation (1: got it at once; 3: waited two
// retry pauses); failures = operations that ran out of their budget.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "isam/fileblock.h"
#include "isam/isam.h"
#include "isam/network.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace {

volatile sig_atomic_t stop = 0;
void OnTerm(int) { stop = 1; }

// Counts the lock attempts and forwards everything.
class LockCounter : public platform::Files {
 public:
  LockCounter() : real_(platform::RealFiles()) { platform::SetFiles(this); }
  int locks = 0;

  std::uint32_t Open(const std::string& n, platform::Access a, platform::Share s, platform::FileHandle& o) override {
    return real_.Open(n, a, s, o);
  }
  std::uint32_t Create(const std::string& n, platform::FileHandle& o) override { return real_.Create(n, o); }
  std::uint32_t Close(platform::FileHandle h) override { return real_.Close(h); }
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t o, void* b, std::size_t n, std::size_t& d) override {
    return real_.ReadAt(h, o, b, n, d);
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t o, const void* b, std::size_t n,
                        std::size_t& d) override {
    return real_.WriteAt(h, o, b, n, d);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t s) override { return real_.Truncate(h, s); }
  std::uint32_t Size(platform::FileHandle h, std::int64_t& s) override { return real_.Size(h, s); }
  std::uint32_t Flush(platform::FileHandle h) override { return real_.Flush(h); }
  std::uint32_t Lock(platform::FileHandle h, std::int64_t o, std::int64_t l) override {
    ++locks;
    return real_.Lock(h, o, l);
  }
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t o, std::int64_t l) override {
    return real_.Unlock(h, o, l);
  }
  std::uint32_t Delete(const std::string& n) override { return real_.Delete(n); }
  std::uint32_t Rename(const std::string& f, const std::string& t) override { return real_.Rename(f, t); }
  std::uint32_t Copy(const std::string& f, const std::string& t, bool x) override { return real_.Copy(f, t, x); }

 private:
  platform::Files& real_;
};

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Pause(std::mt19937& random, int most_ms) {
  const int ms = std::uniform_int_distribution<int>(0, most_ms)(random);
  for (int waited = 0; waited < ms && !stop; waited += 5) platform::SleepMilliseconds(std::min(5, ms - waited));
}

double Percentile99(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, (v.size() * 99 + 99) / 100 - 1)];
}

struct Figures {
  int reads = 0, writes = 0, failures = 0, over_two = 0;
  std::vector<double> attempts;
  double wait_max = 0;
  std::vector<double> opens;
  int open_failures = 0;
};

// One operation: the read lock or the write lock, held 2 ms.
void Operation(FileBlock* fb, bool write, LockCounter& counter, Figures& f) {
  counter.locks = 0;
  const double start = NowMs();
  bool got = false;
  if (write) {
    IsamLockFileBlock(fb);
    got = IsamSuccess;
  } else {
    IsamSuccess = true;
    IsamErrorCode = 0;
    isam::TakeTemporaryReadLock(*fb);
    got = IsamSuccess;
  }
  const double waited = NowMs() - start;
  f.attempts.push_back(counter.locks);
  (write ? f.writes : f.reads)++;
  if (!got) {
    ++f.failures;
    return;
  }
  if (counter.locks > 3) ++f.over_two;
  f.wait_max = std::max(f.wait_max, waited);
  platform::SleepMilliseconds(2);
  if (write) {
    IsamUnlockFileBlock(fb);
  } else {
    isam::ReleaseTemporaryReadLock(*fb);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench-colleague COMPANY_DIR REPORT [--opener] [--seed N]\n");
    return 2;
  }
  bool opener = false;
  unsigned seed = 1;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--opener") == 0) opener = true;
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) seed = static_cast<unsigned>(std::atoi(argv[++i]));
  }
  const std::string report = argv[2];
  if (chdir(argv[1]) != 0) return 2;
  signal(SIGTERM, OnTerm);
  signal(SIGINT, OnTerm);
  std::mt19937 random(seed);
  LockCounter counter;
  Figures f;
  if (IsamInit(2, 64) <= 0) return 3;
  FileBlock* fb = nullptr;
  if (!opener) {
    IsamOpenFileBlock(fb, "APFILE01", false, false, false, true);
    if (!IsamSuccess) {
      std::fprintf(stderr, "bench-colleague: open failed: %d\n", IsamErrorCode);
      return 3;
    }
  }
  std::printf("ready\n");
  std::fflush(stdout);
  while (!stop) {
    Pause(random, opener ? 300 : 150);
    if (stop) break;
    if (opener) {
      const double start = NowMs();
      IsamOpenFileBlock(fb, "APFILE01", false, false, false, true);
      if (!IsamSuccess) {
        ++f.open_failures;
        continue;
      }
      f.opens.push_back(NowMs() - start);
      Operation(fb, false, counter, f);
      IsamCloseFileBlock(fb);
    } else {
      Operation(fb, std::uniform_int_distribution<int>(0, 1)(random) == 1, counter, f);
    }
  }
  if (fb != nullptr) IsamCloseFileBlock(fb);
  IsamExit();
  const double attempts_max = f.attempts.empty() ? 0 : *std::max_element(f.attempts.begin(), f.attempts.end());
  const double open_max = f.opens.empty() ? 0 : *std::max_element(f.opens.begin(), f.opens.end());
  const long over_1s = std::count_if(f.opens.begin(), f.opens.end(), [](double ms) { return ms > 1000; });
  FILE* out = std::fopen(report.c_str(), "a");
  if (out == nullptr) return 3;
  std::fprintf(out,
               "ops=%zu reads=%d writes=%d failures=%d attempts_max=%.0f attempts_p99=%.0f over_two_pauses=%d "
               "wait_max_ms=%.1f opens=%zu open_max_ms=%.1f open_p99_ms=%.1f opens_over_1s=%ld open_failures=%d\n",
               f.attempts.size(), f.reads, f.writes, f.failures, attempts_max, Percentile99(f.attempts), f.over_two,
               f.wait_max, f.opens.size(), open_max, Percentile99(f.opens), over_1s, f.open_failures);
  std::fclose(out);
  return 0;
}

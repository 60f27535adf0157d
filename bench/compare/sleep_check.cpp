// bench-sleep-check: how exactly this machine waits for a short time, which is
// what the shared-folder model's delay rests on.
//
//   bench-sleep-check DELAY_US [SAMPLES]
//
// For each way of waiting DELAY_US (nanosleep with the default timer slack,
// nanosleep with the slack set to 1 ns, a busy wait on the monotonic clock) it
// prints one line: the overshoot beyond DELAY_US in µs, median, 90th and 99th
// percentile and mean over SAMPLES waits (default 1000), and the CPU time the
// waits used per wait.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

std::int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

std::int64_t CpuNow() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (std::int64_t{u.ru_utime.tv_sec} + u.ru_stime.tv_sec) * 1000000000 +
         (std::int64_t{u.ru_utime.tv_usec} + u.ru_stime.tv_usec) * 1000;
}

void Sleep(std::int64_t ns) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(ns / 1000000000);
  t.tv_nsec = static_cast<long>(ns % 1000000000);
  nanosleep(&t, nullptr);
}

void Spin(std::int64_t ns) {
  const std::int64_t end = Now() + ns;
  while (Now() < end) {
  }
}

template <typename Wait>
void Measure(const char* name, std::int64_t ns, int samples, Wait wait) {
  std::vector<double> over;
  const std::int64_t cpu = CpuNow();
  for (int i = 0; i < samples; ++i) {
    const std::int64_t start = Now();
    wait(ns);
    over.push_back(static_cast<double>(Now() - start - ns) / 1000);
  }
  const double cpu_per_wait = static_cast<double>(CpuNow() - cpu) / 1000 / samples;
  std::sort(over.begin(), over.end());
  const auto at = [&](double q) { return over[static_cast<std::size_t>(q * (samples - 1))]; };
  std::printf("%-22s overshoot µs: median %.1f, p90 %.1f, p99 %.1f, mean %.1f; CPU %.1f µs per wait\n", name,
              at(0.5), at(0.9), at(0.99), std::accumulate(over.begin(), over.end(), 0.0) / samples, cpu_per_wait);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: bench-sleep-check DELAY_US [SAMPLES]\n");
    return 2;
  }
  const auto ns = static_cast<std::int64_t>(std::atof(argv[1]) * 1000);
  const int samples = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1000;
  Measure("nanosleep, slack 50 µs", ns, samples, Sleep);
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  Measure("nanosleep, slack 1 ns", ns, samples, Sleep);
  Measure("busy wait", ns, samples, Spin);
  return 0;
}

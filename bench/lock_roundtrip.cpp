// What the fileblock lock costs: the round trip of IsamLockFileBlock and
// IsamUnlockFileBlock on one fileblock opened with NetUse in a network-mode
// engine, as the import makes it for every row. Build and run: see
// bench/CMakeLists.txt.
//
// Prints the median (and the 10th and 90th percentile) in microseconds of
//   lock + unlock             nothing changed: two lock calls and the reads
//                             of the table marker and the own slot
//   lock + 1 add + unlock     a record and one key: the in-use mark, the
//                             record, the page and both headers, the table
//   lookup                    IsamFindKey with its temporary read lock
// for a single workstation (nobody else changes anything in between).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "isam/isam.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Summary {
  double p10, median, p90;
};

Summary Measure(int runs, const std::function<void(int)>& step) {
  std::vector<double> us;
  us.reserve(static_cast<std::size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    step(i);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  auto at = [&](double q) { return us[static_cast<std::size_t>(q * (us.size() - 1))]; };
  return {at(0.1), at(0.5), at(0.9)};
}

void Print(const char* what, int runs, const Summary& s) {
  std::printf("%-24s %7d runs   median %8.1f us   p10 %8.1f   p90 %8.1f\n", what, runs, s.median, s.p10, s.p90);
}

bool Check(const char* what) {
  if (IsamSuccess) return true;
  std::fprintf(stderr, "lock_roundtrip: %s failed with %d\n", what, static_cast<int>(IsamErrorCode));
  return false;
}

std::string KeyOf(int i) {
  std::string s = std::to_string(i);
  return std::string(8 - s.size(), '0') + s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : platform::GetEnvironment("TMPDIR").value_or("/tmp");
  folder += "/lock-roundtrip-" + std::to_string(platform::MonotonicMilliseconds());
  if (platform::MakeDirectory(folder) != 0) {
    std::fprintf(stderr, "lock_roundtrip: cannot create %s\n", folder.c_str());
    return 2;
  }
  const std::string base = folder + "/BENCH";

  IsamInit(2, 500);  // as the application starts the engine
  if (!Check("IsamInit")) return 1;
  KeySpecification keys;
  keys.Set(1, 10, false);
  keys.Set(2, 10, true);
  IsamCreateFileBlock(base, 2322, 2, keys);  // the vendor record's length and two keys
  if (!Check("IsamCreateFileBlock")) return 1;
  FileBlock* fb = nullptr;
  IsamOpenFileBlock(fb, base, false, false, false, true);
  if (!Check("IsamOpenFileBlock")) return 1;

  bool ok = true;
  std::vector<std::uint8_t> record(2322, 0);
  // Warm up the caches and give the tree a few levels' worth of keys.
  for (int i = 0; i < 3000 && ok; ++i) {
    IsamLockFileBlock(fb);
    std::int32_t n = 0;
    IsamAddRecord(fb, n, record.data(), record.size());
    IsamAddKey(fb, 1, n, "W" + KeyOf(i));
    IsamAddKey(fb, 2, n, "TYPE");
    IsamUnlockFileBlock(fb);
    ok = Check("warm-up add");
  }

  constexpr int kEmptyRuns = 20000, kAddRuns = 5000, kLookupRuns = 20000;
  const Summary empty = Measure(kEmptyRuns, [&](int) {
    IsamLockFileBlock(fb);
    IsamUnlockFileBlock(fb);
    ok = ok && Check("lock + unlock");
  });
  const Summary add = Measure(kAddRuns, [&](int i) {
    IsamLockFileBlock(fb);
    std::int32_t n = 0;
    IsamAddRecord(fb, n, record.data(), record.size());
    IsamAddKey(fb, 1, n, "A" + KeyOf(i));
    IsamUnlockFileBlock(fb);
    ok = ok && Check("lock + add + unlock");
  });
  const Summary lookup = Measure(kLookupRuns, [&](int i) {
    std::int32_t n = 0;
    IsamFindKey(fb, 1, n, "W" + KeyOf(i % 3000));
    ok = ok && Check("lookup");
  });

  IsamCloseFileBlock(fb);
  IsamExit();
  for (const char* extension : {".DAT", ".IX", ".DIA"}) platform::files().Delete(base + extension);
  std::remove(folder.c_str());
  if (!ok) return 1;
  Print("lock + unlock", kEmptyRuns, empty);
  Print("lock + 1 add + unlock", kAddRuns, add);
  Print("lookup (read lock)", kLookupRuns, lookup);
  return 0;
}

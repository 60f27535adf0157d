// Byte-range locks of the engine, and the process-wide table of held ranges.
//
// All coordination between workstations goes through exclusive, non-waiting
// byte-range locks on each fileblock's dialog file. The ranges (offset,
// length) are part of the protocol shared with every program of the suite;
// moving any of them breaks compatibility:
//
//   region                         meaning                             budget
//   3, 1                           open guard                          long (3072 ms)
//   3, table size                  fileblock write lock                long
//   3 + w*Z, Z                     read lock of workstation w          normal (768 ms)
//   every slot but w's own         exclusive hold of a repairing reader single attempts
//   2147483647 - w, 1              workstation number w held           single attempt
//   2147418113, 65535              is any workstation number held?     single attempt
//
// Lock attempts are retried: before each attempt the delay (64 ms) is added to
// an elapsed counter; after a failed attempt, while the counter is below the
// budget, the process sleeps for the delay and tries again (768 gives 12
// attempts, 3072 gives 48, a budget of 0 one attempt).
//
// The table records, per file handle, the ranges this process holds with a
// use count: locking a range already held with the same offset and length
// only counts up; another length at the same offset fails. Unlocking counts
// down and releases the range at the operating system at zero. It holds at
// most 4000 handles and 4000 ranges per handle.
//
// With a single-user engine (mode 0) every lock and unlock succeeds without
// touching a file.
#pragma once

#include <cstdint>

#include "isam/engine_file.h"

namespace isam {

inline constexpr unsigned kLockDelayMs = 64;
inline constexpr unsigned kNormalBudgetMs = 768;
inline constexpr unsigned kLongBudgetMs = 3072;

// Sets up locking for an engine mode: false for an unknown mode.
bool SetUpLocking(int mode);
void TearDownLocking();

// True when the range was locked; on failure the engine status is not touched
// (callers choose the code).
bool LockRange(EngineFile& f, std::int64_t offset, std::int64_t length, unsigned budget_ms,
               unsigned delay_ms = kLockDelayMs);
bool UnlockRange(EngineFile& f, std::int64_t offset, std::int64_t length);
// Unlocks every recorded range of the file, last first, stopping at the first refusal.
bool ReleaseAllRanges(EngineFile& f);

// Replaces the sleep between attempts (tests count attempts without waiting).
using SleepFunction = void (*)(unsigned milliseconds);
SleepFunction SetLockSleep(SleepFunction sleep);

}  // namespace isam

// Byte-range locks of the engine, and the process-wide table of held ranges.
//
// The ranges the engine locks, who may hold which and when, and the retry
// timings are the dialog-file protocol (dialog_protocol.h). This module only
// takes and releases ranges on a file handle:
//
// Lock attempts are retried: before each attempt the delay is added to an
// elapsed counter; after a failed attempt, while the counter is below the
// budget, the process sleeps for the delay and tries again (AttemptsWithin).
//
// The table records, per file handle, the ranges this process holds with a
// use count: locking a range already held with the same offset and length
// only counts up; another length at the same offset fails. Unlocking counts
// down and releases the range at the operating system at zero. It holds at
// most 4000 handles and 4000 ranges per handle.
//
// With a single-user engine every lock and unlock succeeds without touching
// a file. The engine file layer (engine_file.h) offers the same calls on an
// EngineFile and drops a handle's ranges when it closes it.
#pragma once

#include <cstdint>

#include "isam/dialog_protocol.h"
#include "platform/files.h"

namespace isam {

// Sets up locking for an engine mode (IsamInit checks the mode first).
void SetUpLocking(EngineMode mode);
void TearDownLocking();

// True when the range was locked; on failure the engine status is not touched
// (callers choose the code).
bool LockRange(platform::FileHandle handle, std::int64_t offset, std::int64_t length, unsigned budget_ms,
               unsigned delay_ms = kLockDelayMs);
bool UnlockRange(platform::FileHandle handle, std::int64_t offset, std::int64_t length);
// Unlocks every recorded range of the handle, last first, stopping at the first refusal.
bool ReleaseAllRanges(platform::FileHandle handle);

// Replaces the sleep between attempts (tests count attempts without waiting).
using SleepFunction = void (*)(unsigned milliseconds);
SleepFunction SetLockSleep(SleepFunction sleep);

}  // namespace isam

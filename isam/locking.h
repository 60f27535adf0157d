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
//   the same but w's own byte      is any other number held? (two      single attempts
//                                  ranges, by the holder of w)
//
// Reads and writes under these locks. Windows refuses a read or a write that
// touches a byte another handle holds locked (33), also on a shared folder, so
// every request the engine makes touches only bytes that this workstation
// holds locked at that moment, or bytes that the protocol guarantees nobody
// holds then. Two pieces go out as one request only where both are such
// bytes; elsewhere the request is split. What nobody ever locks: bytes 0..2 of
// the dialog file, its bytes from the end of the table up to 2147418112, and
// every byte of the data and index files (the share-mode sentinel of the file
// layer lies far beyond any data and is no byte-range lock).
//
//   who (holding)                  dialog-file requests it makes
//   writer (3, table size)         one read 0 .. end of its own slot; the
//                                  slots read 3 .. end of table and the table
//                                  written 1 .. end of table, one request
//                                  each; the save log appended, replayed and
//                                  cut back to one byte
//   reader (its own slot)          bytes 0..2, then its own slot: two requests
//                                  (the slots between may be other readers',
//                                  byte 3 an opener's); its own slot zeroed
//   repairing reader (every slot)  as a writer: the log replayed, the table
//                                  written 1 .. end of table
//   opener (byte 3)                bytes 1..2 (is there a table?); once it has
//                                  found nobody else holding a workstation
//                                  number, the whole file (replay, new table)
//   opener with no lock            creates the file alone (exclusive) and
//                                  writes its one byte
//   repair of the wrapper (byte 3, bytes 0..2 (is there a table?); the data and
//   nobody holding a number)       index files it opens without sharing
//
// A new request on the dialog file needs a line in this table.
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

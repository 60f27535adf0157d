// Where the import ends a batch of rows held under one fileblock lock.
//
// A batch ends after a number of rows or when `ms` have passed since its lock
// was taken, whichever comes first. The time limit alone does not bound the
// hold: most of a batch's file calls come at its end, when the unlock writes
// the changed pages back (about two per added row) and tells the other
// workstations, and on a file server each of those calls is a round trip. So
// the row limit follows how long the batches really hold the lock, from
// taking it to giving it up:
//
//   the first batch takes at most `first_rows` rows (one: a batch of one row
//   holds the lock no longer than a single add does);
//   after a batch of r rows that held the lock h ms (h taken as at least 1),
//   the next takes at most r * hold_ms / h rows (the rows that fit the time
//   the last one took per row) and, when the hold stayed within hold_ms, at
//   least r + 1; never fewer than 1, more than twice the last limit (so that
//   a burst of fast batches cannot run the limit away before a slow one is
//   seen) or more than `rows`.
//
// Each batch pays a few calls once (the lock, the news of the other
// workstations, the headers, the table), so the time per row of a batch is an
// overestimate, the more so the smaller the batch: where a round trip is long
// (1 ms) one row alone takes most of hold_ms, and the first rule would never
// try a second. The extra row is that try; a hold beyond hold_ms takes it
// back. So the hold settles at about hold_ms, at most one row's calls above
// it, and a row that splits a page or gives back a refused row's slot makes
// a few calls more than the rows before it: with round trips of 1 ms such a
// batch holds the lock several ms beyond hold_ms. Beside others an aim of
// 24 ms keeps those within the 40 ms the block schedule counts with, also
// on a loaded machine where round trips come back late (measured: a 36-ms
// aim let one hold in 320 run past its block). On a
// local disk a batch of `rows` rows takes a few milliseconds, and the limit
// stays at `rows`.
//
// Two sets of limits: one while other workstations have the vendor file open
// (their retry pause of 64 ms: filer/BatchSchedule.h lets batches of up to
// about 40 ms follow each other in blocks of two pauses), and one while
// nobody else has it open, when the only program that can come is one that
// opens the file, which retries for seconds: batches may then hold the lock
// far longer (an aim of 150 ms, at most 2,048 rows, the first of 16;
// measured: bench/import_bench_results.md), so that over a file server the
// calls that each batch pays once (the lock, the news, the headers, the
// table, the page runs) are spread over hundreds of rows. Over a file server
// the aim, not the row limit, bounds such a hold (a row's record alone is
// 2,322 bytes to send); the held records and the parked pages of a batch are
// bounded on their own (1 MB each).
#pragma once

#include <cstdint>

namespace app {

struct ImportBatching;
// The limits of a batch alone on the vendor file, as the program makes them.
const ImportBatching* AloneBatching();

struct ImportBatching {
  int rows = 256;            // the most rows in a batch: the work held back on a fast disk
  std::int64_t ms = 24;      // the time a batch may take rows in
  std::int64_t hold_ms = 24; // the whole hold the row limit aims at (see below)
  int first_rows = 1;        // the first batch: nothing is known of the hold yet
  std::int64_t (*clock)() = nullptr;  // milliseconds, never going back; nullptr: the system's
  // The limits of a batch that found nobody else with the vendor file open
  // (its `alone` and `clock` are not used); nullptr: the ones above.
  const ImportBatching* alone = AloneBatching();
};

class BatchPace {
 public:
  explicit BatchPace(const ImportBatching& batching);

  // The most rows the next batch takes.
  int RowLimit() const { return limit_; }
  // A batch of `rows` rows ended, having held the lock `held_ms`.
  void Ended(int rows, std::int64_t held_ms);

 private:
  const ImportBatching& batching_;
  int limit_;
};

}  // namespace app

// When a program that keeps the fileblock lock over batches of operations
// may take it again, so that the other workstations always get it in time.
//
// Another program that finds the lock taken sleeps for the engine's retry
// pause (64 ms; on Windows a sleep ends on a timer tick, so up to about 16 ms
// later, and its own lock call is a round trip on top: 64 to 100 ms in all)
// and tries again. The batches therefore come in blocks, and after each block
// the lock is left free for kGapMs, longer than the longest retry pause:
//
//   - while others have the fileblock open, a block of batches starts when a
//     batch takes the lock; further batches follow at once as long as one
//     more hold (as long as the last one, and taken as at least kLongHoldMs,
//     the longest a batch is meant to hold the lock then) still ends
//     kMarginMs before two retry pauses have passed since the block's start
//     (kBlockMs). A program that tries during a block and fails tries again
//     after one pause; if the block still runs then, its second retry comes
//     after the block and before the end of the gap: it never waits more
//     than two pauses, whatever the moment it tries;
//   - alone on the fileblock nobody else can want the lock but a program
//     that starts opening it (its open guard shares the lock's first byte,
//     and it retries for 3,072 ms). The blocks are then long (kAloneBlockMs,
//     batches of any length) with the same gap after each, so that such a
//     program gets in within a block and a pause, about 0.8 s;
//   - a block ends where the others come or go: the next batch starts a new
//     block, after the gap when the others are there now.
//
// So the batching program holds the lock for most of the time: beside
// others, at holds of 25 ms, four batches in every block of 100 ms and gap
// of 100 ms (the margin left before two pauses takes a hold that runs late);
// alone, 700 ms in every 800 ms.
#pragma once

#include <cstdint>

namespace filer {

class BatchSchedule {
 public:
  static constexpr std::int64_t kPauseMs = 64;
  static constexpr std::int64_t kBlockMs = 2 * kPauseMs;
  static constexpr std::int64_t kLongHoldMs = 40;
  static constexpr std::int64_t kMarginMs = 8;
  static constexpr std::int64_t kGapMs = 100;
  static constexpr std::int64_t kAloneBlockMs = 700;

  // Before a batch takes the lock at `now` (ms of a clock that never goes
  // back); `others`: whether other workstations have the fileblock open.
  // Returns how long to wait first.
  std::int64_t WaitBefore(std::int64_t now, bool others);
  // The batch held the lock from `start` (just before taking it, after any
  // wait) to `end` (once it was given up); `others`: whether others had the
  // fileblock open during the hold (as found under the lock).
  void Held(std::int64_t start, std::int64_t end, bool others);

 private:
  bool in_block_ = false;
  bool block_others_ = false;
  std::int64_t block_start_ = 0;
  bool held_before_ = false;
  std::int64_t last_start_ = 0;
  std::int64_t last_end_ = 0;
};

}  // namespace filer

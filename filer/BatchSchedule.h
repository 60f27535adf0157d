// When a program that keeps the fileblock lock over batches of operations
// may take it again, so that the other workstations always get it in time.
//
// Another program that finds the lock taken sleeps for the engine's retry
// pause (64 ms; on Windows a sleep ends on a timer tick, so up to about 16 ms
// later, and its own lock call is a round trip on top) and tries again. The
// batches therefore come in blocks:
//
//   - alone on the fileblock nothing waits;
//   - while others have it open, a block of batches starts when a batch takes
//     the lock; further batches follow at once as long as one more hold (as
//     long as the last one, and taken as at least kLongHoldMs, the longest a
//     batch is meant to hold the lock) still ends kMarginMs before the retry
//     pause has passed since the block's start (kBlockMs): whoever failed
//     during the block tries again only after the block has ended;
//   - after a block the lock is left free for kGapMs (longer than the longest
//     retry pause, with room to spare) before the next block starts, so that
//     that second try finds it free.
//
// So a program that wants the lock fails at most once, whatever the moment
// it tries, and the batching program still holds the lock for a good part of
// the time: at a hold of 14 ms three batches in every block of 42 ms and gap
// of 100 ms, where a pause after every batch would leave it one per 114 ms;
// on a local disk, with holds of a few ms, a block of about 40 ms.
#pragma once

#include <cstdint>

namespace filer {

class BatchSchedule {
 public:
  static constexpr std::int64_t kBlockMs = 64;
  static constexpr std::int64_t kLongHoldMs = 20;
  static constexpr std::int64_t kMarginMs = 4;
  static constexpr std::int64_t kGapMs = 100;

  // Before a batch takes the lock at `now` (ms of a clock that never goes
  // back); `others`: whether other workstations have the fileblock open.
  // Returns how long to wait first.
  std::int64_t WaitBefore(std::int64_t now, bool others);
  // The batch held the lock from `start` (just before taking it, after any
  // wait) to `end` (once it was given up).
  void Held(std::int64_t start, std::int64_t end);

 private:
  bool in_block_ = false;
  std::int64_t block_start_ = 0;
  bool held_before_ = false;
  std::int64_t last_start_ = 0;
  std::int64_t last_end_ = 0;
};

}  // namespace filer

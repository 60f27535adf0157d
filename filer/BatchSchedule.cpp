#include "filer/BatchSchedule.h"

#include <algorithm>

namespace filer {

std::int64_t BatchSchedule::WaitBefore(std::int64_t now, bool others) {
  const std::int64_t length = others ? kBlockMs : kAloneBlockMs;
  const std::int64_t next_hold = std::max(last_end_ - last_start_, others ? kLongHoldMs : 0);
  if (in_block_ && block_others_ == others && now - block_start_ + next_hold <= length - kMarginMs) return 0;
  // A new block: after the gap, unless nobody can be waiting for this one
  // (alone after a block beside others: whoever was there has gone).
  const bool gap = held_before_ && (others || block_others_ == others || !in_block_);
  const std::int64_t wait = gap ? std::max<std::int64_t>(0, last_end_ + kGapMs - now) : 0;
  in_block_ = true;
  block_others_ = others;
  block_start_ = now + wait;
  return wait;
}

void BatchSchedule::Held(std::int64_t start, std::int64_t end, bool others) {
  held_before_ = true;
  last_start_ = start;
  last_end_ = std::max(start, end);
  // Others found under the lock during a block meant for nobody: the block
  // ends with this hold.
  if (others && !block_others_) in_block_ = false;
}

}  // namespace filer

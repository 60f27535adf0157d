#include "filer/BatchSchedule.h"

#include <algorithm>

namespace filer {

std::int64_t BatchSchedule::WaitBefore(std::int64_t now, bool others) {
  if (!others) {
    in_block_ = false;
    return 0;
  }
  const std::int64_t next_hold = std::max(last_end_ - last_start_, kLongHoldMs);
  if (in_block_ && now - block_start_ + next_hold <= kBlockMs - kMarginMs) return 0;
  const std::int64_t wait = held_before_ ? std::max<std::int64_t>(0, last_end_ + kGapMs - now) : 0;
  in_block_ = true;
  block_start_ = now + wait;
  return wait;
}

void BatchSchedule::Held(std::int64_t start, std::int64_t end) {
  held_before_ = true;
  last_start_ = start;
  last_end_ = std::max(start, end);
}

}  // namespace filer

/*
 * Limits how often progress is told by comparing clock readings, and words the message.
 */
#include "app/ProgressPace.h"

#include "platform/environment.h"
#include "platform/text.h"

namespace app {

ProgressPace::ProgressPace(std::uint64_t interval_ms, Clock clock)
    : interval_ms_(interval_ms), clock_(clock ? std::move(clock) : Clock(platform::MonotonicMilliseconds)) {}

bool ProgressPace::Due(int row, int rows) {
  const std::uint64_t now = clock_();
  // With a 200 ms interval, a row 150 ms after the last shown one is dropped; last_ stays, so
  // refusals never delay the next.
  if (started_ && row != rows && now - last_ < interval_ms_) return false;
  started_ = true;
  last_ = now;
  return true;
}

std::string ProgressText(int row, int rows) {
  return platform::Utf8ToCp874("แถวที่ ") + std::to_string(row) + platform::Utf8ToCp874(" จาก ") +
         std::to_string(rows);
}

}  // namespace app

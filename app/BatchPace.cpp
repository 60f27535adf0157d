/*
 * Sets the row limit of the next batch from how long the last one held the lock.
 */
#include "app/BatchPace.h"

#include <algorithm>

namespace app {

const ImportBatching* AloneBatching() {
  static const ImportBatching alone{2048, 150, 150, 16, nullptr, nullptr};
  return &alone;
}

BatchPace::BatchPace(const ImportBatching& batching)
    : batching_(batching), limit_(std::clamp(batching.first_rows, 1, std::max(batching.rows, 1))) {}

void BatchPace::Ended(int rows, std::int64_t held_ms) {
  if (rows < 1) return;
  // Aiming at 150 ms with a limit of 16, 16 rows held 30 ms give 80, which the doubling cap cuts
  // to 32.
  std::int64_t fits = std::int64_t{rows} * batching_.hold_ms / std::max<std::int64_t>(held_ms, 1);
  if (held_ms <= batching_.hold_ms) fits = std::max<std::int64_t>(fits, rows + 1);
  const std::int64_t most = std::min<std::int64_t>(2 * std::int64_t{limit_}, batching_.rows);
  limit_ = static_cast<int>(std::clamp<std::int64_t>(fits, 1, std::max<std::int64_t>(most, 1)));
}

}  // namespace app

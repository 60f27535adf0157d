// When a batching program takes the fileblock lock again, against another
// program that retries after its pause.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "filer/BatchSchedule.h"

namespace {

using Holds = std::vector<std::pair<std::int64_t, std::int64_t>>;  // [start, end)

// The batching program on its own clock: each batch asks, waits, holds the
// lock for the next of `lengths` (in turn), and the next asks at once.
Holds RunBatches(const std::vector<std::int64_t>& lengths, int batches, bool others = true) {
  filer::BatchSchedule schedule;
  Holds holds;
  std::int64_t now = 0;
  for (int n = 0; n < batches; ++n) {
    const std::int64_t start = now + schedule.WaitBefore(now, others);
    const std::int64_t end = start + lengths[static_cast<std::size_t>(n) % lengths.size()];
    schedule.Held(start, end);
    holds.emplace_back(start, end);
    now = end;
  }
  return holds;
}

bool Held(const Holds& holds, std::int64_t t) {
  for (const auto& [start, end] : holds)
    if (start <= t && t < end) return true;
  return false;
}

TEST(BatchScheduleTest, AloneNothingWaits) {
  const Holds holds = RunBatches({3, 14, 20}, 30, false);
  for (std::size_t n = 1; n < holds.size(); ++n) EXPECT_EQ(holds[n].first, holds[n - 1].second);
}

// Whenever another program tries and finds the lock held, its next try
// after any retry pause from 64 ms (the engine's) to 100 ms (a late timer
// and a slow round trip) finds it free.
TEST(BatchScheduleTest, ARetryAfterThePauseAlwaysFindsTheLockFree) {
  const std::vector<std::vector<std::int64_t>> cases = {
      {3}, {14}, {20}, {1, 20, 5, 17, 9}, {20, 20, 2}, {30}, {12, 40, 6}};
  for (const auto& lengths : cases) {
    std::string name;
    for (const std::int64_t l : lengths) name += std::to_string(l) + " ";
    SCOPED_TRACE("holds of " + name + "ms");
    const Holds holds = RunBatches(lengths, 200);
    const std::int64_t last = holds.back().second;
    int refusals = 0;
    for (std::int64_t t = 0; t + 100 < last; ++t) {
      if (!Held(holds, t)) continue;
      ++refusals;
      for (const std::int64_t pause : {64, 72, 80, 90, 100})
        ASSERT_FALSE(Held(holds, t + pause)) << "tried at " << t << ", again after " << pause << " ms";
    }
    EXPECT_GT(refusals, 0);
  }
}

// With holds of 14 ms (a file server) three batches share a block; the
// lock is held for about 30 % of the time, not one batch per 114 ms.
TEST(BatchScheduleTest, BatchesShareABlockBeforeTheGap) {
  const Holds holds = RunBatches({14}, 9);
  const std::vector<std::int64_t> starts = {0, 14, 28, 142, 156, 170, 284, 298, 312};
  ASSERT_EQ(holds.size(), starts.size());
  for (std::size_t n = 0; n < starts.size(); ++n) EXPECT_EQ(holds[n].first, starts[n]) << "batch " << n;
}

}  // namespace

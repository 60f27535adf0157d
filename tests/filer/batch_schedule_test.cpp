// When a batching program takes the fileblock lock again, against another
// program that retries after its pause, and against one that opens the
// fileblock while the batching program is alone on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "filer/BatchSchedule.h"

namespace {

using Holds = std::vector<std::pair<std::int64_t, std::int64_t>>;  // [start, end)
using filer::BatchSchedule;

// The batching program on its own clock: each batch asks, waits, holds the
// lock for the next of `lengths` (in turn), and the next asks at once.
// Others have the fileblock open from batch `others_from` on (-1: known
// before the first batch): that batch still asks as if alone (it learns of
// them only under its lock, and is then held as one beside others); the
// batches before it, alone, are held for `alone_lengths` in turn.
Holds RunBatches(const std::vector<std::int64_t>& lengths, int batches, int others_from = -1,
                 const std::vector<std::int64_t>& alone_lengths = {}) {
  BatchSchedule schedule;
  Holds holds;
  std::int64_t now = 0;
  for (int n = 0; n < batches; ++n) {
    const std::int64_t start = now + schedule.WaitBefore(now, n > others_from);
    const auto& in_turn = n < others_from && !alone_lengths.empty() ? alone_lengths : lengths;
    const std::int64_t end = start + in_turn[static_cast<std::size_t>(n) % in_turn.size()];
    schedule.Held(start, end, n >= others_from);
    holds.emplace_back(start, end);
    now = end;
  }
  return holds;
}

bool Held(const Holds& holds, std::int64_t t) {
  // The holds follow each other: the last one starting at or before t.
  const auto after = std::upper_bound(holds.begin(), holds.end(), t,
                                      [](std::int64_t at, const auto& hold) { return at < hold.first; });
  return after != holds.begin() && t < std::prev(after)->second;
}

std::string Name(const std::vector<std::int64_t>& lengths) {
  std::string name = "holds of ";
  for (const std::int64_t l : lengths) name += std::to_string(l) + " ";
  return name + "ms";
}

const std::vector<std::int64_t> kPauses = {64, 72, 80, 90, 100};

// Whenever another program tries and finds the lock held, it gets the lock
// at its first or second retry, whatever its retry pauses from 64 ms (the
// engine's) to 100 ms (a late timer and a slow round trip): at most two
// pauses per operation. It also covers the moment the others come: the
// batch that finds them under its lock ends the long block of the alone
// batches before.
TEST(BatchScheduleTest, BesideOthersASecondRetryAtTheLatestFindsTheLockFree) {
  const std::vector<std::vector<std::int64_t>> cases = {
      {3}, {14}, {20}, {40}, {1, 40, 5, 17, 9}, {40, 40, 2}, {12, 39, 6}};
  for (const auto& lengths : cases) {
    for (const int others_from : {-1, 0, 7}) {
      SCOPED_TRACE(Name(lengths) + ", others from batch " + std::to_string(others_from));
      const Holds holds = RunBatches(lengths, 200, others_from, {150, 200, 3});
      const std::int64_t from = holds[static_cast<std::size_t>(std::max(others_from, 0))].first;
      const std::int64_t last = holds.back().second;
      int refusals = 0;
      for (std::int64_t t = from; t + 200 < last; ++t) {
        if (!Held(holds, t)) continue;
        ++refusals;
        for (const std::int64_t first : kPauses)
          for (const std::int64_t second : kPauses)
            ASSERT_TRUE(!Held(holds, t + first) || !Held(holds, t + first + second))
                << "tried at " << t << ", again after " << first << " and " << first + second << " ms";
      }
      EXPECT_GT(refusals, 0);
    }
  }
}

// Alone, a program that starts opening the fileblock at any moment (its open
// guard retried after every pause) gets in within a long block and a pause,
// and the batching program still holds the lock most of the time.
TEST(BatchScheduleTest, AloneAnOpenerGetsInWithinABlockAndAPause) {
  const std::vector<std::vector<std::int64_t>> cases = {{3}, {40}, {150}, {200}, {1, 180, 30}};
  for (const auto& lengths : cases) {
    SCOPED_TRACE(Name(lengths));
    const Holds holds = RunBatches(lengths, 400, 1 << 30, lengths);
    const std::int64_t last = holds.back().second;
    std::int64_t held = 0;
    for (const auto& [start, end] : holds) held += end - start;
    EXPECT_GT(held * 100 / last, 80);
    for (std::int64_t t = 0; t + 1000 < last; ++t) {
      for (const std::int64_t pause : kPauses) {
        std::int64_t at = t;
        while (Held(holds, at)) at += pause;
        ASSERT_LE(at - t, BatchSchedule::kAloneBlockMs + 100) << "tried at " << t << " every " << pause << " ms";
      }
    }
  }
}

// With holds of 40 ms beside others three batches share a block; the lock is
// held for more than half of the time.
TEST(BatchScheduleTest, BatchesShareABlockBeforeTheGap) {
  const Holds holds = RunBatches({40}, 9);
  const std::vector<std::int64_t> starts = {0, 40, 80, 220, 260, 300, 440, 480, 520};
  ASSERT_EQ(holds.size(), starts.size());
  for (std::size_t n = 0; n < starts.size(); ++n) EXPECT_EQ(holds[n].first, starts[n]) << "batch " << n;
}

}  // namespace

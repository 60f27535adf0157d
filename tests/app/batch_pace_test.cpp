// The row limit of the import's batches, learned from how long the batches
// held the fileblock lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/BatchPace.h"

namespace {

struct Batch {
  int rows;
  std::int64_t held_ms;
};

TEST(BatchPaceTest, LimitAfterEachBatch) {
  struct Case {
    const char* name;
    app::ImportBatching batching;
    std::vector<Batch> batches;
    std::vector<int> limits;  // before the first batch, then after each
  };
  // At most 256 rows, aiming at 14 ms.
  const app::ImportBatching kAim14{256, 12, 14, 1, nullptr};
  const std::vector<Case> cases = {
      {"fast batches double the limit up to the most rows", kAim14,
       {{1, 0}, {2, 1}, {4, 0}, {8, 1}, {16, 1}, {32, 2}, {64, 3}, {128, 3}, {256, 3}, {256, 3}},
       {1, 2, 4, 8, 16, 32, 64, 128, 256, 256, 256}},
      {"a slow batch: the rows that fit the time it took per row", kAim14, {{1, 1}, {2, 28}, {1, 7}}, {1, 2, 1, 2}},
      {"never below one row", kAim14, {{1, 100}, {1, 60}}, {1, 1, 1}},
      {"a batch cut short by its time limit counts its own rows", kAim14, {{1, 1}, {2, 1}, {3, 21}}, {1, 2, 4, 2}},
      {"a hold within the aim tries one row more, one beyond takes it back", kAim14, {{1, 10}, {2, 12}, {3, 15}},
       {1, 2, 3, 2}},
      {"an empty batch changes nothing", kAim14, {{0, 5}}, {1, 1}},
      {"the first limit is bounded by the most rows", {10, 12, 14, 50, nullptr}, {{10, 0}}, {10, 10}},
      {"a first limit below one is one", {256, 12, 14, 0, nullptr}, {{1, 0}}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::BatchPace pace(c.batching);
    std::vector<int> limits = {pace.RowLimit()};
    for (const Batch& b : c.batches) {
      pace.Ended(b.rows, b.held_ms);
      limits.push_back(pace.RowLimit());
    }
    EXPECT_EQ(limits, c.limits);
  }
}

// A file server where each batch costs a fixed part (the lock, the news, the
// headers, the table: `fixed` round trips) and `per_row` round trips per row
// (the page writes), each round trip `trip_us` long: the hold must stay
// within the limit the batch schedule counts with from the first batch on
// (40 ms beside others, about 200 ms alone), and settle near the aim.
TEST(BatchPaceTest, HoldsStayWithinTheirLimitOverAFileServer) {
  struct Case {
    int trip_us;
    double fixed, per_row;
  };
  const std::vector<Case> cases = {{200, 8, 2.2}, {500, 8, 2.2}, {500, 8, 3.0}, {1000, 8, 2.2}, {2000, 8, 2.2},
                                   {30, 8, 2.2},  {1000, 12, 0.3}, {500, 12, 0.6}};
  const app::ImportBatching beside_others;
  for (const auto& [batching, limit] : {std::pair{beside_others, 40}, std::pair{*app::AloneBatching(), 200}})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.trip_us) + " us per round trip, limit " + std::to_string(limit) + " ms");
    app::BatchPace pace(batching);
    std::int64_t longest = 0, last = 0;
    for (int n = 0; n < 40; ++n) {
      const int rows = pace.RowLimit();
      const auto held = static_cast<std::int64_t>((c.fixed + c.per_row * rows) * c.trip_us / 1000);
      longest = std::max(longest, held);
      last = held;
      pace.Ended(rows, held);
    }
    // A batch of one row cannot be held shorter than its own calls take.
    const auto one_row = static_cast<std::int64_t>((c.fixed + c.per_row) * c.trip_us / 1000);
    const auto first = static_cast<std::int64_t>((c.fixed + c.per_row * batching.first_rows) * c.trip_us / 1000);
    EXPECT_LE(longest, std::max<std::int64_t>({limit, one_row, first}));
    if (pace.RowLimit() < batching.rows && pace.RowLimit() > 1) {
      EXPECT_GE(last, batching.hold_ms / 2);
    }
  }
}

}  // namespace

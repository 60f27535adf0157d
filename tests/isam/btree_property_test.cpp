// Random inserts and deletes against a std::set model, checked after every batch.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine_fixture.h"
#include "tree_check.h"

namespace {

using isam_test::EngineTest;

struct PropertyCase {
  const char* name;
  bool duplicates;
  int key_space;  // distinct key strings drawn from
};

// Runs one random sequence of adds and deletes on an index and on a std::set. The set predicts the
// status of each step, and after each batch the listing, the key count and the files are compared
// with it.
class BtreePropertyTest : public EngineTest, public ::testing::WithParamInterface<PropertyCase> {};

std::string RandomKey(std::mt19937& rng, int key_space) {
  // Variable-length keys with shared prefixes exercise the shorter-first order.
  const int v = static_cast<int>(rng() % static_cast<unsigned>(key_space));
  // 12 gives "K12\xA1" and 13 gives "K13", while "K1" is a prefix of both.
  std::string k = "K" + std::to_string(v);
  if (v % 3 == 0) k += "\xA1";
  return k.substr(0, 12);
}

TEST_P(BtreePropertyTest, MatchesTheModel) {
  const PropertyCase& pc = GetParam();
  FileBlock* fb = CreateOpen(30, {{12, pc.duplicates}});
  std::set<std::pair<std::string, std::int32_t>> model;  // (key, record); record 0 when unique
  std::mt19937 rng(20261215);
  const std::vector<std::uint8_t> record(30, 0);
  // The call itself advances n, from 1 to 50 in a new file, which matches the range rec is drawn
  // from below.
  for (std::int32_t n = 0; n < 50;) IsamAddRecord(fb, n, record.data(), record.size());  // the records the keys name
  for (int batch = 0; batch < 12; ++batch) {
    for (int step = 0; step < 400; ++step) {
      const std::string key = RandomKey(rng, pc.key_space);
      const std::int32_t rec = static_cast<std::int32_t>(rng() % 50) + 1;
      // Six batches with 70% adds grow the tree, then six with 35% shrink it.
      const bool add = rng() % 100 < (batch < 6 ? 70 : 35);
      // With duplicates an entry is the pair of key and record; in a unique index the key alone
      // decides, whatever record was drawn.
      auto it = pc.duplicates ? model.find({key, rec})
                              : std::find_if(model.begin(), model.end(), [&](auto& e) { return e.first == key; });
      const bool present = it != model.end();
      if (add) {
        IsamAddKey(fb, 1, rec, key);
        if (present) {
          ASSERT_EQ(IsamErrorCode, 10230);
        } else {
          ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
          model.insert({key, rec});
        }
      } else {
        IsamDeleteKey(fb, 1, rec, key);
        if (present) {
          ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
          model.erase(it);
        } else {
          ASSERT_EQ(IsamErrorCode, 10220);
        }
      }
    }
    // Reopening after the first shrinking batch makes the remaining steps work on a tree read back
    // from the files.
    if (batch == 6) Reopen(fb);
    const auto listed = List(fb, 1);
    ASSERT_EQ(listed.size(), model.size());
    // The side-by-side walk needs both in the same order, by key and then by record; the size
    // check above keeps m from passing the end.
    auto m = model.begin();
    for (const auto& [k, n] : listed) {
      ASSERT_EQ(k, m->first);
      if (pc.duplicates) {
        ASSERT_EQ(n, m->second);
      }
      ++m;
    }
    ASSERT_EQ(IsamKeysStored(fb, 1), static_cast<std::int32_t>(model.size()));
    IsamFlushFileBlock(fb);
    ASSERT_TRUE(IsamSuccess);
    isam_test::ExpectSoundFileBlock(*fb, Base());
  }
  IsamCloseFileBlock(fb);
  isam_test::ExpectSoundFileBlock(Base());
}

INSTANTIATE_TEST_SUITE_P(Indexes, BtreePropertyTest,
                         ::testing::Values(PropertyCase{"unique", false, 3000},
                                           PropertyCase{"duplicates", true, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

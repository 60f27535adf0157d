// Exact page contents after the documented inserts and deletes.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

using isam_test::EngineTest;
using isam_test::I32;
using isam_test::NumberKey;
using isam_test::HeldBytes;
using isam_test::U16;

constexpr int kKeyLen = 10;
constexpr int kPageSize = 6 + 62 * (kKeyLen + 9);  // 1184

class BtreeLayoutTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fb_ = CreateOpen(30, {{kKeyLen, false}});
  }
  void TearDown() override {
    if (fb_) IsamCloseFileBlock(fb_);
    EngineTest::TearDown();
  }
  void Add(int i) {
    IsamAddKey(fb_, 1, i, NumberKey(i));
    ASSERT_TRUE(IsamSuccess) << i << " " << IsamErrorCode;
  }
  void Remove(int i) {
    IsamDeleteKey(fb_, 1, i, NumberKey(i));
    ASSERT_TRUE(IsamSuccess) << i << " " << IsamErrorCode;
  }
  // Flushes and reads the index file: with one key a section is one page.
  std::vector<std::uint8_t> Index() {
    IsamFlushFileBlock(fb_);
    EXPECT_TRUE(IsamSuccess);
    return HeldBytes(fb_->index);
  }
  static std::size_t Page(int p) { return static_cast<std::size_t>(p) * kPageSize; }
  static int Count(const std::vector<std::uint8_t>& ix, int p) { return U16(ix, Page(p)); }
  static int Root(const std::vector<std::uint8_t>& ix) { return I32(ix, 16); }
  // The record number of item i (from 1) of page p: our keys carry their record number.
  static int ItemRecord(const std::vector<std::uint8_t>& ix, int p, int i) {
    return I32(ix, Page(p) + 6 + static_cast<std::size_t>(i - 1) * (kKeyLen + 9));
  }
  static int ItemChild(const std::vector<std::uint8_t>& ix, int p, int i) {
    return I32(ix, Page(p) + 6 + static_cast<std::size_t>(i - 1) * (kKeyLen + 9) + 4);
  }
  FileBlock* fb_ = nullptr;
};

TEST_F(BtreeLayoutTest, SectionsOfTwoKeys) {
  IsamCloseFileBlock(fb_);
  fb_ = CreateOpen(30, {{10, false}, {30, true}}, "TWO");
  const auto ix = HeldBytes(fb_->index);
  ASSERT_EQ(ix.size(), 3608u);  // one section: 1184 + 2424
  EXPECT_EQ(I32(ix, 0), -1);
  EXPECT_EQ(I32(ix, 12), 1184);
  EXPECT_EQ(U16(ix, 26), 62);
  EXPECT_EQ(ix[20], 0);
  EXPECT_EQ(I32(ix, 1184 + 12), 2424);
  EXPECT_EQ(ix[1184 + 20], 1);  // duplicates allowed
  // The first page of key 1 grows the file by one section; key 2's page 1 needs none.
  IsamAddKey(fb_, 1, 1, "A");
  EXPECT_EQ(HeldBytes(fb_->index).size(), 2 * 3608u);
  IsamAddKey(fb_, 2, 1, "A");
  IsamFlushFileBlock(fb_);
  const auto grown = HeldBytes(fb_->index);
  EXPECT_EQ(grown.size(), 2 * 3608u);
  EXPECT_EQ(I32(grown, 3608 + 1184 + 2), 0);  // key 2's page 1 at its slot: p0
  EXPECT_EQ(U16(grown, 3608 + 1184), 1);
}

TEST_F(BtreeLayoutTest, SixtyThirdKeySplitsTheRoot) {
  for (int i = 1; i <= 62; ++i) Add(i);
  auto ix = Index();
  EXPECT_EQ(Root(ix), 1);
  EXPECT_EQ(Count(ix, 1), 62);
  Add(63);
  ix = Index();
  const int root = Root(ix);
  ASSERT_EQ(root, 3);
  EXPECT_EQ(Count(ix, root), 1);
  EXPECT_EQ(ItemRecord(ix, root, 1), 32);
  EXPECT_EQ(I32(ix, Page(root) + 2), 1);  // p0: the old page with keys 1..31
  EXPECT_EQ(ItemChild(ix, root, 1), 2);
  EXPECT_EQ(Count(ix, 1), 31);
  EXPECT_EQ(ItemRecord(ix, 1, 31), 31);
  EXPECT_EQ(Count(ix, 2), 31);
  EXPECT_EQ(ItemRecord(ix, 2, 1), 33);
  EXPECT_EQ(ItemRecord(ix, 2, 31), 63);
}

TEST_F(BtreeLayoutTest, FullLastChildBalancesIntoItsLeftNeighbour) {
  for (int i = 1; i <= 94; ++i) Add(i);  // children of 31 and 62
  auto ix = Index();
  ASSERT_EQ(Count(ix, 1), 31);
  ASSERT_EQ(Count(ix, 2), 62);
  Add(95);
  ix = Index();
  EXPECT_EQ(I32(ix, 8), 3);  // no page added
  EXPECT_EQ(Count(ix, 1), 47);
  EXPECT_EQ(Count(ix, 2), 47);
  EXPECT_EQ(ItemRecord(ix, Root(ix), 1), 48);
  EXPECT_EQ(ItemRecord(ix, 1, 47), 47);
  EXPECT_EQ(ItemRecord(ix, 2, 1), 49);
  EXPECT_EQ(ItemRecord(ix, 2, 47), 95);
}

TEST_F(BtreeLayoutTest, UnderflowBorrowsFiveFromTheRightNeighbour) {
  for (int i = 1; i <= 72; ++i) Add(i);  // 31 / [32] / 40
  Remove(1);
  const auto ix = Index();
  EXPECT_EQ(Count(ix, 1), 35);
  EXPECT_EQ(Count(ix, 2), 35);
  EXPECT_EQ(ItemRecord(ix, Root(ix), 1), 37);
  EXPECT_EQ(ItemRecord(ix, 1, 31), 32);  // the old separator came down
  EXPECT_EQ(ItemRecord(ix, 2, 1), 38);
}

TEST_F(BtreeLayoutTest, UnderflowMergesAndTheRootCollapses) {
  for (int i = 1; i <= 63; ++i) Add(i);  // 31 / [32] / 31
  Remove(5);
  const auto ix = Index();
  EXPECT_EQ(Root(ix), 1);
  EXPECT_EQ(Count(ix, 1), 62);
  EXPECT_EQ(ItemRecord(ix, 1, 31), 32);
  EXPECT_EQ(I32(ix, 0), 3);  // the old root heads the free chain
  EXPECT_EQ(I32(ix, 4), 2);  // with the merged neighbour behind it
}

TEST_F(BtreeLayoutTest, InnerItemIsReplacedByItsPredecessor) {
  for (int i = 1; i <= 80; ++i) Add(i);
  Remove(32);  // the root's separator
  const auto ix = Index();
  // 31 took 32's place, the left leaf fell short and borrowed 9 from 48 items: 41 went up.
  EXPECT_EQ(ItemRecord(ix, Root(ix), 1), 41);
  EXPECT_EQ(ItemRecord(ix, 1, 31), 31);
  Remove(33);
  EXPECT_EQ(List(fb_, 1).size(), 78u);
}

TEST_F(BtreeLayoutTest, OnlyTheUsedPartOfAPageIsWritten) {
  for (int i = 1; i <= 5; ++i) Add(i);
  const auto before = Index();
  Remove(4);
  Remove(5);
  const auto after = Index();
  const std::size_t used = 6 + 3 * (kKeyLen + 9);
  ASSERT_EQ(used, 63u);
  EXPECT_EQ(U16(after, Page(1)), 3);
  for (std::size_t i = used; i < kPageSize; ++i) ASSERT_EQ(after[Page(1) + i], before[Page(1) + i]) << i;
  EXPECT_NE(after[Page(1) + used], 0);  // the old fourth item is still there
}

TEST_F(BtreeLayoutTest, LastEntryLeavesAnEmptyIndex) {
  Add(7);
  Remove(7);
  const auto ix = Index();
  EXPECT_EQ(Root(ix), 0);
  EXPECT_EQ(I32(ix, 0), 1);
  EXPECT_EQ(I32(ix, 22), 0);
}

}  // namespace

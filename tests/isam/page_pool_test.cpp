// The page pool's aids beside the LRU ring: the page index and the dirty list.
// They must never change which buffer is replaced, nor let a lookup find a
// page that a buffer no longer holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine_fixture.h"
#include "fault_files.h"
#include "isam/fileblock.h"
#include "isam/page_cache.h"
#include "isam/page_pool.h"
#include "tree_check.h"

namespace {

using isam_test::FaultFiles;
using isam_test::FileCall;
using isam_test::NumberKey;
using isam_test::Op;

constexpr int kBuffers = 8;  // the least pool: every few fetches replace a buffer

// What a buffer holds in the model: key and page, or key 0 for a free buffer.
using Held = std::pair<int, std::int32_t>;

// The least recently used replacement as a plain list, oldest first.
struct RingModel {
  std::vector<Held> ring = std::vector<Held>(kBuffers, Held{0, 0});

  // Returns whether the page was held (no read).
  bool Fetch(const Held& page) {
    auto it = std::find(ring.begin(), ring.end(), page);
    const bool hit = it != ring.end();
    if (!hit) it = ring.begin();  // the least recently used buffer takes the page
    ring.erase(it);
    ring.push_back(page);
    return hit;
  }
  // Forgets the pages of key k; the buffers keep their places in the ring.
  void Discard(int k) {
    for (Held& h : ring)
      if (h.first == k) h = Held{0, 0};
  }
};

class PagePoolTest : public isam_test::EngineTest {
 protected:
  void SetUp() override {
    dir_ = isam_test::NewScratchFolder();
    ASSERT_EQ(IsamInit(0, kBuffers), kBuffers);
  }

  // Two keys of 10 bytes with `count` entries each, so that both indexes hold
  // pages with the same numbers; closed and opened again, so that no page is buffered.
  FileBlock* TwoIndexes(int count) {
    FileBlock* fb = CreateOpen(30, {{10, false}, {10, true}});
    std::vector<std::uint8_t> rec(30, 0);
    for (int i = 0; i < count; ++i) {
      std::int32_t n = 0;
      IsamAddRecord(fb, n, rec.data(), rec.size());
      IsamAddKey(fb, 1, n, NumberKey(i * 7 % count));
      IsamAddKey(fb, 2, n, NumberKey(i % 50));
      EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    Reopen(fb);
    return fb;
  }

  // The ring as (key, page) of each buffer, least recently used first.
  static std::vector<Held> Ring(const FileBlock* fb) {
    std::vector<Held> out;
    for (const int place : isam::RingOrder()) {
      const isam::PageBuffer* b = BufferAt(place);
      out.push_back(b->owner == fb ? Held{b->key, b->page} : Held{0, 0});
    }
    return out;
  }
  static const isam::PageBuffer* BufferAt(int place) { return places_.at(static_cast<std::size_t>(place)); }

  // Fetches every buffer once to learn which place holds which buffer.
  static void LearnPlaces(FileBlock* fb) {
    places_.assign(kBuffers, nullptr);
    for (int p = 1; p <= kBuffers; ++p) {
      isam::PageBuffer* b = isam::FetchPage(*fb, p, 1);
      ASSERT_NE(b, nullptr);
      places_.at(static_cast<std::size_t>(b->number)) = b;
    }
  }

  static inline std::vector<const isam::PageBuffer*> places_;
};

// Fetches across both indexes, with pages of the same number in each, and
// discards of one index in between: every fetch hits or misses (reads) as the
// plain LRU list says, the ring ends up in the list's order, and the index
// and dirty list stay sound throughout.
TEST_F(PagePoolTest, ReplacementOrderIsThePlainLeastRecentlyUsedOrder) {
  FileBlock* fb = TwoIndexes(1500);
  const std::int32_t pages1 = fb->desc[1].in_use, pages2 = fb->desc[2].in_use;
  ASSERT_GT(std::min(pages1, pages2), 2 * kBuffers);
  LearnPlaces(fb);
  RingModel model;
  for (int p = 1; p <= kBuffers; ++p) model.Fetch(Held{1, p});
  ASSERT_EQ(Ring(fb), model.ring);

  FaultFiles files;  // opened files are unknown to it: the index file shows as ""
  std::set<Held> seen{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}};  // read since their key was discarded
  std::mt19937 random(8);
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    if (step % 97 == 96) {
      const int k = 1 + step % 2;
      isam::DiscardPages(*fb, k);
      model.Discard(k);
      std::erase_if(seen, [&](const Held& h) { return h.first == k; });
    } else {
      // Mostly a small set of pages, so that hits and misses both happen often.
      const int k = 1 + static_cast<int>(random() % 2);
      const std::int32_t limit = random() % 4 == 0 ? (k == 1 ? pages1 : pages2) : 6;
      const std::int32_t p = 1 + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(limit));
      files.calls.clear();
      const std::int64_t cache_hits = isam::PageCacheHits();
      isam::PageBuffer* b = isam::FetchPage(*fb, p, k);
      ASSERT_NE(b, nullptr) << IsamErrorCode;
      EXPECT_EQ(b->key, k);
      EXPECT_EQ(b->page, p);
      const bool hit = model.Fetch(Held{k, p});
      // A page that left the pool comes from the disk (with its neighbours)
      // or from the cache of slots; never from the disk again once read
      // since its key was discarded.
      const std::size_t reads = files.Calls(Op::kRead, "").size();
      ASSERT_EQ(reads + static_cast<std::size_t>(isam::PageCacheHits() - cache_hits), hit ? 0u : 1u)
          << "key " << k << " page " << p;
      if (hit || seen.contains(Held{k, p})) ASSERT_EQ(reads, 0u) << "key " << k << " page " << p;
      seen.insert(Held{k, p});
      if (step % 5 == 0) isam::MarkDirty(b);  // written when replaced (same bytes)
    }
    ASSERT_EQ(Ring(fb), model.ring);
    ASSERT_EQ(isam::CheckPagePool(), "");
  }
  files.calls.clear();
  isam::FlushIndexes(*fb, false);
  ASSERT_TRUE(IsamSuccess);
  EXPECT_EQ(isam::CheckPagePool(), "");
  IsamCloseFileBlock(fb);
  isam_test::ExpectSoundFileBlock(Base());
}

// A flush writes each dirty page once, however often it was marked and
// whether or not it was written in between by being replaced; a page marked
// again after a flush is written again by the next one.
TEST_F(PagePoolTest, DirtyPagesAreWrittenOnceEach) {
  FileBlock* fb = TwoIndexes(1500);
  FaultFiles files;
  auto page_writes = [&] {
    std::set<std::int64_t> offsets;
    std::size_t count = 0;
    for (const FileCall& c : files.Calls(Op::kWrite, ""))
      if (c.offset >= fb->section_size) offsets.insert(c.offset), ++count;
    EXPECT_EQ(offsets.size(), count) << "a page written twice";
    return count;
  };
  for (int p = 1; p <= 3; ++p) {
    isam::PageBuffer* b = isam::FetchPage(*fb, p, 1);
    ASSERT_NE(b, nullptr);
    isam::MarkDirty(b);
    isam::MarkDirty(b);
  }
  // Page 1 is replaced (and written) by fetching more pages than the pool holds.
  for (int p = 1; p <= kBuffers - 2; ++p) ASSERT_NE(isam::FetchPage(*fb, p, 2), nullptr);
  isam::MarkDirty(isam::FetchPage(*fb, 3, 1));
  EXPECT_EQ(page_writes(), 1u);
  EXPECT_EQ(isam::CheckPagePool(), "");
  isam::FlushIndexes(*fb, false);
  ASSERT_TRUE(IsamSuccess);
  EXPECT_EQ(page_writes(), 3u);  // page 1 when replaced; pages 2 and 3 now
  files.calls.clear();
  isam::FlushIndexes(*fb, false);
  EXPECT_EQ(page_writes(), 0u);
  isam::MarkDirty(isam::FetchPage(*fb, 3, 1));
  isam::FlushIndexes(*fb, false);
  EXPECT_EQ(page_writes(), 1u);
  EXPECT_EQ(isam::CheckPagePool(), "");

  // A flush writes the pages of its own fileblock only.
  FileBlock* other = CreateOpen(30, {{10, false}}, "OTHER");
  IsamAddKey(other, 1, 1, "A");
  isam::PageBuffer* theirs = isam::FetchPage(*other, 1, 1);
  ASSERT_NE(theirs, nullptr);
  isam::MarkDirty(theirs);
  isam::MarkDirty(isam::FetchPage(*fb, 2, 1));
  isam::FlushIndexes(*fb, false);
  EXPECT_TRUE(theirs->dirty);
  EXPECT_EQ(isam::CheckPagePool(), "");
  isam::FlushIndexes(*other, false);
  EXPECT_FALSE(theirs->dirty);
  IsamCloseFileBlock(other);
  IsamCloseFileBlock(fb);
}

// Random adds and deletes on two fileblocks sharing the least pool: pages are
// split, merged, freed (ReleasePage) and replaced all the time; the index and
// the dirty list stay sound after every operation and both trees are whole.
TEST_F(PagePoolTest, IndexStaysSoundThroughSplitsMergesAndCloses) {
  FileBlock* a = CreateOpen(30, {{10, false}, {10, true}}, "A");
  FileBlock* b = CreateOpen(30, {{10, false}}, "B");
  std::vector<std::uint8_t> rec(30, 0);
  for (int i = 0; i < 900; ++i) {  // records 1..900, for the keys' record numbers
    std::int32_t n = 0;
    IsamAddRecord(a, n, rec.data(), rec.size());
    IsamAddRecord(b, n, rec.data(), rec.size());
  }
  std::set<int> in_a, in_b;
  std::mt19937 random(31);
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    const bool on_a = random() % 3 != 0;
    FileBlock*& fb = on_a ? a : b;
    std::set<int>& model = on_a ? in_a : in_b;
    const int v = static_cast<int>(random() % 900);
    // Index 2 (duplicates) holds few distinct keys, each with many records.
    if (model.count(v)) {
      IsamDeleteKey(fb, 1, v + 1, NumberKey(v));
      if (on_a && IsamSuccess) IsamDeleteKey(fb, 2, v + 1, NumberKey(v % 37));
      model.erase(v);
    } else {
      IsamAddKey(fb, 1, v + 1, NumberKey(v));
      if (on_a && IsamSuccess) IsamAddKey(fb, 2, v + 1, NumberKey(v % 37));
      model.insert(v);
    }
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    ASSERT_EQ(isam::CheckPagePool(), "");
    if (step % 1000 == 999) {
      Reopen(fb, on_a ? "A" : "B");
      ASSERT_EQ(isam::CheckPagePool(), "");
    }
  }
  EXPECT_EQ(IsamKeysStored(a, 1), static_cast<std::int32_t>(in_a.size()));
  EXPECT_EQ(IsamKeysStored(b, 1), static_cast<std::int32_t>(in_b.size()));
  IsamCloseFileBlock(a);
  IsamCloseFileBlock(b);
  EXPECT_EQ(isam::CheckPagePool(), "");
  isam_test::ExpectSoundFileBlock(Base("A"));
  isam_test::ExpectSoundFileBlock(Base("B"));
}

}  // namespace

namespace {

// The pages an insert or delete touches move to the most recently used end
// of the pool in the order the tree algorithm fetches them, and in no other:
// with a pool of eight buffers that order decides which page is written out
// next. One index of 10-byte keys, filled in ascending order:
//   keys 1..94  the root (page 3) over page 1 (31 keys) and the full page 2;
//   key 95      page 2 shares with page 1: the insert fetches the root, page 2,
//               page 2 again (to insert), the root (parent), page 1 (neighbour);
//   deleting the root's separator replaces it by the largest key of page 1:
//               the root, page 1, the root again (the found item's page);
//   then keys until a full page beside a full neighbour splits: the root, the
//               full page, the root, the neighbour, the new page 4, the root.
class PageOrderTest : public PagePoolTest {
 protected:
  static std::string Key(int i) { return "K" + NumberKey(i, 5); }
  void Insert(FileBlock* fb, int i) {
    IsamAddKey(fb, 1, i, Key(i));
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }
  // The last `n` pages of the ring, least recently used first.
  static std::vector<std::int32_t> Tail(const FileBlock* fb, std::size_t n) {
    const std::vector<Held> ring = Ring(fb);
    std::vector<std::int32_t> pages;
    for (std::size_t i = ring.size() - n; i < ring.size(); ++i) pages.push_back(ring[i].second);
    return pages;
  }
};

TEST_F(PageOrderTest, PagesAreUsedInTheOrderOfTheTreeAlgorithm) {
  FileBlock* places = TwoIndexes(1500);  // a fileblock with enough pages to learn the pool's places
  LearnPlaces(places);
  IsamCloseFileBlock(places);
  FileBlock* fb = CreateOpen(30, {{10, false}}, "ORDER");
  std::vector<std::uint8_t> rec(30, 0);
  for (std::int32_t n = 0; n < 400;) IsamAddRecord(fb, n, rec.data(), rec.size());  // the records the keys name
  for (int i = 1; i <= 94; ++i) Insert(fb, i);
  ASSERT_EQ(fb->desc[1].root, 3);
  ASSERT_EQ(isam::FetchPage(*fb, 2, 1)->content.count, 62);

  Insert(fb, 95);  // balance: the full page 2 (a), the root (c), page 1 (s)
  ASSERT_EQ(fb->desc[1].in_use, 3);
  EXPECT_EQ(Tail(fb, 3), (std::vector<std::int32_t>{2, 3, 1}));

  const isam::PageItem& separator = isam::FetchPage(*fb, 3, 1)->content.Item(1);
  const std::string key(reinterpret_cast<const char*>(separator.key.data()), separator.key_length);
  IsamDeleteKey(fb, 1, separator.record, key);  // page 1 gives its largest key to the root
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  EXPECT_EQ(Tail(fb, 2), (std::vector<std::int32_t>{1, 3}));

  for (int i = 96; fb->desc[1].in_use == 3; ++i) {
    const isam::TreePage& root = isam::FetchPage(*fb, 3, 1)->content;
    const std::int32_t full = root.ChildAfter(root.count), neighbour = root.ChildAfter(root.count - 1);
    Insert(fb, i);
    if (fb->desc[1].in_use == 4) {  // split: a, s, the new page b, then the root takes the separator
      EXPECT_EQ(Tail(fb, 4), (std::vector<std::int32_t>{full, neighbour, 4, 3}));
    }
    ASSERT_LT(i, 400);
  }
  EXPECT_EQ(isam::CheckPagePool(), "");
  IsamCloseFileBlock(fb);
  isam_test::ExpectSoundFileBlock(Base("ORDER"));
}

}  // namespace

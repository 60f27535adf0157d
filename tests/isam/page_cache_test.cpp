// The slots kept beside the page pool: a page that left the small pool is
// not read again while nobody else changed its key, and is read again as
// soon as another workstation (a real process) changed that key between two
// of this workstation's locks; the pages of a key nobody changed stay kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine_fixture.h"
#include "fault_files.h"
#include "isam/checker.h"
#include "isam/page_cache.h"
#include "isam/page_pool.h"
#include "workstations.h"

namespace {

using isam_test::FaultFiles;
using isam_test::FileCall;
using isam_test::NumberKey;
using isam_test::Op;
using test_support::StartChild;

constexpr int kBuffers = 8;       // the least pool: the index is many times larger
constexpr int kStored = 3000;     // entries of each key before the other workstation comes
constexpr int kTheirs = 60;       // entries the other workstation adds to key 1
constexpr int kRecordLength = 30;

bool Lock(FileBlock* fb) {
  for (int attempt = 0; attempt < 400; ++attempt) {
    IsamLockFileBlock(fb);
    if (IsamSuccess) return true;
    if (IsamErrorGroup() != 2) return false;
  }
  return false;
}

std::string First(int i) { return "A" + NumberKey(i * 10); }
std::string Second(int i) { return "B" + NumberKey(i * 10); }
// Keys of key 1 that fall between the stored ones, spread over every leaf.
std::string Theirs(int j) { return "A" + NumberKey(j * (kStored / kTheirs) * 10 + 5); }
std::string Mine(int j) { return "A" + NumberKey(j * (kStored / kTheirs) * 10 + 7); }

// AddBetweenFirstKeys BASE: another workstation adds kTheirs records with a
// key 1 each (key 2 untouched), in one lock.
TEST_CHILD(AddBetweenFirstKeys) {
  CHILD_REQUIRE(IsamInit(2, 64) > 0);
  FileBlock* fb = nullptr;
  IsamOpenFileBlock(fb, args.at(0), false, false, false, true);
  CHILD_REQUIRE(IsamSuccess);
  CHILD_REQUIRE(Lock(fb));
  std::vector<std::uint8_t> rec(kRecordLength, 0);
  for (int j = 0; j < kTheirs; ++j) {
    std::int32_t n = 0;
    IsamAddRecord(fb, n, rec.data(), rec.size());
    CHILD_REQUIRE(IsamSuccess);
    IsamAddKey(fb, 1, n, Theirs(j));
    CHILD_REQUIRE(IsamSuccess);
  }
  IsamUnlockFileBlock(fb);
  CHILD_REQUIRE(IsamSuccess);
  IsamCloseFileBlock(fb);
  CHILD_REQUIRE(IsamSuccess);
  IsamExit();
  return 0;
}

class PageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(IsamInit(2, kBuffers), kBuffers); }
  void TearDown() override { IsamExit(); }

  std::string Base() const { return dir_ / "FB"; }

  FileBlock* CreateAndFill() {
    KeySpecification keys;
    keys.Set(1, 10, false);
    keys.Set(2, 10, false);
    IsamCreateFileBlock(Base(), kRecordLength, 2, keys);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, Base(), false, false, false, true);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    if (!fb || !Lock(fb)) return fb;
    std::vector<std::uint8_t> rec(kRecordLength, 0);
    for (int i = 0; i < kStored; ++i) {
      std::int32_t n = 0;
      IsamAddRecord(fb, n, rec.data(), rec.size());
      IsamAddKey(fb, 1, n, First(i));
      IsamAddKey(fb, 2, n, Second(i));
      EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    IsamUnlockFileBlock(fb);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    return fb;
  }

  // Reads of index pages among the calls (a page read takes at least a whole
  // slot, a read ahead whole sections).
  static std::size_t PageReads(const FaultFiles& files, const FileBlock* fb) {
    std::size_t n = 0;
    for (const FileCall& c : files.Calls(Op::kRead, "IX")) n += c.offset >= fb->section_size;
    return n;
  }

  // Finds every stored key of both keys under one lock.
  static void FindAll(FileBlock* fb) {
    ASSERT_TRUE(Lock(fb));
    for (int i = 0; i < kStored; ++i) {
      std::int32_t n = 0;
      IsamFindKey(fb, 1, n, First(i));
      ASSERT_TRUE(IsamSuccess) << First(i);
      IsamFindKey(fb, 2, n, Second(i));
      ASSERT_TRUE(IsamSuccess) << Second(i);
    }
    IsamUnlockFileBlock(fb);
    ASSERT_TRUE(IsamSuccess);
  }

  isam_test::TempDir dir_;
};

TEST_F(PageCacheTest, PagesAreReadOnceUntilAnotherWorkstationChangesTheirKey) {
  FaultFiles files;  // installed before the open, so that it knows the files
  FileBlock* fb = CreateAndFill();
  ASSERT_NE(fb, nullptr);
  ASSERT_GT(fb->desc[1].in_use, 4 * kBuffers);  // far more pages than buffers
  FindAll(fb);  // every page seen once

  // Nobody else came: a second walk over every page reads none of them,
  // though the pool holds only a few.
  files.calls.clear();
  FindAll(fb);
  EXPECT_EQ(PageReads(files, fb), 0u);
  EXPECT_GT(isam::PageCacheBytes(), 0);

  // Another workstation adds keys between the stored ones of key 1: every
  // leaf of key 1 changes on disk behind the slots kept here.
  ASSERT_EQ(StartChild("AddBetweenFirstKeys", {Base()})->Wait(), 0);

  ASSERT_TRUE(Lock(fb));
  // Key 2, which nobody changed, still comes from memory.
  files.calls.clear();
  for (int i = 0; i < kStored; ++i) {
    std::int32_t n = 0;
    IsamFindKey(fb, 2, n, Second(i));
    ASSERT_TRUE(IsamSuccess) << Second(i);
  }
  EXPECT_EQ(PageReads(files, fb), 0u);
  // Key 1's pages come from the disk again.
  files.calls.clear();
  for (int j = 0; j < kTheirs; ++j) {
    std::int32_t n = 0;
    IsamFindKey(fb, 1, n, Theirs(j));
    ASSERT_TRUE(IsamSuccess) << "their key " << Theirs(j) << " not found: a kept page was stale";
  }
  EXPECT_GT(PageReads(files, fb), 0u);

  // Adds into the pages the other workstation changed: written over what
  // is on disk now, not over what was kept before.
  std::vector<std::uint8_t> rec(kRecordLength, 0);
  for (int j = 0; j < kTheirs; ++j) {
    std::int32_t n = 0;
    IsamAddRecord(fb, n, rec.data(), rec.size());
    IsamAddKey(fb, 1, n, Mine(j));
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }
  IsamUnlockFileBlock(fb);
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  IsamCloseFileBlock(fb);
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  EXPECT_EQ(isam::PageCacheBytes(), 0);  // the close lets go of its slots

  const isam::CheckReport report = isam::CheckFileBlock(Base());
  EXPECT_TRUE(report.Sound()) << (report.faults.empty() ? report.unreadable : report.faults.front());
  EXPECT_EQ(report.keys.at(0).entries_found, kStored + 2 * kTheirs);
  EXPECT_EQ(report.keys.at(1).entries_found, kStored);
}

// With room for only a few slots the cache keeps what fits and the rest is
// read as without it; the files come out the same either way.
TEST_F(PageCacheTest, AFullCacheReadsFromTheDiskAndWritesTheSameBytes) {
  std::vector<std::vector<std::uint8_t>> files_by_limit;
  for (const std::int64_t limit : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{20000}}) {
    SCOPED_TRACE(limit);
    isam::SetPageCacheLimit(limit);
    isam_test::RemoveFileBlock(Base());
    FileBlock* fb = CreateAndFill();
    ASSERT_NE(fb, nullptr);
    FindAll(fb);
    EXPECT_LE(isam::PageCacheBytes(), limit < 0 ? std::int64_t{1} << 40 : limit);
    ASSERT_TRUE(Lock(fb));
    std::vector<std::uint8_t> rec(kRecordLength, 0);
    for (int j = 0; j < 3 * kTheirs; ++j) {
      std::int32_t n = 0;
      IsamAddRecord(fb, n, rec.data(), rec.size());
      IsamAddKey(fb, 1, n, "A" + NumberKey((j * 37) % kStored * 10 + 3));
      IsamAddKey(fb, 2, n, "B" + NumberKey((j * 53) % kStored * 10 + 3));
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    IsamUnlockFileBlock(fb);
    IsamCloseFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    files_by_limit.push_back(isam_test::ReadBytes(Base() + ".IX"));
    EXPECT_TRUE(isam::CheckFileBlock(Base()).Sound());
  }
  isam::SetPageCacheLimit(-1);
  EXPECT_EQ(files_by_limit[0], files_by_limit[1]);
  EXPECT_EQ(files_by_limit[0], files_by_limit[2]);
}

// In a batch, changed pages that leave the small pool are parked beside it
// instead of written, and go out at the unlock with the others: no page that
// was read is written before the unlock (only fresh ones whose slot tails are
// not known), and the index file is byte for byte what the same rows one
// lock each write, also where a refused row's withdrawal frees a page.
TEST_F(PageCacheTest, PagesParkedInABatchWriteWhatOneLockPerRowWrites) {
  constexpr std::int64_t kLimit = 30000;  // fewer slots than the batches park
  isam::SetPageCacheLimit(kLimit);
  FaultFiles files;
  FileBlock* one = CreateAndFill();
  ASSERT_NE(one, nullptr);
  const std::string base = Base();
  IsamCloseFileBlock(one);
  for (const char* ext : {".DAT", ".IX", ".DIA"}) std::filesystem::copy_file(base + ext, dir_ / (std::string("B") + ext));
  one = nullptr;
  IsamOpenFileBlock(one, base, false, false, false, true);
  FileBlock* batch = nullptr;
  IsamOpenFileBlock(batch, dir_ / "B", false, false, false, true);
  ASSERT_TRUE(one && batch) << IsamErrorCode;

  std::vector<std::uint8_t> rec(kRecordLength, 0);
  // A row as the importer adds it: the record, key 1, key 2; a key 2 that is
  // stored already refuses the row, which is withdrawn (keys, then record).
  const auto row = [&](FileBlock* fb, int j) {
    std::int32_t n = 0;
    IsamAddRecord(fb, n, rec.data(), rec.size());
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    const std::string first = "A" + NumberKey((j * 37) % kStored * 10 + 3 + j / kStored);
    IsamAddKey(fb, 1, n, first);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    const std::string second = j % 4 == 3 ? Second((j * 53) % kStored) : "B" + NumberKey((j * 53) % kStored * 10 + 3);
    IsamAddKey(fb, 2, n, second);
    if (IsamSuccess) return;
    ASSERT_EQ(IsamErrorCode, 10230);
    IsamDeleteKey(fb, 1, n, first);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    IsamDeleteRecord(fb, n);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  };
  for (int part = 0; part < 2; ++part) {
    SCOPED_TRACE(part);
    for (int j = part * 400; j < part * 400 + 400; ++j) {
      ASSERT_TRUE(Lock(one));
      row(one, j);
      IsamUnlockFileBlock(one);
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    ASSERT_TRUE(Lock(batch));
    IsamBeginBatch(batch);
    const std::int32_t handed_out[3] = {0, batch->desc[1].in_use, batch->desc[2].in_use};
    files.calls.clear();
    for (int j = part * 400; j < part * 400 + 400; ++j) row(batch, j);
    for (const FileCall& c : files.calls) {
      if (c.op != Op::kWrite || c.file != "IX" || c.offset < batch->section_size || c.length == batch->section_size)
        continue;  // headers and section growth
      const auto page = static_cast<std::int32_t>(c.offset / batch->section_size);
      const int k = c.offset % batch->section_size == batch->desc[1].slot_offset ? 1 : 2;
      EXPECT_GT(page, handed_out[k]) << "page " << page << " of key " << k << " was read and written before the unlock";
    }
    EXPECT_GT(isam::ParkedBytes(), 0);
    IsamUnlockFileBlock(batch);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    EXPECT_EQ(isam::ParkedBytes(), 0);
    EXPECT_LE(isam::PageCacheBytes(), kLimit);  // written parked slots stay only while there is room
    EXPECT_EQ(isam_test::HeldBytes(batch->index), isam_test::HeldBytes(one->index));
  }
  isam::SetPageCacheLimit(-1);
  IsamCloseFileBlock(one);
  IsamCloseFileBlock(batch);
  EXPECT_EQ(isam_test::ReadBytes(base + ".IX"), isam_test::ReadBytes(dir_ / "B.IX"));
  EXPECT_EQ(isam_test::ReadBytes(base + ".DAT"), isam_test::ReadBytes(dir_ / "B.DAT"));
  EXPECT_TRUE(isam::CheckFileBlock(dir_ / "B").Sound());
}

}  // namespace

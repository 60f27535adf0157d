// Save mode in one process: the replay of logs found at open, the roll-back of
// failed operations (10001..10004), what an operation logs, and the order in
// which the log reaches the disk.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine_fixture.h"
#include "fault_files.h"
#include "isam/checker.h"
#include "workstations.h"
#include "save_log_bytes.h"

namespace {

using namespace isam_test;

constexpr std::int64_t kSection = 6 + 62 * 19;  // one key of length 10
constexpr std::uint32_t kDiskFull = 112;

class SaveModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_GT(IsamInit(0, 64), 0);
  }
  void TearDown() override { IsamExit(); }

  std::string Base() const { return dir_ / "FB"; }
  std::string Dat() const { return dir_ / "FB.DAT"; }
  std::string Ix() const { return dir_ / "FB.IX"; }
  std::string Dia() const { return dir_ / "FB.DIA"; }

  void Create(int keys) {
    KeySpecification key_spec;
    for (int k = 1; k <= keys; ++k) key_spec.Set(k, 10, false);
    RemoveFileBlock(Base());
    IsamCreateFileBlock(Base(), 40, static_cast<std::uint16_t>(keys), key_spec);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }
  FileBlock* Open(bool save_mode, bool read_only = false, bool no_net_locks = false, bool net_use = false) {
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, Base(), read_only, no_net_locks, save_mode, net_use);
    return fb;
  }
  // Adds records 1..count with keys K000000.. (every tenth value).
  void Fill(int count) {
    FileBlock* fb = Open(false);
    ASSERT_NE(fb, nullptr) << IsamErrorCode;
    std::vector<std::uint8_t> rec(40, 0);
    for (int i = 0; i < count; ++i) {
      std::int32_t n = 0;
      IsamAddRecord(fb, n, rec.data(), rec.size());
      IsamAddKey(fb, 1, n, KeyOf(10 * i));
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    IsamCloseFileBlock(fb);
    ASSERT_TRUE(IsamSuccess);
  }
  void ExpectSound() {
    const isam::CheckReport report = isam::CheckFileBlock(Base());
    EXPECT_TRUE(report.Sound()) << (report.faults.empty() ? report.unreadable : report.faults.front());
  }
  // Index 1 as it stands on disk (the engine may hold the files without sharing).
  std::vector<std::string> Keys() {
    const Bytes dat = ReadBytes(Dat()), ix = ReadBytes(Ix());
    const isam::KeyListing listing = isam::ListKeysBytes(
        Base(), std::string_view(reinterpret_cast<const char*>(dat.data()), dat.size()),
        std::string_view(reinterpret_cast<const char*>(ix.data()), ix.size()), 1);
    EXPECT_TRUE(listing.complete) << listing.error;
    std::vector<std::string> out;
    for (const isam::KeyEntry& e : listing.entries) out.push_back(e.key);
    return out;
  }

  TempDir dir_;
};

// A header entry for the data file with chain value 12 over an image whose
// free head is 9: an allocation took record 9 from the chain 9 -> 12 and was
// interrupted. The replay links 9 to 12 again and restores the header, at a
// save-mode open (the log is then committed) and at a plain open (the dialog
// file is then deleted).
TEST_F(SaveModeTest, ReplayPutsATakenRecordBackOnTheChain) {
  Create(0);
  FileBlock* fb = Open(false);
  std::vector<std::uint8_t> rec(40, 0);
  std::int32_t n = 0;
  for (int i = 0; i < 15; ++i) IsamAddRecord(fb, n, rec.data(), rec.size());
  IsamDeleteRecord(fb, 12);
  IsamDeleteRecord(fb, 9);
  IsamAddRecord(fb, n, rec.data(), rec.size());
  ASSERT_EQ(n, 9);
  IsamCloseFileBlock(fb);
  const Bytes after = ReadBytes(Dat());
  ASSERT_EQ(I32(after, 0), 12);  // head 12 -> -1, record 9 overwritten
  Bytes image = DataHeaderImage(after);
  PokeLe(image, 0, 9, 4);  // before the allocation: head 9, two records on the chain
  PokeLe(image, 4, 2, 4);

  for (const bool save_mode : {true, false}) {
    SCOPED_TRACE(save_mode ? "save-mode open" : "plain open");
    WriteBytes(Dat(), after);
    WriteBytes(Dia(), Bytes{0} + HeaderEntry(0, image, 12));
    fb = Open(save_mode);
    ASSERT_NE(fb, nullptr) << IsamErrorCode;
    const Bytes dat = ReadBytes(Dat());
    EXPECT_EQ(I32(dat, 9 * 40), 12);
    EXPECT_EQ(I32(dat, 0), 9);
    EXPECT_EQ(I32(dat, 4), 2);
    EXPECT_EQ(I32(dat, 8), 15);
    EXPECT_EQ(dat[20], 0);
    if (save_mode)
      EXPECT_EQ(ReadBytes(Dia()), Bytes{0});
    else
      EXPECT_FALSE(std::filesystem::exists(Dia()));
    IsamCloseFileBlock(fb);
    ExpectSound();
  }
  fb = Open(false);
  IsamAddRecord(fb, n, rec.data(), rec.size());
  EXPECT_EQ(n, 9);
  IsamAddRecord(fb, n, rec.data(), rec.size());
  EXPECT_EQ(n, 12);
  IsamCloseFileBlock(fb);
}

// A log that ends inside an entry: the entries before it are replayed, the
// partial one ends the replay as the end of the log does, and the log is
// committed. The replayed images reach the disk before the log is emptied.
TEST_F(SaveModeTest, LogEndingInsideAnEntry) {
  Create(1);
  Fill(10);
  const Bytes before_dat = ReadBytes(Dat()), before_ix = ReadBytes(Ix());
  FileBlock* fb = Open(false);
  IsamAddKey(fb, 1, 3, "K000055");  // the interrupted change: one more key in the root page
  IsamCloseFileBlock(fb);
  const Bytes after_ix = ReadBytes(Ix());
  const Bytes whole = Bytes{0} + HeaderEntry(0, DataHeaderImage(before_dat), -2) +
                      PageEntry(before_ix, kSection, 0, 1, 10, 1) + HeaderEntry(1, KeyHeaderImage(before_ix, 0), -2);
  const Bytes next_page = PageEntry(before_ix, kSection, 0, 1, 10, 1);
  const Bytes next_header = HeaderEntry(1, KeyHeaderImage(before_ix, 0), -2);
  const std::pair<const char*, Bytes> cases[] = {
      {"at an entry's end", whole},
      {"inside a tag", whole + Cut(next_header, 1)},
      {"after a tag", whole + Cut(next_header, 2)},
      {"inside a header entry", whole + Cut(next_header, 20)},
      {"a byte short of a header entry", whole + Cut(next_header, 35)},
      {"after a page entry's key number", whole + Cut(next_page, 4)},
      {"inside a page's items", whole + Cut(next_page, 100)},
      {"inside a page entry's trailer", whole + Cut(next_page, next_page.size() - 3)},
  };
  for (const auto& [what, log] : cases) {
    SCOPED_TRACE(what);
    WriteBytes(Ix(), after_ix);
    WriteBytes(Dia(), log);
    FaultFiles files;
    fb = Open(true);
    ASSERT_NE(fb, nullptr) << IsamErrorCode;
    EXPECT_EQ(ReadBytes(Dia()), Bytes{0});
    const Bytes ix = ReadBytes(Ix());
    EXPECT_EQ(KeyHeaderImage(ix, 0), KeyHeaderImage(before_ix, 0));
    EXPECT_EQ(StoredPage(ix, kSection, 0, 10, 1), StoredPage(before_ix, kSection, 0, 10, 1));
    // Write-ahead in reverse: the restored files are flushed before the log is emptied.
    bool index_flushed = false, data_flushed = false;
    for (const FileCall& c : files.calls) {
      if (c.op == Op::kFlush && c.file == "IX") index_flushed = true;
      if (c.op == Op::kFlush && c.file == "DAT") data_flushed = true;
      if (c.op == Op::kTruncate && c.file == "DIA") {
        EXPECT_TRUE(index_flushed && data_flushed);
        break;
      }
    }
    std::int32_t n = 0;
    IsamFindKey(fb, 1, n, "K000055");
    EXPECT_EQ(IsamErrorCode, 10200);
    EXPECT_EQ(IsamKeysStored(fb, 1), 10);
    IsamCloseFileBlock(fb);
    ExpectSound();
  }
}

// Tags that are neither a page (1..62), a header (1000) nor the end (2000)
// fail the repair with 10180; the log stays as it was for a later attempt and
// the fileblock is not opened.
TEST_F(SaveModeTest, UnknownTagsFailTheRepair) {
  Create(1);
  Fill(3);
  const Bytes dat = ReadBytes(Dat()), ix = ReadBytes(Ix());
  const Bytes valid = HeaderEntry(1, KeyHeaderImage(ix, 0), -2);
  for (const int tag : {0, 63, 999, 1001, 65535}) {
    for (const bool after_valid_entry : {false, true}) {
      SCOPED_TRACE(std::to_string(tag) + (after_valid_entry ? " after a valid entry" : ""));
      Bytes log{0};
      if (after_valid_entry) log = log + valid;
      PutLe(log, static_cast<std::uint32_t>(tag), 2);
      log = log + Bytes(40, 0x11);
      WriteBytes(Dia(), log);
      for (const bool save_mode : {true, false}) {
        FileBlock* fb = Open(save_mode);
        EXPECT_EQ(IsamErrorCode, 10180);
        EXPECT_EQ(fb, nullptr);
        EXPECT_EQ(ReadBytes(Dia()), log);
      }
      EXPECT_EQ(ReadBytes(Dat()), dat);
      EXPECT_EQ(ReadBytes(Ix()), ix);
    }
  }
}

// Entries that cannot belong to this fileblock (another number of keys, record
// length or page size, a key it does not have, a page beyond the index file)
// are damage: 10180, and nothing is written from them.
TEST_F(SaveModeTest, EntriesThatDoNotFitTheFileBlockFailTheRepair) {
  Create(1);
  Fill(3);
  const Bytes dat = ReadBytes(Dat()), ix = ReadBytes(Ix());
  auto poked = [](Bytes b, std::size_t at, std::uint32_t v, int width) {
    PokeLe(b, at, v, width);
    return b;
  };
  const Bytes data_image = DataHeaderImage(dat), key_image = KeyHeaderImage(ix, 0);
  const Bytes page = PageEntry(ix, kSection, 0, 1, 10, 1);
  const std::pair<const char*, Bytes> cases[] = {
      {"data header of 5 keys", HeaderEntry(0, poked(data_image, 16, 5, 4), -2)},
      {"data header of 100 keys", HeaderEntry(0, poked(data_image, 16, 100, 4), -2)},
      {"record length 41", HeaderEntry(0, poked(data_image, 12, 41, 4), -2)},
      {"key header of a huge page size", HeaderEntry(1, poked(key_image, 12, 100000, 4), -2)},
      {"key header of key 2", HeaderEntry(2, key_image, -2)},
      {"page of key 2", poked(page, 2, 2, 2)},
      {"page 1000", poked(page, page.size() - 8, 1000, 4)},
      {"page 0", poked(page, page.size() - 8, 0, 4)},
  };
  for (const auto& [what, entry] : cases) {
    SCOPED_TRACE(what);
    WriteBytes(Dia(), Bytes{0} + entry);
    FileBlock* fb = Open(true);
    EXPECT_EQ(IsamErrorCode, 10180);
    EXPECT_EQ(fb, nullptr);
    EXPECT_EQ(ReadBytes(Dat()), dat);
    EXPECT_EQ(ReadBytes(Ix()), ix);
  }
}

// A read-only open cannot repair: a dialog file holding a log refuses it with
// 10440 and stays as it was.
TEST_F(SaveModeTest, ReadOnlyOpenOfALogIsRefused) {
  Create(1);
  Fill(3);
  const Bytes log = Bytes{0} + HeaderEntry(1, KeyHeaderImage(ReadBytes(Ix()), 0), -2);
  struct Case {
    const char* what;
    bool no_net_locks, net_use;
  };
  for (const Case& c : {Case{"read-only", false, false}, Case{"read-only, shared use", false, true},
                        Case{"no network locks", true, false}, Case{"no network locks, shared use", true, true}}) {
    SCOPED_TRACE(c.what);
    WriteBytes(Dia(), log);
    FileBlock* fb = Open(false, true, c.no_net_locks, c.net_use);
    EXPECT_EQ(IsamErrorCode, 10440);
    EXPECT_EQ(fb, nullptr);
    EXPECT_EQ(ReadBytes(Dia()), log);
  }
}

// A write that fails in the middle of an operation is rolled back from the
// log; the operation reports its save-mode code and the fileblock goes on.
TEST_F(SaveModeTest, FailedOperationsAreRolledBack) {
  struct Case {
    const char* what;
    int fill;  // records and keys before
    std::function<void(FileBlock*)> prepare;
    std::function<bool(const FileCall&)> fails;  // the first such call fails
    std::function<void(FileBlock*)> op;
    std::int32_t code;
    std::int32_t slots_after;  // slots in use after the roll-back
    int keys_after;
  };
  std::vector<std::uint8_t> rec(40, 0);
  std::int32_t n = 0;
  auto page_write = [](int which) {
    return [which, seen = 0](const FileCall& c) mutable {
      return c.op == Op::kWrite && c.file == "IX" && c.offset >= kSection && c.length != kSection && seen++ == which;
    };
  };
  const Case cases[] = {
      {"record appended", 5, nullptr,
       [](const FileCall& c) { return c.op == Op::kWrite && c.file == "DAT" && c.length == 40; },
       [&](FileBlock* fb) { IsamAddRecord(fb, n, rec.data(), rec.size()); }, 10001, 5, 5},
      {"record from the free chain", 5, [](FileBlock* fb) { IsamDeleteRecord(fb, 4); },
       [](const FileCall& c) { return c.op == Op::kWrite && c.file == "DAT" && c.length == 40; },
       [&](FileBlock* fb) { IsamAddRecord(fb, n, rec.data(), rec.size()); }, 10001, 5, 5},
      {"record freed", 5, [](FileBlock* fb) { IsamDeleteKey(fb, 1, 2, KeyOf(10)); },
       [](const FileCall& c) { return c.op == Op::kWrite && c.file == "DAT" && c.length == 4; },
       [](FileBlock* fb) { IsamDeleteRecord(fb, 2); }, 10002, 5, 4},
      {"key added to a page", 5, nullptr, page_write(0), [](FileBlock* fb) { IsamAddKey(fb, 1, 3, "K000015"); },
       10003, 5, 5},
      {"key added with a split, second page write", 62, nullptr, page_write(1),
       [](FileBlock* fb) { IsamAddKey(fb, 1, 3, "K000015"); }, 10003, 62, 62},
      {"key added with a split, header write", 62, nullptr,
       [](const FileCall& c) { return c.op == Op::kWrite && c.file == "IX" && c.offset == 0; },
       [](FileBlock* fb) { IsamAddKey(fb, 1, 3, "K000015"); }, 10003, 62, 62},
      {"key deleted", 5, nullptr, page_write(0), [](FileBlock* fb) { IsamDeleteKey(fb, 1, 2, KeyOf(10)); }, 10004,
       5, 5},
      // Two leaves of 31 merge and the empty root goes: both freed pages are
      // written (their links) before the failing write.
      {"key deleted with a merge", 63, nullptr, page_write(1), [](FileBlock* fb) { IsamDeleteKey(fb, 1, 2, KeyOf(10)); },
       10004, 63, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Create(1);
    Fill(c.fill);
    FaultFiles files;  // before the open, so that it knows the files
    FileBlock* fb = Open(true);
    ASSERT_NE(fb, nullptr) << IsamErrorCode;
    if (c.prepare) {
      c.prepare(fb);
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    const std::vector<std::string> keys = Keys();
    const Bytes dat = ReadBytes(Dat());
    ASSERT_EQ(static_cast<int>(keys.size()), c.keys_after);
    auto fails = c.fails;
    bool failed = false;  // once: the roll-back's own writes go through
    files.before = [&](const FileCall& call) {
      if (failed || !fails(call)) return 0u;
      failed = true;
      return kDiskFull;
    };
    c.op(fb);
    files.before = nullptr;
    EXPECT_EQ(IsamErrorCode, c.code);
    EXPECT_EQ(IsamErrorGroup(), 3);
    EXPECT_EQ(ReadBytes(Dia()), Bytes{0});
    EXPECT_EQ(IsamSlotsInUse(fb), c.slots_after);
    EXPECT_EQ(IsamKeysStored(fb, 1), c.keys_after);
    EXPECT_EQ(Keys(), keys);
    const Bytes dat_after = ReadBytes(Dat());
    EXPECT_EQ(Bytes(dat_after.begin(), dat_after.begin() + 21), Bytes(dat.begin(), dat.begin() + 21));
    // Without the fault the same operation succeeds.
    c.op(fb);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    EXPECT_EQ(ReadBytes(Dia()), Bytes{0});
    IsamCloseFileBlock(fb);
    ASSERT_TRUE(IsamSuccess);
    ExpectSound();
  }
}

// An insert that splits a leaf and the root takes three pages from the free
// chain. Rolled back after every page was written, the chain must be whole
// again (each reused page's link restored), not only its head.
TEST_F(SaveModeTest, RollBackRestoresEveryReusedPage) {
  WriteFullTwoLevelFileBlock(dir_.path(), "FB", 3);
  ExpectSound();
  FaultFiles files;
  FileBlock* fb = Open(true);
  ASSERT_NE(fb, nullptr) << IsamErrorCode;
  bool failed = false;
  files.before = [&](const FileCall& c) {
    if (failed || c.op != Op::kWrite || c.file != "IX" || c.offset != 0) return 0u;
    failed = true;  // the key header, written after every page; the roll-back's own write goes through
    return kDiskFull;
  };
  IsamAddKey(fb, 1, 1, "K000000A");
  files.before = nullptr;
  EXPECT_EQ(IsamErrorCode, 10003);
  IsamCloseFileBlock(fb);
  const isam::CheckReport report = isam::CheckFileBlock(Base());
  EXPECT_TRUE(report.Sound()) << (report.faults.empty() ? report.unreadable : report.faults.front());
  EXPECT_EQ(report.keys.at(0).free_pages, 3);
  EXPECT_EQ(report.keys.at(0).height, 2);

  fb = Open(true);
  IsamAddKey(fb, 1, 1, "K000000A");
  EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
  IsamCloseFileBlock(fb);
  const isam::CheckReport grown = isam::CheckFileBlock(Base());
  EXPECT_TRUE(grown.Sound()) << (grown.faults.empty() ? grown.unreadable : grown.faults.front());
  EXPECT_EQ(grown.keys.at(0).height, 3);
  EXPECT_EQ(grown.keys.at(0).free_pages, 0);
  EXPECT_EQ(grown.keys.at(0).pages_in_use, 67);
}

// What an insert logs: every page it changes once, before the change, and the
// index header. Seen in the log just before the commit empties it.
TEST_F(SaveModeTest, AnInsertLogsEachPageOnce) {
  struct Case {
    const char* what;
    int free_pages;  // -1: a one-page tree of 62 keys
    std::vector<std::int32_t> pages;
    std::vector<std::int32_t> chains;  // of the header entries, in order
  };
  const Case cases[] = {
      {"root split", -1, {1}, {-2}},
      {"leaf and root split, new pages appended", 0, {2, 1}, {-2}},
      // Each reused page after the first is logged with its own link, and the
      // first header entry is repeated so that it is the last one replayed.
      {"leaf and root split, pages reused", 3, {2, 1}, {66, 67, 66, -1, 66}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string key = "K000000A";
    if (c.free_pages < 0) {
      Create(1);
      Fill(62);
      key = "K000615";
    } else {
      WriteFullTwoLevelFileBlock(dir_.path(), "FB", c.free_pages);
      std::filesystem::remove(Dia());
    }
    FaultFiles files;
    FileBlock* fb = Open(true);
    ASSERT_NE(fb, nullptr) << IsamErrorCode;
    Bytes log;
    files.before = [&](const FileCall& call) {
      if (call.op == Op::kTruncate && call.file == "DIA") log = ReadBytes(Dia());
      return 0u;
    };
    IsamAddKey(fb, 1, 1, key);
    files.before = nullptr;
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    std::vector<std::int32_t> pages, chains;
    std::size_t parsed = 1;
    for (const LogEntry& e : ParseLog(log, {10})) {
      if (e.page >= 0) pages.push_back(e.page);
      else chains.push_back(e.chain);
      parsed += e.page >= 0 ? 6 + static_cast<std::size_t>(e.tag) * 19 + 8 : 36;
    }
    EXPECT_EQ(parsed, log.size());
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(chains, c.chains);
    IsamCloseFileBlock(fb);
    ExpectSound();
  }
}

// Outside network use the log reaches the disk before any data or index
// write that it protects: after a write to the log, the next write to the
// data or index file comes only after a flush of the log. (Whole new sections
// at the end of the index file protect nothing.)
TEST_F(SaveModeTest, TheLogIsOnDiskBeforeThePagesItProtects) {
  WriteFullTwoLevelFileBlock(dir_.path(), "FB", 2);
  FaultFiles files;
  FileBlock* fb = Open(true);
  ASSERT_NE(fb, nullptr) << IsamErrorCode;
  files.calls.clear();
  std::vector<std::uint8_t> rec(40, 0);
  std::int32_t n = 0;
  IsamAddKey(fb, 1, 1, "K000000A");     // leaf and root split, pages reused then appended
  IsamDeleteKey(fb, 1, 63, KeyOf(62));  // an inner item
  for (int v = 100; v < 250; ++v) IsamDeleteKey(fb, 1, v + 1, KeyOf(v));  // borrows and merges
  IsamDeleteRecord(fb, 7);
  IsamAddRecord(fb, n, rec.data(), rec.size());
  IsamAddRecord(fb, n, rec.data(), rec.size());
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  bool unflushed = false;
  int checked = 0;
  for (const FileCall& c : files.calls) {
    if (c.file == "DIA" && c.op == Op::kWrite) unflushed = true;
    if (c.file == "DIA" && (c.op == Op::kFlush || c.op == Op::kTruncate)) unflushed = false;
    if ((c.file == "IX" || c.file == "DAT") && c.op == Op::kWrite && c.length != kSection) {
      EXPECT_FALSE(unflushed) << c.file << " write at " << c.offset;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
  IsamCloseFileBlock(fb);
  ExpectSound();
}

}  // namespace

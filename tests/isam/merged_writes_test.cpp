// The publishing of changes at unlock writes the same bytes in fewer requests
// (a writer's marker and own slot in one read, the whole dialog table in one write, the
// dirty key headers in one write over the bytes between them). The files must
// come out byte for byte as the one-request-per-item engine wrote them, which
// the fixture below records, and a failed request must lose nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "fault_files.h"
#include "isam/fileblock.h"
#include "isam/network.h"
#include "workstations.h"
#include "tree_check.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using isam_test::FaultFiles;
using isam_test::FileCall;
using isam_test::NumberKey;
using isam_test::Op;
using isam_test::ReadBytes;
using isam_test::WriteBytes;

constexpr std::uint32_t kDiskFull = 112;

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes, std::size_t skip_from = 0, std::size_t skip_count = 0) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i >= skip_from && i < skip_from + skip_count) continue;
    h = (h ^ bytes[i]) * 0x100000001b3ULL;
  }
  return h;
}

// Bytes the engine never writes in section 0: between the key headers, and
// the reserved byte of header 2. Format says zero; another program may differ.
void PlantSectionZero(const std::string& index, std::size_t first_gap_end) {
  Bytes ix = ReadBytes(index);
  for (std::size_t i = 28; i < first_gap_end; ++i) ix[i] = static_cast<std::uint8_t>(0x40 + i % 61);
  ix[first_gap_end + 21] = 7;
  WriteBytes(index, ix);
}

class MergedWritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_GT(IsamInit(2, 16), 0);  // a small pool: pages are replaced all the time
  }
  void TearDown() override { IsamExit(); }

  std::string Base(const std::string& name) const { return dir_ / name; }
  void Create(const std::string& name, std::int32_t record_length, const std::vector<std::pair<int, bool>>& keys) {
    KeySpecification key_spec;
    for (std::size_t i = 0; i < keys.size(); ++i)
      key_spec.Set(static_cast<int>(i + 1), static_cast<std::uint8_t>(keys[i].first), keys[i].second);
    isam_test::RemoveFileBlock(Base(name));
    IsamCreateFileBlock(Base(name), record_length, static_cast<std::uint16_t>(keys.size()), key_spec);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
  }
  FileBlock* Open(const std::string& name) {
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, Base(name), false, false, false, true);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    return fb;
  }

  // An add as the importer does it: look the first key up under a read lock,
  // then under the lock add the record and every key, withdrawing all of it
  // when a key is refused.
  static void Add(FileBlock* fb, const std::vector<std::string>& keys, std::uint8_t fill) {
    std::int32_t n = 0;
    IsamFindKey(fb, 1, n, keys[0]);
    if (IsamSuccess) return;
    IsamLockFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    std::vector<std::uint8_t> rec(static_cast<std::size_t>(IsamRecordLength(fb)), fill);
    IsamAddRecord(fb, n, rec.data(), rec.size());
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    std::size_t added = 0;
    while (added < keys.size()) {
      IsamAddKey(fb, static_cast<int>(added + 1), n, keys[added]);
      if (!IsamSuccess) break;
      ++added;
    }
    if (added < keys.size()) {
      ASSERT_EQ(IsamErrorCode, 10230);  // a duplicate key: withdraw
      while (added > 0) {
        IsamDeleteKey(fb, static_cast<int>(added), n, keys[added - 1]);
        ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
        --added;
      }
      IsamDeleteRecord(fb, n);
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    IsamUnlockFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }

  static void Remove(FileBlock* fb, std::int32_t n, const std::vector<std::string>& keys) {
    IsamLockFileBlock(fb);
    for (std::size_t k = 0; k < keys.size(); ++k) IsamDeleteKey(fb, static_cast<int>(k + 1), n, keys[k]);
    IsamDeleteRecord(fb, n);
    IsamUnlockFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }

  // Size and hash of each file; the dialog file without the own slot, the one
  // place that depends on the workstation number drawn at open (checked zero).
  std::string Digest(const std::string& name, int own_slot, int slot_size) {
    const Bytes dat = ReadBytes(Base(name) + ".DAT"), ix = ReadBytes(Base(name) + ".IX"),
                dia = ReadBytes(Base(name) + ".DIA");
    const std::size_t own = 3 + static_cast<std::size_t>(own_slot * slot_size);
    for (int b = 0; b < slot_size; ++b) EXPECT_EQ(dia.at(own + static_cast<std::size_t>(b)), 0) << name;
    char text[200];
    std::snprintf(text, sizeof text, "%zu %016llx %zu %016llx %zu %016llx", dat.size(),
                  static_cast<unsigned long long>(Fnv1a(dat)), ix.size(),
                  static_cast<unsigned long long>(Fnv1a(ix)), dia.size(),
                  static_cast<unsigned long long>(Fnv1a(dia, own, static_cast<std::size_t>(slot_size))));
    return text;
  }

  isam_test::TempDir dir_;
};

// Keys of the importer's kind: a unique code, a name that repeats, and a
// third unique key that now and then collides (the add is then withdrawn);
// any further keys are unique.
std::vector<std::string> KeysOf(int i, std::size_t count) {
  const unsigned v = static_cast<unsigned>(i) * 2654435761u;
  std::vector<std::string> keys = {NumberKey(static_cast<int>(v % 100000u), 8),
                                   "NAME" + NumberKey(static_cast<int>(v / 7 % 60), 3),
                                   NumberKey(static_cast<int>(v / 11 % 3000u), 5)};
  for (std::size_t k = 4; k <= count; ++k) keys.push_back("K" + std::to_string(k) + keys[0]);
  return keys;
}

// A fixed run of adds, lookups, withdrawals, changes of one index only and
// deletes, on fileblocks whose headers share one write (NEAR), lie partly too
// far apart for that (WIDE), or span more than the engine keeps (HUGE). The
// digests were taken from the engine that wrote every header, the marker and
// each half of the table with a request of its own.
TEST_F(MergedWritesTest, FilesAreByteForByteAsBefore) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, bool>> keys;
    const char* digest;
  };
  std::vector<std::pair<int, bool>> huge = {{10, false}, {30, true}, {5, false}};
  for (int k = 4; k <= 13; ++k) huge.emplace_back(100, false);
  huge[0].first = 100;
  const Case cases[] = {
      {"NEAR", {{10, false}, {30, true}, {5, false}},
       "24120 7c1b5cf75d78d922 53784 d6168269618ba022 1004 f8becc19d7e5a349"},
      {"WIDE", {{100, false}, {30, true}, {5, false}},
       "24120 7c1b5cf75d78d922 120744 eec23cceb155ab6f 1004 f8becc19d7e5a349"},
      {"HUGE", huge, "24120 451fc0f5d8ddeb44 932424 da69bc74083b947c 2005 8b54f195e3e9bf78"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t keys = c.keys.size();
    const std::size_t second_header = 6 + 62 * (static_cast<std::size_t>(c.keys[0].first) + 9);
    Create(c.name, 60, c.keys);
    PlantSectionZero(Base(c.name) + ".IX", second_header);
    const Bytes planted = ReadBytes(Base(c.name) + ".IX");
    FileBlock* fb = Open(c.name);
    ASSERT_NE(fb, nullptr);

    // Indexes 1 and 3 change, index 2 does not: its header lies between the
    // two and stays as on disk (reserved byte 7), as do the bytes between.
    IsamLockFileBlock(fb);
    std::int32_t n = 0;
    std::vector<std::uint8_t> rec(60, 1);
    IsamAddRecord(fb, n, rec.data(), rec.size());
    IsamAddKey(fb, 1, n, "FIRST");
    IsamAddKey(fb, 3, n, "F");
    IsamUnlockFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    EXPECT_EQ(ReadBytes(Base(c.name) + ".IX").at(second_header + 21), 7);

    for (int i = 0; i < 400; ++i) {
      Add(fb, KeysOf(i, keys), static_cast<std::uint8_t>(i));
      if (HasFatalFailure()) return;
      if (i % 50 == 49) {  // only index 2 changes: a mask without the data header
        IsamLockFileBlock(fb);
        IsamAddKey(fb, 2, 1, "EXTRA" + NumberKey(i, 4));
        IsamUnlockFileBlock(fb);
        ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
      }
    }
    for (int i = 0; i < 400; i += 3) {
      const std::vector<std::string> k = KeysOf(i, keys);
      IsamFindKey(fb, 1, n, k[0]);
      std::int32_t n3 = 0;
      IsamFindKey(fb, 3, n3, k[2]);
      if (IsamSuccess && n3 == n) Remove(fb, n, k);
    }
    const int own = fb->net->workstation, slot_size = fb->net->slot_size;
    IsamCloseFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;

    const Bytes ix = ReadBytes(Base(c.name) + ".IX");
    for (std::size_t i = 28; i < second_header; ++i) ASSERT_EQ(ix[i], planted[i]) << "byte " << i;
    EXPECT_EQ(Digest(c.name, own, slot_size), c.digest);
    Bytes zeroed = ix;  // as the format has it, for the checker
    std::fill(zeroed.begin() + 28, zeroed.begin() + static_cast<std::ptrdiff_t>(second_header), 0);
    WriteBytes(Base(c.name) + ".IX", zeroed);
    isam_test::ExpectSoundFileBlock(Base(c.name));
  }
}

// What one lookup and one add cost, request by request, once the pages are
// buffered: the protocol's own locks and nothing but one request per item of
// the change (under the write lock marker and own slot in one read, both key
// headers in one write over the bytes between them, the whole table in one
// write). A lookup holds only its own slot and reads the marker and its slot
// apart: the slots between them may be held by others.
TEST_F(MergedWritesTest, AnAddMakesOneRequestPerItem) {
  Create("AP", 2322, {{10, false}, {30, true}});  // the vendor file's shape
  FaultFiles files;  // before the open, so that it knows the files
  FileBlock* fb = Open("AP");
  ASSERT_NE(fb, nullptr);
  for (int i = 0; i < 5; ++i) Add(fb, {NumberKey(i, 8), "NAME"}, 1);
  const std::int64_t own = 3 + fb->net->workstation;  // Z = 1
  const std::int64_t record = static_cast<std::int64_t>(6) * 2322;

  files.calls.clear();
  Add(fb, {NumberKey(5, 8), "NAME"}, 1);
  const std::vector<std::tuple<Op, std::string, std::int64_t, std::int64_t>> expected = {
      {Op::kLock, "DIA", own, 1},  {Op::kRead, "DIA", 0, 3},                                      // lookup:
      {Op::kRead, "DIA", own, 1},  {Op::kUnlock, "DIA", own, 1},                                  // marker, slot
      {Op::kLock, "DIA", 3, 1001}, {Op::kRead, "DAT", 20, 1}, {Op::kRead, "DIA", 0, own + 1},      // lock, mark
      {Op::kWrite, "DAT", 20, 1},  {Op::kWrite, "DAT", record, 2322},                             // in use, record
      {Op::kWrite, "IX", -1, -1},  {Op::kWrite, "IX", -1, -1},                                    // two leaves
      {Op::kWrite, "IX", 0, 1184 + 28},                                                            // both headers
      {Op::kWrite, "DIA", 1, 1003}, {Op::kWrite, "DAT", 0, 21},  {Op::kUnlock, "DIA", 3, 1001}};  // mark last
  ASSERT_EQ(files.calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const FileCall& c = files.calls[i];
    const auto& [op, file, offset, length] = expected[i];
    EXPECT_EQ(c.op, op);
    EXPECT_EQ(c.file, file);
    if (offset >= 0) {
      EXPECT_EQ(c.offset, offset);
    } else {
      EXPECT_GE(c.offset, fb->section_size);  // a page, not section 0
    }
    if (length >= 0) {
      EXPECT_EQ(c.length, length);
    }
  }
  IsamCloseFileBlock(fb);
}

// A failed write at an unlock fails the fileblock: the unlock says 10075 and
// so does every later call on that handle, including the unlock that the
// failure report's close makes, and the close writes nothing more. The in-use
// mark written before the first change stays on disk, so a second handle (a
// colleague's workstation) that goes on adding is refused with 10010 instead
// of being handed a record number that the failed writer's records already
// use. (The data header's write used to be taken for done whether or not it
// succeeded: the next unlock cleared the mark over a header counting none of
// the three records, and the colleague's vendor went over the first.)
TEST_F(MergedWritesTest, AFailedWriteAtAnUnlockKeepsTheMarkAndTheNextWriterIsRefused) {
  struct Case {
    const char* what;
    const char* file;     // the write that fails: of this file ...
    std::int64_t offset;  // ... at this offset
  };
  const Case cases[] = {
      {"the data header", "DAT", 0},
      {"the key headers", "IX", 0},
      {"the dialog table", "DIA", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Create("AP", 100, {{10, false}, {30, true}});
    FileBlock* colleague = Open("AP");
    for (int i = 0; i < 5; ++i) Add(colleague, {NumberKey(i, 8), "NAME"}, 1);
    FaultFiles files;
    FileBlock* fb = Open("AP");
    ASSERT_NE(fb, nullptr);
    bool failed = false;
    files.before = [&](const FileCall& call) {
      if (failed || call.op != Op::kWrite || call.file != c.file || call.offset != c.offset) return 0u;
      failed = true;
      return kDiskFull;
    };
    IsamLockFileBlock(fb);
    std::int32_t n = 0;
    std::vector<std::uint8_t> rec(100, 2);
    for (int i = 0; i < 3; ++i) {
      IsamAddRecord(fb, n, rec.data(), rec.size());
      IsamAddKey(fb, 1, n, "NEW" + std::to_string(i));
      IsamAddKey(fb, 2, n, "NEW");
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    IsamUnlockFileBlock(fb);
    EXPECT_EQ(IsamErrorCode, 10075);
    ASSERT_TRUE(failed);
    IsamUnlockFileBlock(fb);
    EXPECT_EQ(IsamErrorCode, 10075) << "a failed fileblock takes no more calls";
    IsamCloseFileBlock(fb);
    EXPECT_EQ(IsamErrorCode, 10075);
    EXPECT_EQ(fb, nullptr) << "the close lets go of the fileblock all the same";
    EXPECT_EQ(ReadBytes(Base("AP") + ".DAT")[20], 1) << "the in-use mark stays";

    IsamLockFileBlock(colleague);
    EXPECT_EQ(IsamErrorCode, 10010) << "the colleague is refused, not handed a used number";
    IsamCloseFileBlock(colleague);
    EXPECT_EQ(ReadBytes(Base("AP") + ".DAT")[20], 1);
  }
}

}  // namespace

namespace {

// A batch of adds (IsamBeginBatch to the unlock) whose changed pages lie next
// to each other in the index file writes them in one request at the unlock,
// and the files come out byte for byte as the same adds made one by one
// leave them. With a pool of 500 buffers every page stays buffered; with 16
// most are written as their buffers are taken, and the runs are short.
TEST_F(MergedWritesTest, NeighbouringPagesOfABatchGoOutInOneWrite) {
  for (const int buffers : {500, 16}) {
    SCOPED_TRACE(std::to_string(buffers) + " page buffers");
    IsamExit();
    ASSERT_GT(IsamInit(2, buffers), 0);
    Create("ONE", 2322, {{10, false}, {30, true}});
    Create("BATCH", 2322, {{10, false}, {30, true}});
    FileBlock* one = Open("ONE");
    ASSERT_NE(one, nullptr);
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 400; ++i) rows.push_back({NumberKey(static_cast<int>((i * 7919u) % 100000u), 8), "NAME" + NumberKey(i % 37, 3)});
    for (std::size_t i = 0; i < 150; ++i) Add(one, rows[i], 3);
    for (std::size_t i = 150; i < rows.size(); ++i) Add(one, rows[i], 3);
    IsamCloseFileBlock(one);

    FaultFiles files;
    FileBlock* fb = Open("BATCH");
    ASSERT_NE(fb, nullptr);
    const auto batch = [&](std::size_t from, std::size_t to) {
      IsamLockFileBlock(fb);
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
      IsamBeginBatch(fb);
      for (std::size_t i = from; i < to; ++i) {
        std::int32_t n = 0;
        std::vector<std::uint8_t> rec(2322, 3);
        IsamAddRecord(fb, n, rec.data(), rec.size());
        ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
        for (int k = 1; k <= 2; ++k) {
          IsamAddKey(fb, k, n, rows[i][static_cast<std::size_t>(k - 1)]);
          ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
        }
      }
      files.calls.clear();
      IsamUnlockFileBlock(fb);
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    };
    const auto page_writes = [&] {
      int n = 0;
      for (const FileCall& c : files.calls) n += c.op == Op::kWrite && c.file == "IX" && c.offset >= fb->section_size;
      return n;
    };
    batch(0, 150);  // new pages only, all of them buffered, all changed
    if (buffers == 500) EXPECT_EQ(page_writes(), 1);
    batch(150, rows.size());  // pages read at the lock (after the other file's close), then changed
    if (buffers == 500) EXPECT_LE(page_writes(), 2);
    // With 16 buffers most changed pages left the pool during the batch; the
    // slots between them are kept beside it, so the writes run through them.
    if (buffers == 16) EXPECT_EQ(page_writes(), 1);
    IsamCloseFileBlock(fb);
    EXPECT_EQ(ReadBytes(Base("BATCH") + ".IX"), ReadBytes(Base("ONE") + ".IX"));
    EXPECT_EQ(ReadBytes(Base("BATCH") + ".DAT"), ReadBytes(Base("ONE") + ".DAT"));
  }
}

}  // namespace

// The data file: header bytes, record slots, the free chain, the in-use mark, names.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"
#include "fault_files.h"
#include "isam/names.h"

namespace {

using isam_test::EngineTest;
using isam_test::I32;
using isam_test::ReadBytes;

class DataFileTest : public EngineTest {};

TEST_F(DataFileTest, NewFileIsOneHeaderSlot) {
  KeySpecification key_spec;
  IsamCreateFileBlock(Base(), 200, 0, key_spec);
  ASSERT_TRUE(IsamSuccess);
  const auto b = ReadBytes(Base() + ".DAT");
  ASSERT_EQ(b.size(), 200u);
  EXPECT_EQ(I32(b, 0), -1);
  EXPECT_EQ(I32(b, 4), 0);
  EXPECT_EQ(I32(b, 8), 0);
  EXPECT_EQ(I32(b, 12), 200);
  EXPECT_EQ(I32(b, 16), 0);
  for (std::size_t i = 20; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
  EXPECT_FALSE(std::filesystem::exists(Base() + ".IX"));  // no keys, no index file
}

// The engine reads the record length of the data header from the caller's
// buffer and never more: a buffer shorter than that is refused before
// anything changes; a longer one gives its first L bytes. (Under the
// sanitizers a read past the heap buffer would fail the test on its own.)
TEST_F(DataFileTest, RecordBufferShorterThanTheRecordLengthIsRefused) {
  FileBlock* fb = CreateOpen(100, {});
  const auto before = ReadBytes(Base() + ".DAT");
  std::int32_t n = 0;
  for (const std::size_t size : {std::size_t{0}, std::size_t{21}, std::size_t{99}}) {
    SCOPED_TRACE(size);
    const std::vector<std::uint8_t> shorter(size, 0x5A);
    IsamAddRecord(fb, n, shorter.data(), shorter.size());
    EXPECT_EQ(IsamErrorCode, 10010);
    EXPECT_EQ(IsamSlotsInUse(fb), 0);
    EXPECT_EQ(ReadBytes(Base() + ".DAT"), before);  // not even the in-use mark
  }
  std::vector<std::uint8_t> longer(150, 0);
  std::fill(longer.begin() + 100, longer.end(), 0x5A);
  IsamAddRecord(fb, n, longer.data(), longer.size());
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  IsamCloseFileBlock(fb);
  const auto after = ReadBytes(Base() + ".DAT");
  ASSERT_EQ(after.size(), 200u);
  EXPECT_EQ(std::count(after.begin() + 100, after.end(), 0x5A), 0);
}

// A disk that fills up in the middle of a record: the write of the appended
// record stores part of it and fails (or fails at once). The file is cut back
// to whole slots, the number taken back, and the next add appends there.
class ShortWrites final : public isam_test::FaultFiles {
 public:
  std::size_t stored = 0;  // bytes of the failing write that reach the file
  bool armed = false;
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override {
    if (!armed || n != 100) return FaultFiles::WriteAt(h, offset, data, n, done);
    armed = false;
    FaultFiles::WriteAt(h, offset, data, stored, done);
    return platform::kDiskFull;
  }
};

// A failed append is cut back to whole slots, and from then on the fileblock
// takes nothing more: the next add fails without writing, and the close
// leaves the in-use mark, so that the next program refuses the file until the
// repair has rebuilt it.
TEST_F(DataFileTest, FailedAppendIsCutBackToWholeSlotsAndTheFileBlockTakesNoMore) {
  for (const std::size_t stored : {std::size_t{0}, std::size_t{1}, std::size_t{60}, std::size_t{99}}) {
    SCOPED_TRACE(stored);
    ShortWrites files;
    FileBlock* fb = CreateOpen(100, {});
    std::vector<std::uint8_t> rec(100, 0);
    std::int32_t n = 0;
    for (int i = 0; i < 3; ++i) IsamAddRecord(fb, n, rec.data(), rec.size());
    files.stored = stored;
    files.armed = true;
    IsamAddRecord(fb, n, rec.data(), rec.size());
    EXPECT_FALSE(IsamSuccess);
    EXPECT_NE(IsamErrorCode, 0);
    EXPECT_EQ(std::filesystem::file_size(Base() + ".DAT"), 400u);
    files.armed = false;
    IsamAddRecord(fb, n, rec.data(), rec.size());
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(IsamErrorCode, isam::kWriteError);
    IsamCloseFileBlock(fb);
    EXPECT_EQ(IsamErrorCode, isam::kWriteError);
    EXPECT_EQ(fb, nullptr);
    const auto bytes = ReadBytes(Base() + ".DAT");
    ASSERT_EQ(bytes.size(), 400u);
    EXPECT_EQ(bytes[20], 1) << "the in-use mark stays";
  }
}

TEST_F(DataFileTest, FreeChainIsLastInFirstOut) {
  FileBlock* fb = CreateOpen(30, {});
  std::vector<std::uint8_t> rec(30, 0);
  std::int32_t n = 0;
  for (int i = 1; i <= 10; ++i) {
    rec[4] = static_cast<std::uint8_t>(i);
    IsamAddRecord(fb, n, rec.data(), rec.size());
    ASSERT_EQ(n, i);
  }
  IsamDeleteRecord(fb, 5);
  IsamDeleteRecord(fb, 9);
  ASSERT_TRUE(IsamSuccess);
  IsamCloseFileBlock(fb);
  auto b = ReadBytes(Base() + ".DAT");
  ASSERT_EQ(b.size(), 11u * 30);
  EXPECT_EQ(I32(b, 0), 9);         // head
  EXPECT_EQ(I32(b, 4), 2);         // count
  EXPECT_EQ(I32(b, 8), 10);        // slots in use
  EXPECT_EQ(b[20], 0);             // closed properly
  EXPECT_EQ(I32(b, 9 * 30), 5);    // record 9 links to 5
  EXPECT_EQ(I32(b, 5 * 30), -1);   // record 5 ends the chain
  EXPECT_EQ(b[5 * 30 + 4], 5);     // the rest of a freed record stays

  IsamOpenFileBlock(fb, Base(), false, false, false, false);
  IsamAddRecord(fb, n, rec.data(), rec.size());
  EXPECT_EQ(n, 9);
  IsamAddRecord(fb, n, rec.data(), rec.size());
  EXPECT_EQ(n, 5);
  IsamAddRecord(fb, n, rec.data(), rec.size());
  EXPECT_EQ(n, 11);
  IsamCloseFileBlock(fb);
}

// A broken free chain: the open reads the head and its first link and
// refuses a chain broken there (10010) before anything is written; a link
// further down is met by the allocation that follows it (10170).
TEST_F(DataFileTest, BrokenFreeChainIsRefused) {
  FileBlock* fb = CreateOpen(30, {});
  std::vector<std::uint8_t> rec(30, 0);
  std::int32_t n = 0;
  for (int i = 0; i < 4; ++i) IsamAddRecord(fb, n, rec.data(), rec.size());
  IsamDeleteRecord(fb, 2);
  IsamDeleteRecord(fb, 3);  // head 3 -> 2 -> -1
  IsamCloseFileBlock(fb);
  struct Damage {
    const char* name;
    std::size_t at;
    std::int32_t value;
    std::int32_t code;
  };
  const Damage cases[] = {
      {"first link of -2", 3 * 30, -2, 10010},
      {"first link above slots", 3 * 30, 7, 10010},
      {"first link of 0", 3 * 30, 0, 10010},
      {"first link to the head itself", 3 * 30, 3, 10010},
      {"head above slots", 0, 9, 10010},
      {"head 0", 0, 0, 10010},
      {"count 0 with a head", 4, 0, 10010},
      {"negative slot count", 8, -3, 10010},
      {"second link of -2", 2 * 30, -2, 10170},
      {"second link above slots", 2 * 30, 7, 10170},
      {"second link of 0", 2 * 30, 0, 10170},
  };
  const auto sound = ReadBytes(Base() + ".DAT");
  for (const auto& c : cases) {
    auto b = sound;
    for (int i = 0; i < 4; ++i) b[c.at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.value) >> (8 * i));
    isam_test::WriteBytes(Base() + ".DAT", b);
    IsamOpenFileBlock(fb, Base(), false, false, false, false);
    if (c.code == 10010) {
      EXPECT_EQ(IsamErrorCode, c.code) << c.name;
      EXPECT_EQ(fb, nullptr);
      EXPECT_EQ(ReadBytes(Base() + ".DAT"), b) << c.name;
      continue;
    }
    ASSERT_TRUE(IsamSuccess) << c.name;
    IsamAddRecord(fb, n, rec.data(), rec.size());
    EXPECT_EQ(n, 3) << c.name;
    IsamAddRecord(fb, n, rec.data(), rec.size());
    EXPECT_EQ(IsamErrorCode, c.code) << c.name;
    IsamDeleteRecord(fb, 1);  // still usable afterwards
    EXPECT_TRUE(IsamSuccess) << c.name;
    IsamCloseFileBlock(fb);
  }
}

TEST_F(DataFileTest, InUseMarkStopsTheNextOpen) {
  FileBlock* fb = CreateOpen(30, {});
  std::vector<std::uint8_t> rec(30, 0);
  std::int32_t n = 0;
  IsamAddRecord(fb, n, rec.data(), rec.size());
  EXPECT_EQ(isam_test::HeldBytes(fb->data).at(20), 1);  // written at the first change
  // A second handle sees the mark while the first still holds the file: the
  // process that would have died.
  IsamCloseFileBlock(fb);
  auto b = ReadBytes(Base() + ".DAT");
  b[20] = 1;
  isam_test::WriteBytes(Base() + ".DAT", b);
  IsamOpenFileBlock(fb, Base(), false, false, false, false);
  EXPECT_EQ(IsamErrorCode, 10010);
  EXPECT_EQ(fb, nullptr);
}

TEST_F(DataFileTest, RecordOperationsStatus) {
  FileBlock* fb = CreateOpen(30, {});
  std::vector<std::uint8_t> rec(30, 0);
  std::int32_t n = 0;
  IsamAddRecord(fb, n, rec.data(), rec.size());
  EXPECT_EQ(n, 1);
  EXPECT_EQ(isam_test::HeldBytes(fb->data).size(), 60u);
  IsamDeleteRecord(fb, 0);
  EXPECT_EQ(IsamErrorCode, 10135);
  IsamDeleteRecord(fb, 2);
  EXPECT_EQ(IsamErrorCode, 10135);
  IsamDeleteRecord(fb, 1);
  EXPECT_TRUE(IsamSuccess);
  EXPECT_EQ(IsamErrorCode, 0);
  IsamCloseFileBlock(fb);
}

TEST(FileNames, BaseNameRules) {
  struct Case {
    const char* base;
    const char* data;
    const char* index;
    const char* dialog;
  };
  const Case cases[] = {
      {"APFILE01", "APFILE01.DAT", "APFILE01.IX", "APFILE01.DIA"},
      {"APFILE01;APINDEX", "APFILE01.DAT", "APINDEX.IX", "APFILE01.DIA"},
      {"A;B;C", "A.DAT", "B.IX", "A.DIA"},
      {"FOO.BAK", "FOO.DAT", "FOO.IX", "FOO.DIA"},
      {"/x/A.B/APFILE01", "/x/A.B/APFILE01.DAT", "/x/A.B/APFILE01.IX", "/x/A.B/APFILE01.DIA"},
  };
  for (const auto& c : cases) {
    const auto names = isam::SplitBaseName(c.base);
    EXPECT_EQ(names.data, c.data) << c.base;
    EXPECT_EQ(names.index, c.index) << c.base;
    EXPECT_EQ(names.dialog, c.dialog) << c.base;
  }
  const std::string long_base(63, 'X');
  EXPECT_EQ(isam::BuildFileName(long_base, "DAT"), long_base + ".");
  EXPECT_EQ(isam::BuildFileName(std::string(70, 'Y'), "IX").size(), 64u);
}

}  // namespace

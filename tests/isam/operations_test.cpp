// Key operations, lookups, the life cycle and their status codes.
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.h"
#include "isam/page_pool.h"

namespace {

using isam_test::EngineTest;
using isam_test::ReadBytes;

// Each test here starts from a single-user engine with 64 page buffers and a new empty folder,
// both supplied by the base class and taken down after the test. Keys are mostly added with
// invented record numbers: an index stores the number it is given, so no data record has to exist.
class OperationsTest : public EngineTest {};

TEST_F(OperationsTest, DuplicatesAndUniqueKeys) {
  FileBlock* fb = CreateOpen(30, {{10, false}, {10, true}});
  IsamAddKey(fb, 1, 5, "ABC");
  EXPECT_TRUE(IsamSuccess);
  IsamAddKey(fb, 1, 6, "ABC");
  EXPECT_EQ(IsamErrorCode, 10230);
  IsamAddKey(fb, 2, 9, "ABC");
  IsamAddKey(fb, 2, 4, "ABC");
  EXPECT_TRUE(IsamSuccess);
  // Even an index that allows duplicates refuses the same key with the same record number; only
  // the pair has to be unique.
  IsamAddKey(fb, 2, 4, "ABC");
  EXPECT_EQ(IsamErrorCode, 10230);
  std::int32_t n = 0;
  // Among equal keys the lowest record number comes first, so 4 is found although 9 was added
  // before it.
  IsamFindKey(fb, 2, n, "ABC");
  EXPECT_TRUE(IsamSuccess);
  EXPECT_EQ(n, 4);
  // A lookup needs the whole key: "AB" does not match the stored "ABC".
  IsamFindKey(fb, 2, n, "AB");
  EXPECT_EQ(IsamErrorCode, 10200);
  IsamFindKey(fb, 1, n, "ABC");
  EXPECT_EQ(n, 5);
  // Without duplicates the record number takes no part in a delete.
  IsamDeleteKey(fb, 1, 77, "ABC");
  EXPECT_TRUE(IsamSuccess);
  // With duplicates the number is part of the entry. Only 9 and 4 are stored under "ABC", so 77
  // finds nothing to delete.
  IsamDeleteKey(fb, 2, 77, "ABC");
  EXPECT_EQ(IsamErrorCode, 10220);
  IsamCloseFileBlock(fb);
}

TEST_F(OperationsTest, KeyOrderIsBytewiseShorterFirst) {
  FileBlock* fb = CreateOpen(30, {{10, true}});
  // Bytes compare as unsigned values: 0xA1 (161) sorts after "z" (122), where a signed comparison
  // would put it first. The two SMITH entries are added as 40, 12 and must be listed as 12, 40.
  const std::pair<std::string, int> adds[] = {{"ABD", 1}, {"\xA1", 2}, {"ABC", 3}, {"z", 4}, {"AB", 5},
                                              {"SMITH", 40}, {"SMITH", 12}};
  for (const auto& [k, n] : adds) IsamAddKey(fb, 1, n, k);
  const auto list = List(fb, 1);
  const std::vector<std::pair<std::string, std::int32_t>> expected = {
      {"AB", 5}, {"ABC", 3}, {"ABD", 1}, {"SMITH", 12}, {"SMITH", 40}, {"z", 4}, {"\xA1", 2}};
  EXPECT_EQ(list, expected);
  IsamCloseFileBlock(fb);
}

TEST_F(OperationsTest, FailingOperationsSetTheirCodes) {
  FileBlock* fb = CreateOpen(30, {{10, false}});
  std::int32_t n = 0;
  struct Case {
    const char* name;
    std::function<void()> op;
    std::int32_t code;
  };
  // The long key has 11 characters for an index of 10. Only the add reports the length; find and
  // delete answer with their ordinary not-found codes.
  const Case cases[] = {
      {"find in an empty index", [&] { IsamFindKey(fb, 1, n, "X"); }, 10200},
      {"key longer than the index", [&] { IsamAddKey(fb, 1, 1, "ABCDEFGHIJK"); }, 10125},
      {"long key is not found", [&] { IsamFindKey(fb, 1, n, "ABCDEFGHIJK"); }, 10200},
      {"long key is not deleted", [&] { IsamDeleteKey(fb, 1, 1, "ABCDEFGHIJK"); }, 10220},
      {"key number 0", [&] { IsamAddKey(fb, 0, 1, "A"); }, 10164},
      {"key number above K", [&] { IsamFindKey(fb, 2, n, "A"); }, 10164},
      {"no fileblock", [&] { IsamAddKey(nullptr, 1, 1, "A"); }, 10445},
      {"record 0", [&] { IsamDeleteRecord(fb, 0); }, 10135},
  };
  for (const auto& c : cases) {
    c.op();
    EXPECT_FALSE(IsamSuccess) << c.name;
    EXPECT_EQ(IsamErrorCode, c.code) << c.name;
    IsamAddKey(fb, 1, 1, "OK");  // any success resets the code
    EXPECT_EQ(IsamErrorCode, 0) << c.name;
    // Empties the index again. The next case may need it empty, and a second "OK" would be refused
    // as a duplicate.
    IsamDeleteKey(fb, 1, 1, "OK");
  }
  IsamCloseFileBlock(fb);
  FileBlock* none = nullptr;
  IsamCloseFileBlock(none);
  EXPECT_EQ(IsamErrorCode, 10445);
}

TEST_F(OperationsTest, ReadOnlyFileBlockRefusesWrites) {
  FileBlock* fb = CreateOpen(30, {{10, false}});
  IsamCloseFileBlock(fb);
  IsamOpenFileBlock(fb, Base(), true, false, false, false);
  ASSERT_TRUE(IsamSuccess);
  std::int32_t n;
  const std::string record(30, '\0');
  IsamAddRecord(fb, n, record.data(), record.size());
  EXPECT_EQ(IsamErrorCode, 10065);
  IsamCloseFileBlock(fb);
}

// A plain test without the fixture, because the fixture would already have started the engine. The
// steps build on each other: both refused inits leave the engine stopped, which is why the create
// then fails with 10455.
TEST(EngineLifeCycle, InitAndExit) {
  EXPECT_EQ(IsamInit(2, 7), 0);
  EXPECT_EQ(IsamErrorCode, 10451);
  EXPECT_EQ(IsamInit(1, 50), 0);
  EXPECT_EQ(IsamErrorCode, 10310);
  KeySpecification key_spec;
  IsamCreateFileBlock("/tmp/never", 30, 0, key_spec);
  EXPECT_EQ(IsamErrorCode, 10455);
  isam::SetPageBufferLimit(300);
  // The result is the number of buffers granted, here cut from 500 to the limit of 300.
  EXPECT_EQ(IsamInit(2, 500), 300);
  isam::SetPageBufferLimit(-1);
  EXPECT_EQ(IsamInit(0, 500), 0);
  EXPECT_EQ(IsamErrorCode, 10450);
  IsamExit();
  EXPECT_TRUE(IsamSuccess);
  IsamExit();
  EXPECT_EQ(IsamErrorCode, 10455);
}

TEST_F(OperationsTest, CreateChecksItsArguments) {
  KeySpecification key_spec;
  IsamCreateFileBlock(Base(), 20, 0, key_spec);
  EXPECT_EQ(IsamErrorCode, 10020);
  // 21 bytes is the shortest record accepted, the size of the header at the start of the data
  // file. A fileblock without any index is allowed.
  IsamCreateFileBlock(Base(), 21, 0, key_spec);
  EXPECT_TRUE(IsamSuccess);
  key_spec.Set(1, 10, false);
  key_spec.Set(2, 0, false);
  key_spec.Set(3, 10, false);
  IsamCreateFileBlock(Base("BAD"), 30, 3, key_spec);
  EXPECT_EQ(IsamErrorCode, 10055);
  EXPECT_FALSE(std::filesystem::exists(Base("BAD") + ".DAT"));
  EXPECT_FALSE(std::filesystem::exists(Base("BAD") + ".IX"));
  // The specification still holds the zero length of key 2, yet the code is the one for too many
  // keys: the count is judged before the lengths.
  IsamCreateFileBlock(Base("BAD"), 30, 101, key_spec);
  EXPECT_EQ(IsamErrorCode, 10050);
}

TEST_F(OperationsTest, DamagedHeadersAreRefusedAtOpen) {
  FileBlock* fb = CreateOpen(30, {{10, false}});
  IsamCloseFileBlock(fb);
  const auto sound = ReadBytes(Base() + ".IX");
  struct Case {
    const char* name;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
    std::int32_t code;
  };
  // Numbers are little-endian. A page size must equal 6 + 62 * (key length + 9), so a key length
  // of 10 gives 1184 (0x04A0). 1185 fits no length, while the next two sizes fit lengths just
  // outside 1 to 100.
  const Case cases[] = {
      {"items per page 63", 26, {63, 0}, 10122},
      {"page size 1185", 12, {0xA1, 0x04, 0, 0}, 10120},
      {"key length 0", 12, {0x34, 0x02, 0, 0}, 10121},    // 6 + 62 * 9
      {"key length 101", 12, {0xAA, 0x1A, 0, 0}, 10121},  // 6 + 62 * 110
      {"negative pages in use", 8, {0xFF, 0xFF, 0xFF, 0xFF}, 10010},
  };
  for (const auto& c : cases) {
    // Starts from the sound bytes each time, so that a case shows only its own damage.
    auto b = sound;
    std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + static_cast<long>(c.at));
    isam_test::WriteBytes(Base() + ".IX", b);
    IsamOpenFileBlock(fb, Base(), false, false, false, false);
    EXPECT_EQ(IsamErrorCode, c.code) << c.name;
    EXPECT_EQ(fb, nullptr) << c.name;
  }
  auto b = sound;
  b[26] = 0;  // items per page 0 is read as 62
  b[27] = 0;
  isam_test::WriteBytes(Base() + ".IX", b);
  IsamOpenFileBlock(fb, Base(), false, false, false, false);
  EXPECT_TRUE(IsamSuccess);
  IsamCloseFileBlock(fb);
}

TEST_F(OperationsTest, DamagedPagesFailWithoutCrashing) {
  FileBlock* fb = CreateOpen(30, {{10, false}});
  // 100 keys do not fit in one page of 62 items, so the tree gets a root above its leaves, which
  // the child cases need.
  for (int i = 1; i <= 100; ++i) IsamAddKey(fb, 1, i, isam_test::NumberKey(i));
  IsamCloseFileBlock(fb);
  const auto sound = ReadBytes(Base() + ".IX");
  const std::size_t page = 1184;
  struct Case {
    const char* name;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
  };
  const int root = isam_test::I32(sound, 16);
  // Page numbers count from the header section as 0, so a page lies at its number times the page
  // size.
  const std::size_t root_at = static_cast<std::size_t>(root) * page;
  // A page starts with a two-byte item count and a four-byte first child, with the items from byte
  // 6. In an item the key length byte follows eight bytes, hence 6 + 8.
  const Case cases[] = {
      {"item count 63", page, {63, 0}},
      {"child beyond the file", root_at + 2, {0x40, 0, 0, 0}},
      {"child points at its parent", root_at + 2, {static_cast<std::uint8_t>(root), 0, 0, 0}},
      {"key length byte above 10", page + 6 + 8, {11}},
  };
  for (const auto& c : cases) {
    auto b = sound;
    std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + static_cast<long>(c.at));
    isam_test::WriteBytes(Base() + ".IX", b);
    IsamOpenFileBlock(fb, Base(), false, false, false, false);
    // The open must succeed: this damage lies outside the header and shows only when the page is
    // used.
    ASSERT_TRUE(IsamSuccess) << c.name;
    std::int32_t n;
    // Keys 1 and 0 are the lowest, so both calls go down through the first child, where the damage
    // was put.
    IsamFindKey(fb, 1, n, isam_test::NumberKey(1));
    // Kept because the add overwrites the status, and either of the two calls may be the one that
    // reports the damage.
    const std::int32_t find_code = IsamErrorCode;
    IsamAddKey(fb, 1, 500, isam_test::NumberKey(0));
    EXPECT_TRUE(find_code == 10010 || find_code == 10170 || IsamErrorCode == 10010 || IsamErrorCode == 10170)
        << c.name << " " << find_code << " " << IsamErrorCode;
    IsamCloseFileBlock(fb);
  }
}

}  // namespace

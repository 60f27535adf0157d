// A vendor file whose headers do not fit its files is refused when the
// importer opens it: exit 3 with 10010, no "done", and not a byte of the
// data or index file changed. Files as other programs of the suite may leave
// them (an index file with sections beyond its pages, a data file with one
// slot more than its header counts) still open and take new vendors.
//
// Each case starts from a copy of one sound company of 300 vendors and makes
// one named change to "APFILE01".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/text.h"
#include "tests/reliability/company_run.h"
#include "tests/support/cli_language.h"

namespace reliability {
namespace {

// Bytes in one slot of the data file. Slot n starts at n * kRecord, so slot 5 starts at 11610; the
// fields poked at offsets 0 to 16 lie at the front of slot 0.
constexpr std::int64_t kRecord = 2322;
// A section holds one page of key 1 followed by one page of key 2, 3608 bytes together. The
// headers of both keys sit in section 0, at offsets 0 and 1184.
constexpr std::int64_t kSection = 1184 + 2424;  // key 1 of 10 bytes, key 2 of 30
constexpr std::int64_t kKey2Header = 1184;

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
// Overwrites four bytes in place, low byte first: 4644 is 0x1224 and is stored as 24 12 00 00. The
// file keeps its length, because at() throws for an offset beyond the end instead of extending it.
void PokeI32(const fs::path& path, std::int64_t at, std::int32_t value) {
  std::string bytes = ReadBytes(path);
  for (int i = 0; i < 4; ++i)
    bytes.at(static_cast<std::size_t>(at + i)) = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
  WriteBytes(path, bytes);
}
void PokeByte(const fs::path& path, std::int64_t at, std::uint8_t value) {
  std::string bytes = ReadBytes(path);
  bytes.at(static_cast<std::size_t>(at)) = static_cast<char>(value);
  WriteBytes(path, bytes);
}
std::int32_t ReadI32(const fs::path& path, std::int64_t at) {
  const std::string bytes = ReadBytes(path);
  std::uint32_t v = 0;
  // The step through unsigned char matters: where char is signed, a byte of 0x80 or more would
  // otherwise be sign-extended and set the higher bits of v.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(bytes.at(static_cast<std::size_t>(at + i)))} << (8 * i);
  return static_cast<std::int32_t>(v);
}
// Adds `by` to the item count of key `header`'s root page.
void ChangeRootCount(const fs::path& ix, std::int64_t header, int by) {
  // Offset 16 of a key's header holds the number of its root page. The page lies in the section of
  // that number, at the same offset as the header in section 0: root 2 of key 2 is at 2 * 3608 +
  // 1184 = 8400. Its first byte is the item count.
  const std::int64_t root = ReadI32(ix, header + 16);
  const std::int64_t at = root * kSection + header;
  const std::string bytes = ReadBytes(ix);
  const int count = static_cast<unsigned char>(bytes.at(static_cast<std::size_t>(at)));
  // The sum is cut to one byte, so adding the negated count gives 0 even if the caller read the
  // count as a signed char: 200 reads as -56, and 200 + 56 = 256 becomes 0.
  PokeByte(ix, at, static_cast<std::uint8_t>(count + by));
}
// A negative `by` works although file_size is unsigned: the addition wraps round to the smaller
// size. Bytes gained by growing read as zero.
void Resize(const fs::path& path, std::int64_t by) { fs::resize_file(path, fs::file_size(path) + by); }

// Codes are the prefix and a number from 1000 up, so 300 with "D" gives D1000 to D1299, without
// duplicates. A different prefix gives codes that can't collide with these.
std::vector<SheetRow> Vendors(const char* prefix, int count) {
  std::vector<SheetRow> rows;
  for (int n = 0; n < count; ++n) {
    const std::string code = prefix + std::to_string(1000 + n);
    rows.push_back({code, "vendor " + code});
  }
  return rows;
}

// One change to a fresh copy of the company. `apply` gets both paths and may use just one; values
// it reads from a file are read when it runs, not when the list is built.
struct Damage {
  const char* name;
  std::function<void(const fs::path& dat, const fs::path& ix)> apply;
};

// The cases that point a free head at a page or record also put 1 at offset 4 of the same header.
// Those for key 2 add kKey2Header to the offsets used for key 1.
const std::vector<Damage>& Refused() {
  static const std::vector<Damage> cases = {
      {"record length 21", [](auto& dat, auto&) { PokeI32(dat, 12, 21); }},
      {"record length 100", [](auto& dat, auto&) { PokeI32(dat, 12, 100); }},
      {"record length 2323", [](auto& dat, auto&) { PokeI32(dat, 12, 2323); }},
      {"record length 6000", [](auto& dat, auto&) { PokeI32(dat, 12, 6000); }},
      {"record length 2147483647", [](auto& dat, auto&) { PokeI32(dat, 12, 2147483647); }},
      // Twice the length over half the slots: the data file's size still fits.
      {"record length 4644, slots 149", [](auto& dat, auto&) { PokeI32(dat, 12, 4644); PokeI32(dat, 8, 149); }},
      {"0 keys", [](auto& dat, auto&) { PokeI32(dat, 16, 0); }},
      {"1 key", [](auto& dat, auto&) { PokeI32(dat, 16, 1); }},
      {"record free head 0", [](auto& dat, auto&) { PokeI32(dat, 0, 0); }},
      {"record free head 5 (a live record)", [](auto& dat, auto&) { PokeI32(dat, 0, 5); PokeI32(dat, 4, 1); }},
      {"record free head 99999", [](auto& dat, auto&) { PokeI32(dat, 0, 99999); PokeI32(dat, 4, 1); }},
      {"slots in use 10 of 300", [](auto& dat, auto&) { PokeI32(dat, 8, 10); }},
      {"slots in use 298 of 300", [](auto& dat, auto&) { PokeI32(dat, 8, 298); }},
      {"data file cut by one byte", [](auto& dat, auto&) { Resize(dat, -1); }},
      {"index cut to its first section", [](auto&, auto& ix) { fs::resize_file(ix, kSection); }},
      {"index cut by half a section", [](auto&, auto& ix) { Resize(ix, -kSection / 2); }},
      {"index cut by one byte", [](auto&, auto& ix) { Resize(ix, -1); }},
      {"key 1 root 0", [](auto&, auto& ix) { PokeI32(ix, 16, 0); }},
      {"key 2 root 0", [](auto&, auto& ix) { PokeI32(ix, kKey2Header + 16, 0); }},
      {"key 1 free head 1 (a page in the tree)", [](auto&, auto& ix) { PokeI32(ix, 0, 1); PokeI32(ix, 4, 1); }},
      {"key 2 free head 99999", [](auto&, auto& ix) { PokeI32(ix, kKey2Header, 99999); PokeI32(ix, kKey2Header + 4, 1); }},
      {"data file missing", [](auto& dat, auto&) { fs::remove(dat); }},
      // Key descriptors the program knows better than the header.
      {"key 1 allows duplicates", [](auto&, auto& ix) { PokeByte(ix, 20, 1); }},
      {"key 2 allows no duplicates", [](auto&, auto& ix) { PokeByte(ix, kKey2Header + 20, 0); }},
      // Headers that would have the next add write over a live vendor.
      {"slots in use 299 of 300", [](auto& dat, auto&) { PokeI32(dat, 8, 299); }},
      {"record free head 5, a live record that starts like a freed one", [](auto& dat, auto&) {
         PokeI32(dat, 0, 5);
         PokeI32(dat, 4, 1);
         // Makes live slot 5 begin with FF FF FF FF. Without this line the case would equal the
         // earlier one with free head 5, and a check of the slot's first four bytes alone would be
         // enough to pass.
         PokeI32(dat, 5 * kRecord, -1);
       }},
      // Counts that the first operation would meet only after writing.
      {"key 1 pages in use one too few", [](auto&, auto& ix) { PokeI32(ix, 8, ReadI32(ix, 8) - 1); }},
      {"key 2 pages in use one too few",
       [](auto&, auto& ix) { PokeI32(ix, kKey2Header + 8, ReadI32(ix, kKey2Header + 8) - 1); }},
      {"key 1 root holds one item more", [](auto&, auto& ix) { ChangeRootCount(ix, 0, 1); }},
      {"key 2 root holds one item more", [](auto&, auto& ix) { ChangeRootCount(ix, kKey2Header, 1); }},
      {"key 1 root holds no item", [](auto&, auto& ix) { ChangeRootCount(ix, 0, -static_cast<int>(ReadBytes(ix).at(static_cast<std::size_t>(ReadI32(ix, 16) * kSection)))); }},
  };
  return cases;
}

// These changes affect file length alone: 3608 bytes more in the index, or 2322 or 1161 more in
// the data file. The headers keep their values, so the extra bytes lie beyond what they count.
const std::vector<Damage>& Accepted() {
  static const std::vector<Damage> cases = {
      {"index file a section longer", [](auto&, auto& ix) { Resize(ix, kSection); }},
      {"data file one slot longer", [](auto& dat, auto&) { Resize(dat, kRecord); }},
      {"data file half a slot longer", [](auto& dat, auto&) { Resize(dat, kRecord / 2); }},
  };
  return cases;
}

class DamagedHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Outcome first = scratch_.Import(scratch_.WriteSheet("first.csv", Vendors("D", 300)), "first");
    ASSERT_EQ(first.status, 0) << first.err;
    // The copy is taken after the first import has succeeded and before any damage. If that import
    // fails, the fatal assertion ends SetUp and the test body doesn't run.
    fs::copy(Company(), scratch_.Path("sound"), fs::copy_options::recursive);
    sheet_ = scratch_.WriteSheet("more.csv", Vendors("N", 20));
  }
  fs::path Company() const { return scratch_.Company(); }
  fs::path Dat() const { return Company() / "APFILE01.DAT"; }
  fs::path Ix() const { return Company() / "APFILE01.IX"; }
  // Puts the sound company back so that changes don't add up from case to case. The folder has to
  // go first: fs::copy with just the recursive option reports an error for a file that already
  // exists.
  void Restore() {
    fs::remove_all(Company());
    fs::copy(scratch_.Path("sound"), Company(), fs::copy_options::recursive);
  }

  Scratch scratch_;
  // Written once and used for all cases. Its N codes are absent from the sound company, so a run
  // that succeeds adds all 20.
  fs::path sheet_;
};

TEST_F(DamagedHeaderTest, ADamagedVendorFileIsRefusedBeforeAnythingIsWritten) {
  for (const Damage& damage : Refused()) {
    SCOPED_TRACE(damage.name);
    Restore();
    damage.apply(Dat(), Ix());
    // Compared apart from the bytes for the case that removes the data file: a refused import must
    // not create a new one.
    const bool had_data = fs::exists(Dat());
    // Taken after the damage and before the run, so the comparison below shows what the importer
    // did and not what the case did.
    const std::string data = ReadBytes(Dat()), index = ReadBytes(Ix());
    const Outcome run = scratch_.Import(sheet_, "damaged");
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.err.find("10010"), std::string::npos) << run.err;
    EXPECT_FALSE(test_support::SaysDone(run.err)) << run.err;
    EXPECT_EQ(fs::exists(Dat()), had_data);
    // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both files, each
    // some 700 KB for 300 records.
    EXPECT_TRUE(ReadBytes(Dat()) == data) << "the data file changed";
    EXPECT_TRUE(ReadBytes(Ix()) == index) << "the index file changed";
  }
}

TEST_F(DamagedHeaderTest, FilesOtherProgramsMayLeaveStillOpen) {
  for (const Damage& leftover : Accepted()) {
    SCOPED_TRACE(leftover.name);
    Restore();
    leftover.apply(Dat(), Ix());
    const Outcome run = scratch_.Import(sheet_, "leftover");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::optional<Summary> summary = ParseSummary(run.out);
    // Fatal, unlike the checks around it, because the next line dereferences the optional.
    ASSERT_TRUE(summary.has_value()) << run.out;
    EXPECT_EQ(summary->added, 20);
    // 300 vendors of the first import and 20 of this one: a new record that took the slot of an
    // old one would show here or in the faults below.
    EXPECT_EQ(VendorCodes(Company()).size(), 320u);
    for (const std::string& fault : VendorFileFaults(Company())) ADD_FAILURE() << fault;
  }
}

}  // namespace
}  // namespace reliability

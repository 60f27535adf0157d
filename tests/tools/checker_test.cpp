// The fileblock checker against fileblocks built byte by byte: a sound one with
// two-level trees, and damaged variants that each differ from it in one named
// way and must give a fault naming the place.
#include "isam/checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>

#include "tests/support/native_path.h"
#include "tests/tools/fileblock_builder.h"

namespace {

using fixture::BlockShape;
using fixture::Entry;
using fixture::ItemShape;
using fixture::KeyShape;
using fixture::Page;
using fixture::PageShape;

// Formats one int through a printf pattern such as "V%04d", so 7 gives "V0007". The buffer holds
// 15 characters and the terminator. snprintf cuts a longer result instead of overrunning, so a
// pattern giving more than 15 characters would yield wrong keys without an error.
std::string Number(const char* format, int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, n);
  return buffer;
}

// Key 1: "V0001".."V0097" for records 1..97, unique.
std::vector<Entry> UniqueEntries() {
  std::vector<Entry> entries;
  // The zero padding makes byte order equal record order: V0009 sorts before V0010. The entries
  // are therefore already in tree order without a sort, and entry i names record i + 1.
  for (int r = 1; r <= 97; ++r) entries.push_back(Entry{Number("V%04d", r), r});
  return entries;
}

// Key 2: "G0".."G2" (record mod 3) with duplicates, ordered by key, then record.
std::vector<Entry> DuplicateEntries() {
  std::vector<Entry> entries;
  // The 97 records spread as 32 for "G0" (3, 6 .. 96), 33 for "G1" (1, 4 .. 97) and 32 for "G2"
  // (2, 5 .. 95). The loop yields them in record order, so the sort below is needed before a tree
  // can be built from them.
  for (int r = 1; r <= 97; ++r) entries.push_back(Entry{Number("G%d", r % 3), r});
  // Equal keys fall back to the record number, the same order the checker demands of a key with
  // duplicates. std::string compares bytes as unsigned, which also agrees with the checker.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.record < b.record;
  });
  return entries;
}

// APFILE01: record length 40, 100 slots, records 98..100 freed (100 last);
// key 1 (length 10, unique): root page 1, leaves 2, 3, 4 of 31, 32 and 32
// items, page 5 free; key 2 (length 4, duplicates): root page 3, leaves 1, 2,
// 4 of 31, 31 and 33 items. Sections of 1184 + 812 = 1996 bytes.
BlockShape SoundBlock() {
  BlockShape block;
  block.record_length = 40;
  block.slots_in_use = 100;
  block.free_head = 100;
  block.free_count = 3;
  // Each pair is a freed record and the record it links to, so the chain runs 100, 99, 98 and ends
  // at -1. It has to start at free_head and hold free_count records, and no index entry may name
  // one of them. That is why the keys stop at record 97.
  block.free_links = {{100, 99}, {99, 98}, {98, -1}};
  KeyShape key1;
  key1.key_length = 10;
  key1.root = 1;
  key1.pages_in_use = 5;
  key1.free_head = 5;
  key1.free_count = 1;
  key1.free_links = {{5, -1}};
  key1.stored = 97;
  // The second list gives the items for each leaf, the third the page numbers with the root first.
  // The leaves hold 31 + 32 + 32 = 95 entries and the root the other two as separators, 97 in all:
  // page 2 has V0001..V0031, then V0032 in the root, page 3 V0033..V0064, V0065 in the root, page
  // 4 V0066..V0097. The damage cases rely on these positions.
  key1.pages = fixture::TwoLevelTree(UniqueEntries(), {31, 32, 32}, {1, 2, 3, 4});
  KeyShape key2;
  key2.key_length = 4;
  key2.duplicates = true;
  key2.root = 3;
  key2.pages_in_use = 4;
  key2.stored = 97;
  // The root is page 3 here, so a checker that took page 1 for the root would fail. Page 1 holds
  // "G0" for records 3..93, the root "G0" for 96, page 2 "G1" for 1..91, the root "G1" for 94, and
  // page 4 "G1" for 97 followed by all 32 of "G2". Equal keys thus run across page borders.
  key2.pages = fixture::TwoLevelTree(DuplicateEntries(), {31, 31, 33}, {3, 1, 2, 4});
  block.key_specs = {key1, key2};
  return block;
}

// One section holds a page of each key, 1184 + 812 bytes, where a page is 6 + 62 x (key length +
// 9). Section 0 holds the key headers and page n begins at n x kSection. This holds only while a
// case leaves both page sizes alone.
constexpr std::int64_t kSection = 1996;
// Offset of key 2's header within section 0, right after the slot of key 1. The pokes add a
// field's offset within the header to it.
constexpr std::int64_t kKey2Slot = 1184;

// Keys count from 1, as in the fault texts. For k = 0 the subtraction wraps to a huge index, and
// at() throws instead of touching a wrong key.
KeyShape& Key(BlockShape& block, int k) { return block.key_specs.at(static_cast<std::size_t>(k) - 1); }
// The page is given by its number and the item by its place counted from 1, so the arguments can
// be read straight off the expected fault line. The result refers into the block, so assigning to
// it changes the bytes built afterwards. Replacing the key's pages ends its validity.
ItemShape& ItemOf(BlockShape& block, int k, int page, int item) {
  return Page(Key(block, k), page).items.at(static_cast<std::size_t>(item) - 1);
}

// No key builder is passed, so the entries are not compared with the contents of the records they
// name. The fixture's records therefore need not carry their keys.
isam::CheckReport CheckBytes(const std::string& data, const std::string& index) {
  return isam::CheckFileBlockBytes("APFILE01", data, index);
}

// Puts each fault on its own line for a failure message, and gives an empty string for a report
// without faults.
std::string FaultList(const isam::CheckReport& report) {
  std::string all;
  for (const std::string& fault : report.faults) all += "\n  " + fault;
  return all;
}

// ---------------------------------------------------------------------------

TEST(CheckerTest, SoundFileBlockGivesItsFacts) {
  const BlockShape block = SoundBlock();
  const isam::CheckReport report = CheckBytes(fixture::DataFileBytes(block), fixture::IndexFileBytes(block));
  // Stops the test here when the block is not sound, since the figures below would then only add
  // noise to the fault list.
  ASSERT_TRUE(report.Sound()) << report.unreadable << FaultList(report);
  EXPECT_EQ(report.data_name, "APFILE01.DAT");
  EXPECT_EQ(report.index_name, "APFILE01.IX");
  EXPECT_EQ(report.record_length, 40);
  EXPECT_EQ(report.slots_in_use, 100);
  EXPECT_EQ(report.free_records, 3);
  EXPECT_EQ(report.number_of_keys, 2);
  // Has to be an ASSERT: the two references below index into the vector.
  ASSERT_EQ(report.keys.size(), 2u);
  const isam::CheckedKey& k1 = report.keys[0];
  EXPECT_EQ(k1.key_length, 10);
  EXPECT_FALSE(k1.duplicates);
  EXPECT_EQ(k1.root, 1);
  EXPECT_EQ(k1.pages_in_use, 5);
  EXPECT_EQ(k1.free_pages, 1);
  // Four pages in the tree and one on the free chain account for the five pages in use.
  EXPECT_EQ(k1.pages_in_tree, 4);
  EXPECT_EQ(k1.keys_stored, 97);
  // The two separators in the root are entries in their own right: 95 in the leaves and 2 in the
  // root. A count of the leaves alone would give 95.
  EXPECT_EQ(k1.entries_found, 97);
  EXPECT_EQ(k1.height, 2);
  const isam::CheckedKey& k2 = report.keys[1];
  EXPECT_EQ(k2.key_length, 4);
  EXPECT_TRUE(k2.duplicates);
  EXPECT_EQ(k2.root, 3);
  EXPECT_EQ(k2.entries_found, 97);
  EXPECT_EQ(k2.height, 2);
}

// Other sound shapes: each is the sound block with one change that keeps it sound.
struct SoundCase {
  const char* name;
  // Works on a fresh SoundBlock before its bytes are built, so whatever the change leaves out
  // keeps its sound value.
  std::function<void(BlockShape&)> change;
};

class CheckerSoundTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(CheckerSoundTest, HasNoFaults) {
  BlockShape block = SoundBlock();
  GetParam().change(block);
  // With no keys the checker gets an empty index, standing for a fileblock that has no index file.
  const std::string index = block.key_specs.empty() ? std::string() : fixture::IndexFileBytes(block);
  const isam::CheckReport report = CheckBytes(fixture::DataFileBytes(block), index);
  EXPECT_TRUE(report.Sound()) << report.unreadable << FaultList(report);
}

// One root page holding the given keys in this order, for records 1, 2 ...
void SingleRootKey(BlockShape& block, bool duplicates, const std::vector<Entry>& entries) {
  // Only key 2 is rebuilt; key 1 keeps its five pages and stays sound. The records come from the
  // entries themselves, so they must lie in 1..97, clear of the free chain. Order and uniqueness
  // are not looked at here, which lets the damage cases pass in wrong orders.
  KeyShape& key = Key(block, 2);
  key.duplicates = duplicates;
  key.root = 1;
  key.pages_in_use = 1;
  key.stored = static_cast<std::int32_t>(entries.size());
  // Page number 1 with leftmost child 0, which makes the root a leaf. A root alone is exempt from
  // the minimum of 31 items, so a few entries are enough.
  key.pages = {PageShape{1, 0, {}, -1}};
  for (const Entry& e : entries) key.pages[0].items.push_back(ItemShape{e.record, 0, e.key, -1});
}

// Shapes the checker must accept although they look unusual. The key order cases fix the
// comparison: a prefix comes before the longer key ("AB" before "ABC"), and bytes count as
// unsigned, so "\xA1" (161) comes after "z" (122), where signed bytes would put it first. Equal
// keys are allowed only with the duplicates flag and rising records, as 12 and then 40.
const SoundCase kSoundCases[] = {
    {"ItemsPerPageZeroReadAs62", [](BlockShape& b) { Key(b, 2).items_per_page = 0; }},
    {"NoKeysAndNoIndexFile", [](BlockShape& b) { b.key_specs.clear(); }},
    {"NoFreeRecords",
     [](BlockShape& b) {
       // All three free chain fields change together, since a head, count or link left behind
       // would be a fault. Records 98..100 then count as used without any key naming them, and the
       // checker has to accept that too.
       b.free_head = -1;
       b.free_count = 0;
       b.free_links.clear();
     }},
    {"EmptyIndexWithAllPagesFree",
     [](BlockShape& b) {
       // Root 0 means an empty tree. All four pages in use then have to be on the free chain,
       // which runs 2, 4, 1, 3 to show that the chain need not follow page order.
       KeyShape& key = Key(b, 2);
       key.root = 0;
       key.stored = 0;
       key.pages.clear();
       key.free_head = 2;
       key.free_count = 4;
       key.free_links = {{2, 4}, {4, 1}, {1, 3}, {3, -1}};
     }},
    {"RootMayHoldFewerThan31",
     [](BlockShape& b) { SingleRootKey(b, false, {{"A", 1}, {"B", 2}, {"C", 3}}); }},
    {"PrefixFirstAndBytesUnsigned",
     [](BlockShape& b) { SingleRootKey(b, false, {{"AB", 1}, {"ABC", 2}, {"ABD", 3}, {"z", 4}, {"\xA1", 5}}); }},
    {"EmptyKeyStringFirst", [](BlockShape& b) { SingleRootKey(b, false, {{"", 1}, {"\x01", 2}}); }},
    {"DuplicatesOrderedByRecord",
     [](BlockShape& b) { SingleRootKey(b, true, {{"SMI", 12}, {"SMI", 40}, {"SMJ", 3}}); }},
    {"ShortFileOfLongRecords",
     [](BlockShape& b) {
       b.record_length = 2322;
       b.key_specs.clear();
     }},
};

// The case names become part of the test names, so gtest needs them unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Shapes, CheckerSoundTest, ::testing::ValuesIn(kSoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Damage: one named change to the description or to the bytes, and the fault
// (the exact line) that must be among the faults found.

struct DamageCase {
  const char* name;
  // Changes the description before the bytes are built, so the file is written out consistently
  // around the damage.
  std::function<void(BlockShape&)> change;
  // Changes the finished bytes, for damage the description cannot express: a cut or lengthened
  // file, a stray byte in a header slot, a single header field.
  std::function<void(std::string& data, std::string& index)> poke;
  // Compared as a whole line, so a new wording or a new number in the checker's message has to be
  // carried over here.
  const char* fault;
};

// The test calls both functions of a case without asking whether they are set. An empty
// std::function would throw, so a case that needs only one of them names this or NoPoke for the
// other.
void NoChange(BlockShape&) {}
void NoPoke(std::string&, std::string&) {}

class CheckerDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(CheckerDamageTest, IsReportedAtItsPlace) {
  BlockShape block = SoundBlock();
  GetParam().change(block);
  std::string data = fixture::DataFileBytes(block);
  std::string index = fixture::IndexFileBytes(block);
  // The poke has to come after both files are built, because building starts from the description
  // and would not contain it.
  GetParam().poke(data, index);
  const isam::CheckReport report = CheckBytes(data, index);
  // Damage is not the same as being unreadable: even a header cut short must come out as a fault,
  // with readable still true.
  EXPECT_TRUE(report.readable) << report.unreadable;
  EXPECT_FALSE(report.Sound());
  // One matching line is enough. Many kinds of damage bring further faults with them (a cut index
  // also holds too few sections), and those are deliberately not pinned down.
  EXPECT_NE(std::find(report.faults.begin(), report.faults.end(), GetParam().fault), report.faults.end())
      << "wanted: " << GetParam().fault << "\nfound:" << FaultList(report);
}

// Key 2 as root page 1 over a leaf (page 2) and an inner page 3 whose children
// (pages 4 and 5) are leaves one level deeper.
void UnevenLeaves(BlockShape& b) {
  KeyShape& key = Key(b, 2);
  key.duplicates = false;
  key.root = 1;
  key.pages_in_use = 5;
  key.stored = 95;
  // Item i names record i + 1, because record 0 is outside the valid range. The zero padding keeps
  // the keys in the order of i.
  auto item = [](int i, std::int32_t child) { return ItemShape{i + 1, child, Number("K%03d", i), -1}; };
  auto leaf = [&item](std::int32_t number, int from) {
    PageShape page{number, 0, {}, -1};
    // Each leaf gets 31 items, the minimum for a page other than the root, so the leaves
    // themselves are not at fault for being too empty.
    for (int i = from; i < from + 31; ++i) page.items.push_back(item(i, 0));
    return page;
  };
  // In key order: K000..K030 in page 2, K031 in the root, K032..K062 in page 4, K063 in page 3,
  // K064..K094 in page 5, 95 entries in all. The walk meets page 2 first and takes its depth of 2
  // as the measure, so page 4 at depth 3 is the one reported.
  key.pages = {PageShape{1, 2, {item(31, 3)}, -1}, leaf(2, 0), PageShape{3, 4, {item(63, 5)}, -1}, leaf(4, 32),
               leaf(5, 64)};
}

// Key 2 as a chain of inner pages 1..9 (page i's leftmost child is i + 1),
// each with one item whose child is a one-item leaf 10 + i.
void NineLevels(BlockShape& b) {
  KeyShape& key = Key(b, 2);
  key.duplicates = false;
  key.root = 1;
  key.pages_in_use = 19;
  key.stored = 18;
  key.pages.clear();
  for (int i = 1; i <= 9; ++i) {
    // With page 1 at level 1, page i lies at level i. Page 8 is the last one allowed, and the
    // fault is reported there, at its link to page 9, before page 9 is entered. A one-item page is
    // also below the minimum of 31; the case asks only for the depth line.
    key.pages.push_back(PageShape{i, i + 1, {ItemShape{i, 10 + i, Number("I%02d", i), -1}}, -1});
    key.pages.push_back(PageShape{10 + i, 0, {ItemShape{20 + i, 0, Number("L%02d", i), -1}}, -1});
  }
  // Closes the chain: page 10 is the leftmost child of page 9 and a leaf, so every child number in
  // the description has a page. The tree then covers pages 1..19.
  key.pages.push_back(PageShape{10, 0, {ItemShape{50, 0, "A", -1}}, -1});
}

// Each case starts again from SoundBlock, and its numbers follow from the layout there. With the
// first separator raised to V0040, page 3 begins with V0033, which is no longer above it. Lowered
// to V0030, it equals item 30 of page 2, and equal is not below. Leaves of 30, 33 and 32 items
// still add up to 95, so only the fill of page 2 is wrong. A page size of 6826 is 6 + 62 x 110,
// and 110 - 9 gives key length 101.
const DamageCase kDamageCases[] = {
    // Tree pages.
    {"BreakOrder", [](BlockShape& b) { std::swap(ItemOf(b, 1, 2, 5), ItemOf(b, 1, 2, 6)); }, NoPoke,
     "APFILE01.IX key 1 page 2 item 6: out of order"},
    {"UniqueKeyTwice",
     [](BlockShape& b) { ItemOf(b, 1, 2, 2).key = ItemOf(b, 1, 2, 1).key; }, NoPoke,
     "APFILE01.IX key 1 page 2 item 2: out of order"},
    {"DuplicatePairTwice", [](BlockShape& b) { ItemOf(b, 2, 1, 2).record = ItemOf(b, 2, 1, 1).record; }, NoPoke,
     "APFILE01.IX key 2 page 1 item 2: out of order"},
    {"DuplicatesOutOfRecordOrder",
     [](BlockShape& b) { std::swap(ItemOf(b, 2, 1, 1).record, ItemOf(b, 2, 1, 2).record); }, NoPoke,
     "APFILE01.IX key 2 page 1 item 2: out of order"},
    {"SignedByteOrder",
     [](BlockShape& b) { SingleRootKey(b, false, {{"\xA1", 1}, {"z", 2}}); }, NoPoke,
     "APFILE01.IX key 2 page 1 item 2: out of order"},
    {"LongerBeforePrefix",
     [](BlockShape& b) { SingleRootKey(b, false, {{"ABC", 1}, {"AB", 2}}); }, NoPoke,
     "APFILE01.IX key 2 page 1 item 2: out of order"},
    {"SeparatorAboveRightChild", [](BlockShape& b) { ItemOf(b, 1, 1, 1).key = "V0040"; }, NoPoke,
     "APFILE01.IX key 1 page 3 item 1: not above the separator before this page in its parent"},
    {"SeparatorBelowLeftChild", [](BlockShape& b) { ItemOf(b, 1, 1, 1).key = "V0030"; }, NoPoke,
     "APFILE01.IX key 1 page 2 item 30: not below the separator after this page in its parent"},
    {"CycleChildren", [](BlockShape& b) { ItemOf(b, 1, 1, 2).child = 1; }, NoPoke,
     "APFILE01.IX key 1 page 1 item 2: child page 1 is already part of the tree (cycle or shared page)"},
    {"SharedChild", [](BlockShape& b) { ItemOf(b, 1, 1, 2).child = 3; }, NoPoke,
     "APFILE01.IX key 1 page 1 item 2: child page 3 is already part of the tree (cycle or shared page)"},
    {"ItemCountAbove62", [](BlockShape& b) { Page(Key(b, 1), 2).count = 63; }, NoPoke,
     "APFILE01.IX key 1 page 2: item count 63 outside 1..62"},
    {"ItemCountZero", [](BlockShape& b) { Page(Key(b, 1), 4).count = 0; }, NoPoke,
     "APFILE01.IX key 1 page 4: item count 0 outside 1..62"},
    {"LeafBelowHalf",
     [](BlockShape& b) { Key(b, 1).pages = fixture::TwoLevelTree(UniqueEntries(), {30, 33, 32}, {1, 2, 3, 4}); },
     NoPoke, "APFILE01.IX key 1 page 2: item count 30 below 31 in a page other than the root"},
    {"ChildBeyondPagesInUse", [](BlockShape& b) { ItemOf(b, 1, 1, 1).child = 9; }, NoPoke,
     "APFILE01.IX key 1 page 1 item 1: child page 9 outside 1..5 (pages in use)"},
    {"NegativeChild", [](BlockShape& b) { Page(Key(b, 1), 1).p0 = -3; }, NoPoke,
     "APFILE01.IX key 1 page 1: leftmost child page -3 outside 1..5 (pages in use)"},
    {"ChildBeyondFile",
     [](BlockShape& b) {  // leaf 4 becomes page 5, free page 5 becomes 4; the last section is cut off
       // The free page and the last leaf trade numbers so that the section cut off by the poke
       // holds a tree page. The index keeps 5 x 1996 bytes, the headers and pages 1..4, while the
       // root still leads to page 5.
       KeyShape& key = Key(b, 1);
       key.pages = fixture::TwoLevelTree(UniqueEntries(), {31, 32, 32}, {1, 2, 3, 5});
       key.free_head = 4;
       key.free_links = {{4, -1}};
     },
     [](std::string&, std::string& index) { index.resize(5 * kSection); },
     "APFILE01.IX key 1 page 5: lies beyond the end of the file"},
    {"RootOutOfRange", [](BlockShape& b) { Key(b, 2).root = 7; }, NoPoke,
     "APFILE01.IX key 2 header: root page 7 outside 1..4 (pages in use)"},
    {"KeyLengthByteTooLong", [](BlockShape& b) { ItemOf(b, 1, 3, 4).length_byte = 11; }, NoPoke,
     "APFILE01.IX key 1 page 3 item 4: key length byte 11 above the key length 10"},
    {"ChildInLeaf", [](BlockShape& b) { ItemOf(b, 1, 4, 2).child = 5; }, NoPoke,
     "APFILE01.IX key 1 page 4 item 2: child page 5 in a leaf"},
    {"NoChildInInnerPage", [](BlockShape& b) { ItemOf(b, 1, 1, 2).child = 0; }, NoPoke,
     "APFILE01.IX key 1 page 1 item 2: no child page in an inner page"},
    {"LeavesAtTwoDepths", UnevenLeaves, NoPoke,
     "APFILE01.IX key 2 page 4: leaf at depth 3, other leaves at depth 2"},
    {"DeeperThan8Levels", NineLevels, NoPoke,
     "APFILE01.IX key 2 page 8: leftmost child page 9 lies deeper than 8 levels"},
    {"RecordOnFreeChain", [](BlockShape& b) { ItemOf(b, 1, 2, 3).record = 99; }, NoPoke,
     "APFILE01.IX key 1 page 2 item 3: record 99 is on the record free chain"},
    {"RecordBeyondSlots", [](BlockShape& b) { ItemOf(b, 2, 4, 1).record = 101; }, NoPoke,
     "APFILE01.IX key 2 page 4 item 1: record 101 outside 1..100 (slots in use)"},
    {"RecordZero", [](BlockShape& b) { ItemOf(b, 2, 4, 1).record = 0; }, NoPoke,
     "APFILE01.IX key 2 page 4 item 1: record 0 outside 1..100 (slots in use)"},
    // Key headers, page accounting, page free chains.
    {"WrongKeyCount", [](BlockShape& b) { Key(b, 1).stored = 98; }, NoPoke,
     "APFILE01.IX key 1 header: keys stored 98, but the tree holds 97"},
    {"NegativeHeaderCount", [](BlockShape& b) { Key(b, 2).stored = -5; }, NoPoke,
     "APFILE01.IX key 2 header: keys stored -5 is negative"},
    {"NegativeFreePages", [](BlockShape& b) { Key(b, 2).free_count = -1; }, NoPoke,
     "APFILE01.IX key 2 header: free pages -1 is negative"},
    {"NegativePagesInUse", [](BlockShape& b) { Key(b, 2).pages_in_use = -1; }, NoPoke,
     "APFILE01.IX key 2 header: pages in use -1 is negative"},
    {"DuplicatesFlagNotBoolean", NoChange, [](std::string&, std::string& index) { index[kKey2Slot + 20] = 2; },
     "APFILE01.IX key 2 header: duplicates flag 2 is neither 0 nor 1"},
    {"LostPage", [](BlockShape& b) { Key(b, 1).pages_in_use = 6; }, NoPoke,
     "APFILE01.IX key 1: pages in use 6, but the tree holds 4 and the free chain 1 (page 6 is in neither)"},
    {"PageFreeAndInTree",
     [](BlockShape& b) {
       // The count goes up to 2 along with the new link from page 5 to page 2, so that the chain's
       // length agrees with the header and page 2's double use is the point of the case.
       Key(b, 1).free_links = {{5, 2}};
       Key(b, 1).free_count = 2;
     },
     NoPoke, "APFILE01.IX key 1 page 2: is on the free chain too"},
    {"PageFreeChainCycle", [](BlockShape& b) { Key(b, 1).free_links = {{5, 5}}; }, NoPoke,
     "APFILE01.IX key 1 free chain: page 5 links to 5, which is already on the chain (cycle)"},
    {"PageFreeChainCountWrong", [](BlockShape& b) { Key(b, 1).free_count = 0; }, NoPoke,
     "APFILE01.IX key 1 free chain: holds 1 page, header says 0"},
    {"PageFreeHeadOutOfRange", [](BlockShape& b) { Key(b, 2).free_head = 0; }, NoPoke,
     "APFILE01.IX key 2 free chain: head 0, outside 1..4 and not -1"},
    {"KeyHeaderSlotNotZero", NoChange, [](std::string&, std::string& index) { index[30] = 1; },
     "APFILE01.IX key 1 header slot: byte 30 is not zero"},
    {"PageSizeNotWholeItems", NoChange, [](std::string&, std::string& index) { index[kKey2Slot + 12] += 1; },
     "APFILE01.IX key 2 header: page size 813 does not hold 62 whole items"},
    {"KeyLengthAbove100", [](BlockShape& b) { Key(b, 2).page_size = 6 + 62 * 110; }, NoPoke,
     "APFILE01.IX key 2 header: page size 6826 gives key length 101, outside 1..100"},
    {"ItemsPerPageAbove62", NoChange, [](std::string&, std::string& index) { index[kKey2Slot + 26] = 63; },
     "APFILE01.IX key 2 header: items per page 63 above 62"},
    {"ItemsPerPageNot62",
     [](BlockShape& b) {
       Key(b, 2).items_per_page = 31;
       // The page size shrinks with the item count (31 items of 4 + 9 bytes after the 6 bytes at
       // the start), so the key length still comes out as 4 and the item count is what the fault
       // names.
       Key(b, 2).page_size = 6 + 31 * 13;
       // Replaces the two-level tree, whose last leaf has 33 items and would not fit a page of 31.
       // The call leaves the two sizes set above as they are.
       SingleRootKey(b, false, {{"A", 1}});
     },
     NoPoke, "APFILE01.IX key 2 header: items per page 31, pages must hold 62"},
    {"IndexNotWholeSections", NoChange, [](std::string&, std::string& index) { index.pop_back(); },
     "APFILE01.IX: file holds 11975 bytes, not a whole number of 1996-byte sections"},
    {"IndexFewerSectionsThanPages", NoChange, [](std::string&, std::string& index) { index.resize(4 * kSection); },
     "APFILE01.IX: file holds 3 page sections, a key uses 5"},
    {"IndexHeaderCut", NoChange, [](std::string&, std::string& index) { index.resize(kKey2Slot + 27); },
     "APFILE01.IX key 2 header: lies beyond the end of the file"},
    // Data file.
    {"InUseMarkSet", [](BlockShape& b) { b.in_use = 1; }, NoPoke, "APFILE01.DAT header: in use: not closed properly"},
    {"InUseMarkNotBoolean", [](BlockShape& b) { b.in_use = 7; }, NoPoke,
     "APFILE01.DAT header: in-use mark 7 is neither 0 nor 1"},
    {"NegativeFreeRecords", [](BlockShape& b) { b.free_count = -1; }, NoPoke,
     "APFILE01.DAT header: free records -1 is negative"},
    {"NegativeSlotsInUse", NoChange, [](std::string& data, std::string&) { fixture::PokeI32(data, 8, -2); },
     "APFILE01.DAT header: slots in use -2 is negative"},
    {"FreeChainCycle", [](BlockShape& b) { b.free_links[98] = 100; }, NoPoke,
     "APFILE01.DAT free chain: record 98 links to 100, which is already on the chain (cycle)"},
    {"FreeChainLinkOutOfRange", [](BlockShape& b) { b.free_links[99] = 150; }, NoPoke,
     "APFILE01.DAT free chain: record 99 links to 150, outside 1..100 and not -1"},
    {"FreeChainLinkZero", [](BlockShape& b) { b.free_links[99] = 0; }, NoPoke,
     "APFILE01.DAT free chain: record 99 links to 0, outside 1..100 and not -1"},
    {"FreeChainCountWrong", [](BlockShape& b) { b.free_count = 4; }, NoPoke,
     "APFILE01.DAT free chain: holds 3 records, header says 4"},
    {"FreeRecordBeyondFile", NoChange, [](std::string& data, std::string&) { data.resize(99 * 40); },
     "APFILE01.DAT free chain record 100: slot lies beyond the end of the file"},
    {"DataFileLongerThanSlots", NoChange, [](std::string& data, std::string&) { data += "xyz"; },
     "APFILE01.DAT: file holds 4043 bytes, (100 slots in use + 1) x 40 = 4040 expected"},
    {"DataHeaderSlotNotZero", NoChange, [](std::string& data, std::string&) { data[30] = 'x'; },
     "APFILE01.DAT header slot: byte 30 is not zero"},
    {"RecordLengthBelow21", NoChange, [](std::string& data, std::string&) { fixture::PokeI32(data, 12, 20); },
     "APFILE01.DAT header: record length 20 below 21"},
    {"TooManyKeys", NoChange, [](std::string& data, std::string&) { fixture::PokeI32(data, 16, 101); },
     "APFILE01.DAT header: number of keys 101 outside 0..100"},
    {"NegativeKeyCount", NoChange, [](std::string& data, std::string&) { fixture::PokeI32(data, 16, -1); },
     "APFILE01.DAT header: number of keys -1 outside 0..100"},
    {"DataHeaderCut", NoChange, [](std::string& data, std::string&) { data.resize(20); },
     "APFILE01.DAT header: file holds 20 bytes, the header needs 21"},
};

INSTANTIATE_TEST_SUITE_P(Damage, CheckerDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Random damage: whatever the bytes, the check and the listing end and stay
// inside their buffers (the sanitizer build proves the latter).

TEST(CheckerTest, RandomDamageNeverCrashesOrLoops) {
  // The block is built once; each round works on copies of its bytes, so damage does not add up
  // from round to round.
  const BlockShape block = SoundBlock();
  const std::string sound_data = fixture::DataFileBytes(block);
  const std::string sound_index = fixture::IndexFileBytes(block);
  // A fixed seed, and std::mt19937 gives the same numbers on every system, so a failing round
  // comes back in the next run. Adding or removing a call of random() shifts all the damage after
  // it.
  std::mt19937 random(20240611);
  for (int round = 0; round < 2000; ++round) {
    std::string data = sound_data;
    std::string index = sound_index;
    // Every fourth round damages the data file, the other three the index, where the trees and
    // their links are.
    std::string& target = round % 4 == 0 ? data : index;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int c = 0; c < changes; ++c) {
      // Aim mostly at the significant start of slots, where counts and links live.
      const std::size_t slot = random() % (target.size() / 40);
      // The offset falls in the first 12 bytes of a 40-byte stretch. In the data file these
      // stretches are the header and record slots; in the index they only spread the hits. The min
      // keeps the write inside the file should the sizes change.
      const std::size_t at = std::min(target.size() - 1, slot * 40 + random() % 12);
      target[at] = static_cast<char>(random());
    }
    // Cuts the file after the pokes to anything from nothing to its full length; the + 1 makes the
    // full length possible and keeps the divisor above zero. The file never grows here.
    if (round % 7 == 0) target.resize(random() % (target.size() + 1));
    const isam::CheckReport report = CheckBytes(data, index);
    // Holds for an empty file too: bytes handed over in memory are readable, however damaged they
    // are.
    EXPECT_TRUE(report.readable);
    for (int k = 1; k <= 2; ++k) {
      const isam::KeyListing listing = isam::ListKeysBytes("APFILE01", data, index, k);
      // What the check calls sound, the listing walks without a fault.
      if (report.Sound()) {
        // Some rounds stay sound, for instance when the bytes hit belong to a used record's
        // contents or get the value they had. The check and the listing must then agree; after
        // damage the listing only has to come to an end.
        EXPECT_TRUE(listing.complete) << "round " << round << " key " << k;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Listing.

TEST(CheckerTest, ListsAnIndexInKeyOrder) {
  const BlockShape block = SoundBlock();
  const std::string data = fixture::DataFileBytes(block);
  const std::string index = fixture::IndexFileBytes(block);
  // Key 1 covers unique keys, key 2 equal keys that run across pages. The expected lists are the
  // ones the trees were built from, so separators have to appear between their leaves: V0032 from
  // the root after V0031 from page 2.
  for (const auto& [k, expected] : {std::pair{1, UniqueEntries()}, std::pair{2, DuplicateEntries()}}) {
    const isam::KeyListing listing = isam::ListKeysBytes("APFILE01", data, index, k);
    ASSERT_TRUE(listing.complete) << listing.error;
    // Guards the loop below, which indexes both lists with the same i.
    ASSERT_EQ(listing.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(listing.entries[i].key, expected[i].key) << "key " << k << " entry " << i;
      EXPECT_EQ(listing.entries[i].record, expected[i].record) << "key " << k << " entry " << i;
    }
  }
}

TEST(CheckerTest, ListingRefusesAKeyTheFileBlockLacks) {
  const BlockShape block = SoundBlock();
  // The fileblock has keys 1 and 2, so these are the numbers next to the valid range and a
  // negative one. The answer is no_such_key, not a fault in the file.
  for (int k : {0, 3, -1}) {
    const isam::KeyListing listing =
        isam::ListKeysBytes("APFILE01", fixture::DataFileBytes(block), fixture::IndexFileBytes(block), k);
    EXPECT_TRUE(listing.no_such_key) << k;
    EXPECT_TRUE(listing.entries.empty());
  }
}

TEST(CheckerTest, ListingReportsDamageOnTheWay) {
  BlockShape block = SoundBlock();
  // Makes the root its own child, the same damage as CycleChildren above. A walk that did not
  // remember the pages it has visited would never end.
  ItemOf(block, 1, 1, 2).child = 1;
  const isam::KeyListing listing =
      isam::ListKeysBytes("APFILE01", fixture::DataFileBytes(block), fixture::IndexFileBytes(block), 1);
  EXPECT_FALSE(listing.complete);
  EXPECT_FALSE(listing.no_such_key);
  ASSERT_FALSE(listing.faults.empty());
  // The listing words the fault exactly as the check does, so the two texts have to change
  // together.
  EXPECT_EQ(listing.faults[0],
            "APFILE01.IX key 1 page 1 item 2: child page 1 is already part of the tree (cycle or shared page)");
}

// Entries against the records they name: the records of SoundBlock carry
// their key 1 ("V0001" ...) at offset 4, and a key builder reads it there.
TEST(CheckerTest, EntryNamingTheRecordOfAnotherKeyIsReported) {
  const BlockShape block = SoundBlock();
  std::string data = fixture::DataFileBytes(block);
  // Each key has 5 characters and replaces 5 bytes, so the data keeps its length and every later
  // slot its place. The header in slot 0 and the links of the freed records 98..100 are left
  // alone.
  for (int r = 1; r <= 97; ++r) data.replace(static_cast<std::size_t>(r) * 40 + 4, 5, Number("V%04d", r));
  const std::string index = fixture::IndexFileBytes(block);
  const isam::RecordKeyBuilder code_at_4 = [](std::string_view record, int k) -> std::optional<std::string> {
    // An empty result means there is nothing to compare, so key 2's entries pass although no
    // record holds "G0".
    if (k != 1) return std::nullopt;  // key 2 is not built from the record here
    return std::string(record.substr(4, 5));
  };
  const isam::CheckReport sound = isam::CheckFileBlockBytes("APFILE01", data, index, code_at_4);
  EXPECT_TRUE(sound.Sound()) << FaultList(sound);

  data.replace(7 * 40 + 4, 5, "V0008");  // record 7 now holds what record 8 holds
  const isam::CheckReport report = isam::CheckFileBlockBytes("APFILE01", data, index, code_at_4);
  // Exactly one: only the entry for record 7 disagrees. Record 8 still gives "V0008" as its own
  // entry says, and the record contents holding the same key twice is not a fault of the index.
  ASSERT_EQ(report.fault_count, 1) << FaultList(report);
  EXPECT_NE(report.faults[0].find("record 7 gives the key \"V0008\", the entry holds \"V0007\""), std::string::npos)
      << report.faults[0];
  // The same bytes pass without a builder, which shows that the structure is intact and that the
  // fault came from the comparison alone.
  EXPECT_TRUE(isam::CheckFileBlockBytes("APFILE01", data, index).Sound()) << "compared without a key builder";
}

// ---------------------------------------------------------------------------
// Files on disk, through the platform layer.

TEST(CheckerTest, ChecksFilesOnDisk) {
  fixture::TempDir dir;
  fixture::WriteFileBlock(dir.path(), "APFILE01", SoundBlock());
  // The base name is given without an extension; the checker adds .DAT and .IX itself, and the
  // report carries the names with the folder in front.
  const isam::CheckReport report = isam::CheckFileBlock(dir.path() + "/APFILE01");
  EXPECT_TRUE(report.Sound()) << report.unreadable << FaultList(report);
  EXPECT_EQ(report.data_name, dir.path() + "/APFILE01.DAT");
  const isam::KeyListing listing = isam::ListKeys(dir.path() + "/APFILE01", 1);
  EXPECT_TRUE(listing.complete) << listing.error;
  EXPECT_EQ(listing.entries.size(), 97u);
}

TEST(CheckerTest, IndexBaseAfterSemicolonAndExtensionReplaced) {
  fixture::TempDir dir;
  const BlockShape block = SoundBlock();
  // The unnamed stream is closed at the end of the statement, so the file is complete before the
  // check opens it. Binary mode keeps Windows from turning each byte 10 into two.
  std::ofstream(dir.path() + "/APFILE01.DAT", std::ios::binary) << fixture::DataFileBytes(block);
  std::ofstream(dir.path() + "/APINDEX.IX", std::ios::binary) << fixture::IndexFileBytes(block);
  // The part before the semicolon names the data file and the part after it the index. No file
  // called APFILE01.BAK exists, so the check can succeed only if .BAK is replaced by .DAT.
  const isam::CheckReport report = isam::CheckFileBlock(dir.path() + "/APFILE01.BAK;" + dir.path() + "/APINDEX");
  EXPECT_TRUE(report.Sound()) << report.unreadable << FaultList(report);
  EXPECT_EQ(report.index_name, dir.path() + "/APINDEX.IX");
}

TEST(CheckerTest, MissingFilesAreUnreadableNotFaulty) {
  fixture::TempDir dir;
  isam::CheckReport report = isam::CheckFileBlock(dir.path() + "/APFILE01");
  EXPECT_FALSE(report.readable);
  // The data file is opened first, so with both files missing it is the one named. Only once it
  // exists, below, does the missing index come to light.
  EXPECT_EQ(report.unreadable, dir.path() + "/APFILE01.DAT: cannot open: file not found");

  std::ofstream(dir.path() + "/APFILE01.DAT", std::ios::binary) << fixture::DataFileBytes(SoundBlock());
  report = isam::CheckFileBlock(dir.path() + "/APFILE01");
  EXPECT_FALSE(report.readable);
  EXPECT_EQ(report.unreadable, dir.path() + "/APFILE01.IX: cannot open: file not found");
  // The listing makes the same distinction: without its index file it is unreadable.
  EXPECT_FALSE(isam::ListKeys(dir.path() + "/APFILE01", 1).readable);
}

struct NameCase {
  const char* base;
  const char* extension;
  const char* name;
};

TEST(CheckerTest, FileNamesFromBaseNames) {
  const std::string long_base(70, 'A');
  // The .DIA file goes with the data base name, and only .IX takes the part after the semicolon; a
  // third part is dropped. The dot in the folder "a.b" does not start an extension, because only
  // the name after the last separator is searched for one.
  const NameCase cases[] = {
      {"APFILE01", "DAT", "APFILE01.DAT"},
      {"APFILE01;APINDEX", "DAT", "APFILE01.DAT"},
      {"APFILE01;APINDEX", "IX", "APINDEX.IX"},
      {"APFILE01;APINDEX", "DIA", "APFILE01.DIA"},
      {"APFILE01;APINDEX;IGNORED", "IX", "APINDEX.IX"},
      {"FOO.BAK", "DAT", "FOO.DAT"},
      {"/data/a.b/APFILE01", "DAT", "/data/a.b/APFILE01.DAT"},
      {"/data/a.b/APFILE01.X", "IX", "/data/a.b/APFILE01.IX"},
  };
  using testing_support::NativePath;
  // The input and the expected name both go through NativePath, so the table can be written with
  // "/" and still hold where the separator differs.
  for (const NameCase& c : cases)
    EXPECT_EQ(isam::CheckerFileName(NativePath(c.base), c.extension), NativePath(c.name)) << c.base;
  // Folders are kept whole; the cut applies to the name after them.
  const std::string folders = NativePath("/" + std::string(80, 'F') + "/" + std::string(40, 'G') + "/");
  EXPECT_EQ(isam::CheckerFileName(folders + "APFILE01", "IX"), folders + "APFILE01.IX");
  // The folders alone are 123 characters, well above 64, and still come back whole. The
  // 70-character name is cut to 64, which leaves no room for the extension.
  EXPECT_EQ(isam::CheckerFileName(folders + long_base, "DAT"), folders + std::string(64, 'A'));
  // Base cut to 64 characters, then the extension added and the result cut to 64.
  EXPECT_EQ(isam::CheckerFileName(long_base, "DAT"), std::string(64, 'A'));
  // 61 characters and ".DAT" make 65, so the last letter of the extension is lost. With 60, on the
  // next line, the result is exactly 64 and stays whole.
  EXPECT_EQ(isam::CheckerFileName(std::string(61, 'A'), "DAT"), std::string(61, 'A') + ".DA");
  EXPECT_EQ(isam::CheckerFileName(std::string(60, 'A'), "DAT"), std::string(60, 'A') + ".DAT");
}

}  // namespace

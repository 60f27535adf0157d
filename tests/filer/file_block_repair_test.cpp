// The rebuild of a fileblock from its data file: the damages it mends (every
// record kept, the checker satisfied), the ones it refuses without changing a
// byte, the fileblock held by somebody else, and a repair stopped at each of
// its file operations (a real process ended there), put back by the start-up
// recovery's "Yes" and repaired again.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "../datasets/company_folder.h"
#include "filer/FileBlockRepair.h"
#include "filer/MyFiler.h"
#include "filer/SavedFileRecovery.h"
#include "isam/checker.h"
#include "platform/text.h"
#include "ui/ScriptedUi.h"

namespace {

// True when `cp874` holds a Thai letter (bytes 0xA1 .. 0xFB).
bool HasThai(const std::string& cp874) {
  for (const char c : cp874)
    if (static_cast<unsigned char>(c) >= 0xA1 && static_cast<unsigned char>(c) <= 0xFB) return true;
  return false;
}

using datasets_test::ByteString;
using datasets_test::CompanyFolder;

constexpr std::int32_t kLength = 40;
const std::string kName = "VENDORS";

// Key 1 (unique): the text at offset 4, key 2 (duplicates): the text at 14.
std::string TestKey(std::span<const std::uint8_t> record, int k) {
  const auto* start = reinterpret_cast<const char*>(record.data()) + 4 + 10 * (k - 1);
  return std::string(start, strnlen(start, 10));
}

RepairTarget Target() {
  RepairTarget target;
  target.name = kName;
  target.record_length = kLength;
  target.key_count = 2;
  target.keys.Set(1, 10, false);
  target.keys.Set(2, 10, true);
  target.build_key = &TestKey;
  return target;
}

std::string Code(int n) { return "C" + std::to_string(1000 + n); }

// The code is key 1's text, unreadable when it holds a control character.
RecordText TestDescribe(std::span<const std::uint8_t> record) {
  RecordText text{TestKey(record, 1), TestKey(record, 2), true};
  for (const char c : text.code)
    if (static_cast<unsigned char>(c) < 0x20) text.code_readable = false;
  return text;
}

isam::RecordKeyBuilder KeysOfRecords() {
  return [](std::string_view record, int k) -> std::optional<std::string> {
    return TestKey(std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()), k);
  };
}

class RepairTest : public CompanyFolder {
 public:
  using CompanyFolder::Path;
  using CompanyFolder::Read;
  using CompanyFolder::Write;

 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    sheets_ = std::filesystem::temp_directory_path() /
              ("impvnd-sheets-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(sheets_);
    ASSERT_GT(IsamInit(0, 64), 0);
  }
  void TearDown() override {
    IsamExit();
    std::filesystem::remove_all(sheets_);
    CompanyFolder::TearDown();
  }
  std::filesystem::path sheets_;  // the report folder: where side sheets go

  // A fileblock of `count` records (codes C1001...), names in two groups; the
  // records in `freed` deleted again (record and keys), so a chain exists.
  void Make(int count, const std::set<int>& freed = {}) {
    const RepairTarget target = Target();
    IsamCreateFileBlock(kName, kLength, 2, target.keys);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, kName, false, false, false, false);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    for (int i = 1; i <= count; ++i) {
      std::vector<std::uint8_t> record(kLength, 0);
      const std::string code = Code(i), name = i % 2 ? "ODD" : "EVEN";
      std::memcpy(record.data() + 4, code.data(), code.size());
      std::memcpy(record.data() + 14, name.data(), name.size());
      std::int32_t n = 0;
      IsamAddRecord(fb, n, record.data(), record.size());
      IsamAddKey(fb, 1, n, code);
      IsamAddKey(fb, 2, n, name);
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    for (int i : freed) {
      IsamDeleteKey(fb, 1, i, Code(i));
      IsamDeleteKey(fb, 2, i, i % 2 ? "ODD" : "EVEN");
      IsamDeleteRecord(fb, i);
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    IsamCloseFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    live_.clear();
    for (int i = 1; i <= count; ++i)
      if (!freed.count(i)) live_.insert(Code(i));
  }


 public:
  void Poke(const std::string& file, std::size_t offset, const ByteString& bytes) {
    ByteString content = Read(file);
    if (content.size() < offset + bytes.size()) content.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(offset));
    Write(file, content);
  }

 protected:
  std::set<std::string> Key1Codes() {
    const isam::KeyListing listing = isam::ListKeys(kName, 1);
    std::set<std::string> codes;
    for (const isam::KeyEntry& e : listing.entries) codes.insert(e.key);
    EXPECT_EQ(codes.size(), listing.entries.size());
    return codes;
  }

  // Sound, unmarked, every live record indexed by both keys, records unchanged.
  void ExpectMended(const ByteString& data_before) {
    const isam::CheckReport check = isam::CheckFileBlock(kName);
    EXPECT_TRUE(check.Sound()) << (check.faults.empty() ? check.unreadable : check.faults.front());
    EXPECT_EQ(Key1Codes(), live_);
    EXPECT_EQ(isam::ListKeys(kName, 2).entries.size(), live_.size());
    const ByteString data = Read(kName + ".DAT");
    ASSERT_GE(data_before.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin() + kLength, data.end(), data_before.begin() + kLength));
    EXPECT_FALSE(Exists(kName + ".SAV"));
    EXPECT_FALSE(Exists(kName + ".IX~"));
  }

  std::set<std::string> live_;
};

struct Damage {
  const char* label;
  std::function<void(RepairTest&)> apply;
};

TEST_F(RepairTest, MendsWhatAKilledOrFailedWriterLeavesKeepingEveryRecord) {
  const std::vector<Damage> damages = {
      {"in-use mark", [](RepairTest& t) { t.Poke(kName + ".DAT", 20, {1}); }},
      {"index pages overwritten", [](RepairTest& t) { t.Poke(kName + ".IX", 3700, ByteString(900, 0x5A)); }},
      {"index missing", [](RepairTest& t) { std::filesystem::remove(t.Path(kName + ".IX")); }},
      {"index cut to its headers", [](RepairTest& t) {
         ByteString ix = t.Read(kName + ".IX");
         ix.resize(3600 / 2);
         t.Write(kName + ".IX", ix);
       }},
      {"half a slot appended and the mark", [](RepairTest& t) {
         ByteString dat = t.Read(kName + ".DAT");
         dat[20] = 1;
         dat.insert(dat.end(), 13, 0x77);
         t.Write(kName + ".DAT", dat);
       }},
      {"free count wrong", [](RepairTest& t) { t.Poke(kName + ".DAT", 4, {9, 0, 0, 0}); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.label);
    for (const char* ext : {".DAT", ".IX", ".DIA"}) std::filesystem::remove(Path(kName + ext));
    Make(150, {7, 80, 81});
    damage.apply(*this);
    const ByteString before = Read(kName + ".DAT");
    const RepairReport report = RepairFileBlock(Target());
    ASSERT_EQ(report.result, RepairResult::kDone) << report.problem;
    EXPECT_EQ(report.records_in_use, 147);
    // Every line of the repair also in Thai, for the window's box.
    ASSERT_EQ(report.found_thai.size(), report.found.size());
    ASSERT_EQ(report.done_thai.size(), report.done.size());
    for (const std::string& line : report.done_thai) EXPECT_TRUE(HasThai(line)) << platform::Cp874ToUtf8(line);
    EXPECT_EQ(report.key1_after, 147);
    EXPECT_TRUE(report.not_placed.empty());
    EXPECT_TRUE(report.side_sheet.empty());
    ExpectMended(before);
  }
}

// One line of the side sheet: the record number, and the record's bytes
// from the last column (hexadecimal).
std::map<int, ByteString> SideSheetRecords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.rfind("record,code,name,why,", 0), 0u) << line;
  std::map<int, ByteString> records;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string hex = line.substr(line.rfind(',') + 1);
    ByteString bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    records[std::stoi(line)] = bytes;
  }
  return records;
}

// Records that cannot be placed as a live vendor are freed in the rebuilt
// file and written whole to the side sheet: the result passes the whole
// check with every code once, whatever the number of faults before.
TEST_F(RepairTest, RecordsThatCannotBePlacedGoWholeToTheSideSheet) {
  struct Case {
    const char* label;
    std::function<void(RepairTest&)> apply;
    std::set<int> not_placed;       // record numbers
    std::set<std::string> removed;  // codes no longer live
    std::set<std::string> added = {};
  };
  const auto at = [](int n) { return static_cast<std::size_t>(n) * kLength; };
  const std::vector<Case> cases = {
      // A batched import wrote a whole record into the freed slot 81 for a row
      // that key 1 refused (its code is record 2's), and was killed before it
      // freed the slot again: no key names it.
      {"a withdrawn row's leftover record", [&](RepairTest& t) {
         ByteString leftover(kLength, 0);
         std::memcpy(leftover.data() + 4, "C1002", 5);
         std::memcpy(leftover.data() + 14, "ODD", 3);
         t.Poke(kName + ".DAT", at(81), leftover);
       },
       {81}, {}},
      // Record 2 now gives record 4's code; the old index names record 4 under
      // it, so record 4 stays although its number is the higher one.
      {"a code held twice: the one key 1 named stays", [&](RepairTest& t) {
         t.Poke(kName + ".DAT", at(2) + 4, {'C', '1', '0', '0', '4'});
       },
       {2}, {"C1002"}},
      {"a code held twice, named by no key: the lower record stays", [&](RepairTest& t) {
         t.Poke(kName + ".DAT", at(149) + 4, {'C', '9', '9', '9', '9'});
         t.Poke(kName + ".DAT", at(150) + 4, {'C', '9', '9', '9', '9'});
       },
       {150}, {"C1149", "C1150"}, {"C9999"}},
      {"a code that cannot be read", [&](RepairTest& t) { t.Poke(kName + ".DAT", at(30) + 4, {'C', 0x01, 0x02}); },
       {30}, {"C1030"}},
      // A power cut after the file's size reached the disk but not the bytes
      // of its last 1,200 slots: zeros, an empty code, more than 1,000 faults.
      {"1,200 zero-filled slots at the end", [](RepairTest& t) {
         ByteString dat = t.Read(kName + ".DAT");
         dat.resize(dat.size() + 1200 * kLength, 0);
         t.Write(kName + ".DAT", dat);
         t.Poke(kName + ".DAT", 8, {0x5E, 0x05, 0, 0});  // 1,350 slots
       },
       {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& entry : std::filesystem::directory_iterator(Path(""))) std::filesystem::remove(entry.path());
    Make(150, {7, 80, 81});
    c.apply(*this);
    Poke(kName + ".DAT", 20, {1});
    const ByteString before = Read(kName + ".DAT");
    std::set<int> not_placed = c.not_placed;
    if (not_placed.empty())
      for (int r = 151; r <= 1350; ++r) not_placed.insert(r);
    const isam::CheckReport damaged = isam::CheckFileBlock(kName, KeysOfRecords());
    RepairTarget target = Target();
    target.side_sheet = sheets_.string() + "/not-placed.csv";
    target.describe = &TestDescribe;
    const RepairReport report = RepairFileBlock(target);
    ASSERT_EQ(report.result, RepairResult::kDone) << report.problem << " (" << damaged.fault_count << " faults before)";
    std::set<int> reported;
    for (const NotPlacedRecord& n : report.not_placed) reported.insert(n.record);
    EXPECT_EQ(reported, not_placed);
    // Sound in both directions, every code once, the codes as expected.
    const isam::CheckReport check = isam::CheckFileBlock(kName, KeysOfRecords());
    EXPECT_TRUE(check.Sound()) << check.fault_count << " " << (check.faults.empty() ? "" : check.faults.front());
    std::set<std::string> expected = live_;
    for (const std::string& code : c.removed) expected.erase(code);
    expected.insert(c.added.begin(), c.added.end());
    EXPECT_EQ(Key1Codes(), expected);
    EXPECT_EQ(static_cast<int>(isam::ListKeys(kName, 1).entries.size()), report.records_in_use);
    // The side sheet, outside the data folder, holds each one whole.
    ASSERT_FALSE(report.side_sheet.empty());
    EXPECT_EQ(std::filesystem::path(report.side_sheet).parent_path(), sheets_);
    const std::map<int, ByteString> sheet = SideSheetRecords(report.side_sheet);
    ASSERT_EQ(sheet.size(), not_placed.size());
    for (const auto& [record, bytes] : sheet)
      EXPECT_EQ(bytes, ByteString(before.begin() + at(record), before.begin() + at(record + 1))) << record;
    std::filesystem::remove_all(sheets_);
    std::filesystem::create_directories(sheets_);
  }
}

// No side sheet to write to: a record that cannot be placed refuses the
// repair, with nothing changed.
TEST_F(RepairTest, WithoutASideSheetARecordThatCannotBePlacedRefuses) {
  Make(5);
  Poke(kName + ".DAT", 4 * kLength + 4, {'C', '1', '0', '0', '2'});
  Poke(kName + ".DAT", 20, {1});
  const ByteString data = Read(kName + ".DAT"), index = Read(kName + ".IX");
  for (const std::string& sheet : {std::string(), std::string("not-placed.csv"), Path("x.csv").string()}) {
    RepairTarget target = Target();
    target.side_sheet = sheet;
    const RepairReport report = RepairFileBlock(target);
    EXPECT_EQ(report.result, RepairResult::kDamaged) << sheet;
    EXPECT_EQ(Read(kName + ".DAT"), data);
    EXPECT_EQ(Read(kName + ".IX"), index);
    EXPECT_FALSE(Exists(kName + ".SAV"));
  }
}

// Counts and chains that a header or a killed writer got wrong: what counts
// as a record comes from the file and the old index, so the set of codes
// after the repair is the set before the damage (plus a record written into
// a freed slot by a writer that stopped before its keys), and the result is
// sound in both directions.
TEST_F(RepairTest, LoweredCountsAndBrokenChainsLoseNoRecord) {
  struct Case {
    const char* label;
    std::function<void(RepairTest&)> apply;
    std::set<std::string> added;  // records the damage wrote that hold a vendor
  };
  const auto record = [](int n) { return static_cast<std::size_t>(n) * kLength; };
  const std::vector<Case> cases = {
      {"slots in use 7 of 150", [](RepairTest& t) { t.Poke(kName + ".DAT", 8, {7, 0, 0, 0}); }, {}},
      {"slots in use one too few", [](RepairTest& t) { t.Poke(kName + ".DAT", 8, {149, 0, 0, 0}); }, {}},
      {"slots in use 0", [](RepairTest& t) { t.Poke(kName + ".DAT", 8, {0, 0, 0, 0}); }, {}},
      {"free chain loops", [&](RepairTest& t) { t.Poke(kName + ".DAT", record(80), {81, 0, 0, 0}); }, {}},
      {"free chain head beyond the file", [](RepairTest& t) { t.Poke(kName + ".DAT", 0, {0xF4, 1, 0, 0}); }, {}},
      {"free chain head on a live record", [](RepairTest& t) { t.Poke(kName + ".DAT", 0, {5, 0, 0, 0}); }, {}},
      {"free chain link to a live record", [&](RepairTest& t) { t.Poke(kName + ".DAT", record(80), {9, 0, 0, 0}); },
       {}},
      // A writer reused the head (record 81) and stopped before its keys and
      // its header: the head still names 81, which now holds a new vendor.
      {"head reused by a writer that stopped", [&](RepairTest& t) {
         ByteString reused(kLength, 0);
         std::memcpy(reused.data() + 4, "C9999", 5);
         std::memcpy(reused.data() + 14, "ODD", 3);
         t.Poke(kName + ".DAT", record(81), reused);
       },
       {"C9999"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* ext : {".DAT", ".IX", ".DIA"}) std::filesystem::remove(Path(kName + ext));
    Make(150, {7, 80, 81});
    std::set<std::string> expected = live_;
    expected.insert(c.added.begin(), c.added.end());
    c.apply(*this);
    Poke(kName + ".DAT", 20, {1});
    const RepairReport report = RepairFileBlock(Target());
    ASSERT_EQ(report.result, RepairResult::kDone) << report.problem;
    EXPECT_EQ(Key1Codes(), expected);
    EXPECT_EQ(isam::ListKeys(kName, 2).entries.size(), expected.size());
    const isam::CheckReport check = isam::CheckFileBlock(kName, KeysOfRecords());
    EXPECT_TRUE(check.Sound()) << (check.faults.empty() ? check.unreadable : check.faults.front());
    EXPECT_EQ(check.slots_in_use, 150);
    EXPECT_FALSE(Exists(kName + ".SAV"));
    EXPECT_FALSE(Exists(kName + ".IX~"));
  }
}

// What an earlier repair (or anything else) left beside the fileblock: a
// repair started again finishes the work or sets the leftover aside under a
// name the suite never opens, kept whole; it never refuses for it.
TEST_F(RepairTest, WhatAnEarlierRepairLeftIsFinishedOrSetAsideNeverRefused) {
  struct Case {
    const char* label;
    bool marked;  // the data file carries the in-use mark (the pair does not check sound)
    std::function<void(RepairTest&)> apply;
    std::vector<std::string> kept;  // files that must be set aside, as "<file>.kept-1"
  };
  const std::vector<Case> cases = {
      {"a lone .SAV beside repaired files (cut between the removals)", false,
       [](RepairTest& t) {
         ByteString copy = t.Read(kName + ".DAT");
         copy[20] = 1;
         t.Write(kName + ".SAV", copy);
       },
       {".SAV"}},
      {"a lone .IX~ beside repaired files", false,
       [](RepairTest& t) { t.Write(kName + ".IX~", t.Read(kName + ".IX")); }, {".IX~"}},
      {"both copies beside repaired files (cut before the removals)", false,
       [](RepairTest& t) {
         t.Write(kName + ".SAV", t.Read(kName + ".DAT"));
         t.Write(kName + ".IX~", t.Read(kName + ".IX"));
       },
       {".SAV", ".IX~"}},
      {"an unrenamed copy being written", true,
       [](RepairTest& t) {
         ByteString half = t.Read(kName + ".DAT");
         half.resize(half.size() / 2);
         t.Write(kName + ".SAV$", half);
       },
       {".SAV$"}},
      {"the copies of a repair cut in its writes (index torn)", true,
       [](RepairTest& t) {
         t.Write(kName + ".SAV", t.Read(kName + ".DAT"));
         t.Write(kName + ".IX~", t.Read(kName + ".IX"));
         t.Poke(kName + ".IX", 3700, ByteString(900, 0x5A));
       },
       {}},
      {"the data copy alone of a repair cut while it copied the index", true,
       [](RepairTest& t) {
         t.Write(kName + ".SAV", t.Read(kName + ".DAT"));
         t.Write(kName + ".IX~$", ByteString(100, 0));
       },
       {".IX~$"}},
      {"a .SAV that holds other records (a sheet)", true,
       [](RepairTest& t) {
         const std::string sheet = "code,name\r\nC1,ONE\r\n";
         t.Write(kName + ".SAV", ByteString(sheet.begin(), sheet.end()));
       },
       {".SAV"}},
      {"a lone stale .IX~", true,
       [](RepairTest& t) {
         const ByteString index = t.Read(kName + ".IX");
         t.Write(kName + ".IX~", ByteString(index.begin(), index.begin() + static_cast<std::ptrdiff_t>(index.size() / 2)));
       },
       {".IX~"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& entry : std::filesystem::directory_iterator(Path(""))) std::filesystem::remove(entry.path());
    Make(120, {5, 60});
    const ByteString data = Read(kName + ".DAT");
    if (c.marked) Poke(kName + ".DAT", 20, {1});
    c.apply(*this);
    std::map<std::string, ByteString> leftovers;
    for (const std::string& ext : c.kept) leftovers[ext] = Read(kName + ext);
    const RepairReport report = RepairFileBlock(Target());
    ASSERT_EQ(report.result, RepairResult::kDone) << report.problem;
    ExpectMended(data);
    EXPECT_EQ(report.set_aside.size(), c.kept.size());
    for (const auto& [ext, bytes] : leftovers) {
      EXPECT_FALSE(Exists(kName + ext)) << ext;
      EXPECT_EQ(Read(kName + ext + ".kept-1"), bytes) << ext;
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Path(""))) ++files;
    EXPECT_EQ(files, 2 + c.kept.size());  // .DAT, .IX and what was set aside
  }
}

// The checker's second direction: an older index beside a newer data file
// (records without entries) is unsound, each such record named.
TEST_F(RepairTest, TheCheckerFindsLiveRecordsMissingFromAnIndex) {
  Make(40);
  const ByteString older = Read(kName + ".IX");
  for (const char* ext : {".DAT", ".IX", ".DIA"}) std::filesystem::remove(Path(kName + ext));
  Make(45);
  EXPECT_TRUE(isam::CheckFileBlock(kName, KeysOfRecords()).Sound());
  Write(kName + ".IX", older);
  EXPECT_TRUE(isam::CheckFileBlock(kName).Sound());  // the first direction alone sees nothing
  for (const isam::RecordKeyBuilder& keys : {KeysOfRecords(), isam::kKeysNotKnown}) {
    const isam::CheckReport check = isam::CheckFileBlock(kName, keys);
    EXPECT_FALSE(check.Sound());
    ASSERT_EQ(check.missing_entries.size(), 10u);  // records 41..45, keys 1 and 2
    EXPECT_EQ(check.missing_entries[0].record, 41);
  }
}

// Damage the rebuild cannot mend, and the fileblock held by others: nothing
// is changed, not a byte, and no copy is left.
TEST_F(RepairTest, RefusesWithoutChangingAnything) {
  struct Refusal {
    const char* label;
    RepairResult expected;
    std::function<void(RepairTest&)> apply;
  };
  FileBlock* holder = nullptr;
  platform::FileHandle held = platform::kNoHandle;
  const std::vector<Refusal> refusals = {
      {"a freed record that cannot be told from a record", RepairResult::kDamaged,
       [](RepairTest& t) { t.Poke(kName + ".DAT", 80 * kLength, {0xF0, 0xFF, 0xFF, 0x7F}); }},
      {"another record length", RepairResult::kDamaged,
       [](RepairTest& t) { t.Poke(kName + ".DAT", 12, {41, 0, 0, 0}); }},
      {"a save log in the dialog file", RepairResult::kDamaged,
       [](RepairTest& t) { t.Write(kName + ".DIA", ByteString(50, 3)); }},
      {"the data file held open", RepairResult::kInUse,
       [&held](RepairTest&) {
         platform::files().Open(kName + ".DAT", platform::Access::kReadOnly, platform::Share::kShared, held);
       }},
      {"open by a workstation", RepairResult::kInUse,
       [&holder](RepairTest&) {
         IsamExit();
         IsamInit(2, 64);
         IsamOpenFileBlock(holder, kName, false, false, false, true);
       }},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.label);
    for (const char* ext : {".DAT", ".IX", ".DIA", ".IX~", ".SAV"}) std::filesystem::remove(Path(kName + ext));
    Make(100, {80, 81});
    refusal.apply(*this);
    Poke(kName + ".DAT", 20, {1});
    std::map<std::string, ByteString> before;
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
      before[entry.path().filename().string()] = Read(entry.path().filename().string());
    const RepairReport report = RepairFileBlock(Target());
    EXPECT_EQ(report.result, refusal.expected) << report.problem;
    EXPECT_FALSE(report.problem.empty());
    // The window's box words it in Thai.
    EXPECT_TRUE(HasThai(report.problem_thai)) << platform::Cp874ToUtf8(report.problem_thai);
    EXPECT_EQ(report.found_thai.size(), report.found.size());
    std::map<std::string, ByteString> after;
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
      after[entry.path().filename().string()] = Read(entry.path().filename().string());
    EXPECT_TRUE(after == before);
    if (held != platform::kNoHandle) platform::files().Close(held), held = platform::kNoHandle;
    if (holder != nullptr) {
      IsamCloseFileBlock(holder);
      IsamExit();
      IsamInit(0, 64);
    }
  }
}

// The real files, with a hook before every call that changes something: it
// may end the process there, hold it, or fail the call (a non-zero Windows
// error number, the call not made).
class ChangeHook : public platform::Files {
 public:
  ChangeHook() : real_(platform::RealFiles()) { platform::SetFiles(this); }
  ~ChangeHook() override { platform::SetFiles(nullptr); }
  // `op` is "create", "write", "truncate", "flush", "delete", "rename",
  // "replace", "copy" or "flush folder"; `name` the file (empty for a handle).
  virtual std::uint32_t Before(const std::string& op, const std::string& name) = 0;

  std::uint32_t Open(const std::string& name, platform::Access a, platform::Share s, platform::FileHandle& out) override {
    return real_.Open(name, a, s, out);
  }
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override {
    if (const std::uint32_t e = Before("create", name)) return e;
    return real_.Create(name, out);
  }
  std::uint32_t Close(platform::FileHandle h) override { return real_.Close(h); }
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t o, void* b, std::size_t n, std::size_t& d) override {
    return real_.ReadAt(h, o, b, n, d);
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t o, const void* b, std::size_t n, std::size_t& d) override {
    handle_ = h;
    offset_ = o;
    data_ = b;
    length_ = n;
    if (const std::uint32_t e = Before("write", {})) return e;
    return real_.WriteAt(h, o, b, n, d);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override {
    if (const std::uint32_t e = Before("truncate", {})) return e;
    return real_.Truncate(h, size);
  }
  std::uint32_t Size(platform::FileHandle h, std::int64_t& size) override { return real_.Size(h, size); }
  std::uint32_t Flush(platform::FileHandle h) override {
    if (const std::uint32_t e = Before("flush", {})) return e;
    return real_.Flush(h);
  }
  std::uint32_t Lock(platform::FileHandle h, std::int64_t o, std::int64_t l) override { return real_.Lock(h, o, l); }
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t o, std::int64_t l) override {
    return real_.Unlock(h, o, l);
  }
  std::uint32_t Delete(const std::string& name) override {
    if (const std::uint32_t e = Before("delete", name)) return e;
    return real_.Delete(name);
  }
  std::uint32_t Rename(const std::string& from, const std::string& to) override {
    if (const std::uint32_t e = Before("rename", from)) return e;
    return real_.Rename(from, to);
  }
  std::uint32_t Replace(const std::string& from, const std::string& to) override {
    if (const std::uint32_t e = Before("replace", from)) return e;
    return real_.Replace(from, to);
  }
  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail) override {
    if (const std::uint32_t e = Before("copy", from)) return e;
    return real_.Copy(from, to, fail);
  }
  std::uint32_t FlushFolder(const std::string& folder) override {
    if (const std::uint32_t e = Before("flush folder", folder)) return e;
    return real_.FlushFolder(folder);
  }

 protected:
  // Half of the write being made lands (a write cut short by the end of the process).
  void WriteHalf() {
    std::size_t done = 0;
    real_.WriteAt(handle_, offset_, data_, length_ / 2, done);
  }

 private:
  platform::Files& real_;
  platform::FileHandle handle_ = platform::kNoHandle;
  std::int64_t offset_ = 0;
  const void* data_ = nullptr;
  std::size_t length_ = 0;
};

// Ends the process at the n-th file operation that changes something.
class StopAt : public ChangeHook {
 public:
  explicit StopAt(int n) : n_(n) {}
  std::uint32_t Before(const std::string& op, const std::string&) override {
    if (++count_ != n_) return platform::kOk;
    if (op == "write") WriteHalf();
    _exit(9);
  }

 private:
  int n_;
  int count_ = 0;
};

// The repair in a child process that ends at its n-th changing file
// operation; 9 when it was ended there, 0 when it finished first.
int RepairStoppedAt(int n) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(60);
    StopAt stop(n);
    const RepairReport report = RepairFileBlock(Target());
    _exit(report.result == RepairResult::kDone ? 0 : 3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A repair ended at any of its file operations (a kill; a write cut in its
// middle), then started again: it judges from the files how far the first
// got, and finishes the work, with every record as it was.
TEST_F(RepairTest, ARepairStoppedAtAnyStepIsFinishedWhenStartedAgain) {
  int steps = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("stopped at step " + std::to_string(n));
    for (const auto& entry : std::filesystem::directory_iterator(Path(""))) std::filesystem::remove(entry.path());
    Make(120, {5, 60});
    Poke(kName + ".DAT", 20, {1});
    const ByteString data = Read(kName + ".DAT");
    const int status = RepairStoppedAt(n);
    ASSERT_TRUE(status == 9 || status == 0) << status;
    if (status == 9) {
      const RepairReport again = RepairFileBlock(Target());
      ASSERT_EQ(again.result, RepairResult::kDone) << again.problem;
    }
    ExpectMended(data);
    if (status == 0) break;
    steps = n;
    if (HasFailure()) break;
  }
  EXPECT_GT(steps, 8);  // the copies, the index, the header and the removals were all cut somewhere
}

// Fails, with "access denied", each call of `failing`: an operation on a file
// whose name ends with the given text (a call on a handle has no name: "").
class FailCalls : public ChangeHook {
 public:
  explicit FailCalls(std::vector<std::pair<std::string, std::string>> failing) : failing_(std::move(failing)) {}
  std::uint32_t Before(const std::string& op, const std::string& name) override {
    for (const auto& [failing_op, suffix] : failing_)
      if (op == failing_op && name.size() >= suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return platform::kAccessDenied;
    return platform::kOk;
  }

 private:
  std::vector<std::pair<std::string, std::string>> failing_;
};

// A write, flush, rename or delete that fails is told and ends without
// "done"; the next step the repair names (run it again) then works.
TEST_F(RepairTest, AFailedStepIsToldWithoutDoneAndTheRepairAgainEndsSound) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> failing;
    RepairResult first;
    const char* told;  // in the problem line
  };
  const std::vector<Case> cases = {
      {"the last delete fails: the copy is set aside instead", {{"delete", ".SAV"}}, RepairResult::kDone, ""},
      {"the last delete and the rename fail", {{"delete", ".SAV"}, {"rename", ".SAV"}}, RepairResult::kFailed,
       "run the repair again"},
      {"the folder cannot be flushed", {{"flush folder", ""}}, RepairResult::kFailed, "flushed"},
      {"a write fails", {{"write", ""}}, RepairResult::kFailed, "cannot be"},
      {"a flush fails", {{"flush", ""}}, RepairResult::kFailed, "cannot be"},
      {"the index cannot be cut to its new size", {{"truncate", ""}}, RepairResult::kFailed, ".IX cannot be written"},
      {"the copy cannot be moved to its name", {{"rename", ".IX~$"}}, RepairResult::kFailed, "cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& entry : std::filesystem::directory_iterator(Path(""))) std::filesystem::remove(entry.path());
    Make(100, {5});
    Poke(kName + ".DAT", 20, {1});
    const ByteString data = Read(kName + ".DAT");
    RepairReport first;
    {
      FailCalls failing(c.failing);
      first = RepairFileBlock(Target());
    }
    EXPECT_EQ(first.result, c.first) << first.problem;
    EXPECT_NE(first.problem.find(c.told), std::string::npos) << first.problem;
    if (first.result != RepairResult::kDone) {
      const RepairReport again = RepairFileBlock(Target());
      ASSERT_EQ(again.result, RepairResult::kDone) << again.problem;
    }
    ExpectMended(data);
  }
}

// Holds the process at its first call of `op` until the parent lets it go.
class HoldAt : public ChangeHook {
 public:
  HoldAt(std::string op, int ready, int go) : op_(std::move(op)), ready_(ready), go_(go) {}
  std::uint32_t Before(const std::string& op, const std::string&) override {
    if (held_ || op != op_) return platform::kOk;
    held_ = true;
    char c = 'r';
    if (::write(ready_, &c, 1) != 1 || ::read(go_, &c, 1) != 1) _exit(7);
    return platform::kOk;
  }

 private:
  std::string op_;
  int ready_, go_;
  bool held_ = false;
};

// An importer that opens the fileblock while a repair (another process)
// holds it, its copies on disk: it asks nothing and moves nothing, and says
// that a repair is running; the repair then ends as it would have.
TEST_F(RepairTest, AnImporterStartedDuringARepairAsksNothingAndMovesNothing) {
  Make(100, {5});
  Write(kName + ".DIA", ByteString(1, 0));  // the dialog file of a fileblock in shared use
  Poke(kName + ".DAT", 20, {1});
  const ByteString data = Read(kName + ".DAT");
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(60);
    HoldAt hold("flush folder", ready[1], go[0]);  // the copies written, nothing changed in place yet
    _exit(RepairFileBlock(Target()).result == RepairResult::kDone ? 0 : 3);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_TRUE(Exists(kName + ".SAV"));
  std::map<std::string, ByteString> before;
  for (const auto& entry : std::filesystem::directory_iterator(Path("")))
    before[entry.path().filename().string()] = Read(entry.path().filename().string());
  {
    ui::ScriptedUi ui(true);
    ui::ScopedUi scoped(ui);
    FileBlock* fb = nullptr;
    EXPECT_THROW(FilerOpen(fb, kName, kLength, 2, Target().keys), ui::OperationEnded);
    EXPECT_TRUE(ui.recoveries().empty());
    EXPECT_TRUE(ui.questions().empty());
    bool told = false;
    for (const auto& m : ui.messages()) told = told || m.text.find(platform::Utf8ToCp874("กำลังซ่อมแฟ้ม")) != std::string::npos;
    EXPECT_TRUE(told);
  }
  std::map<std::string, ByteString> after;
  for (const auto& entry : std::filesystem::directory_iterator(Path("")))
    after[entry.path().filename().string()] = Read(entry.path().filename().string());
  EXPECT_TRUE(after == before);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  ExpectMended(data);
  // With no repair running, the same open asks no such thing.
  EXPECT_EQ(RepairRunningText(kName), "");
}

}  // namespace

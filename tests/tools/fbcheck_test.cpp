// The fbcheck program as support staff run it: exit codes, what it prints, and
// that it leaves the files as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/tools/fileblock_builder.h"

namespace {

using fixture::BlockShape;
using fixture::ItemShape;
using fixture::KeyShape;
using fixture::PageShape;

// VENDORS: record length 30, records 1..5; key 1 (length 10, unique) one root
// page holding the given keys for records 1, 2 ...
BlockShape SmallBlock(const std::vector<std::string>& keys) {
  BlockShape block;
  block.record_length = 30;
  block.slots_in_use = 5;
  KeyShape key;
  key.key_length = 10;
  key.root = 1;
  key.pages_in_use = 1;
  key.stored = static_cast<std::int32_t>(keys.size());
  key.pages = {PageShape{1, 0, {}, -1}};
  for (std::size_t i = 0; i < keys.size(); ++i)
    key.pages[0].items.push_back(ItemShape{static_cast<std::int32_t>(i + 1), 0, keys[i], -1});
  block.key_specs = {key};
  return block;
}

struct Outcome {
  // Not an exit code the tests expect, so an outcome that was never filled in matches none of
  // them.
  int status = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Inside single quotes the shell leaves each character alone but the quote itself, which has to
  // close the text, stand escaped and open it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class FbcheckTest : public ::testing::Test {
 protected:
  std::string Base() const { return dir_.path() + "/VENDORS"; }

  // Runs the built program; its exit status comes back through the shell.
  Outcome Fbcheck(const std::vector<std::string>& args) {
    const std::string out = dir_.path() + "/out.txt", err = dir_.path() + "/err.txt", rc = dir_.path() + "/rc.txt";
    std::string command = locale_.empty() ? std::string() : "LC_ALL=" + Quote(locale_) + " ";
    command += Quote(IMPVND_BIN_DIR "/fbcheck");
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " >" + Quote(out) + " 2>" + Quote(err) + "; echo $? >" + Quote(rc);
    EXPECT_EQ(std::system(command.c_str()), 0);
    return Outcome{std::atoi(fixture::ReadFile(rc).c_str()), fixture::ReadFile(out), fixture::ReadFile(err)};
  }

  fixture::TempDir dir_;
  std::string locale_;  // LC_ALL of the runs; empty: the test's own
};

TEST_F(FbcheckTest, SoundFileBlockExitsZeroWithSummary) {
  fixture::WriteFileBlock(dir_.path(), "VENDORS", SmallBlock({"A", "B", "C"}));
  const Outcome run = Fbcheck({Base()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, Base() + ".DAT: record length 30, 5 slots in use, 0 free records, 1 keys\n" + Base() +
                         ".IX key 1: length 10, unique, root 1, height 1, 1 pages in use (1 in the tree, 0 free), "
                         "3 keys stored, 3 found\n"
                         "sound\n");
}

TEST_F(FbcheckTest, FaultsExitOneAndAreListed) {
  BlockShape block = SmallBlock({"B", "A"});
  block.in_use = 1;
  fixture::WriteFileBlock(dir_.path(), "VENDORS", block);
  const Outcome run = Fbcheck({Base()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("VENDORS.DAT header: in use: not closed properly\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("VENDORS.IX key 1 page 1 item 2: out of order\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("unsound: 2 faults\n"), std::string::npos) << run.out;
}

// The vendor file: records of 2322 bytes whose code (a counted string at
// offset 4) is key 1; an entry naming the record of another code is a fault.
TEST_F(FbcheckTest, VendorEntriesAreComparedWithTheirRecords) {
  BlockShape block = SmallBlock({"A1", "A2"});
  block.record_length = 2322;
  block.slots_in_use = 2;
  fixture::WriteFileBlock(dir_.path(), "APFILE01", block);
  const std::string base = dir_.path() + "/APFILE01";
  std::string data = fixture::ReadFile(base + ".DAT");
  const auto write_codes = [&](const char* first, const char* second) {
    data.replace(2322 + 4, 3, std::string("\x02") + first);
    data.replace(2 * 2322 + 4, 3, std::string("\x02") + second);
    std::ofstream(base + ".DAT", std::ios::binary) << data;
  };
  write_codes("A1", "A2");
  Outcome run = Fbcheck({base});
  EXPECT_EQ(run.status, 0) << run.out;
  write_codes("A1", "A1");
  run = Fbcheck({base});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("APFILE01.IX key 1 page 1 item 2: record 2 gives the key \"A1\", the entry holds \"A2\""),
            std::string::npos)
      << run.out;
}

// A header that claims 2,147,483,647 slots in use, in the vendor file, where
// every live record is also checked against every key: the claim is named at
// once, and only the slots the file holds are read (the time limit is the
// test's own).
TEST_F(FbcheckTest, AHeaderClaimingMoreSlotsThanTheFileHoldsIsNamedAtOnce) {
  BlockShape block = SmallBlock({"A1", "A2"});
  block.record_length = 2322;
  block.slots_in_use = 2;
  fixture::WriteFileBlock(dir_.path(), "APFILE01", block);
  const std::string base = dir_.path() + "/APFILE01";
  std::string data = fixture::ReadFile(base + ".DAT");
  data.replace(8, 4, std::string("\xFF\xFF\xFF\x7F"));
  std::ofstream(base + ".DAT", std::ios::binary) << data;
  const Outcome run = Fbcheck({base});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("APFILE01.DAT header: slots in use 2147483647, but the file holds 2 whole record slots"),
            std::string::npos)
      << run.out;
}

// Any path the system takes: the cut of long names to 64 characters belongs
// to the name of the file, not to the folders before it.
TEST_F(FbcheckTest, TakesLongPaths) {
  std::string folder = dir_.path();
  while (folder.size() < 150) folder += "/a-rather-long-folder-name";
  // The length comes from many folders with short names, so the system's limit on a single name is
  // not reached.
  std::filesystem::create_directories(folder);
  fixture::WriteFileBlock(folder, "VENDORS", SmallBlock({"A", "B"}));
  Outcome run = Fbcheck({folder + "/VENDORS"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  run = Fbcheck({"--keys", folder + "/VENDORS", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1\tA\n2\tB\n");
}

TEST_F(FbcheckTest, UnreadableFilesExitTwo) {
  // Nothing has been written to the new folder, so both ways of running the program must fail at
  // opening.
  Outcome run = Fbcheck({Base()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "fbcheck: " + Base() + ".DAT: cannot open: file not found\n");
  run = Fbcheck({"--keys", Base(), "1"});
  EXPECT_EQ(run.status, 2);
}

TEST_F(FbcheckTest, ListsKeysAsUtf8WithEveryByteTold) {
  const std::string thai = platform::Utf8ToCp874("\xE0\xB8\x81");  // ko kai, 0xA1 in code page 874
  // The keys have to rise as unsigned bytes, or the listing would report a fault and exit 1. Their
  // first bytes are 0x41, 0x61, 0x62, 0xA1 and 0xFF.
  fixture::WriteFileBlock(dir_.path(), "VENDORS", SmallBlock({"A\x01", "a\\b", "b c ", thai, "\xFF"}));
  const Outcome run = Fbcheck({"--keys", Base(), "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  // A control byte is told as \x01, and a real backslash is doubled so that it cannot be read as
  // the start of such an escape. 0xFF has no character in code page 874 and is escaped as well;
  // the space at the end of a key is kept.
  EXPECT_EQ(run.out, "1\tA\\x01\n2\ta\\\\b\n3\tb c \n4\t\xE0\xB8\x81\n5\t\\xFF\n");
}

TEST_F(FbcheckTest, ListingOfADamagedTreeExitsOne) {
  fixture::WriteFileBlock(dir_.path(), "VENDORS", SmallBlock({"B", "A"}));
  const Outcome run = Fbcheck({"--keys", Base(), "1"});
  EXPECT_EQ(run.status, 1);
  // Both entries are still listed, in stored order, and the fault goes to the error stream, apart
  // from the list.
  EXPECT_EQ(run.out, "1\tB\n2\tA\n");
  EXPECT_EQ(run.err, "VENDORS.IX key 1 page 1 item 2: out of order\n");
}

TEST_F(FbcheckTest, CommandLineMistakesExitThree) {
  // The block is sound, so status 3 comes from the arguments and not from the files.
  fixture::WriteFileBlock(dir_.path(), "VENDORS", SmallBlock({"A"}));
  const std::vector<std::vector<std::string>> wrong = {
      {}, {"--keys", Base()}, {"--keys", Base(), "x"}, {"--keys", Base(), "1x"}, {Base(), Base()}, {"--bogus"},
      {"--keys", Base(), "2"}};
  for (const auto& args : wrong) {
    const Outcome run = Fbcheck(args);
    // The first case has no arguments, and back() on an empty vector is undefined.
    EXPECT_EQ(run.status, 3) << (args.empty() ? std::string() : args.back());
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_NE(Fbcheck({"--keys", Base(), "2"}).err.find("no key 2, the fileblock has 1"), std::string::npos);
}

TEST_F(FbcheckTest, HelpTellsUsageAndExitCodes) {
  const Outcome run = Fbcheck({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("fbcheck --keys BASE K"), std::string::npos);
  EXPECT_NE(run.out.find("2 the files cannot be opened or read"), std::string::npos);
}

TEST_F(FbcheckTest, LeavesTheFilesAsTheyWere) {
  BlockShape block = SmallBlock({"B", "A"});
  block.in_use = 1;
  fixture::WriteFileBlock(dir_.path(), "VENDORS", block);
  const std::string data = fixture::ReadFile(Base() + ".DAT");
  const std::string index = fixture::ReadFile(Base() + ".IX");
  Fbcheck({Base()});
  Fbcheck({"--keys", Base(), "1"});
  EXPECT_EQ(fixture::ReadFile(Base() + ".DAT"), data);
  EXPECT_EQ(fixture::ReadFile(Base() + ".IX"), index);
  EXPECT_FALSE(std::filesystem::exists(Base() + ".DIA"));
}

}  // namespace

namespace {

// True when `line` holds a Thai character (U+0E00..U+0E7F: E0 B8 xx, E0 B9 xx).
bool HasThai(const std::string& line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    if (line[i] == '\xE0' && (line[i + 1] == '\xB8' || line[i + 1] == '\xB9')) return true;
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A damaged fileblock and the fault lines fbcheck lists for it in English.
struct DamageCase {
  const char* name;
  const char* base;  // APFILE01: the vendor file, whose keys fbcheck knows
  std::function<BlockShape()> block;
  std::vector<std::string> english;
};

// The vendor file: records of 2322 bytes whose codes
// are "A1", "A2" ... (key 1); the entries of `keys` name records 1, 2 ...
BlockShape VendorBlock(const std::vector<std::string>& keys, std::int32_t slots) {
  BlockShape block = SmallBlock(keys);
  block.record_length = 2322;
  block.slots_in_use = slots;
  return block;
}

void WriteVendorCodes(const std::string& base, std::int32_t slots) {
  std::string data = fixture::ReadFile(base + ".DAT");
  for (std::int32_t r = 1; r <= slots; ++r)
    data.replace(static_cast<std::size_t>(r) * 2322 + 4, 3, std::string("\x02") + "A" + std::to_string(r));
  std::ofstream(base + ".DAT", std::ios::binary) << data;
}

}  // namespace

// The fault lines in the user's language: under a Thai locale every line fbcheck
// prints holds Thai (the file names, numbers and quoted keys kept), under C
// every fault line is the English one, byte for byte.
TEST_F(FbcheckTest, FaultLinesAreInTheUserLanguage) {
  const DamageCase cases[] = {
      {"in use and out of order", "VENDORS",
       [] {
         BlockShape block = SmallBlock({"B", "A"});
         block.in_use = 1;
         return block;
       },
       {"VENDORS.DAT header: in use: not closed properly", "VENDORS.IX key 1 page 1 item 2: out of order"}},
      {"record free chain", "VENDORS",
       [] {
         BlockShape block = SmallBlock({"A", "B"});
         block.free_head = 5;
         block.free_count = 2;
         block.free_links = {{5, -1}};
         return block;
       },
       {"VENDORS.DAT free chain: holds 1 record, header says 2"}},
      {"record free chain outside", "VENDORS",
       [] {
         BlockShape block = SmallBlock({"A", "B"});
         block.free_head = 9;
         block.free_count = 1;
         return block;
       },
       {"VENDORS.DAT free chain: head 9, outside 1..5 and not -1"}},
      {"page free chain cycle", "VENDORS",
       [] {
         BlockShape block = SmallBlock({"A", "B"});
         block.key_specs[0].pages_in_use = 3;
         block.key_specs[0].free_head = 2;
         block.key_specs[0].free_count = 2;
         block.key_specs[0].free_links = {{2, 3}, {3, 2}};
         return block;
       },
       {"VENDORS.IX key 1 free chain: page 3 links to 2, which is already on the chain (cycle)"}},
      {"items and counts", "VENDORS",
       [] {
         BlockShape block = SmallBlock({"A", "B", "C"});
         block.key_specs[0].stored = 5;
         block.key_specs[0].pages[0].items[1].record = 9;
         block.key_specs[0].pages[0].items[2].length_byte = 12;
         return block;
       },
       {"VENDORS.IX key 1 page 1 item 2: record 9 outside 1..5 (slots in use)",
        "VENDORS.IX key 1 page 1 item 3: key length byte 12 above the key length 10",
        "VENDORS.IX key 1 header: keys stored 5, but the tree holds 3"}},
      {"an entry with the key of another record", "APFILE01",
       [] {
         BlockShape block = VendorBlock({"A1", "A2"}, 2);
         block.key_specs[0].pages[0].items[1].key = "A3";
         return block;
       },
       {"APFILE01.IX key 1 page 1 item 2: record 2 gives the key \"A2\", the entry holds \"A3\""}},
      {"a live record without an entry", "APFILE01", [] { return VendorBlock({"A1", "A2"}, 3); },
       {"APFILE01.DAT record 3: live, but no entry of key 1 names it (its key \"A3\")"}},
  };
  for (const char* locale : {"C", "th_TH.UTF-8"}) {
    locale_ = locale;
    const bool thai = std::string(locale) != "C";
    for (const DamageCase& c : cases) {
      SCOPED_TRACE(std::string(locale) + ": " + c.name);
      fixture::WriteFileBlock(dir_.path(), c.base, c.block());
      const std::string base = dir_.path() + "/" + c.base;
      if (std::string(c.base) == "APFILE01") WriteVendorCodes(base, c.block().slots_in_use);
      const Outcome run = Fbcheck({base});
      EXPECT_EQ(run.status, 1) << run.out << run.err;
      const std::vector<std::string> lines = Lines(run.out);
      // The summary's lines first: one of the data file, one per key.
      ASSERT_EQ(lines.size(), 2 + c.english.size() + 1) << run.out;
      for (std::size_t i = 0; i < c.english.size(); ++i) {
        const std::string& line = lines[2 + i];
        if (thai) {
          EXPECT_TRUE(HasThai(line)) << line;
          EXPECT_EQ(line.rfind(std::string(c.base) + ".", 0), 0u) << line;  // the file named as it is
        } else {
          EXPECT_EQ(line, c.english[i]);
        }
      }
      if (thai) {
        for (const std::string& line : lines) EXPECT_TRUE(HasThai(line)) << line;
        if (std::string(c.base) == "APFILE01") EXPECT_NE(run.out.find("\"A"), std::string::npos) << run.out;
      }
      std::filesystem::remove(base + ".DAT");
      std::filesystem::remove(base + ".IX");
    }
    // Files that cannot be opened: the reason in the same language.
    const Outcome missing = Fbcheck({Base()});
    EXPECT_EQ(missing.status, 2);
    if (thai) {
      EXPECT_EQ(missing.err, "fbcheck: " + Base() + ".DAT: เปิดแฟ้มไม่ได้: ไม่พบแฟ้ม\n");
    } else {
      EXPECT_EQ(missing.err, "fbcheck: " + Base() + ".DAT: cannot open: file not found\n");
    }
  }
}

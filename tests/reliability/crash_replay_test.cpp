// The replayer's model of a kill and a power cut (crash_harness/replay.h) on
// small journals written by hand: what must survive, what may be lost.
#include <gtest/gtest.h>

#include "tests/reliability/crash_harness/replay.h"

namespace crash {
namespace {

// Builds short journals by hand, replays them over a snapshot of a folder (file name to bytes) and
// compares the folder left by a kill or a power cut with the expected one. The helpers below make
// single journal entries, and a handle ties writes and flushes to the open or create that named
// the file. The first test is a table of single situations with exact results. The second takes
// one journal through many power-cut choices and uses two kill states of the same replay as its
// bounds.
const std::string kFolder = "/co";

JournalEntry Open(std::int64_t h, const std::string& name) { return {OpKind::kOpen, h, 0, {}, kFolder + "/" + name, {}}; }
JournalEntry Create(std::int64_t h, const std::string& name) {
  return {OpKind::kCreate, h, 0, {}, kFolder + "/" + name, {}};
}
// The offset counts bytes from the start of the file: writing "z" at 3 over "aaaa" gives "aaaz".
JournalEntry Write(std::int64_t h, std::int64_t at, const std::string& bytes) { return {OpKind::kWrite, h, at, bytes, {}, {}}; }
JournalEntry Flush(std::int64_t h) { return {OpKind::kFlush, h, 0, {}, {}, {}}; }
// Renames and deletes work on paths, so their handle stays 0.
JournalEntry Rename(const std::string& from, const std::string& to) {
  return {OpKind::kRename, 0, 0, {}, kFolder + "/" + from, kFolder + "/" + to};
}
JournalEntry Delete(const std::string& name) { return {OpKind::kDelete, 0, 0, {}, kFolder + "/" + name, {}}; }
JournalEntry FolderFlush() { return {OpKind::kFolderFlush, 0, 0, {}, kFolder, {}}; }
// The path is not under kFolder, so neither this create nor later writes through its handle count
// as changes.
JournalEntry Outside(std::int64_t h) { return {OpKind::kCreate, h, 0, {}, "/elsewhere/REPORT.TXT", {}}; }

constexpr CutChoice kNothingLater{1, false, false, true};
// Differs from kNothingLater only in the third flag, which lets a lost write leave zeros: "tail"
// written at 4 of a 4-byte file leaves 8 bytes, the last four zero.
constexpr CutChoice kZeros{1, false, true, true};

TEST(CrashReplayTest, KillsKeepEveryChangeMadeAndPowerCutsOnlyWhatWasFlushed) {
  const FolderFiles snapshot = {{"A.DAT", "aaaa"}, {"B.DAT", "bbbb"}};
  const struct {
    const char* name;
    std::vector<JournalEntry> journal;
    bool power_cut;
    CutChoice choice;
    // Counts creates, writes, renames and deletes inside the folder, but not opens or flushes.
    // Flushes that directly follow the last counted change still take effect: create, write,
    // flush, folder flush with 2 here keeps the new file.
    std::size_t after;  // changes
    // The whole folder, compared exactly, so a file left out here must be gone.
    FolderFiles expected;
  } cases[] = {
      {"a kill keeps the first k changes",
       {Open(1, "A.DAT"), Write(1, 0, "x"), Write(1, 1, "y")}, false, {}, 1, {{"A.DAT", "xaaa"}, {"B.DAT", "bbbb"}}},
      {"a write to a file outside the folder is no change of it",
       {Outside(2), Write(2, 0, "r"), Open(1, "A.DAT"), Write(1, 3, "z")}, false, {}, 1,
       {{"A.DAT", "aaaz"}, {"B.DAT", "bbbb"}}},
      {"a power cut keeps what a flush of the file covered",
       {Open(1, "A.DAT"), Write(1, 0, "x"), Flush(1), Write(1, 1, "y")}, true, kNothingLater, 2,
       {{"A.DAT", "xaaa"}, {"B.DAT", "bbbb"}}},
      {"a flush of one file keeps nothing of another",
       {Open(1, "A.DAT"), Open(2, "B.DAT"), Write(2, 0, "q"), Write(1, 0, "x"), Flush(1)}, true, kNothingLater, 2,
       {{"A.DAT", "xaaa"}, {"B.DAT", "bbbb"}}},
      {"a write that did not reach the disk may still have grown its file",
       {Open(1, "A.DAT"), Write(1, 4, "tail")}, true, kZeros, 1,
       {{"A.DAT", std::string("aaaa") + std::string(4, '\0')}, {"B.DAT", "bbbb"}}},
      {"a flushed new file is not in the folder before the folder is flushed",
       {Create(3, "C.DAT"), Write(3, 0, "new"), Flush(3)}, true, kNothingLater, 2, snapshot},
      {"a new file is there, with its flushed bytes, after a flush of the folder",
       {Create(3, "C.DAT"), Write(3, 0, "new"), Flush(3), FolderFlush()}, true, kNothingLater, 2,
       {{"A.DAT", "aaaa"}, {"B.DAT", "bbbb"}, {"C.DAT", "new"}}},
      {"a rename and a delete after the last folder flush may be lost",
       {FolderFlush(), Rename("A.DAT", "A.SAV"), Delete("B.DAT")}, true, kNothingLater, 2, snapshot},
      {"a rename before the folder flush survives",
       {Rename("A.DAT", "A.SAV"), FolderFlush(), Delete("B.DAT")}, true, kNothingLater, 2,
       {{"A.SAV", "aaaa"}, {"B.DAT", "bbbb"}}},
      {"a kill keeps the rename and the delete",
       {Rename("A.DAT", "A.SAV"), Delete("B.DAT")}, false, {}, 2, {{"A.SAV", "aaaa"}}},
      {"a create over a file that exists truncates it",
       {Create(1, "A.DAT"), Write(1, 0, "n")}, false, {}, 2, {{"A.DAT", "n"}, {"B.DAT", "bbbb"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Replay replay(kFolder, snapshot, c.journal);
    // The choice matters only for power cuts, so kill rows leave it empty.
    EXPECT_EQ(c.power_cut ? replay.PowerCutState(c.after, c.choice) : replay.KillState(c.after), c.expected);
  }
}

// Whatever a power cut's choice, the state lies between the flushed one and
// the kill after the same changes: every byte of a file is the snapshot's,
// a kept write's or (with zeros) zero.
TEST(CrashReplayTest, EveryChoiceKeepsTheFlushedWrites) {
  const FolderFiles snapshot = {{"A.DAT", std::string(16, 'a')}};
  std::vector<JournalEntry> journal = {Open(1, "A.DAT")};
  // Overwrites all 16 snapshot bytes in pairs, "00" at 0 up to "77" at 14, so a flushed byte that
  // was lost would show as 'a'.
  for (int i = 0; i < 8; ++i) journal.push_back(Write(1, i * 2, std::string(2, static_cast<char>('0' + i))));
  journal.push_back(Flush(1));
  // These unflushed writes only append, "AA" at 16 up to "HH" at 30, and never touch the flushed
  // range. That lets the checks below split the file at one offset.
  for (int i = 0; i < 8; ++i) journal.push_back(Write(1, 16 + i * 2, std::string(2, static_cast<char>('A' + i))));
  const Replay replay(kFolder, snapshot, journal);
  // Eight writes before the flush and eight after; the open and the flush add nothing. The
  // arguments 8 and 16 below rely on this.
  ASSERT_EQ(replay.ChangeCount(), 16u);
  const std::string flushed = replay.KillState(8).at("A.DAT");
  const std::string killed = replay.KillState(16).at("A.DAT");
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    for (const bool zeros : {false, true}) {
      // The second flag follows the seed's parity, while zeros takes both values for each seed.
      const std::string cut = replay.PowerCutState(16, {seed, seed % 2 == 0, zeros, false}).at("A.DAT");
      SCOPED_TRACE("seed " + std::to_string(seed) + (zeros ? ", zeros" : ""));
      ASSERT_GE(cut.size(), flushed.size());
      EXPECT_EQ(cut.substr(0, flushed.size()), flushed);
      // Past the flushed 16 bytes each byte must be the one the kill state has at that offset, or
      // zero.
      for (std::size_t i = flushed.size(); i < cut.size(); ++i) EXPECT_TRUE(cut[i] == killed[i] || cut[i] == '\0');
    }
  }
}

}  // namespace
}  // namespace crash

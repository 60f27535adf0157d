// A save-mode writer killed with SIGKILL in the middle of an insert that
// splits pages: the log it leaves behind is replayed by the next open, or by
// the next lock or lookup of another workstation that has the fileblock open.
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.h"
#include "fault_files.h"
#include "isam/checker.h"
#include "isam/network.h"
#include "process_helpers.h"
#include "save_log_bytes.h"

namespace {

using namespace isam_test;

// Where the writer is stopped: before the n-th write to the index file made
// by the insert, or at the commit that would empty the log.
struct StopPoint {
  int index_write;  // -1: at the commit
  bool Matches(const FileCall& c, int& seen) const {
    if (index_write < 0) return c.op == Op::kTruncate && c.file == "DIA";
    return c.op == Op::kWrite && c.file == "IX" && seen++ == index_write;
  }
};

std::string Describe(const StopPoint& s) {
  return s.index_write < 0 ? "at the commit" : "before index write " + std::to_string(s.index_write);
}

// Forks a writer that opens the fileblock in save mode (with shared use when
// `net_use`, and then locked), runs `before_insert` and then `insert`, armed
// to stop at `stop`.
// Returns once the writer has been killed there (false when it finished instead).
bool RunAndKillWriter(const std::string& base, bool net_use, StopPoint stop,
                      const std::function<void(FileBlock*)>& before_insert,
                      const std::function<void(FileBlock*)>& insert) {
  Pipe to_parent, never;
  const pid_t writer = Spawn([&] {
    to_parent.CloseRead();
    never.CloseWrite();
    FaultFiles files;
    files.recording = false;
    bool armed = false;
    int seen = 0;
    files.before = [&](const FileCall& c) -> std::uint32_t {
      if (armed && stop.Matches(c, seen)) {
        to_parent.Send('s');
        never.Receive();  // held here until killed
        _exit(4);
      }
      return 0;
    };
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, base, false, false, true, net_use);
    CHILD_REQUIRE(IsamSuccess);
    if (net_use) {
      IsamLockFileBlock(fb);
      CHILD_REQUIRE(IsamSuccess);
    }
    before_insert(fb);
    CHILD_REQUIRE(IsamSuccess);
    armed = true;
    insert(fb);
    CHILD_REQUIRE(IsamSuccess);
    to_parent.Send('d');
    return 0;
  });
  to_parent.CloseWrite();
  never.CloseRead();
  const char got = to_parent.Receive();
  if (got != 's') {
    EXPECT_EQ(WaitFor(writer), 0);
    return false;
  }
  EXPECT_EQ(KillAndWait(writer), 128 + SIGKILL);
  return true;
}

void AddRecordAndKeys(FileBlock* fb, int from, int to) {
  std::vector<std::uint8_t> rec(40, 0);
  for (int v = from; v < to && IsamSuccess; ++v) {
    std::int32_t n = 0;
    IsamAddRecord(fb, n, rec.data(), rec.size());
    if (IsamSuccess) IsamAddKey(fb, 1, n, KeyOf(v));
  }
}

void ExpectSound(const std::string& base) {
  const isam::CheckReport report = isam::CheckFileBlock(base);
  EXPECT_TRUE(report.Sound()) << (report.faults.empty() ? report.unreadable : report.faults.front());
}

// One workstation alone: the next open finds the log and replays it.
class SaveModeCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_GT(IsamInit(0, 64), 0);
  }
  void TearDown() override { IsamExit(); }
  std::string Base() const { return dir_ / "FB"; }
  TempDir dir_;
};

TEST_F(SaveModeCrashTest, TheNextOpenReplaysTheLog) {
  struct Shape {
    const char* what;
    std::function<void(const std::string& dir)> make;
    const char* key;       // the interrupted insert
    std::int32_t entries;  // before it
  };
  const Shape shapes[] = {
      {"a full root page splits",
       [](const std::string& dir) {
         KeySpecification key_spec;
         key_spec.Set(1, 10, false);
         RemoveFileBlock(dir + "/FB");
         IsamCreateFileBlock(dir + "/FB", 40, 1, key_spec);
         FileBlock* fb = nullptr;
         IsamOpenFileBlock(fb, dir + "/FB", false, false, false, false);
         AddRecordAndKeys(fb, 0, 62);
         IsamCloseFileBlock(fb);
       },
       "K000030A", 62},
      {"a full leaf and the full root split, pages from the free chain",
       [](const std::string& dir) {
         WriteFullTwoLevelFileBlock(dir, "FB", 3);
         std::filesystem::remove(dir + "/FB.DIA");
       },
       "K000000A", 63 * 63 - 1},
  };
  // Both inserts make six index writes (pages and sections, then the header).
  const StopPoint stops[] = {{0}, {1}, {2}, {3}, {4}, {5}, {-1}};
  int replays = 0;
  for (const Shape& shape : shapes) {
    for (const StopPoint& stop : stops) {
      SCOPED_TRACE(std::string(shape.what) + ", " + Describe(stop));
      shape.make(dir_.path());
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
      std::int32_t n = 0;
      const bool killed = RunAndKillWriter(
          Base(), false, stop,
          [&](FileBlock* fb) {
            std::vector<std::uint8_t> rec(40, 0);
            IsamAddRecord(fb, n, rec.data(), rec.size());  // committed before the insert
          },
          [&](FileBlock* fb) { IsamAddKey(fb, 1, n, shape.key); });
      ASSERT_TRUE(killed);
      ASSERT_GT(ReadBytes(dir_ / "FB.DIA").size(), 1u);  // a log was left behind

      // Alternately a save-mode open and a plain one; both replay.
      const bool save_mode = (replays++ % 2) == 0;
      FileBlock* fb = nullptr;
      IsamOpenFileBlock(fb, Base(), false, false, save_mode, false);
      ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
      IsamFindKey(fb, 1, n, shape.key);
      EXPECT_EQ(IsamErrorCode, 10200);
      EXPECT_EQ(IsamKeysStored(fb, 1), shape.entries);
      IsamCloseFileBlock(fb);
      ASSERT_TRUE(IsamSuccess);
      ExpectSound(Base());
      // The repaired fileblock takes the insert.
      IsamOpenFileBlock(fb, Base(), false, false, true, false);
      IsamAddKey(fb, 1, 1, shape.key);
      EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
      IsamCloseFileBlock(fb);
      ExpectSound(Base());
    }
  }
}

// Shared use: the writer is killed while it holds the fileblock lock, so the
// dialog file holds its log instead of the table. Whoever comes next repairs:
// the lock of another workstation, its lookup, or the next open.
class SharedSaveModeCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_GT(IsamInit(2, 64), 0);
    KeySpecification key_spec;
    key_spec.Set(1, 10, false);
    RemoveFileBlock(Base());
    IsamCreateFileBlock(Base(), 40, 1, key_spec);
    ASSERT_TRUE(IsamSuccess);
  }
  void TearDown() override { IsamExit(); }
  std::string Base() const { return dir_ / "FB"; }
  std::string Dia() const { return dir_ / "FB.DIA"; }
  FileBlock* Open(bool read_only = false) {
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, Base(), read_only, false, false, true);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    return fb;
  }
  // The writer adds 62 keys under one lock (a full root page that this
  // workstation has never seen), then splits it and is killed.
  void CrashTheWriter(StopPoint stop) {
    std::int32_t n = 0;
    ASSERT_TRUE(RunAndKillWriter(
        Base(), true, stop,
        [&](FileBlock* fb) {
          AddRecordAndKeys(fb, 0, 62);
          std::vector<std::uint8_t> rec(40, 0);
          if (IsamSuccess) IsamAddRecord(fb, n, rec.data(), rec.size());  // committed before the insert
        },
        [&](FileBlock* fb) { IsamAddKey(fb, 1, n, KeyOf(62)); }));
    const Bytes dia = ReadBytes(Dia());
    ASSERT_GT(dia.size(), 1u);
    ASSERT_NE(U16(dia, 1), 2000);  // no table: the log of the writer
  }
  void ExpectRepaired(FileBlock* fb) {
    std::int32_t n = 0;
    for (int v = 0; v < 62; ++v) {
      IsamFindKey(fb, 1, n, KeyOf(v));
      ASSERT_TRUE(IsamSuccess) << v << ": " << IsamErrorCode;
    }
    IsamFindKey(fb, 1, n, KeyOf(62));
    EXPECT_EQ(IsamErrorCode, 10200);
    EXPECT_EQ(IsamKeysStored(fb, 1), 62);
    const Bytes dia = ReadBytes(Dia());
    EXPECT_EQ(dia.size(), 1004u);
    EXPECT_EQ(U16(dia, 1), 2000);
  }
  TempDir dir_;
};

TEST_F(SharedSaveModeCrashTest, AnotherWorkstationsLockReplaysTheLog) {
  for (const StopPoint stop : {StopPoint{2}, StopPoint{4}, StopPoint{-1}}) {
    SCOPED_TRACE(Describe(stop));
    FileBlock* fb = Open();  // before the writer grows the tree
    ASSERT_NE(fb, nullptr);
    CrashTheWriter(stop);
    IsamLockFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    ExpectRepaired(fb);
    // Everybody else is told to reload everything.
    const Bytes dia = ReadBytes(Dia());
    EXPECT_EQ(dia.at(static_cast<std::size_t>(3 + fb->net->workstation)), 0);
    EXPECT_EQ(dia.at(static_cast<std::size_t>(3 + (fb->net->workstation % 1000) + 1)), 0x07);
    IsamUnlockFileBlock(fb);
    IsamCloseFileBlock(fb);
    ASSERT_TRUE(IsamSuccess);
    ExpectSound(Base());
    RemoveFileBlock(Base());
    IsamCreateFileBlock(Base(), 40, 1, [] {
      KeySpecification key_spec;
      key_spec.Set(1, 10, false);
      return key_spec;
    }());
  }
}

TEST_F(SharedSaveModeCrashTest, AnotherWorkstationsLookupReplaysTheLog) {
  FileBlock* fb = Open();
  FileBlock* reader = Open(true);  // a read-only workstation cannot repair
  ASSERT_NE(fb, nullptr);
  ASSERT_NE(reader, nullptr);
  CrashTheWriter(StopPoint{3});
  std::int32_t n = 0;
  IsamFindKey(reader, 1, n, KeyOf(1));
  EXPECT_EQ(IsamErrorCode, 10430);
  {
    // A repairing reader needs every other slot: a lookup in progress elsewhere keeps it out.
    const int other = fb->net->workstation == 1000 ? 999 : fb->net->workstation + 1;
    LockHolder busy(Dia(), {{3 + other, 1}});
    IsamFindKey(fb, 1, n, KeyOf(1));
    EXPECT_EQ(IsamErrorCode, 10330);
  }
  ExpectRepaired(fb);
  IsamFindKey(reader, 1, n, KeyOf(1));
  EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
  IsamCloseFileBlock(reader);
  IsamCloseFileBlock(fb);
  ASSERT_TRUE(IsamSuccess);
  ExpectSound(Base());
}

TEST_F(SharedSaveModeCrashTest, TheNextOpenReplaysTheLog) {
  CrashTheWriter(StopPoint{3});
  FileBlock* fb = Open();
  ASSERT_NE(fb, nullptr);
  ExpectRepaired(fb);
  IsamCloseFileBlock(fb);
  ASSERT_TRUE(IsamSuccess);
  ExpectSound(Base());
}

}  // namespace

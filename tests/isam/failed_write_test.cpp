// What follows a write that fails: the fileblock takes no more changes, its
// in-use mark stays, its close and the program's exit still let go of
// everything cleanly, and the files never grow past what the suite's
// programs address.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine_fixture.h"
#include "fault_files.h"
#include "isam/fileblock.h"

namespace {

using isam_test::FaultFiles;
using isam_test::FileCall;
using isam_test::NumberKey;
using isam_test::Op;
using isam_test::ReadBytes;

constexpr std::uint32_t kDiskFull = 112;

class FailedWriteTest : public isam_test::EngineTest {
 protected:
  // A fileblock shared as the suite shares it (network use).
  FileBlock* CreateShared(const std::string& name) {
    KeySpecification keys;
    keys.Set(1, 10, false);
    keys.Set(2, 30, true);
    isam_test::RemoveFileBlock(Base(name));
    IsamCreateFileBlock(Base(name), 100, 2, keys);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, Base(name), false, false, false, true);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    return fb;
  }
  static void AddUnderLock(FileBlock* fb, int i) {
    std::int32_t n = 0;
    std::vector<std::uint8_t> rec(100, static_cast<std::uint8_t>(i));
    IsamAddRecord(fb, n, rec.data(), rec.size());
    if (IsamSuccess) IsamAddKey(fb, 1, n, NumberKey(i, 8));
    if (IsamSuccess) IsamAddKey(fb, 2, n, "NAME" + NumberKey(i % 7, 2));
  }
};

// A batch of adds whose index grows by a section at a page split: the write
// of that zero-filled section fails. The batch stops there; its unlock and
// close write nothing more, the mark stays, and the next writer is refused.
// (Before, the unlock wrote the rest, cleared the mark, and vendors stood in
// the data file without their key-2 entries.)
TEST_F(FailedWriteTest, AFailedIndexGrowthInABatchLeavesTheMarkForTheRepair) {
  FaultFiles files;  // before the open, so that it knows the files
  FileBlock* fb = CreateShared("AP");
  ASSERT_NE(fb, nullptr);
  const auto index_size = [&] { return std::filesystem::file_size(Base("AP") + ".IX"); };
  bool failed = false;
  files.before = [&](const FileCall& c) {
    if (failed || c.op != Op::kWrite || c.file != "IX" || c.offset < static_cast<std::int64_t>(index_size()))
      return 0u;
    failed = true;
    return kDiskFull;
  };
  IsamLockFileBlock(fb);
  IsamBeginBatch(fb);
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  // The batch's pages and the sections they grow into go out at the latest
  // when it is published: the growth fails in an add or at the unlock.
  int i = 0;
  while (IsamSuccess && i < 400) AddUnderLock(fb, i++);
  IsamUnlockFileBlock(fb);
  ASSERT_TRUE(failed) << "the index never grew";
  EXPECT_EQ(IsamErrorCode, 10075);
  IsamUnlockFileBlock(fb);
  EXPECT_EQ(IsamErrorCode, 10075);
  IsamCloseFileBlock(fb);
  EXPECT_EQ(fb, nullptr);
  EXPECT_EQ(ReadBytes(Base("AP") + ".DAT")[20], 1);
  // Refused by the open's checks of the headers against the files, or by
  // the lock that finds the mark.
  IsamOpenFileBlock(fb, Base("AP"), false, false, false, true);
  if (IsamSuccess) {
    IsamLockFileBlock(fb);
    EXPECT_EQ(IsamErrorCode, 10010);
    IsamCloseFileBlock(fb);
  } else {
    EXPECT_EQ(IsamErrorCode, 10010);
  }
}

// A close whose writes fail, then the program's end: nothing that runs at
// exit may use what is already gone (the page pool, the fileblock), and the
// engine can be started again after a failed exit. Run in a child process,
// so that the exit is a real one (under the sanitizers a use after free
// ends it with a report and a failing status).
TEST_F(FailedWriteTest, AFailedCloseThenExitRunsClean) {
  for (const bool engine_exit : {false, true}) {
    SCOPED_TRACE(engine_exit ? "IsamExit, then the program's end" : "the program's end alone");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      static FaultFiles files;  // before the open, so that it knows the files
      FileBlock* fb = CreateShared(engine_exit ? "EX" : "NX");
      IsamLockFileBlock(fb);
      for (int i = 0; i < 300; ++i) AddUnderLock(fb, i);
      files.before = [](const FileCall& c) { return c.op == Op::kWrite ? kDiskFull : 0u; };
      IsamCloseFileBlock(fb);
      const bool close_failed = !IsamSuccess && fb == nullptr;
      bool restarted = true;
      if (engine_exit) {
        IsamExit();
        restarted = IsamInit(2, 16) > 0;
      }
      std::exit(close_failed && restarted ? 0 : 1);  // the exit handlers and destructors run
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

// The data file of a fileblock as large as the suite can address: one more
// appended record would pass 2^31 - 1 bytes, a record from the free chain
// would not. (The file is sparse: its size, not its blocks, is what counts.)
TEST_F(FailedWriteTest, AnAddThatWouldGrowPastTheSuitesReachDoesNotFit) {
  FileBlock* fb = CreateOpen(100000, {});
  ASSERT_NE(fb, nullptr);
  std::int32_t n = 0;
  std::vector<std::uint8_t> rec(100000, 1);
  IsamAddRecord(fb, n, rec.data(), rec.size());
  IsamAddRecord(fb, n, rec.data(), rec.size());
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  EXPECT_TRUE(IsamAddFits(fb));
  IsamCloseFileBlock(fb);
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  // 21,473 slots of 100,000 bytes reach 2,147,400,000; slot 21,474 would end past the limit.
  constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max() / 100000 - 1;
  std::vector<std::uint8_t> head = ReadBytes(Base() + ".DAT");
  head.resize(21);
  for (int b = 0; b < 4; ++b) head[8 + b] = static_cast<std::uint8_t>(kLast >> (8 * b));
  {
    std::FILE* f = std::fopen((Base() + ".DAT").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fwrite(head.data(), 1, head.size(), f);
    std::fclose(f);
  }
  std::filesystem::resize_file(Base() + ".DAT", static_cast<std::uintmax_t>(kLast + 1) * 100000);
  IsamOpenFileBlock(fb, Base(), false, false, false, false);
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  EXPECT_FALSE(IsamAddFits(fb));
  IsamDeleteRecord(fb, 2);
  ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  EXPECT_TRUE(IsamAddFits(fb)) << "a freed slot is reused without growing the file";
  IsamCloseFileBlock(fb);
}

}  // namespace

// Two real processes share one fileblock through the dialog file's locks.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine_fixture.h"

namespace {

using isam_test::I32;
using isam_test::NumberKey;
using isam_test::ReadBytes;

class SharedUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/isamnetXXXXXX";
    dir_ = mkdtemp(pattern);
    ASSERT_GT(IsamInit(2, 64), 0);
    KeySpecification key_spec;
    key_spec.Set(1, 10, false);
    key_spec.Set(2, 10, true);
    IsamCreateFileBlock(dir_ + "/FB", 40, 2, key_spec);
    ASSERT_TRUE(IsamSuccess);
  }
  void TearDown() override {
    IsamExit();
    std::filesystem::remove_all(dir_);
  }
  FileBlock* Open() {
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, dir_ + "/FB", false, false, false, true);
    EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    return fb;
  }
  // One import step as the application does it: record and both keys under the lock.
  static bool AddUnderLock(FileBlock* fb, int i) {
    std::vector<std::uint8_t> rec(40, 0);
    for (int attempt = 0; attempt < 200; ++attempt) {
      IsamLockFileBlock(fb);
      if (IsamSuccess) break;
      if (IsamErrorGroup() != 2) return false;
    }
    if (!IsamSuccess) return false;
    std::int32_t n = 0;
    IsamAddRecord(fb, n, rec.data());
    const bool ok = IsamSuccess;
    IsamAddKey(fb, 1, n, NumberKey(i));
    IsamAddKey(fb, 2, n, "SAME");
    IsamUnlockFileBlock(fb);
    return ok && IsamSuccess;
  }
  std::string dir_;
};

TEST_F(SharedUseTest, TwoWritersSeeEachOthersKeys) {
  FileBlock* fb = Open();
  ASSERT_NE(fb, nullptr);
  const auto dia = ReadBytes(dir_ + "/FB.DIA");
  ASSERT_EQ(dia.size(), 3u + 1001u);  // a fresh table, Z = 1 for two keys
  EXPECT_EQ(isam_test::U16(dia, 1), 2000);

  const pid_t child = fork();
  if (child == 0) {
    // The child is another workstation: its own open of the fileblock (own
    // descriptors, own workstation number). It leaves the inherited one alone,
    // and _exit runs no clean-up that could touch the parent's locks.
    FileBlock* mine = nullptr;
    IsamOpenFileBlock(mine, dir_ + "/FB", false, false, false, true);
    bool ok = IsamSuccess;
    for (int i = 0; i < 150 && ok; i += 2) ok = AddUnderLock(mine, i);
    IsamCloseFileBlock(mine);
    _exit(ok && IsamSuccess ? 0 : 1);  // NOLINT: no clean-up in the forked child
  }
  bool ok = true;
  for (int i = 1; i < 150 && ok; i += 2) ok = AddUnderLock(fb, i);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(ok) << IsamErrorCode;
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  // Every key of both workstations is found here after the other's changes.
  for (int i = 0; i < 150; ++i) {
    std::int32_t n = 0;
    IsamFindKey(fb, 1, n, NumberKey(i));
    ASSERT_TRUE(IsamSuccess) << i << " " << IsamErrorCode;
  }
  EXPECT_EQ(IsamKeysStored(fb, 1), 150);
  EXPECT_EQ(IsamSlotsInUse(fb), 150);
  IsamCloseFileBlock(fb);
  ASSERT_TRUE(IsamSuccess);
  const auto dat = ReadBytes(dir_ + "/FB.DAT");
  EXPECT_EQ(dat[20], 0);
  EXPECT_EQ(I32(dat, 8), 150);
}

TEST_F(SharedUseTest, WritesNeedTheLock) {
  FileBlock* fb = Open();
  std::int32_t n = 0;
  std::vector<std::uint8_t> rec(40, 0);
  IsamAddRecord(fb, n, rec.data());
  EXPECT_EQ(IsamErrorCode, 10398);
  IsamCloseFileBlock(fb);
}

}  // namespace

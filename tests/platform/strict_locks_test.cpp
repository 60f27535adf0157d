// Strict locks: with IMPVND_STRICT_LOCKS=1 (set for this program by ctest) a
// read or write that touches a range another handle holds locked is refused
// with 33, as Windows refuses it; the handle's own locks never get in its way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "tests/platform/temp_folder.h"

namespace {

using platform::Access;
using platform::FileHandle;
using platform::files;
using platform::kLockViolation;
using platform::kNoHandle;
using platform::kShareSentinel;
using platform::Share;
using platform_test::TempFolder;
using platform_test::WriteWhole;

bool StrictLocksSet() {
  const char* value = std::getenv("IMPVND_STRICT_LOCKS");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// Two handles of one dialog-like file, as two workstations hold it; the first
// holds bytes 100 to 109 locked.
class StrictLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StrictLocksSet()) GTEST_SKIP() << "runs with IMPVND_STRICT_LOCKS=1 only";
    WriteWhole(dir_.path() / "BLOCK.DIA", std::string(1004, 'x'));
    ASSERT_EQ(files().Open(name(), Access::kReadWrite, Share::kShared, owner_), 0u);
    ASSERT_EQ(files().Open(name(), Access::kReadWrite, Share::kShared, other_), 0u);
    ASSERT_EQ(files().Lock(owner_, 100, 10), 0u);
  }
  void TearDown() override {
    if (owner_ != kNoHandle) files().Close(owner_);
    if (other_ != kNoHandle) files().Close(other_);
  }
  std::string name() const { return dir_ / "BLOCK.DIA"; }

  // One read or write of n bytes at offset through the handle; the error number.
  std::uint32_t Io(FileHandle h, bool write, std::int64_t offset, std::size_t n, std::size_t& done) {
    std::string buffer(n, 'y');
    return write ? files().WriteAt(h, offset, buffer.data(), n, done)
                 : files().ReadAt(h, offset, buffer.data(), n, done);
  }

  TempFolder dir_;
  FileHandle owner_ = kNoHandle;
  FileHandle other_ = kNoHandle;
};

TEST_F(StrictLocksTest, OnlyTheOwnerReachesALockedRange) {
  struct Case {
    const char* what;
    bool by_owner;
    bool write;
    std::int64_t offset;
    std::size_t n;
    std::uint32_t expected;
  } const cases[] = {
      {"read across the start of the range", false, false, 95, 10, kLockViolation},
      {"read of the range's last byte", false, false, 109, 1, kLockViolation},
      {"read from 0 over the whole range", false, false, 0, 1004, kLockViolation},
      {"write inside the range", false, true, 102, 3, kLockViolation},
      {"read up to the range", false, false, 0, 100, 0},
      {"write from the byte after it", false, true, 110, 5, 0},
      {"owner's read across it", true, false, 95, 10, 0},
      {"owner's write over it", true, true, 100, 10, 0},
      // The sentinel's share-mode locks (both handles hold one) are no byte-range locks.
      {"read at the share sentinel", false, false, kShareSentinel - 1, 3, 0},
  };
  for (const Case& c : cases) {
    std::size_t done = 99;
    EXPECT_EQ(Io(c.by_owner ? owner_ : other_, c.write, c.offset, c.n, done), c.expected) << c.what;
    if (c.expected == kLockViolation) {
      EXPECT_EQ(done, 0u) << c.what;
    }
  }
}

TEST_F(StrictLocksTest, ARefusedWriteChangesNothingAndTheRangeFreesOnUnlock) {
  std::size_t done = 0;
  ASSERT_EQ(Io(other_, true, 98, 4, done), kLockViolation);
  char seen[4] = {};
  ASSERT_EQ(files().ReadAt(owner_, 98, seen, 4, done), 0u);
  EXPECT_EQ(std::string(seen, 4), "xxxx");

  ASSERT_EQ(files().Unlock(owner_, 100, 10), 0u);
  EXPECT_EQ(Io(other_, true, 98, 4, done), 0u);
  EXPECT_EQ(done, 4u);
}

}  // namespace

// Byte-range locks and share modes between handles and between processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "tests/platform/temp_folder.h"

namespace {

using platform::Access;
using platform::FileHandle;
using platform::files;
using platform::kNoHandle;
using platform::Share;
using platform_test::TempFolder;
using platform_test::WriteWhole;

// A range ending here has no one-past-the-end offset that fits in 64 bits, so tests near it work
// with the last byte instead.
constexpr std::int64_t kTop = INT64_MAX;  // 2^63-1

// Two handles of one dialog-like file, as two workstations would hold it.
class LocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size matters to later tests: a lock of 1001 bytes from offset 3 covers bytes 3 to 1003,
    // exactly up to the end of the file.
    WriteWhole(dir_.path() / "BLOCK.DIA", std::string(1004, '\0'));
    ASSERT_EQ(files().Open(name(), Access::kReadWrite, Share::kShared, first_), 0u);
    ASSERT_EQ(files().Open(name(), Access::kReadWrite, Share::kShared, second_), 0u);
  }
  void TearDown() override {
    // A failed assertion in SetUp still leads here, so either handle may be unopened. A test that
    // closes one itself must set it back to kNoHandle.
    if (first_ != kNoHandle) files().Close(first_);
    if (second_ != kNoHandle) files().Close(second_);
  }
  std::string name() const { return dir_ / "BLOCK.DIA"; }

  TempFolder dir_;
  FileHandle first_ = kNoHandle;
  FileHandle second_ = kNoHandle;
};

TEST_F(LocksTest, TwoHandlesOfOneProcessConflict) {
  ASSERT_EQ(files().Lock(first_, 100, 10), 0u);
  EXPECT_EQ(files().Lock(second_, 105, 1), platform::kLockViolation);
  EXPECT_EQ(files().Lock(second_, 90, 11), platform::kLockViolation);  // reaches byte 100
  EXPECT_EQ(files().Lock(second_, 110, 5), 0u);                        // touches, does not overlap
  // Covers bytes 90 to 99, ending just short of the lock at 100. The second handle now holds
  // ranges on both sides of 100 to 109, and its last lock below fits exactly between them.
  EXPECT_EQ(files().Lock(second_, 90, 10), 0u);
  ASSERT_EQ(files().Unlock(first_, 100, 10), 0u);
  EXPECT_EQ(files().Lock(second_, 100, 10), 0u);
}

TEST_F(LocksTest, LocksBeyondTheEndOfTheFile) {
  struct Case {
    const char* name;
    std::int64_t offset;
    std::int64_t length;
  };
  const Case cases[] = {
      {"a workstation number byte", 2147483646, 1},
      {"the whole workstation number range", 2147418113, 65535},
      {"one byte before the last offset", kTop - 1, 1},
      {"the last offset", kTop, 1},
  };
  // Each pass must end with nothing locked, because the ranges overlap: 2147418113 with length
  // 65535 ends at 2147483647 and so includes byte 2147483646.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(files().Lock(first_, c.offset, c.length), 0u);
    // Probes only the last byte of the range. Subtracting 1 from the length first avoids signed
    // overflow: for kTop and length 1 the sum is kTop + 0, while offset + length would not fit.
    EXPECT_EQ(files().Lock(second_, c.offset + (c.length - 1), 1), platform::kLockViolation);
    ASSERT_EQ(files().Unlock(first_, c.offset, c.length), 0u);
    EXPECT_EQ(files().Lock(second_, c.offset, c.length), 0u);
    EXPECT_EQ(files().Unlock(second_, c.offset, c.length), 0u);
  }
  std::int64_t size = 0;
  EXPECT_EQ(files().Size(first_, size), 0u);
  EXPECT_EQ(size, 1004);  // locking never grows the file
}

TEST_F(LocksTest, OverlapOnTheSameHandleIsRefusedAndChangesNothing) {
  ASSERT_EQ(files().Lock(first_, 3, 1001), 0u);
  EXPECT_EQ(files().Lock(first_, 3, 1), platform::kLockViolation);
  EXPECT_EQ(files().Lock(first_, 3, 1001), platform::kLockViolation);
  // Bytes 1003 to 1007 share only byte 1003 with the held range, which is enough for a refusal.
  EXPECT_EQ(files().Lock(first_, 1003, 5), platform::kLockViolation);
  EXPECT_EQ(files().Lock(first_, 0, 3), 0u);  // next to it is fine
  // The refused requests took nothing: one unlock frees the bytes past 1003.
  ASSERT_EQ(files().Unlock(first_, 3, 1001), 0u);
  // Bytes 3 to 1007 include 1004 to 1007, which the refused request had asked for. The first
  // handle still holds 0 to 2, which this range does not touch.
  EXPECT_EQ(files().Lock(second_, 3, 1005), 0u);
}

TEST_F(LocksTest, UnlockNeedsTheExactRangeHeldByThisHandle) {
  ASSERT_EQ(files().Lock(first_, 100, 10), 0u);
  struct Attempt {
    const char* name;
    bool on_second;
    std::int64_t offset;
    std::int64_t length;
  };
  // The lock held is bytes 100 to 109. The attempts vary start, length and handle in turn; 101
  // with length 9 even ends on the same byte and must still be refused.
  const Attempt attempts[] = {
      {"never locked", false, 500, 1},
      {"part of the range", false, 100, 5},
      {"longer range", false, 100, 11},
      {"other start", false, 101, 9},
      {"held by the other handle", true, 100, 10},
  };
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(files().Unlock(a.on_second ? second_ : first_, a.offset, a.length), platform::kNotLocked);
  }
  // The lock is still in force after the refused unlocks.
  EXPECT_EQ(files().Lock(second_, 109, 1), platform::kLockViolation);
  EXPECT_EQ(files().Unlock(first_, 100, 10), 0u);
  EXPECT_EQ(files().Unlock(first_, 100, 10), platform::kNotLocked);  // not twice
}

TEST_F(LocksTest, CloseReleasesEveryRange) {
  ASSERT_EQ(files().Lock(first_, 3, 1), 0u);
  ASSERT_EQ(files().Lock(first_, 2147483646, 1), 0u);
  ASSERT_EQ(files().Close(first_), 0u);
  // Keeps TearDown from closing the same handle a second time.
  first_ = kNoHandle;
  EXPECT_EQ(files().Lock(second_, 3, 1), 0u);
  EXPECT_EQ(files().Lock(second_, 2147483646, 1), 0u);
}

TEST_F(LocksTest, InvalidRanges) {
  struct Case {
    const char* name;
    std::int64_t offset;
    std::int64_t length;
  };
  // kTop with length 2 would need a byte at 2^63, whereas LocksTest accepts kTop with length 1.
  // The last case spans five bytes before the sentinel to four after it, so a range need not start
  // there to be refused.
  const Case cases[] = {
      {"empty", 10, 0},
      {"negative length", 10, -1},
      {"negative offset", -1, 2},
      {"past the last offset", kTop, 2},
      {"the share sentinel", platform::kShareSentinel, 1},
      {"across the share sentinel", platform::kShareSentinel - 5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files().Lock(first_, c.offset, c.length), platform::kInvalidParameter);
  }
  // The share mode is intact: an exclusive open is still refused.
  FileHandle h = kNoHandle;
  // The fixture's two shared handles are what make this open fail.
  EXPECT_EQ(files().Open(name(), Access::kReadWrite, Share::kExclusive, h), platform::kSharingViolation);
}

TEST_F(LocksTest, ReadOnlyHandlesStillLockExclusively) {
  FileHandle reader_a = kNoHandle, reader_b = kNoHandle;
  ASSERT_EQ(files().Open(name(), Access::kReadOnly, Share::kShared, reader_a), 0u);
  ASSERT_EQ(files().Open(name(), Access::kReadOnly, Share::kShared, reader_b), 0u);
  EXPECT_EQ(files().Lock(reader_a, 2147483000, 1), 0u);
  EXPECT_EQ(files().Lock(reader_b, 2147483000, 1), platform::kLockViolation);
  EXPECT_EQ(files().Lock(first_, 2147483000, 1), platform::kLockViolation);
  // TearDown knows only the fixture's two handles, so these are closed here.
  files().Close(reader_a);
  files().Close(reader_b);
}

// A second process that opens the file on its own, takes what it is told,
// reports on a pipe and then waits to be killed.
class OtherProcess {
 public:
  // Runs `take` in a forked child; returns once the child has reported.
  template <typename Take>
  explicit OtherProcess(Take take) {
    int ready[2];
    // Without a pipe no child is started: pid_ stays -1, took() is false and Kill() does nothing.
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      // The child works on its own copy of memory, so this one byte is all the parent learns of
      // what happened in `take`.
      const char result = take() ? 'y' : 'n';
      // _exit ends the child without running destructors or returning into the test body.
      if (::write(ready[1], &result, 1) != 1) ::_exit(1);
      // pause returns after a handled signal, hence the loop. The child has to stay alive to keep
      // its handles open.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    // Blocks until the child reports. The parent has closed its own write end by now, so a child
    // that dies early gives end of file instead of a hang, and the result becomes '?'.
    if (pid_ > 0 && ::read(ready[0], &result_, 1) != 1) result_ = '?';
    ::close(ready[0]);
  }
  ~OtherProcess() { Kill(); }

  bool took() const { return result_ == 'y'; }

  // SIGKILL, and wait until the process is gone (with it its descriptors).
  void Kill() {
    // Covers a failed fork and a repeated call, such as the destructor after an explicit Kill().
    // Passing -1 to kill would signal every process this one may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // kill only sends the signal. Waiting for the exit keeps a lock attempted right after Kill()
    // from racing with the dying child.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  char result_ = '?';
};

TEST_F(LocksTest, ALockOfAnotherProcessConflictsUntilItIsKilled) {
  const std::string file = name();
  OtherProcess other([&file] {
    FileHandle h = kNoHandle;
    // The && chain reports success only if the open and both locks worked. The second lock is on
    // byte 2147483640, which the parent probes below, alone and within a wider range.
    return files().Open(file, Access::kReadWrite, Share::kShared, h) == 0 && files().Lock(h, 3, 1001) == 0 &&
           files().Lock(h, 2147483647 - 7, 1) == 0;
  });
  ASSERT_TRUE(other.took());
  EXPECT_EQ(files().Lock(first_, 500, 1), platform::kLockViolation);
  EXPECT_EQ(files().Lock(first_, 2147483640, 1), platform::kLockViolation);
  EXPECT_EQ(files().Lock(first_, 2147418113, 65535), platform::kLockViolation);

  other.Kill();
  EXPECT_EQ(files().Lock(first_, 500, 1), 0u);
  EXPECT_EQ(files().Lock(first_, 2147483640, 1), 0u);
}

TEST_F(LocksTest, AnExclusiveOpenOfAnotherProcessHoldsUntilItIsKilled) {
  // A separate file is needed because the fixture already holds BLOCK.DIA open twice, which would
  // refuse the child's exclusive open.
  WriteWhole(dir_.path() / "APFILE01.DAT", "data");
  const std::string file = dir_ / "APFILE01.DAT";
  OtherProcess other([&file] {
    FileHandle h = kNoHandle;
    return files().Open(file, Access::kReadWrite, Share::kExclusive, h) == 0;
  });
  ASSERT_TRUE(other.took());
  FileHandle h = kNoHandle;
  EXPECT_EQ(files().Open(file, Access::kReadOnly, Share::kShared, h), platform::kSharingViolation);
  EXPECT_EQ(files().Create(file, h), platform::kSharingViolation);
  EXPECT_EQ(files().Delete(file), platform::kSharingViolation);

  other.Kill();
  ASSERT_EQ(files().Open(file, Access::kReadWrite, Share::kExclusive, h), 0u);
  EXPECT_EQ(files().Close(h), 0u);
}

}  // namespace

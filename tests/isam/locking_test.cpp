// Lock budgets and the process-wide table of held ranges, against locks that
// another process really holds on the dialog file.
#include <gtest/gtest.h>

#include <chrono>

#include "engine_fixture.h"
#include "isam/engine_file.h"
#include "isam/locking.h"
#include "isam/network.h"
#include "workstations.h"

namespace {

using isam_test::ByteRange;
using isam_test::LockHolder;

unsigned pauses = 0;
void CountPause(unsigned milliseconds) {
  EXPECT_EQ(milliseconds, 64u);
  ++pauses;
}

class LockingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_GT(IsamInit(2, 32), 0);
    KeySpecification key_spec;
    key_spec.Set(1, 10, false);
    key_spec.Set(2, 10, false);
    IsamCreateFileBlock(dir_ / "FB", 40, 2, key_spec);
    ASSERT_TRUE(IsamSuccess);
    IsamOpenFileBlock(fb_, dir_ / "FB", false, false, false, true);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
  }
  void TearDown() override {
    isam::SetLockSleep(nullptr);
    if (fb_) IsamCloseFileBlock(fb_);
    IsamExit();
  }
  isam_test::TempDir dir_;
  FileBlock* fb_ = nullptr;
};

// While another workstation holds the write lock (every slot, 3..1003 for two
// keys) each kind of lock gives up after its budget with its own code.
TEST_F(LockingTest, BudgetsAgainstALockOfAnotherProcess) {
  LockHolder writer(dir_ / "FB.DIA", {{3, 1001}});
  ASSERT_TRUE(writer.held());
  isam::SetLockSleep(&CountPause);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
    unsigned pauses;  // attempts - 1
  };
  std::int32_t n = 0;
  FileBlock* other = nullptr;
  const Case cases[] = {
      {"fileblock lock, 3072 ms", [&] { IsamLockFileBlock(fb_); }, 10330, 47},
      {"read lock of a lookup, 768 ms", [&] { IsamFindKey(fb_, 1, n, "A"); }, 10399, 11},
      {"open guard, 3072 ms", [&] { IsamOpenFileBlock(other, dir_ / "FB", false, false, false, true); }, 10355, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pauses = 0;
    c.call();
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(IsamErrorCode, c.code);
    EXPECT_EQ(IsamErrorGroup(), 2);
    EXPECT_EQ(pauses, c.pauses);
  }
  EXPECT_EQ(other, nullptr);
  // A budget of 0 is one attempt and no pause.
  pauses = 0;
  EXPECT_FALSE(isam::LockRange(fb_->dialog, 3, 1, 0));
  EXPECT_EQ(pauses, 0u);

  // The real pause: a lookup waits 11 x 64 ms before it gives up.
  isam::SetLockSleep(nullptr);
  const auto start = std::chrono::steady_clock::now();
  IsamFindKey(fb_, 1, n, "A");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(IsamErrorCode, 10399);
  EXPECT_GE(waited, std::chrono::milliseconds(11 * 64));

  writer.Release();
  IsamLockFileBlock(fb_);
  EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
  IsamUnlockFileBlock(fb_);
  EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
}

// A reader holds only its own slot: another reader's slot, or an opener's
// guard on byte 3, does not keep it out, but the write lock (every slot) must
// wait for them. With strict locks (as ctest runs this) the lookup also shows
// that the reader's own reads stay clear of both ranges, as on Windows.
TEST_F(LockingTest, ReadersExcludeWritersNotEachOther) {
  const int w = fb_->net->workstation;
  const int other = w == 1 ? 2 : 1;
  isam::SetLockSleep(&CountPause);
  {
    LockHolder reader(dir_ / "FB.DIA", {{3, 1}, {3 + other, 1}});
    std::int32_t n = 0;
    IsamFindKey(fb_, 1, n, "A");
    EXPECT_EQ(IsamErrorCode, 10200);  // looked, found nothing: no lock conflict
    pauses = 0;
    IsamLockFileBlock(fb_);
    EXPECT_EQ(IsamErrorCode, 10330);
    EXPECT_EQ(pauses, 47u);
  }
  IsamLockFileBlock(fb_);
  EXPECT_TRUE(IsamSuccess);
  IsamUnlockFileBlock(fb_);
}

// The table of held ranges counts uses: a range locked twice on one handle
// needs two unlocks before another handle can take it; another length at the
// same offset is refused; closing the file releases everything.
TEST_F(LockingTest, HeldRangesCountTheirUses) {
  isam::EngineFile f, probe;
  isam::OpenFile(f, dir_ / "FB.DIA", false, true);
  isam::OpenFile(probe, dir_ / "FB.DIA", false, true);
  ASSERT_TRUE(IsamSuccess);
  const std::int64_t at = 5000;
  ASSERT_TRUE(isam::LockRange(f, at, 10, 0));
  ASSERT_TRUE(isam::LockRange(f, at, 10, 0));
  EXPECT_FALSE(isam::LockRange(f, at, 11, 0));
  EXPECT_FALSE(isam::LockRange(probe, at, 10, 0));
  EXPECT_TRUE(isam::UnlockRange(f, at, 10));
  EXPECT_FALSE(isam::LockRange(probe, at, 10, 0));  // one use is left
  EXPECT_TRUE(isam::UnlockRange(f, at, 10));
  EXPECT_FALSE(isam::UnlockRange(f, at, 10));  // no longer held
  EXPECT_TRUE(isam::LockRange(probe, at, 10, 0));
  EXPECT_TRUE(isam::UnlockRange(probe, at, 10));

  ASSERT_TRUE(isam::LockRange(f, at, 10, 0));
  ASSERT_TRUE(isam::LockRange(f, at + 100, 1, 0));
  isam::CloseFile(f);
  EXPECT_TRUE(IsamSuccess);
  EXPECT_TRUE(isam::LockRange(probe, at, 10, 0));
  EXPECT_TRUE(isam::LockRange(probe, at + 100, 1, 0));
  isam::CloseFile(probe);
}

// In a single-user engine every lock succeeds without touching a file.
TEST(SingleUserLocking, EveryLockSucceeds) {
  isam_test::TempDir dir;
  ASSERT_GT(IsamInit(0, 8), 0);
  isam::EngineFile f;  // not even open
  EXPECT_TRUE(isam::LockRange(f, 3, 1001, isam::kLongBudgetMs));
  EXPECT_TRUE(isam::LockRange(f, 3, 1001, isam::kLongBudgetMs));
  EXPECT_TRUE(isam::UnlockRange(f, 3, 7));
  IsamExit();
}

}  // namespace

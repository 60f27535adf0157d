// The wrapper over the engine: open or create, add with all keys or none,
// lookup, the failure report and the lock-conflict retry with a real second
// process holding the fileblock lock.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../datasets/company_folder.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "filer/MyFiler.h"
#include "isam/locking.h"
#include "platform/files.h"
#include "tests/support/process.h"
#include "ui/ScriptedUi.h"

namespace {

using datasets_test::CompanyFolder;
using datasets_test::Thai;

constexpr std::int32_t kLength = 40;

// Test records: key k is the text at offset 4 + 10 (k - 1), up to 10 bytes.
std::string TestKey(std::span<const std::uint8_t> record, int k) {
  const auto* start = reinterpret_cast<const char*>(record.data()) + 4 + 10 * (k - 1);
  return std::string(start, strnlen(start, 10));
}

std::vector<std::uint8_t> TestRecord(const std::string& key1, const std::string& key2) {
  std::vector<std::uint8_t> record(kLength, 0);
  std::memcpy(record.data() + 4, key1.data(), key1.size());
  std::memcpy(record.data() + 14, key2.data(), key2.size());
  return record;
}

class FilerTest : public CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    config::paths().UserSettingsPath = Path("KTLGR.CFG").string();
    config::settings().OPENCOMPANY_SELECT = true;
    config::settings().OPENCOMPANY_DIR = "/data/company";
    ASSERT_GT(IsamInit(2, 64), 0);
    scoped_ = std::make_unique<ui::ScopedUi>(ui_);
  }
  void TearDown() override {
    scoped_.reset();
    IsamExit();
    CompanyFolder::TearDown();
  }
  // A fileblock with two unique keys of 10 bytes, created by the open.
  FileBlock* OpenTestFile(const std::string& name = "TESTFB") {
    KeySpecification keys;
    keys.Set(1, 10, false);
    keys.Set(2, 10, false);
    FileBlock* fb = nullptr;
    FilerOpen(fb, name, kLength, 2, keys);
    return fb;
  }
  bool Find(FileBlock* fb, int k, const std::string& key) {
    std::int32_t n = 0;
    FilerFind(fb, k, n, key);
    return FilerOK;
  }
  std::int32_t Add(FileBlock* fb, const std::string& key1, const std::string& key2) {
    std::int32_t n = 0;
    const auto record = TestRecord(key1, key2);
    FilerAdd(fb, TestKey, 2, n, record);
    return n;
  }
  std::string UserSettings() const {
    std::ifstream in(Path("KTLGR.CFG"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  ui::ScriptedUi ui_;
  std::unique_ptr<ui::ScopedUi> scoped_;
};

TEST_F(FilerTest, OpenCreatesMissingFilesAndOpensThemInOneCall) {
  FileBlock* fb = OpenTestFile();
  ASSERT_NE(fb, nullptr);
  EXPECT_TRUE(FilerOK);
  EXPECT_TRUE(Exists("TESTFB.DAT"));
  EXPECT_TRUE(Exists("TESTFB.IX"));
  EXPECT_EQ(IsamRecordLength(fb), kLength);
  FilerClose(fb);
  EXPECT_TRUE(FilerOK);
  EXPECT_EQ(fb, nullptr);
  EXPECT_TRUE(ui_.transcript.empty());
}

TEST_F(FilerTest, RecordLengthAboveTheLimitEndsTheProgram) {
  FileBlock* fb = nullptr;
  EXPECT_THROW(FilerOpen(fb, "APFILE09", 7000, 1, KeySpecification{}), ui::OperationEnded);
  EXPECT_EQ(ui_.transcript, (std::vector<std::string>{
                                "message 2: APFILE09: Record size too big.! (Size = 7000, Max = 6000)",
                                "end operation"}));
  EXPECT_EQ(LastFilerStop(), FilerStop::kFailure);
  EXPECT_FALSE(Exists("APFILE09.DAT"));
}

// A data file the engine refuses (here: the in-use mark left by a process
// that died while changing it) is reported, the automatic choice of the
// company is switched off in the user settings, and the program ends.
TEST_F(FilerTest, OpenFailureReportsSwitchesAutoSelectOffAndEnds) {
  FileBlock* fb = OpenTestFile();
  ASSERT_NE(fb, nullptr);
  FilerClose(fb);
  auto data = Read("TESTFB.DAT");
  data[20] = 1;
  Write("TESTFB.DAT", data);
  EXPECT_THROW(OpenTestFile(), ui::OperationEnded);
  ASSERT_EQ(ui_.messages().size(), 2u);
  EXPECT_EQ(ui_.messages()[0].text, "10010: " + IsamErrorText(10010));
  EXPECT_EQ(ui_.messages()[1].text, Thai("ไม่สามารถเปิดแฟ้มข้อมูล TESTFB ได้."));
  EXPECT_EQ(ui_.end_operation_calls(), 1);
  EXPECT_FALSE(config::settings().OPENCOMPANY_SELECT);
  EXPECT_NE(UserSettings().find("OPENCOMPANY_SELECT=0"), std::string::npos);
  EXPECT_NE(UserSettings().find("OPENCOMPANY_DIR=/data/company"), std::string::npos);
}

// The vendor file, and only it, is what the repair command rebuilds: its
// 10010 names the command with the company folder, in the same box as the
// message.
TEST_F(FilerTest, TheVendorFilesDefectNamesTheRepairCommand) {
  for (const std::string name : {"APFILE01", "TESTFB"}) {
    SCOPED_TRACE(name);
    FileBlock* fb = OpenTestFile(name);
    ASSERT_NE(fb, nullptr);
    FilerClose(fb);
    auto data = Read(name + ".DAT");
    data[20] = 1;
    Write(name + ".DAT", data);
    EXPECT_THROW(OpenTestFile(name), ui::OperationEnded);
    ASSERT_FALSE(ui_.messages().empty());
    const std::string open_failed = Thai("ไม่สามารถเปิดแฟ้มข้อมูล ") + name + Thai(" ได้.");
    if (name == "APFILE01") {
      EXPECT_EQ(ui_.messages().back().text,
                open_failed + "\n" + Thai("แฟ้มเจ้าหนี้ APFILE01 ต้องซ่อมแซมก่อนใช้งาน โปรดใช้คำสั่ง ") +
                    "impvnd-cli repair " + platform::CurrentDirectory());
    } else {
      EXPECT_EQ(ui_.messages().back().text, open_failed);
    }
  }
}

TEST_F(FilerTest, AddStoresTheRecordWithAllKeys) {
  FileBlock* fb = OpenTestFile();
  const std::int32_t n = Add(fb, "A1", "B1");
  EXPECT_TRUE(FilerOK);
  EXPECT_EQ(n, 1);
  std::int32_t found = 0;
  FilerFind(fb, 2, found, "B1");
  EXPECT_TRUE(FilerOK);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(Find(fb, 1, "A1"));
  EXPECT_FALSE(Find(fb, 1, "A2"));
  EXPECT_TRUE(ui_.transcript.empty());
}

// Key 1 refused: the record goes again. Key 2 refused: key 1 goes first, then
// the record. Either way nothing of the refused record stays and nothing is shown.
TEST_F(FilerTest, RefusedKeyWithdrawsEverything) {
  FileBlock* fb = OpenTestFile();
  Add(fb, "A1", "B1");
  struct Case {
    const char* key1;
    const char* key2;
  };
  for (const Case& c : {Case{"A1", "B9"}, Case{"A9", "B1"}}) {
    Add(fb, c.key1, c.key2);
    EXPECT_FALSE(FilerOK) << c.key1;
    EXPECT_EQ(IsamKeysStored(fb, 1), 1);
    EXPECT_EQ(IsamKeysStored(fb, 2), 1);
  }
  EXPECT_FALSE(Find(fb, 1, "A9"));
  EXPECT_FALSE(Find(fb, 2, "B9"));
  EXPECT_TRUE(ui_.transcript.empty());
  // The withdrawn record's number is free again: the next add reuses it.
  EXPECT_EQ(Add(fb, "A2", "B2"), 2);
  EXPECT_TRUE(FilerOK);
}

TEST_F(FilerTest, KeysAreCutToOneHundredBytes) {
  KeySpecification keys;
  keys.Set(1, 100, false);
  FileBlock* fb = nullptr;
  FilerOpen(fb, "LONGKEY", 200, 1, keys);
  std::vector<std::uint8_t> record(200, 0);
  std::int32_t n = 0;
  FilerAdd(fb, [](std::span<const std::uint8_t>, int) { return std::string(150, 'K'); }, 1, n, record);
  ASSERT_TRUE(FilerOK);
  EXPECT_TRUE(Find(fb, 1, std::string(100, 'K') + "anything after the hundredth byte"));
}

TEST_F(FilerTest, FailureReportShowsCodeTextMessageAndEnds) {
  EXPECT_THROW(FilerFailure(10230, "more"), ui::OperationEnded);
  EXPECT_EQ(ui_.transcript, (std::vector<std::string>{"message 2: 10230: Cannot add duplicate key",
                                                      "message 2: more", "end operation"}));
  EXPECT_THROW(FilerFailure(10230, ""), ui::OperationEnded);
  EXPECT_EQ(ui_.messages().size(), 3u);  // no box for an empty message
}

// HoldFileBlockLock: another workstation (this program in its child mode, in
// the same folder) opens "TESTFB", takes the fileblock lock and says 'L'; at
// 'G' it unlocks and says 'U'; it ends when the test closes the pipe.
TEST_CHILD(HoldFileBlockLock) {
  if (IsamInit(2, 64) <= 0) return 2;
  FileBlock* mine = nullptr;
  IsamOpenFileBlock(mine, "TESTFB", false, false, false, true);
  if (IsamSuccess) IsamLockFileBlock(mine);
  test_support::SendToParent(IsamSuccess ? 'L' : 'F');
  if (test_support::ReceiveFromParent() != 'G') return 3;
  IsamUnlockFileBlock(mine);
  test_support::SendToParent('U');
  test_support::ReceiveFromParent();
  IsamCloseFileBlock(mine);
  IsamExit();
  return 0;
}

// Another workstation holds the fileblock lock for as long as this process
// says. The engine's pauses between lock attempts are replaced by a counter,
// so 900 conflicts take no time; at a chosen pause the holder is told to let go.
class LockConflictTest : public FilerTest {
 protected:
  void SetUp() override {
    FilerTest::SetUp();
    fb_ = OpenTestFile();
    ASSERT_NE(fb_, nullptr);
    Add(fb_, "A1", "B1");
    holder_ = test_support::StartChild("HoldFileBlockLock", {});
    ASSERT_TRUE(holder_->started());
    ASSERT_EQ(holder_->Receive(), 'L');
    pauses_ = 0;
    release_at_ = -1;
    current_ = this;
    previous_sleep_ = isam::SetLockSleep(CountPause);
    // The pauses one refused engine lock call takes, to place the release.
    IsamLockFileBlock(fb_);
    ASSERT_FALSE(IsamSuccess);
    pauses_per_call_ = pauses_;
    ASSERT_GT(pauses_per_call_, 0);
    pauses_ = 0;
  }
  void TearDown() override {
    isam::SetLockSleep(previous_sleep_);
    if (holder_) {
      Release();
      holder_->CloseInput();
      EXPECT_EQ(holder_->Wait(), 0);
    }
    FilerTest::TearDown();
  }
  void Release() {
    if (released_ || !holder_) return;
    released_ = true;
    holder_->Send('G');
    ASSERT_EQ(holder_->Receive(), 'U');
  }
  static void CountPause(unsigned) {
    if (++current_->pauses_ == current_->release_at_) current_->Release();
  }

  static inline LockConflictTest* current_ = nullptr;
  FileBlock* fb_ = nullptr;
  std::unique_ptr<test_support::Process> holder_;
  bool released_ = false;
  long pauses_ = 0;
  long release_at_ = -1;
  long pauses_per_call_ = 0;
  isam::SleepFunction previous_sleep_ = nullptr;
};

std::string LockQuestion(std::int32_t code) {
  return "(" + std::to_string(code) + Thai(") มีการล็อคข้อมูลซ้อนกัน. โปรดลองใหม่อีกครั้ง?");
}

// The question's first line (the rest names the file and says what Yes and
// No do).
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(LockConflictTest, NoAfterNineHundredConflictsEndsTheProgram) {
  ui_.QueueAnswer(false);
  EXPECT_THROW(Add(fb_, "A2", "B2"), ui::OperationEnded);
  ASSERT_EQ(ui_.questions().size(), 1u);
  EXPECT_EQ(FirstLine(ui_.questions()[0].text), LockQuestion(isam::kLockFailed));
  EXPECT_EQ(ui_.end_operation_calls(), 1);
  EXPECT_EQ(LastFilerStop(), FilerStop::kDeclined);
  EXPECT_FALSE(FilerOK);
  Release();
  EXPECT_FALSE(Find(fb_, 1, "A2"));
}

TEST_F(LockConflictTest, ConflictThatClearsWithinTheRetriesIsNeverShown) {
  release_at_ = 500 * pauses_per_call_;
  Add(fb_, "A2", "B2");
  EXPECT_TRUE(FilerOK);
  EXPECT_TRUE(ui_.transcript.empty());
  EXPECT_TRUE(Find(fb_, 1, "A2"));
}

// The first attempt and 900 retries are refused before the question; after a
// Yes the holder lets go in the middle of the second round.
TEST_F(LockConflictTest, YesKeepsTryingUntilTheLockIsFree) {
  ui_.QueueAnswer(true);
  release_at_ = 901 * pauses_per_call_ + 450 * pauses_per_call_;
  Add(fb_, "A2", "B2");
  EXPECT_TRUE(FilerOK);
  ASSERT_EQ(ui_.questions().size(), 1u);
  EXPECT_EQ(FirstLine(ui_.questions()[0].text), LockQuestion(isam::kLockFailed));
  EXPECT_TRUE(Find(fb_, 1, "A2"));
}

TEST_F(LockConflictTest, LookupConflictsAreRetriedAndAsked) {
  ui_.QueueAnswer(false);
  EXPECT_THROW(Find(fb_, 1, "A1"), ui::OperationEnded);
  ASSERT_EQ(ui_.questions().size(), 1u);
}

}  // namespace

namespace {

// The retry's clock runs on the engine's pauses: each counted pause moves it
// on by its length, so a lock held for good reaches the bound of waiting in
// all without the test waiting for it.
class HeldLockTest : public LockConflictTest {
 protected:
  void SetUp() override {
    LockConflictTest::SetUp();
    elapsed_ms_ = 0;
    isam::SetLockSleep(PauseOnTheClock);
    previous_clock_ = SetFilerClock([] { return elapsed_ms_; });
  }
  void TearDown() override {
    SetFilerClock(previous_clock_);
    LockConflictTest::TearDown();
  }
  static void PauseOnTheClock(unsigned milliseconds) {
    elapsed_ms_ += milliseconds;
    CountPause(milliseconds);
  }
  static inline std::int64_t elapsed_ms_ = 0;
  FilerClock previous_clock_ = nullptr;
};

TEST_F(HeldLockTest, QuestionComesAfterTheBoundOfWaitingNotAfterNineHundredRetries) {
  ui_.QueueAnswer(false);
  EXPECT_THROW(Add(fb_, "A2", "B2"), ui::OperationEnded);
  ASSERT_EQ(ui_.questions().size(), 1u);
  EXPECT_EQ(FirstLine(ui_.questions()[0].text), LockQuestion(isam::kLockFailed));
  EXPECT_EQ(LastFilerStop(), FilerStop::kDeclined);
  // The question came once the waiting reached the bound, within one more
  // refused lock call.
  const std::int64_t per_call = elapsed_ms_ / (pauses_ / pauses_per_call_);
  EXPECT_GE(elapsed_ms_, kFilerLockWaitMs);
  EXPECT_LT(elapsed_ms_, kFilerLockWaitMs + 2 * per_call);
  EXPECT_LT(pauses_ / pauses_per_call_, 20);
}

// Answers given in advance (the command line's "--yes") buy one more wait;
// then the conflict is reported as a failure and the program ends.
TEST_F(HeldLockTest, AnswerGivenInAdvanceEndsWithTheFailureReportAfterOneMoreWait) {
  ui_.SetAttended(false);
  ui_.SetDefaultAnswer(true);
  EXPECT_THROW(Add(fb_, "A2", "B2"), ui::OperationEnded);
  EXPECT_EQ(ui_.questions().size(), 1u);
  EXPECT_EQ(LastFilerStop(), FilerStop::kFailure);
  ASSERT_FALSE(ui_.messages().empty());
  EXPECT_EQ(ui_.messages()[0].text, "10330: Fileblock lock attempt failed");
  EXPECT_GE(elapsed_ms_, 2 * kFilerLockWaitMs);
  EXPECT_LT(elapsed_ms_, 3 * kFilerLockWaitMs);
  Release();
  EXPECT_FALSE(Find(fb_, 1, "A2"));
}

// A file of the fileblock that the user may not change: the open names it
// and says so, asks nothing and ends the program. The file layer refuses
// every open of the one file with "access denied", as the system does for a
// user without the right to write it.
TEST_F(FilerTest, FileTheUserMayNotChangeIsReportedAsSuchNotAsALock) {
  FileBlock* fb = OpenTestFile();
  ASSERT_NE(fb, nullptr);
  FilerClose(fb);
  for (const char* file : {"TESTFB.DAT", "TESTFB.IX", "TESTFB.DIA"}) {
    SCOPED_TRACE(file);
    ui::ScriptedUi ui;
    ui::ScopedUi installed(ui);
    datasets_test::FaultyFiles faults;
    faults.FailOpen(file, platform::kAccessDenied, -1);
    EXPECT_THROW(OpenTestFile(), ui::OperationEnded);
    EXPECT_TRUE(ui.questions().empty());
    EXPECT_EQ(LastFilerStop(), FilerStop::kFailure);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].text, "9505: DOS error code <5>");
    EXPECT_EQ(ui.messages()[1].text, Thai("ไม่สามารถเปิดแฟ้มข้อมูล TESTFB ได้.\nผู้ใช้ไม่มีสิทธิ์แก้ไขแฟ้มข้อมูล ") + file);
  }
}

}  // namespace

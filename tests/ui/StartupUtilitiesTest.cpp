// The single-run guard, the utilities' start-up and dialog placement.
#include <gtest/gtest.h>

#include <cstdlib>

#include "company/CompanyList.h"
#include "company/StartupSequence.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "tests/config/TempFolder.h"
#include "tests/support/process.h"
#include "ui/StartupUtilities.h"

namespace {

namespace fs = std::filesystem;

// Checks dialog placement from plain numbers, then runs the utilities' start-up against a real
// file lock. The lock comes from a second process, which Holder starts and which answers over a
// pipe once it has tried to open the file. The guard tests name files relatively, so they rely on
// GuardTest having made its temporary folder the current one. Where start-up may end the program,
// it runs in a death-test child.
TEST(PlaceDialogTest, CentredWithTheOffsets) {
  struct Case {
    int sw, sh, w, h;
    bool newer;
    int left, top;
  };
  // Screen and dialog are halved separately: 1024/2 - 301/2 is 512 - 150 = 362, while (1024 -
  // 301)/2 would give 361. The top is then raised by 3, or by 5 when newer: 384 - 60 - 3 = 321.
  const Case cases[] = {
      {1024, 768, 300, 120, false, 362, 321},
      {1024, 768, 300, 120, true, 362, 319},
      {1024, 768, 301, 121, false, 362, 321},  // division truncates
      {800, 600, 1000, 700, false, -100, -53},  // not clipped to the screen
  };
  for (const Case& c : cases) {
    const ui::DialogPlacement p = ui::PlaceDialog(c.sw, c.sh, c.w, c.h, c.newer);
    EXPECT_EQ(p.left, c.left) << c.w << "x" << c.h;
    EXPECT_EQ(p.top, c.top) << c.w << "x" << c.h;
  }
}

// HoldWithoutSharing FILE: opens FILE without sharing, says 'y' (or 'n' when
// it cannot) and keeps it until the test closes the pipe.
TEST_CHILD(HoldWithoutSharing) {
  platform::FileHandle h = platform::kNoHandle;
  const bool held = args.size() == 1 && platform::files().Open(args[0], platform::Access::kReadWrite,
                                                               platform::Share::kExclusive, h) == platform::kOk;
  test_support::SendToParent(held ? 'y' : 'n');
  // Blocks with the file still open, so the lock lasts until the parent lets go.
  test_support::ReceiveFromParent();
  return 0;
}

// Another process that holds a file open without sharing until it is released.
class Holder {
 public:
  explicit Holder(const std::string& name) : child_(test_support::StartChild("HoldWithoutSharing", {name})) {
    held_ = child_->Receive() == 'y';
  }
  ~Holder() {
    // The child waits for its input to close, so this must come before Wait or both processes
    // would wait for ever.
    child_->CloseInput();
    child_->Wait();
  }
  bool held() const { return held_; }

 private:
  std::unique_ptr<test_support::Process> child_;
  bool held_ = false;
};

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_folder_ = company::ListFolder();
    fs::current_path(folder_.path());
  }
  void TearDown() override { company::SetListFolder(saved_folder_); }

  testing_support::TempFolder folder_;
  std::string saved_folder_;
};

TEST_F(GuardTest, FileHeldByAnotherProcess) {
  testing_support::WriteFile(folder_ / "scpbat32.dat", "x");
  EXPECT_FALSE(ui::IsFileHeldByOther("scpbat32.dat"));  // present, open nowhere
  {
    Holder holder("scpbat32.dat");
    ASSERT_TRUE(holder.held());
    EXPECT_TRUE(ui::IsFileHeldByOther("scpbat32.dat"));
    EXPECT_FALSE(company::RunUtilitiesStartup());
  }
  EXPECT_FALSE(ui::IsFileHeldByOther("scpbat32.dat"));  // released with the other process
  EXPECT_FALSE(ui::IsFileHeldByOther("absent.dat"));
}

TEST_F(GuardTest, HeldGuardEndsTheProgramSilentlyWithExitCodeZero) {
  // The fast style forks at the statement, so the child keeps the current folder and no second
  // Holder is started.
  GTEST_FLAG_SET(death_test_style, "fast");
  testing_support::WriteFile(folder_ / "scpbat32.dat", "x");
  Holder holder("scpbat32.dat");
  ASSERT_TRUE(holder.held());
  // Exit code 3 would mean that InitialiseUtilities returned; 0 with nothing on standard error
  // means it ended the program itself.
  EXPECT_EXIT(
      {
        company::InitialiseUtilities();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST_F(GuardTest, FreeGuardGoesOn) {
  GTEST_FLAG_SET(death_test_style, "fast");
  testing_support::WriteFile(folder_ / "scpbat32.dat", "x");
  EXPECT_EXIT(
      {
        company::InitialiseUtilities();
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "^$");
}

TEST_F(GuardTest, StartupRecordsTheListFolderThenAppliesTheRedirect) {
  // The fixture puts back only the list folder, so this path is saved here.
  const std::string saved_ini = config::paths().InstallSettingsPath;
  EXPECT_TRUE(company::RunUtilitiesStartup());
  EXPECT_EQ(company::ListFolder(), folder_.str());
  EXPECT_TRUE(ui::NewerWindows());

  fs::create_directory(folder_.path() / "shared");
  testing_support::WriteLines(folder_ / "USERDRV.DIR", {folder_ / "shared"});
  // Run again from the same current folder, start-up now finds USERDRV.DIR there and follows it.
  EXPECT_TRUE(company::RunUtilitiesStartup());
  EXPECT_EQ(company::ListFolder(), folder_ / "shared");
  EXPECT_EQ(config::paths().InstallSettingsPath, folder_ / "shared/KTLGR.INI");
  EXPECT_EQ(fs::current_path(), folder_.path());
  config::paths().InstallSettingsPath = saved_ini;
}

}  // namespace

// The start-up folders, resolved in a temporary tree.
#include <gtest/gtest.h>

#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "tests/config/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Resolves the start-up folders from a hand-filled environment and checks the resulting paths, the
// folders made on disk and the current directory. The fixture builds a small tree and describes it
// in env_; a test changes at most one field, calls ResolveStartupFolders and reads the result from
// the process-wide paths and settings. The program's current directory must be the same after the
// call as before it.
class StartupFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.path() / "start");
    fs::create_directories(folder_.path() / "appdata");
    fs::create_directories(folder_.path() / "tmp");
    // Matches env_.current_directory, so the tests can tell whether the call came back to where it
    // started.
    fs::current_path(folder_.path() / "start");
    env_.current_directory = folder_ / "start";
    env_.application_data = folder_ / "appdata";
    env_.temporary = folder_ / "tmp";
  }

  testing_support::TempFolder folder_;
  config::StartupEnvironment env_;
};

TEST_F(StartupFoldersTest, FixedDisk) {
  config::ResolveStartupFolders(env_);
  const config::StartupPaths& p = config::paths();
  EXPECT_EQ(p.StartDir, folder_ / "start");
  EXPECT_EQ(p.ProfileDir, folder_ / "appdata/Kestrel Data");
  EXPECT_TRUE(fs::is_directory(p.ProfileDir));
  EXPECT_EQ(p.UserSettingsPath, folder_ / "appdata/Kestrel Data/KTLGR.CFG");
  // The temporary and work folders end in a separator and the start and profile folders do not, so
  // code that appends a file name must treat them differently.
  EXPECT_EQ(p.TempDir, folder_ / "tmp/");
  EXPECT_EQ(p.WorkDataDir, folder_ / "tmp/ktlgr_data/");
  EXPECT_TRUE(fs::is_directory(p.WorkDataDir));
  EXPECT_EQ(p.TempUserDrvName, folder_ / "tmp/~USERDRV");
  EXPECT_EQ(config::settings().COMPANYBARWIDTH, 6);
  EXPECT_EQ(config::settings().BACKGROUND_IMG[0], folder_ / "start/Wallpaper/Wallpaper_011.jpg");
  EXPECT_EQ(config::settings().BACKGROUND_IMG[7], folder_ / "start/Wallpaper/Wallpaper_011.jpg");
  EXPECT_EQ(fs::current_path(), folder_.path() / "start");
}

TEST_F(StartupFoldersTest, SecondStartFindsTheFoldersAndCreatesNothing) {
  config::ResolveStartupFolders(env_);
  const auto count = [&] {
    return std::distance(fs::recursive_directory_iterator(folder_.path()), fs::recursive_directory_iterator());
  };
  // Taken after the first call, so the folders made by that call belong to the baseline.
  const auto before = count();
  config::ResolveStartupFolders(env_);
  EXPECT_EQ(count(), before);
  EXPECT_EQ(config::paths().ProfileDir, folder_ / "appdata/Kestrel Data");
}

TEST_F(StartupFoldersTest, RemovableDriveKeepsEverythingBesideTheProgram) {
  env_.removable_drive = true;
  config::ResolveStartupFolders(env_);
  const config::StartupPaths& p = config::paths();
  EXPECT_EQ(p.ProfileDir, folder_ / "start");
  EXPECT_EQ(p.UserSettingsPath, folder_ / "start/KTLGR.CFG");
  EXPECT_EQ(p.TempDir, folder_ / "start/TEMP/");
  EXPECT_TRUE(fs::is_directory(folder_.path() / "start/TEMP"));
  // Nothing may be left on the host computer when the program runs from a removable drive.
  EXPECT_FALSE(fs::exists(folder_.path() / "appdata/Kestrel Data"));
  EXPECT_EQ(fs::current_path(), folder_.path() / "start");
}

TEST_F(StartupFoldersTest, TemporaryFolderThatDoesNotExist) {
  env_.temporary = folder_ / "missing";
  config::ResolveStartupFolders(env_);
  EXPECT_EQ(config::paths().TempDir, "");
  EXPECT_FALSE(fs::exists(folder_.path() / "missing"));
  // With no temporary folder the name stays relative, so it refers to the current directory.
  EXPECT_EQ(config::paths().TempUserDrvName, "~USERDRV");
  EXPECT_EQ(fs::current_path(), folder_.path() / "start");
}

TEST_F(StartupFoldersTest, ProfileFolderThatCannotBeMadeFallsBackToTheStartFolder) {
  // The parents are missing as well, so making the profile folder fails and the start folder takes
  // its place.
  env_.application_data = folder_ / "no/such/parent";
  config::ResolveStartupFolders(env_);
  EXPECT_EQ(config::paths().ProfileDir, folder_ / "start");
  EXPECT_EQ(config::paths().UserSettingsPath, folder_ / "start/KTLGR.CFG");
}

TEST_F(StartupFoldersTest, TemporaryFolderIsReportedAsEntered) {
  // The detour through ".." disappears because the path is reported as the system names it once
  // the folder is entered.
  env_.temporary = folder_ / "tmp/../tmp/";
  config::ResolveStartupFolders(env_);
  EXPECT_EQ(config::paths().TempDir, folder_ / "tmp/");
}

TEST_F(StartupFoldersTest, FromTheRealEnvironmentTheCurrentDirectoryStays) {
  const config::StartupEnvironment real = config::ReadStartupEnvironment();
  EXPECT_EQ(real.current_directory, folder_ / "start");
  // The actual folder differs between machines, so only its presence can be checked.
  EXPECT_FALSE(real.temporary.empty());
  EXPECT_EQ(fs::current_path(), folder_.path() / "start");
}

TEST(UserLocaleTest, RecordsSeparatorsWithoutChangingTheGlobalLocale) {
  const std::string before = std::locale().name();
  config::SetUserLocale();
  const config::UserNumberFormat& f = config::UserLocale();
  EXPECT_NE(f.decimal_separator, '\0');
  EXPECT_NE(f.decimal_separator, f.thousands_separator);
  EXPECT_EQ(std::locale().name(), before);
  // std::stod follows the C locale, so a decimal comma set there would stop the number at 1.
  EXPECT_EQ(std::stod("1.5"), 1.5);
}

}  // namespace

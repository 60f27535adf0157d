// The last sheet's folder, kept in the program's own settings file across
// starts; the file's other lines stay as they were.
#include <gtest/gtest.h>

#include <fstream>

#include "config/LastSheetFolder.h"
#include "config/StartupFolders.h"
#include "tests/config/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class LastSheetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.path() / "profile");
    fs::create_directories(folder_.path() / "sheets");
    config::paths().ProfileDir = (folder_.path() / "profile").string();
  }
  std::string Sheets() const { return (folder_.path() / "sheets").string(); }
  std::string FileText() const {
    std::ifstream in(config::LastSheetFolderFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  testing_support::TempFolder folder_;
};

TEST_F(LastSheetFolderTest, RememberedAcrossStartsWithTheOtherLinesKept) {
  EXPECT_EQ(config::RememberedSheetFolder(), "") << "nothing remembered yet";
  std::ofstream(config::LastSheetFolderFile(), std::ios::binary) << "; a comment\r\nOTHER=1\r\nSHEET_DIR=/gone\r\n";
  EXPECT_EQ(config::RememberedSheetFolder(), "") << "a folder that no longer exists is not offered";

  ASSERT_EQ(config::RememberSheetFolder(Sheets()), 0u);
  EXPECT_EQ(FileText(), "; a comment\r\nOTHER=1\r\nSHEET_DIR=" + Sheets() + "\r\n");
  // A new start reads the file again.
  EXPECT_EQ(config::RememberedSheetFolder(), Sheets());

  // Another folder takes the line's place (one line, at the end); an empty
  // one forgets nothing.
  fs::create_directories(folder_.path() / "later");
  ASSERT_EQ(config::RememberSheetFolder((folder_.path() / "later").string()), 0u);
  EXPECT_EQ(config::RememberSheetFolder(""), 0u);
  EXPECT_EQ(FileText(), "; a comment\r\nOTHER=1\r\nSHEET_DIR=" + (folder_.path() / "later").string() + "\r\n");
}

}  // namespace

// The window program's test for an installation folder: each file that marks
// one lets the start go on; a folder with none of them (the one "Extract
// All..." makes of the zip) is refused with a box that says where the program
// was started and how to start it right, and nothing is written there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/InstallationFolder.h"
#include "company/CompanyList.h"
#include "company/StartupSequence.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/config/TempFolder.h"
#include "ui/ScriptedUi.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(InstallationFolderTest, EachMarkOfAnInstallationLetsTheStartGoOn) {
  testing_support::TempFolder folder;
  struct Case {
    const char* mark;
    bool is_folder;
  };
  for (const Case& c : {Case{"USERDRV.INI", false}, Case{"USERDRV.DEF", false}, Case{"KTLGR.INI", false},
                        Case{"DATAFILE", true}}) {
    const fs::path install = folder.path() / c.mark / "install";
    fs::create_directories(install);
    if (c.is_folder) {
      fs::create_directories(install / c.mark);
    } else {
      std::ofstream(install / c.mark, std::ios::binary) << "";
    }
    EXPECT_TRUE(app::IsInstallationFolder(install.string())) << c.mark;
  }
  // A file named like the folder mark, or a folder named like a file mark, is none.
  const fs::path look_alikes = folder.path() / "alike";
  fs::create_directories(look_alikes / "USERDRV.INI");
  std::ofstream(look_alikes / "DATAFILE", std::ios::binary) << "";
  EXPECT_FALSE(app::IsInstallationFolder(look_alikes.string()));
}

TEST(InstallationFolderTest, AnUnpackedZipFolderIsRefusedWithTheWayToStartRightAndNothingWritten) {
  testing_support::TempFolder folder;
  const fs::path unpacked = folder.path() / "impvnd-1.02-windows";
  fs::create_directories(unpacked);
  std::ofstream(unpacked / "impvnd-guide-en.txt", std::ios::binary) << "guide";
  fs::current_path(unpacked);
  config::paths().StartDir = unpacked.string();
  ASSERT_TRUE(company::RunUtilitiesStartup());
  ui::ScriptedUi scripted;
  ui::ScopedUi installed(scripted);
  EXPECT_FALSE(app::CheckInstallationFolder());
  ASSERT_EQ(scripted.messages().size(), 1u);
  const std::string text = platform::Cp874ToUtf8(scripted.messages()[0].text);
  EXPECT_NE(text.find(unpacked.string()), std::string::npos) << text;
  EXPECT_NE(text.find("ไม่ใช่โฟลเดอร์ติดตั้ง"), std::string::npos) << text;
  EXPECT_NE(text.find("USERDRV.INI"), std::string::npos) << text;
  EXPECT_NE(text.find("วิธีเริ่มให้ถูก"), std::string::npos) << text;
  EXPECT_EQ(Names(unpacked), std::vector<std::string>{"impvnd-guide-en.txt"});

  // Started there with a redirect to the installation, it goes on.
  const fs::path install = folder.path() / "install";
  fs::create_directories(install);
  std::ofstream(install / "USERDRV.INI", std::ios::binary) << ";C:\\DATA\r\n";
  std::ofstream(unpacked / "USERDRV.DIR", std::ios::binary) << install.string() << "\r\n";
  ASSERT_TRUE(company::RunUtilitiesStartup());
  EXPECT_EQ(company::ListFolder(), install.string());
  EXPECT_TRUE(app::CheckInstallationFolder());
  EXPECT_EQ(scripted.messages().size(), 1u) << "no second box";
}

}  // namespace

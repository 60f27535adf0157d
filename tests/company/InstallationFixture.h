// A temporary installation for the company selection: a start folder (the
// current directory when a dialog is created), the list folder with the
// installation settings file, and a profile folder with the user settings
// file; a scripted Ui records the message boxes and answers the questions.
// Needs no window toolkit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "company/CompanyList.h"
#include "company/CompanySelectionRules.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/config/TempFolder.h"
#include "ui/ScriptedUi.h"

namespace testing_support {

// A path written with "/" in this platform's separator.
inline std::string Native(std::string path) {
  for (char& c : path)
    if (c == '/') c = platform::kSeparator;
  return path;
}

namespace fs = std::filesystem;

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config::settings() = config::Settings{};
    fs::create_directories(Start());
    fs::create_directories(List());
    fs::create_directories(Profile());
    config::paths().UserSettingsPath = UserFile();
    config::paths().InstallSettingsPath = folder_ / "list/KTLGR.INI";
    saved_list_folder_ = company::ListFolder();
    company::SetListFolder(List());
    company::ClearListCreated();
    company::ClearSelection();
    // A user settings file in use already: reading it writes nothing.
    WriteLines(UserFile(), {"LOOKANDFEEL=0"});
    fs::current_path(Start());
  }
  void TearDown() override {
    company::SetListFolder(saved_list_folder_);
    company::ClearListCreated();
    company::ClearSelection();
  }

  std::string Start() const { return folder_ / "start"; }
  std::string List() const { return folder_ / "list"; }
  std::string Profile() const { return folder_ / "profile"; }
  std::string UserFile() const { return folder_ / "profile/KTLGR.CFG"; }
  std::string ListFile() const { return folder_ / "list/USERDRV.INI"; }
  // A folder that exists, under the temporary folder.
  std::string MakeFolder(const std::string& name) const {
    fs::create_directories(folder_.path() / name);
    return folder_ / name;
  }

  // The list file with `lines`, padded with empty lines to `capacity` as the
  // dialog writes it.
  void WriteList(std::vector<std::string> lines, std::size_t capacity = 90) const {
    lines.resize(std::max(lines.size(), capacity));
    WriteLines(ListFile(), lines);
  }

  // The texts the scripted Ui received, as UTF-8.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : ui_.messages()) texts.push_back(platform::Cp874ToUtf8(m.text));
    return texts;
  }
  std::vector<std::string> Questions() const {
    std::vector<std::string> texts;
    for (const auto& q : ui_.questions()) texts.push_back(platform::Cp874ToUtf8(q.text));
    return texts;
  }

  TempFolder folder_;
  ui::ScriptedUi ui_;
  ui::ScopedUi scope_{ui_};
  std::string saved_list_folder_;
};

// Program text (code page 874) from UTF-8.
inline std::string Cp(const char* utf8) { return platform::Utf8ToCp874(utf8); }

}  // namespace testing_support

// The company list files in a temporary list folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company/CompanyList.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "platform/text.h"
#include "tests/config/TempFolder.h"
#include "ui/ScriptedUi.h"

namespace {

namespace fs = std::filesystem;
using company::CompanyEntry;
using testing_support::ReadLines;
using testing_support::WriteLines;

// Runs the company list code against real files in a temporary folder and checks how a list is
// parsed, created, loaded, saved, redirected and copied. The list folder, the created flag, the
// settings and the current directory are shared by the whole process, so the fixture sets them
// before each test. Tests write their input files first, then call the list function, then read
// the file or the positions back. Two derived fixtures add the settings path a redirect changes
// and a scripted Ui that answers the copy question.
class CompanyListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config::settings() = config::Settings{};
    saved_folder_ = company::ListFolder();
    company::SetListFolder(folder_.str());
    // The flag outlives a test, so it is cleared here; otherwise a list created by an earlier test
    // could still show up in ListCreated().
    company::ClearListCreated();
    fs::current_path(folder_.path());
  }
  void TearDown() override {
    company::SetListFolder(saved_folder_);
    company::ClearListCreated();
  }
  // Call this before LoadList or SaveList: the capacity decides how many positions are loaded and
  // how many lines are written. SetUp resets the settings, so the value does not reach the next
  // test.
  void UseCapacity(std::int32_t capacity) { config::settings().ListCapacity = capacity; }
  std::string ListFile() const { return folder_ / company::ListFileName(); }

  testing_support::TempFolder folder_;
  std::string saved_folder_;
};

TEST_F(CompanyListTest, ListLineParsing) {
  struct Case {
    const char* line;
    bool entry;
    CompanyEntry expected;
  };
  // The first ";" ends the name, and the first "|" after it separates directory from template.
  // "A;B;C|D|E" therefore gives the name "A", the directory "B;C" and the template "D|E".
  const Case cases[] = {
      {"ACME;/data/acme|/templates/acme", true, {"ACME", "/data/acme", "/templates/acme"}},
      {"ACME;/data/acme", true, {"ACME", "/data/acme", ""}},
      {"A|B;/data/ab|/t", true, {"A|B", "/data/ab", "/t"}},  // "|" in the name belongs to the name
      {";/data/only", true, {"", "/data/only", ""}},
      {"A;B;C|D|E", true, {"A", "B;C", "D|E"}},
      {";", true, {"", "", ""}},
      {"no separator", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // The entry starts with old text in each field, so a field that parsing fails to overwrite is
    // noticed. The line ";" must empty all three.
    CompanyEntry e{"old", "old", "old"};
    EXPECT_EQ(company::ParseListLine(c.line, e), c.entry) << c.line;
    if (c.entry) {
      EXPECT_EQ(e, c.expected) << c.line;
    }
  }
}

TEST_F(CompanyListTest, ListFromTheDefaultList) {
  // The empty line in the middle yields no entry. Each path gets a ";" in front, which makes it a
  // company with an empty name.
  WriteLines(folder_ / "USERDRV.DEF", {"/data/one", "", "/data/two"});
  EXPECT_TRUE(company::EnsureListFile());
  EXPECT_EQ(ReadLines(ListFile()), (std::vector<std::string>{";/data/one", ";/data/two"}));
  // The flag stays false although a list file was just written: it reports the fresh one-line
  // list, not one built from USERDRV.DEF.
  EXPECT_FALSE(company::ListCreated());
}

TEST_F(CompanyListTest, FreshOneLineList) {
  // Starting in another folder makes the change of the current directory visible; SetUp has
  // already entered the list folder.
  fs::create_directory(folder_.path() / "elsewhere");
  fs::current_path(folder_.path() / "elsewhere");
  EXPECT_TRUE(company::EnsureListFile());
  EXPECT_EQ(fs::current_path(), folder_.path());  // the list folder became current
  EXPECT_EQ(ReadLines(ListFile()), (std::vector<std::string>{";" + (folder_ / "DATAFILE")}));
  EXPECT_TRUE(company::ListCreated());
}

TEST_F(CompanyListTest, ExistingListIsLeftAlone) {
  WriteLines(ListFile(), {"A;/a"});
  // If the list were built again, its content would become ";/data/one", so the check below can
  // tell the two apart.
  WriteLines(folder_ / "USERDRV.DEF", {"/data/one"});
  EXPECT_TRUE(company::EnsureListFile());
  EXPECT_EQ(ReadLines(ListFile()), (std::vector<std::string>{"A;/a"}));
}

TEST_F(CompanyListTest, ListThatCannotBeWritten) {
  company::SetListFolder(folder_ / "missing");  // cannot be entered: the current directory stays
  fs::create_directory(folder_.path() / "USERDRV.INI");  // and the name is taken by a folder
  EXPECT_FALSE(company::EnsureListFile());
}

TEST_F(CompanyListTest, LoadByPosition) {
  UseCapacity(5);
  // Six lines meet a capacity of five. The stray line and the empty one still use up positions 2
  // and 3, so "B" lands in position 4, and the sixth line is not loaded.
  WriteLines(ListFile(), {"A;/a|/ta", "stray text", "", "B;/b", "C;/c", "D;/d beyond capacity"});
  std::vector<CompanyEntry> positions;
  std::vector<std::int32_t> seen;
  // The callback counts positions from 1 while the vector counts from 0, so the numbers 1, 4 and 5
  // belong to positions[0], [3] and [4]. Lines that hold no entry do not reach it.
  company::LoadList(positions, [&](std::int32_t k, const CompanyEntry&) { seen.push_back(k); });
  ASSERT_EQ(positions.size(), 5u);
  EXPECT_EQ(positions[0], (CompanyEntry{"A", "/a", "/ta"}));
  EXPECT_TRUE(positions[1].IsEmpty());
  EXPECT_TRUE(positions[2].IsEmpty());
  EXPECT_EQ(positions[3], (CompanyEntry{"B", "/b", ""}));
  EXPECT_EQ(positions[4], (CompanyEntry{"C", "/c", ""}));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 4, 5}));
}

TEST_F(CompanyListTest, LineWithoutSemicolonKeepsWhatItsPositionHeld) {
  UseCapacity(3);
  WriteLines(ListFile(), {"A;/a", "no entry here", "B;/b"});
  // Position 2 is filled before loading because its line has no ";". Loading must leave such a
  // position alone instead of emptying it.
  std::vector<CompanyEntry> positions = {{}, {"kept", "/kept", ""}, {}};
  company::LoadList(positions);
  EXPECT_EQ(positions[1], (CompanyEntry{"kept", "/kept", ""}));
  // Loading the same file twice gives the same positions.
  const auto once = positions;
  company::LoadList(positions);
  EXPECT_EQ(positions, once);
}

TEST_F(CompanyListTest, SaveWritesEveryPosition) {
  UseCapacity(4);
  // Three entries are saved with a capacity of four, so a fourth, empty line is added. An empty
  // entry becomes an empty line rather than ";", and "|" is written only when there is a template.
  company::SaveList({{"A", "/a", "/ta"}, {}, {"B", "/b", ""}});
  EXPECT_EQ(ReadLines(ListFile()), (std::vector<std::string>{"A;/a|/ta", "", "B;/b", ""}));
}

TEST_F(CompanyListTest, LinesBeyondCapacityAreGoneAfterTheNextSave) {
  UseCapacity(2);
  WriteLines(ListFile(), {"A;/a", "", "C;/c"});
  std::vector<CompanyEntry> positions;
  // Loading cuts the list to two positions, so the save that follows writes two lines and "C;/c"
  // is lost from the file.
  company::LoadList(positions);
  company::SaveList(positions);
  EXPECT_EQ(ReadLines(ListFile()), (std::vector<std::string>{"A;/a", ""}));
}

TEST_F(CompanyListTest, ThaiNamesRoundTripAsCodePageBytes) {
  UseCapacity(1);
  // The name is held as code page 874 bytes, and neither saving nor loading may convert it; the
  // comparison below is byte for byte.
  const std::string name = platform::Utf8ToCp874("บริษัท ตัวอย่าง จำกัด");
  company::SaveList({{name, "/data/th", ""}});
  std::vector<CompanyEntry> positions;
  company::LoadList(positions);
  EXPECT_EQ(positions[0].Name, name);
}

TEST_F(CompanyListTest, LoadOfAMissingListIsAnError) {
  std::vector<CompanyEntry> positions;
  // LoadList does not create a list as EnsureListFile does. Without a file it throws, so a caller
  // has to make sure of the file first.
  EXPECT_THROW(company::LoadList(positions), config::FileError);
}

class RedirectTest : public CompanyListTest {
 protected:
  void SetUp() override {
    CompanyListTest::SetUp();
    // The base fixture does not reset this path, so it is kept here and put back in TearDown.
    saved_ini_ = config::paths().InstallSettingsPath;
    config::paths().InstallSettingsPath = "KTLGR.INI";
  }
  void TearDown() override {
    config::paths().InstallSettingsPath = saved_ini_;
    CompanyListTest::TearDown();
  }
  std::string saved_ini_;
};

TEST_F(RedirectTest, RedirectAppliedTwice) {
  fs::create_directory(folder_.path() / "shared");
  // Only the first line names the new folder.
  WriteLines(folder_ / "USERDRV.DIR", {folder_ / "shared", "second line ignored"});
  company::ApplyListRedirect();
  // The second call must leave the folder and the settings path as the first one set them, without
  // putting the folder in front of the path again.
  company::ApplyListRedirect();
  EXPECT_EQ(company::ListFolder(), folder_ / "shared");
  EXPECT_EQ(config::paths().InstallSettingsPath, folder_ / "shared/KTLGR.INI");
}

TEST_F(RedirectTest, RedirectToAMissingFolderChangesNothing) {
  WriteLines(folder_ / "USERDRV.DIR", {folder_ / "missing"});
  company::ApplyListRedirect();
  EXPECT_EQ(company::ListFolder(), folder_.str());
  EXPECT_EQ(config::paths().InstallSettingsPath, "KTLGR.INI");
}

TEST_F(RedirectTest, EmptyRedirectFileChangesNothing) {
  // The file exists but has no first line to take a folder from.
  testing_support::WriteFile(folder_ / "USERDRV.DIR", "");
  company::ApplyListRedirect();
  EXPECT_EQ(company::ListFolder(), folder_.str());
}

class NumberedListTest : public CompanyListTest {
 protected:
  void SetUp() override {
    CompanyListTest::SetUp();
    // This has to follow the base SetUp, which would otherwise reset the settings. The number 5
    // turns the list's name into USERDRV5.INI.
    config::ParseInstallSettingsLine("USERDRV_INI=5");
  }
  ui::ScriptedUi ui_;
  // Declared after ui_, so it is destroyed first and does not outlast the object it refers to.
  ui::ScopedUi installed_{ui_};
};

TEST_F(NumberedListTest, OfferedCopyOnYes) {
  WriteLines(folder_ / "USERDRV.INI", {"A;/a"});
  ui_.QueueAnswer(true);
  company::OfferNumberedListCopy();
  ASSERT_EQ(ui_.questions().size(), 1u);
  EXPECT_EQ(ui_.questions()[0].kind, ui::kQuestion);
  EXPECT_EQ(ui_.questions()[0].text,
            platform::Utf8ToCp874("ไม่พบ USERDRV5.INI. ต้องการคัดลอกจาก USERDRV.INI?"));
  EXPECT_EQ(ReadLines(folder_ / "USERDRV5.INI"), (std::vector<std::string>{"A;/a"}));
}

TEST_F(NumberedListTest, NoCopyOnNoAndNoQuestionWhenTheFileExists) {
  WriteLines(folder_ / "USERDRV.INI", {"A;/a"});
  ui_.QueueAnswer(false);
  company::OfferNumberedListCopy();
  EXPECT_FALSE(fs::exists(folder_.path() / "USERDRV5.INI"));

  WriteLines(folder_ / "USERDRV5.INI", {"B;/b"});
  company::OfferNumberedListCopy();
  // The count is still 1 from the first offer, so the second call asked nothing.
  EXPECT_EQ(ui_.questions().size(), 1u);
}

TEST_F(NumberedListTest, PlainListIsNeverOffered) {
  // This replaces the numbered name that SetUp set. The plain list is itself the source of the
  // copy, so there is nothing to offer.
  config::settings().ListFileName = "USERDRV.INI";
  company::OfferNumberedListCopy();
  EXPECT_TRUE(ui_.questions().empty());
}

}  // namespace

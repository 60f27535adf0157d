// The selection rules without windows: names to folders, the edit dialog's
// starting directory, the directory checks, the name search and the row moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "company/CompanySelectionRules.h"
#include "config/MyConfig.h"
#include "platform/text.h"
#include "tests/company/InstallationFixture.h"
#include "tests/config/TempFolder.h"
#include "ui/ScriptedUi.h"

namespace {

using company::CompanyEntry;
using testing_support::Native;
namespace fs = std::filesystem;

// Checks the selection rules as plain functions over a vector of rows, a settings object or a
// folder, so no dialog or model is needed. Rows count from 1, and the functions that shift rows
// also update the remembered row passed to them, with 0 for none. The directory checks work on
// real folders and ask their questions through a scripted Ui. Program text is in code page 874, so
// Thai literals are converted on the way in and messages are converted back to UTF-8 for
// comparing.
std::string Cp(const char* utf8) { return platform::Utf8ToCp874(utf8); }

// Fills up with empty rows to the capacity, as a loaded list would be. The capacity must not be
// smaller than the number of rows given, or the last ones are cut off.
std::vector<CompanyEntry> Rows(std::initializer_list<CompanyEntry> rows, std::size_t capacity) {
  std::vector<CompanyEntry> positions(rows);
  positions.resize(capacity);
  return positions;
}

std::vector<std::string> Names(const std::vector<CompanyEntry>& positions) {
  std::vector<std::string> names;
  for (const auto& e : positions) names.push_back(e.Name);
  return names;
}

TEST(CompanySelectionRulesTest, FolderNameFromCompany) {
  struct Case {
    std::string name;
    std::string folder;
  };
  // Characters that cannot stand in a Windows file name are dropped, not replaced, so "A/B"
  // becomes "AB". Spaces stay, even doubled or alone.
  const Case cases[] = {
      {"A/B  Co", "AB  Co"},
      {"x\"*/:;<>?\\|y", "xy"},
      {Cp("บริษัท ก/ข จำกัด"), Cp("บริษัท กข จำกัด")},
      {"  ", "  "},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(company::FolderNameFromCompany(c.name), c.folder) << c.name;
  EXPECT_EQ(company::ProposedDirectory(Native("/list"), "A/B"), Native("/list/AB"));
  // The root already ends in a separator, so no second one may be added.
  EXPECT_EQ(company::ProposedDirectory(Native("/"), "A"), Native("/A"));
}

TEST(CompanySelectionRulesTest, EditStartDirectory) {
  struct Case {
    const char* what;
    std::vector<CompanyEntry> rows;
    std::int32_t row;
    std::string expected;
  };
  // A row's own directory comes first. Otherwise the list folder is proposed, with DATAFILE added
  // while no row has a directory or the only one is the demonstration folder. That folder is
  // recognised only in capitals: "/x/datademo" counts as an ordinary company.
  const Case cases[] = {
      {"the row's own directory", Rows({{"A", "/a", ""}}, 3), 1, "/a"},
      {"no directory at all", Rows({{"A", "", ""}}, 3), 2, Native("/list/DATAFILE")},
      {"only the demonstration company", Rows({{"Demo", "/x/DATADEMO", ""}}, 3), 2, Native("/list/DATAFILE")},
      {"demonstration spelled in small letters", Rows({{"Demo", "/x/datademo", ""}}, 3), 2, Native("/list")},
      {"another company", Rows({{"A", "/a", ""}}, 3), 2, Native("/list")},
      {"two companies, one the demonstration", Rows({{"Demo", "/DATADEMO", ""}, {"A", "/a", ""}}, 3), 3, Native("/list")},
  };
  for (const Case& c : cases) EXPECT_EQ(company::EditStartDirectory(c.rows, c.row, Native("/list")), c.expected) << c.what;
}

TEST(CompanySelectionRulesTest, FindCompanyRowPrefersNameStarts) {
  // Row 2 has no name but keeps its number, so "bravo" is row 3 and the Thai name row 4.
  const auto rows = Rows({{"Mr. Bob", "/1", ""}, {"", "/2", ""}, {"bravo", "/3", ""}, {Cp("ไทยเจริญ"), "/4", ""}}, 6);
  struct Case {
    std::string text;
    std::optional<std::int32_t> row;
  };
  // Names that begin with the text are looked for in the whole list before names that merely
  // contain it. Latin letters match in either case. An empty text must find nothing, although
  // every name begins with it.
  const Case cases[] = {
      {"B", 3},            // begins with B, though row 1 contains it earlier
      {"BOB", 1},          // only contained
      {"MR", 1},           //
      {Cp("เจริญ"), 4},    // Thai letters as they are
      {"Z", std::nullopt},  //
      {"", std::nullopt},   // nothing to look for
  };
  for (const Case& c : cases) EXPECT_EQ(company::FindCompanyRow(rows, c.text), c.row) << c.text;
}

TEST(CompanySelectionRulesTest, RowMovesFollowTheRememberedCompany) {
  auto rows = Rows({{"A", "/a", ""}, {"B", "/b", ""}, {"C", "/c", ""}}, 4);
  std::int32_t remembered = 2;

  // The list keeps its four rows: each one moves down and the empty last row drops out. The
  // remembered "B" goes from 2 to 3.
  company::InsertEmptyRow(rows, 1, remembered);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"", "A", "B", "C"}));
  EXPECT_EQ(remembered, 3);
  company::InsertEmptyRow(rows, 4, remembered);  // the last row's content is lost
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"", "A", "B", ""}));
  EXPECT_EQ(remembered, 3);

  // The rows below move up and an empty one fills the end, so the remembered row goes back from 3
  // to 2.
  company::DeleteRow(rows, 1, remembered);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"A", "B", "", ""}));
  EXPECT_EQ(remembered, 2);

  // The remembered row 2 itself moves up, so its number becomes 1. The result is the upper row of
  // the swapped pair.
  EXPECT_EQ(company::MoveRow(rows, 2, -1, remembered), 1);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"B", "A", "", ""}));
  EXPECT_EQ(remembered, 1);
  // Now "A" moves up from row 2, which pushes the remembered "B" down to 2: the number must follow
  // its company whichever of the two rows is moved.
  EXPECT_EQ(company::MoveRow(rows, 2, -1, remembered), 1);  // the neighbour above moves down past it
  EXPECT_EQ(remembered, 2);
  // At either end there is no neighbour to swap with, so the row's own number comes back and the
  // rows stay as they are.
  EXPECT_EQ(company::MoveRow(rows, 1, -1, remembered), 1);
  EXPECT_EQ(company::MoveRow(rows, 4, +1, remembered), 4);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"A", "B", "", ""}));

  company::DeleteRow(rows, 2, remembered);
  EXPECT_EQ(remembered, 0);

  // With four rows, the insertion pushes row 4 out of the list. The remembered row must become 0,
  // not 5, which would point past the end.
  std::int32_t last = 4;
  company::InsertEmptyRow(rows, 1, last);  // pushed off the end
  EXPECT_EQ(last, 0);
}

TEST(CompanySelectionRulesTest, RememberedCompanyAndChangedChoice) {
  config::Settings s;
  // Name and directory are spelled in another case than the entry below, so both comparisons have
  // to ignore case. Both must match: the same name in "/data/other" is another company.
  s.OPENCOMPANY_COMPANY = "acme";
  s.OPENCOMPANY_DIR = "/Data/Acme";
  s.OPENCOMPANY_COLPOSITION = 335;
  const CompanyEntry acme{"ACME", "/data/acme", ""};
  EXPECT_TRUE(company::IsRememberedCompany(acme, s));
  EXPECT_FALSE(company::IsRememberedCompany({"ACME", "/data/other", ""}, s));
  // The base case: company, width and tick are as stored. Each check that follows changes just one
  // of them, and one difference is enough.
  EXPECT_FALSE(company::ChoiceChanged(acme, 335, false, s));
  EXPECT_TRUE(company::ChoiceChanged(acme, 300, false, s));
  EXPECT_TRUE(company::ChoiceChanged(acme, 335, true, s));
  EXPECT_TRUE(company::ChoiceChanged({"Other", "/data/acme", ""}, 335, false, s));
}

class DirectoryCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.path() / "list/existing");
    // The relative names "existing" and "." in the cases depend on this current directory.
    fs::current_path(Base());
  }
  std::string Base() const { return folder_ / "list"; }

  testing_support::TempFolder folder_;
};

TEST_F(DirectoryCheckTest, ValidateDataDirectory) {
  // A regular file stands where a parent folder would be needed, so creating "a_file/sub" fails
  // even after a yes.
  testing_support::WriteFile(folder_ / "a_file", "x");
  struct Case {
    const char* what;
    std::string folder;
    bool answer;
    bool passes;
    std::string message;  // UTF-8, empty for none
    bool asked;
  };
  const std::string invalid = "กำหนดไดเร็คทอรี่ไม่ถูกต้อง";
  // The list folder is refused under any spelling, including "existing/.." and ".", so folders are
  // compared and not their texts. A refusal for that reason gives a message without a question.
  // Answering no to creating a folder gives no further message.
  const Case cases[] = {
      {"an existing folder", Base() + Native("/existing"), false, true, "", false},
      {"a relative existing folder", "existing", false, true, "", false},
      {"the list folder", Base(), false, false, invalid, false},
      {"the list folder by another name", Base() + Native("/existing/.."), false, false, invalid, false},
      {"the list folder as '.'", ".", false, false, invalid, false},
      {"the drive root", company::DriveRootOf(Base()), false, false, invalid, false},
      {"nothing at all", "", false, false, invalid, false},
      {"missing, not to be created", Base() + Native("/no"), false, false, "", true},
      {"missing with parents, created", Base() + Native("/new/deeper"), true, true, "", true},
      {"cannot be created under a file", folder_ / Native("a_file/sub"), true, false,
       "ไม่สามารถสร้างไดเร็คทอรี่ที่กำหนดได้", true},
  };
  for (const Case& c : cases) {
    // Each case gets a new Ui with its own fixed answer, so questions and messages are counted
    // from zero.
    ui::ScriptedUi ui(c.answer);
    ui::ScopedUi scope(ui);
    EXPECT_EQ(company::ValidateDataDirectory(c.folder, Base()), c.passes) << c.what;
    EXPECT_EQ(ui.questions().size(), c.asked ? 1u : 0u) << c.what;
    if (c.asked) {
      EXPECT_EQ(platform::Cp874ToUtf8(ui.questions()[0].text), "ไม่พบไดเร็คทอรี่ที่กำหนด. ต้องการสร้างใหม่?") << c.what;
    }
    ASSERT_EQ(ui.messages().size(), c.message.empty() ? 0u : 1u) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(platform::Cp874ToUtf8(ui.messages()[0].text), c.message) << c.what;
    }
    // Whatever the outcome, a check must leave the current directory as it was; the later relative
    // cases rely on it too.
    EXPECT_EQ(fs::current_path(), Base()) << c.what;
  }
  // A yes creates the missing parents as well, while a no leaves nothing behind on the disk.
  EXPECT_TRUE(fs::is_directory(Base() + Native("/new/deeper")));
  EXPECT_FALSE(fs::exists(Base() + Native("/no")));
}

TEST_F(DirectoryCheckTest, ValidateTemplateFolder) {
  struct Case {
    std::string folder;
    bool passes;
  };
  fs::create_directories(Base() + Native("/_dEfAuLt"));
  // A longer name that merely begins with the refused one must pass, so the whole last component
  // is compared.
  fs::create_directories(Base() + Native("/_default2"));
  // The refused name is matched in any case and also with a separator at the end.
  std::vector<Case> cases = {
      {Base() + Native("/_dEfAuLt"), false},
      {Base() + Native("/_dEfAuLt/"), false},
      {Base() + Native("/_default2"), true},
      {Base() + Native("/existing"), true},
      {Base() + Native("/made/_DEFAULT"), false},  // created on the way, then refused
  };
  // A link named otherwise that leads into a _Default folder (where the
  // platform lets a test make links).
  std::error_code no_link;
  // With the error code argument a failure is reported in no_link instead of thrown, so the case
  // is simply left out where links cannot be made.
  fs::create_directory_symlink(Base() + Native("/_dEfAuLt"), Base() + Native("/alias"), no_link);
  if (!no_link) cases.push_back({Base() + Native("/alias"), false});
  for (const Case& c : cases) {
    // The answer is yes so that the missing folder gets created. Its question is recorded apart
    // from the messages, so one message is still expected for it.
    ui::ScriptedUi ui(true);
    ui::ScopedUi scope(ui);
    EXPECT_EQ(company::ValidateTemplateFolder(c.folder, Base()), c.passes) << c.folder;
    if (!c.passes) {
      ASSERT_EQ(ui.messages().size(), 1u) << c.folder;
      EXPECT_EQ(platform::Cp874ToUtf8(ui.messages()[0].text), "ไม่อนุญาตให้กำหนดชื่อ _Default");
    }
  }
  EXPECT_TRUE(fs::is_directory(Base() + Native("/made/_DEFAULT")));  // a created folder stays
}

TEST(CompanySelectionRulesTest, LastPathComponent) {
  // Separators at the end are skipped, so "/a/b//" still gives "b"; the root has no component and
  // gives an empty text.
  EXPECT_EQ(company::LastPathComponent(Native("/a/b")), "b");
  EXPECT_EQ(company::LastPathComponent(Native("/a/b//")), "b");
  EXPECT_EQ(company::LastPathComponent(Native("b")), "b");
  EXPECT_EQ(company::LastPathComponent(Native("/")), "");
}

TEST(CompanySelectionRulesTest, SelectionResult) {
  // The selection is kept outside the test and stays until it is cleared, so the ClearSelection
  // below also keeps it from reaching later tests.
  company::SetSelection({"Name", "/dir", "/tpl"});
  EXPECT_EQ(company::SelectedDir(), "/dir");
  EXPECT_EQ(company::SelectedName(), "Name");
  EXPECT_EQ(company::SelectedTemplateDir(), "/tpl");
  company::ClearSelection();
  EXPECT_TRUE(company::SelectedDir().empty());
}

}  // namespace

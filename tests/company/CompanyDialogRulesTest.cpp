// The sub-dialogs' rules without any window: the edit dialog's proposed
// directory and its save checks, the search text, the template choice, and
// the selection dialog's menu table.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>
#include <string>

#include "company/CompanyDialogRules.h"
#include "company/CompanySelectionRules.h"
#include "config/PathText.h"
#include "tests/company/InstallationFixture.h"

namespace {

using company::CompanyEditRules;
using Save = CompanyEditRules::SaveOutcome;
using testing_support::Cp;
namespace fs = std::filesystem;

// Adds nothing to the fixture; it names the suite and brings in List(), MakeFolder(), Messages()
// and ui_, which the TEST_F cases below use. The search text and menu tests need no installation
// folder, so they are plain TESTs.
class CompanyDialogRulesTest : public testing_support::InstallationTest {};

TEST_F(CompanyDialogRulesTest, NewCompanyDirectoryFollowsTheNameUntilChangedByHand) {
  CompanyEditRules rules;
  // Passing the list folder as the company's own directory marks a new company: the directory
  // field starts empty and disabled. ExistingCompanyKeepsItsDirectory passes another path and gets
  // it back enabled.
  const CompanyEditRules::Fields fields = rules.Show(List(), List());
  EXPECT_EQ(fields.directory, "");
  EXPECT_FALSE(fields.directory_enabled);
  EXPECT_FALSE(fields.save_enabled);
  std::string directory;
  ASSERT_TRUE(rules.DirectoryFollowsName("A/B Co", directory));
  // The proposal is the list folder joined with the name, less the slash a folder name cannot
  // hold: "A/B Co" gives "AB Co".
  EXPECT_EQ(directory, config::JoinPath(List(), "AB Co"));
  // Back in the name field with the proposal untouched: still following.
  rules.NameEntered("A/B Co", directory);
  EXPECT_TRUE(rules.DirectoryFollowsName("A/B Co2", directory));
  // Changed by hand: the name no longer touches it.
  rules.NameEntered("A/B Co2", "/elsewhere");
  // NameEntered was given "/elsewhere" while the last proposal was the one for "A/B Co2"; that
  // mismatch ends the following.
  EXPECT_FALSE(rules.DirectoryFollowsName("A/B Co3", directory));
}

TEST_F(CompanyDialogRulesTest, ExistingCompanyKeepsItsDirectory) {
  CompanyEditRules rules;
  const CompanyEditRules::Fields fields = rules.Show(List(), "/a");
  EXPECT_EQ(fields.directory, "/a");
  EXPECT_TRUE(fields.directory_enabled);
  EXPECT_FALSE(fields.save_enabled);
  std::string directory = "/a";
  // The variable is filled beforehand so that the next check can show a false return leaves it
  // untouched.
  EXPECT_FALSE(rules.DirectoryFollowsName("X", directory));
  EXPECT_EQ(directory, "/a");
}

TEST_F(CompanyDialogRulesTest, SaveRefusesAndCompletes) {
  const std::string made = MakeFolder("made");
  struct Case {
    const char* what;
    std::string name;
    std::string directory;
    Save outcome;
    // Save takes the directory by reference and may rewrite it. A refusal leaves it as typed; the
    // relative "../made" comes back joined to the list folder.
    std::string final_directory;
    std::string message;
  };
  const Case cases[] = {
      {"semicolon in the name", "A;B", made, Save::FocusName, made, "ชื่อกิจการต้องไม่มีเครื่องหมาย \";\""},
      {"bar in the directory", "A", made + "|x", Save::FocusDirectory, made + "|x", "ไดเร็คทอรี่ต้องไม่มีเครื่องหมาย \"|\""},
      {"the list folder", "A", List(), Save::FocusDirectory, List(), "กำหนดไดเร็คทอรี่ไม่ถูกต้อง"},
      {"the drive root", "A", company::DriveRootOf(List()), Save::FocusDirectory, company::DriveRootOf(List()),
       "กำหนดไดเร็คทอรี่ไม่ถูกต้อง"},
      {"an existing folder", "A", made, Save::Accepted, made, ""},
      {"a relative folder made full", "A", "../made", Save::Accepted, config::JoinPath(List(), "../made"), ""},
  };
  for (const Case& c : cases) {
    // A new scripted UI for each case, so messages()[0] can only come from this case's Save.
    ui::ScriptedUi ui;
    ui::ScopedUi scope(ui);
    // The relative case is resolved against the current directory, so this must be set before Save
    // runs.
    fs::current_path(List());
    CompanyEditRules rules;
    rules.Show(List(), c.directory);
    std::string directory = c.directory;
    EXPECT_EQ(rules.Save(c.name, directory), c.outcome) << c.what;
    EXPECT_EQ(directory, c.final_directory) << c.what;
    // No message reads as an empty string, which is what the accepted cases expect. Shown text is
    // in code page 874 and is converted to match the UTF-8 literals.
    const std::string shown = ui.messages().empty() ? "" : platform::Cp874ToUtf8(ui.messages()[0].text);
    EXPECT_EQ(shown, c.message) << c.what;
  }
}

TEST_F(CompanyDialogRulesTest, TemplateChoice) {
  company::TemplateDialogRules rules;
  rules.Show(List());
  std::string folder = "ignored";
  // With false the folder is neither checked nor changed, so even a meaningless value is accepted.
  EXPECT_TRUE(rules.Accept(false, folder));
  EXPECT_EQ(folder, "ignored");
  // The folder exists, so the refusal comes from its last part, _Default, and not from a missing
  // path.
  folder = MakeFolder("x/_Default");
  EXPECT_FALSE(rules.Accept(true, folder));
  EXPECT_EQ(Messages(), std::vector<std::string>{"ไม่อนุญาตให้กำหนดชื่อ _Default"});
  fs::current_path(List());
  // The Yes must be queued before Accept, which asks during the call; "own" is then created below
  // the current directory and returned as a full path.
  ui_.QueueAnswer(true);
  folder = "own";
  EXPECT_TRUE(rules.Accept(true, folder));
  EXPECT_EQ(folder, config::JoinPath(List(), "own"));
  EXPECT_TRUE(fs::is_directory(config::JoinPath(List(), "own")));
  EXPECT_TRUE(company::TemplateDialogRules::FolderEnabled(true));
  EXPECT_FALSE(company::TemplateDialogRules::FolderEnabled(false));
}

TEST(CompanySearchTextTest, UpperCasesAsciiOnly) {
  // Thai bytes in code page 874 must pass through unchanged while abc becomes ABC.
  EXPECT_EQ(company::SearchTextFromField(Cp("abc กข")), Cp("ABC กข"));
  // Zero means no starting character and gives an empty field, not a string holding a NUL. A typed
  // 'b' stays lower case here.
  EXPECT_EQ(company::SearchFieldStart(0), "");
  EXPECT_EQ(company::SearchFieldStart('b'), "b");
}

TEST(CompanyMenuTest, EveryCommandHasOneVisibleOrHiddenItemAndKeysAreDistinct) {
  std::set<std::tuple<int, bool, bool>> keys;
  for (const company::CompanyMenuItem& item : company::CompanyMenuItems()) {
    // The modifiers are part of the key, so F5 and Ctrl+F5 may both exist; insert reports false
    // only when all three values repeat.
    const auto key = std::make_tuple(static_cast<int>(item.shortcut.key), item.shortcut.ctrl, item.shortcut.shift);
    EXPECT_TRUE(keys.insert(key).second) << item.object_name;
  }
  const company::CompanyMenuItem* item = company::FindCompanyMenuItem("USERDRVINI1");
  ASSERT_NE(item, nullptr);
  // A hidden item still carries a shortcut, here Ctrl+Shift+F5.
  EXPECT_TRUE(item->hidden);
  EXPECT_TRUE(item->shortcut.ctrl && item->shortcut.shift);
  EXPECT_EQ(item->shortcut.key, company::CompanyKey::F5);
  EXPECT_EQ(company::FindCompanyMenuItem("nothing"), nullptr);
}

}  // namespace

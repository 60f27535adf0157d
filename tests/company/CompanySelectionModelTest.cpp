// The selection dialog's model in a temporary installation, without any
// window: loading and the remembered company, the select outcomes and what
// they write, the list upkeep and the context menu's state.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "company/CompanySelectionModel.h"
#include "company/CompanySelectionRules.h"
#include "config/PathText.h"
#include "tests/company/InstallationFixture.h"

namespace {

using company::CompanyEntry;
using company::CompanySelectionModel;
using Outcome = CompanySelectionModel::SelectOutcome;
using testing_support::Cp;
using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::WriteLines;
namespace fs = std::filesystem;

// Drives the selection dialog's model through loading, selecting, editing, moving, searching and
// saving, and checks both its state and the files it writes. A test writes the list and, where
// needed, the remembered company, then gets a model from Loaded(), which enters the list folder
// and reads the settings before loading. Most actions work on the current row, so tests set it
// first. Rows count from 1, and row 0 means that no company is remembered. Questions are answered
// from the scripted Ui's queue.
class CompanySelectionModelTest : public testing_support::InstallationTest {
 protected:
  // Settings that remember company "B" in `directory`.
  void RememberB(const std::string& directory, const char* select = "0") {
    // The company is written as a small "b" while the lists use "B", so finding it depends on a
    // comparison that ignores case. The width 335 is what later tests pass to mean unchanged.
    WriteLines(UserFile(), {"LOOKANDFEEL=0", "OPENCOMPANY_DIR=" + directory, "OPENCOMPANY_COMPANY=b",
                            std::string("OPENCOMPANY_SELECT=") + select, "OPENCOMPANY_COLPOSITION=335"});
  }
  // A model loaded from the list folder, as the dialog loads it when shown.
  CompanySelectionModel Loaded() {
    fs::current_path(List());
    // The settings carry the remembered company, so they must be read before Load looks for it
    // among the rows.
    config::ReadSettings();
    CompanySelectionModel model;
    EXPECT_TRUE(model.Load());
    return model;
  }
  static std::vector<std::string> Names(const CompanySelectionModel& model, int count) {
    std::vector<std::string> names;
    for (int row = 1; row <= count; ++row) names.push_back(model.Row(row).Name);
    return names;
  }
};

TEST_F(CompanySelectionModelTest, LoadFindsTheRememberedCompanyLastMatchWinning) {
  const std::string b = MakeFolder("b");
  // Rows 2 and 4 both match, and the later one wins. The empty third line still counts as a row,
  // but not as a row with a directory, hence 4 and 3 below.
  WriteList({"A;" + MakeFolder("a"), "B;" + b, "", "b;" + b});
  RememberB(b, "1");
  CompanySelectionModel model = Loaded();
  EXPECT_EQ(model.RememberedRow(), 4);
  EXPECT_EQ(model.CurrentRow(), 4);
  EXPECT_EQ(model.RowsWithDirectory(), 3);
  EXPECT_TRUE(model.AutoSelectTicked());
  EXPECT_FALSE(model.EditWhenShown());
  EXPECT_FALSE(model.ListModified());
}

TEST_F(CompanySelectionModelTest, NoListFileLoadsNothing) {
  fs::current_path(List());
  CompanySelectionModel model;
  EXPECT_FALSE(model.Load());
  EXPECT_EQ(model.RowsWithDirectory(), 0);
  // With no row that has a directory, the model asks for the edit dialog at once and offers
  // nothing to select.
  EXPECT_TRUE(model.EditWhenShown());
  EXPECT_FALSE(model.SelectEnabled());
}

TEST_F(CompanySelectionModelTest, SelectingTheRememberedCompanyAgainWritesNothing) {
  const std::string b = MakeFolder("b");
  WriteList({"A;" + MakeFolder("a"), "B;" + b});
  RememberB(b);
  // Taken before the model is loaded, so the comparison also covers reading the settings and
  // loading the list.
  const std::string settings_before = ReadFile(UserFile());
  CompanySelectionModel model = Loaded();
  // Company, width 335 and the cleared tick all equal the stored values, so nothing is written.
  // The selection itself must still be set, as the last two checks show.
  EXPECT_EQ(model.Select(335, false, {}), Outcome::Chosen);
  EXPECT_EQ(ReadFile(UserFile()), settings_before);
  EXPECT_FALSE(model.ListModified());
  EXPECT_EQ(company::SelectedDir(), b);
  EXPECT_EQ(company::SelectedName(), "B");
}

TEST_F(CompanySelectionModelTest, SelectingAnotherCompanyStoresTheChoiceAndMarksTheList) {
  const std::string a = MakeFolder("a");
  const std::string b = MakeFolder("b");
  WriteList({"A;" + a + "|/tpl", "B;" + b});
  RememberB(b);
  CompanySelectionModel model = Loaded();
  model.SetCurrentRow(1);
  std::vector<bool> busy;
  // Row 1 is not the remembered company, and the width and the tick differ as well. The callback
  // records each switch of the hourglass; other tests pass an empty one, so the model must cope
  // without it.
  EXPECT_EQ(model.Select(200, true, [&](bool on) { busy.push_back(on); }), Outcome::Chosen);
  // No entry was edited, yet choosing another company marks the list as modified.
  EXPECT_TRUE(model.ListModified());
  EXPECT_EQ(company::SelectedTemplateDir(), "/tpl");
  const std::string settings = ReadFile(UserFile());
  EXPECT_NE(settings.find("OPENCOMPANY_DIR=" + a), std::string::npos) << settings;
  EXPECT_NE(settings.find("OPENCOMPANY_SELECT=1"), std::string::npos) << settings;
  EXPECT_NE(settings.find("OPENCOMPANY_COLPOSITION=200"), std::string::npos) << settings;
  // The hourglass always goes away again.
  ASSERT_FALSE(busy.empty());
  EXPECT_FALSE(busy.back());
}

TEST_F(CompanySelectionModelTest, SelectOnARowWithoutAUsableDirectory) {
  // Row 1 names a folder that is not there, while row 2 has no directory at all. The first leads
  // to a message, the second to a question.
  WriteList({"A;" + config::JoinPath(List(), "gone"), "", "B;" + MakeFolder("b")});
  CompanySelectionModel model = Loaded();
  model.SetCurrentRow(1);
  EXPECT_EQ(model.Select(335, false, {}), Outcome::Stay);
  EXPECT_EQ(Messages(), std::vector<std::string>{"ไม่พบไดเร็คทอรี่ หรือกำหนดไม่ถูกต้อง"});
  model.SetCurrentRow(2);
  // The answers are used in order by the two calls below: no stays in the dialog, yes leads to
  // editing.
  ui_.QueueAnswer(false);
  ui_.QueueAnswer(true);
  EXPECT_EQ(model.Select(335, false, {}), Outcome::Stay);
  EXPECT_EQ(model.Select(335, false, {}), Outcome::Edit);
  EXPECT_EQ(Questions().size(), 2u);
  EXPECT_EQ(company::SelectedDir(), "");
  EXPECT_FALSE(model.ListModified());
}

TEST_F(CompanySelectionModelTest, EditStartsFromTheListFolderAndKeepsTheTemplate) {
  // A list with nothing but the DATADEMO folder counts as having no company of its own, so the
  // empty row 2 is offered DATAFILE under the list folder.
  const std::string demo = MakeFolder("DATADEMO");
  WriteList({"Demo;" + demo + "|/tpl", ""});
  CompanySelectionModel model = Loaded();
  model.SetCurrentRow(2);
  EXPECT_EQ(model.EditDirectory(List()), config::JoinPath(List(), "DATAFILE"));
  model.SetCurrentRow(1);
  EXPECT_EQ(model.EditName(), "Demo");
  EXPECT_EQ(model.EditDirectory(List()), demo);
  // An edit passes only a name and a directory, so the row's "/tpl" has to survive it.
  model.ApplyEdit("New", "/new");
  EXPECT_EQ(model.Row(1), (CompanyEntry{"New", "/new", "/tpl"}));
  EXPECT_TRUE(model.ListModified());
}

TEST_F(CompanySelectionModelTest, InsertDeleteAndMovesKeepTheRememberedCompany) {
  const std::string b = MakeFolder("b");
  WriteList({"A;/a", "B;" + b, "C;/c"}, 5);
  RememberB(b);
  CompanySelectionModel model = Loaded();
  model.SetCurrentRow(1);
  // The new row pushes the others down by one, and the remembered "B" goes from row 2 to row 3.
  model.Insert();
  EXPECT_EQ(Names(model, 5), (std::vector<std::string>{"", "A", "B", "C", ""}));
  EXPECT_EQ(model.RememberedRow(), 3);
  // An empty row goes without a question; a company only after yes.
  EXPECT_TRUE(model.Delete());
  EXPECT_TRUE(Questions().empty());
  ui_.QueueAnswer(false);
  // After the empty row is gone, row 1 is current again and holds "A". That is a company, so a
  // question comes first, and no leaves the rows as they were.
  EXPECT_FALSE(model.Delete());
  EXPECT_EQ(Names(model, 3), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Questions(), std::vector<std::string>{"คุณต้องการลบ?"});
  model.SetCurrentRow(2);
  // The result is the upper of the two swapped rows, not the new position: "B" goes from 2 to 3
  // and the call returns 2. The current row and the remembered row both follow it.
  EXPECT_EQ(model.Move(+1), 2);
  EXPECT_EQ(model.CurrentRow(), 3);
  EXPECT_EQ(model.RememberedRow(), 3);
  ui_.QueueAnswer(true);
  // Row 3 is the remembered company itself, so after the deletion no row is remembered.
  EXPECT_TRUE(model.Delete());
  EXPECT_EQ(model.RememberedRow(), 0);
  EXPECT_EQ(Names(model, 3), (std::vector<std::string>{"A", "C", ""}));
}

TEST_F(CompanySelectionModelTest, MovesAtTheEndsChangeNothingButMarkTheList) {
  WriteList({"A;/a", "B;/b"}, 2);
  CompanySelectionModel model = Loaded();
  model.SetCurrentRow(1);
  EXPECT_EQ(model.Move(-1), 1);
  const std::int32_t last = model.RowCount();
  model.SetCurrentRow(last);
  EXPECT_EQ(model.Move(+1), last);
  EXPECT_EQ(model.CurrentRow(), last);
  EXPECT_EQ(Names(model, 2), (std::vector<std::string>{"A", "B"}));
  // Neither move changed a row, but the list counts as modified all the same, and so
  // SaveIfModified below does write.
  EXPECT_TRUE(model.ListModified());
  model.SaveIfModified();
  std::vector<std::string> expected = {"A;/a", "B;/b"};
  // The file began with two lines, but saving writes one for each position, so the expected lines
  // are filled up with empty ones to the capacity.
  expected.resize(static_cast<std::size_t>(company::ListCapacity()));
  EXPECT_EQ(ReadLines(ListFile()), expected);
}

TEST_F(CompanySelectionModelTest, SearchMakesTheFoundRowCurrent) {
  WriteList({"XBX;/x", "", "BETA;/b"});
  CompanySelectionModel model = Loaded();
  // "XBX" contains the letter in an earlier row, but "BETA" begins with it and is preferred. A
  // search that finds nothing leaves the current row where it was.
  EXPECT_EQ(model.Search("B"), 3);
  EXPECT_EQ(model.CurrentRow(), 3);
  EXPECT_EQ(model.Search("Q"), std::nullopt);
  EXPECT_EQ(model.CurrentRow(), 3);
  EXPECT_EQ(model.Search("X"), 1);
}

TEST_F(CompanySelectionModelTest, TemplateChoiceAndTheMenu) {
  WriteList({"A;/a", "B;/b|/own", ""});
  CompanySelectionModel model = Loaded();
  struct Case {
    int row;
    bool own;
    std::string folder;
    company::MenuState menu;
  };
  // A row without its own template folder falls back to "Template" under the list folder. The
  // caption has dots only where Delete would ask first, so the empty row 3 has none.
  const Case cases[] = {
      {1, false, config::JoinPath(List(), "Template"), {true, true, false, Cp("ลบ...")}},
      {2, true, "/own", {true, true, true, Cp("ลบ...")}},
      {3, false, config::JoinPath(List(), "Template"), {false, false, false, Cp("ลบ")}},
  };
  for (const Case& c : cases) {
    model.SetCurrentRow(c.row);
    EXPECT_EQ(model.TemplateOwnFolder(), c.own) << c.row;
    EXPECT_EQ(model.TemplateFolder(), c.folder) << c.row;
    const company::MenuState menu = model.Menu();
    EXPECT_EQ(menu.select_enabled, c.menu.select_enabled) << c.row;
    EXPECT_EQ(menu.template_enabled, c.menu.template_enabled) << c.row;
    EXPECT_EQ(menu.template_checked, c.menu.template_checked) << c.row;
    EXPECT_EQ(menu.delete_caption, c.menu.delete_caption) << c.row;
  }
  model.SetCurrentRow(2);
  // The flag works the opposite way to TemplateOwnFolder: true drops the row's own folder and
  // ignores the path, false stores the path.
  model.ApplyTemplate(true, "/ignored");
  EXPECT_EQ(model.Row(2).TemplateDir, "");
  model.ApplyTemplate(false, "/mine");
  EXPECT_EQ(model.Row(2).TemplateDir, "/mine");
}

TEST_F(CompanySelectionModelTest, ColumnWidthIsStoredOnlyWhenItChanged) {
  RememberB("/b");
  config::ReadSettings();
  const std::string before = ReadFile(UserFile());
  // The model is not loaded here; storing the width needs only the settings read above, which hold
  // 335.
  CompanySelectionModel model;
  model.StoreColumnWidth(335);
  EXPECT_EQ(ReadFile(UserFile()), before);
  model.StoreColumnWidth(400);
  EXPECT_NE(ReadFile(UserFile()).find("OPENCOMPANY_COLPOSITION=400"), std::string::npos);
}

TEST(CompanySelectionTextTest, TypedCharactersAndFieldText) {
  struct Case {
    unsigned char typed;
    bool starts;
  };
  // The values sit at the edges: control characters below the space, 127 and 255 do not start a
  // search, while the space and Thai bytes such as 0xA1 do.
  const Case cases[] = {{31, false}, {' ', true}, {'b', true}, {127, false}, {0xA1, true}, {254, true}, {255, false}};
  for (const Case& c : cases) EXPECT_EQ(company::StartsSearch(c.typed), c.starts) << int(c.typed);
  // Each control character turns into one space, so "\r\n" gives two. The literal is split before
  // "d" because the hex escape would otherwise take that letter as another digit.
  EXPECT_EQ(company::CleanFieldText("a\r\nb\tc\x7f" "d"), "a  b c d");
  EXPECT_EQ(company::CleanFieldText(Cp("ก ข")), Cp("ก ข"));
}

}  // namespace

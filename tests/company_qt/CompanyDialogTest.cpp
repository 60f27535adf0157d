// The company selection dialog, driven through its keys in a temporary
// installation.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>

#include "company/CompanySelectionRules.h"
#include "company/qt/FolderField.h"
#include "company/qt/QX_OpenCompany.h"
#include "company/qt/QX_OpenCompany_Edit.h"
#include "company/qt/QX_OpenCompany_ReportTemplate.h"
#include "company/qt/QX_OpenCompany_Search.h"
#include "tests/company_qt/FormsFixture.h"
#include "ui/Messages.h"

namespace {

using company::CompanyEntry;
using company::TForm_OpenCompany;
using company::TForm_OpenCompany_Edit;
using company::TForm_OpenCompany_ReportTemplate;
using company::TForm_OpenCompany_Search;
using testing_support::Child;
using testing_support::Cp;
using testing_support::ModalScript;
using testing_support::Q;
using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::Type;
using testing_support::WriteLines;
namespace fs = std::filesystem;

// Drives the selection dialog through its keys and checks what it shows, what it leaves selected
// and what it writes to the list and settings files. A modal test writes its files, adds steps to
// a ModalScript, starts it and then calls SelectCompany, which blocks while the steps act on the
// window type they name. CurrentRow() and RememberedRow() count from 1, whereas Rows() and the
// grid's items count from 0. An answer has to be queued in ui_ before the key that raises its
// question, and Finished() is checked at the end so that a step that was not reached fails the
// test.
class CompanyDialogTest : public testing_support::FormsTest {
 protected:
  QTableWidget& Grid(TForm_OpenCompany& form) { return Child<QTableWidget>(form, "Grid1"); }
  // Bold type marks the remembered company's row. The row is given from 1, as CurrentRow() reports
  // it, so row 2 reads grid item 1. A cell that was not created counts as not bold.
  bool RowIsBold(TForm_OpenCompany& form, int row) {
    const QTableWidgetItem* cell = Grid(form).item(row - 1, 0);
    return cell && cell->font().bold();
  }
  // Takes only the first names because the list also carries its blank positions. The count must
  // not exceed the size of Rows(), as the index is not checked here.
  std::vector<std::string> Names(const TForm_OpenCompany& form, std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < count; ++k) names.push_back(form.Rows()[k].Name);
    return names;
  }
  // Settings that remember company "B" in `directory`.
  void RememberB(const std::string& directory, const char* select = "0") {
    // The name is stored as a small "b" while the lists hold "B", so a test using this helper also
    // relies on names matching in either case. Passing "1" for select turns on the automatic
    // choice.
    WriteLines(UserFile(), {"LOOKANDFEEL=0", "OPENCOMPANY_DIR=" + directory, "OPENCOMPANY_COMPANY=b",
                            std::string("OPENCOMPANY_SELECT=") + select, "OPENCOMPANY_COLPOSITION=335"});
  }
};

// This test writes no list, so SelectCompany opens the edit dialog first and shows the list only
// once a company has been saved. The script's order of steps checks that sequence.
TEST_F(CompanyDialogTest, FreshInstallationStartsInTheEditDialog) {
  const std::string datafile = List() + "/DATAFILE";
  ModalScript script;
  script
      .Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
        EXPECT_EQ(Child<company::FolderField>(edit, "Edit2").text(), Q(datafile));
        EXPECT_TRUE(Child<company::FolderField>(edit, "Edit2").isEnabled());
        EXPECT_FALSE(Child<QPushButton>(edit, "cxButton1").isEnabled());
        Type(Child<QLineEdit>(edit, "Edit1"), QStringLiteral("ACME"));
        EXPECT_TRUE(Child<QPushButton>(edit, "cxButton1").isEnabled());
        EXPECT_EQ(Child<company::FolderField>(edit, "Edit2").text(), Q(datafile));  // not proposed from the name
        // The question comes up while the save button's key is being handled, so the answer has to
        // be waiting before the key is sent.
        ui_.QueueAnswer(true);  // create DATAFILE
        QTest::keyClick(&Child<QPushButton>(edit, "cxButton1"), Qt::Key_Space);
      })
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        EXPECT_EQ(form.Rows()[0], (CompanyEntry{"ACME", datafile, ""}));
        EXPECT_TRUE(Child<QPushButton>(form, "Btn_Select").isEnabled());
        QTest::keyClick(&Grid(form), Qt::Key_Return);
      });
  script.Start();
  TForm_OpenCompany form;
  // Keeps SelectCompany from settling on a remembered company without showing the dialog, which
  // would leave the script's steps waiting.
  form.NoAutoSelect = true;
  EXPECT_TRUE(form.SelectCompany());
  EXPECT_TRUE(script.Finished());

  EXPECT_EQ(company::SelectedDir(), datafile);
  EXPECT_EQ(company::SelectedName(), "ACME");
  EXPECT_TRUE(fs::is_directory(datafile));
  // The current directory belongs to the whole process, so the dialog has to put it back before it
  // returns.
  EXPECT_EQ(fs::current_path(), Start());
  EXPECT_EQ(Questions(), (std::vector<std::string>{"ไม่พบไดเร็คทอรี่ที่กำหนด. ต้องการสร้างใหม่?"}));
  const std::vector<std::string> lines = ReadLines(ListFile());
  // The file is written with all 90 positions although only the first holds a company.
  ASSERT_EQ(lines.size(), 90u);
  EXPECT_EQ(lines[0], "ACME;" + datafile);
  const std::string user = ReadFile(UserFile());
  // The line end is part of the searched text, so a longer value such as "DATAFILE2" would not
  // match.
  EXPECT_NE(user.find("OPENCOMPANY_DIR=" + datafile + "\r\n"), std::string::npos);
  EXPECT_NE(user.find("OPENCOMPANY_COMPANY=ACME\r\n"), std::string::npos);
  EXPECT_NE(user.find("OPENCOMPANY_COLPOSITION=335\r\n"), std::string::npos);
}

TEST_F(CompanyDialogTest, TypedLetterSearchesNameStartsBeforeNamesContainingIt) {
  // The nameless third row keeps its position in the count, which makes "bravo" row 4 and the Thai
  // name row 5.
  WriteList({"Mr. Bob;/d1", "Alpha;/d2", ";/d3", "bravo;/d4", Cp("กรุงเทพ") + ";/d5"});
  std::string box_text;
  ModalScript script;
  // The returned step runs later, inside the modal loop, when the argument passed here is gone.
  // The text is therefore captured by value.
  const auto type_into_grid = [&](const QString& text) {
    return [this, text](TForm_OpenCompany& form) { Type(Grid(form), text); };
  };
  // Used for three searches. It copies what the box held into box_text so that the following step,
  // which sees only the list dialog, can check it.
  const auto enter_in_box = [&](TForm_OpenCompany_Search& box) {
    box_text = Child<QLineEdit>(box, "Edit1").text().toStdString();
    QTest::keyClick(&box, Qt::Key_Return);
  };
  script.Then<TForm_OpenCompany>(type_into_grid(QStringLiteral("b")))
      .Then<TForm_OpenCompany_Search>(enter_in_box)
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        EXPECT_EQ(box_text, "b");
        EXPECT_EQ(form.CurrentRow(), 4);  // "bravo" begins with B; "Mr. Bob" only contains it
        Type(Grid(form), QStringLiteral("o"));
      })
      .Then<TForm_OpenCompany_Search>(enter_in_box)
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        EXPECT_EQ(form.CurrentRow(), 1);  // no name begins with O: the first containing it
        QTest::keyClick(&Grid(form), Qt::Key_F8);
      })
      .Then<TForm_OpenCompany_Search>([&](TForm_OpenCompany_Search& box) {
        // F8 brings no character with it, so the box starts empty. When a letter opens the box,
        // that letter is already in it.
        EXPECT_EQ(Child<QLineEdit>(box, "Edit1").text(), QString());
        QTest::keyClick(&box, Qt::Key_Escape);
      })
      .Then<TForm_OpenCompany>(type_into_grid(QString::fromUtf8("ก")))
      .Then<TForm_OpenCompany_Search>(enter_in_box)
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        EXPECT_EQ(box_text, "ก");
        EXPECT_EQ(form.CurrentRow(), 5);
        QTest::keyClick(&Grid(form), Qt::Key_Escape);
      });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  // Leaving with Escape counts as no choice, however far the searches moved the current row.
  EXPECT_FALSE(form.SelectCompany());
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(ui_.messages().empty());
}

// Company B starts in row 2 and is followed through an insertion, deletions and moves. Its
// remembered row goes 2, 3, 2, 1, 2, 1, and the bold type is checked along the way to see that it
// moves with the company and leaves the old row.
TEST_F(CompanyDialogTest, RowMovesCarryTheRememberedCompany) {
  WriteList({"A;/a", "B;/b", "C;/c"});
  RememberB("/B");  // the comparison ignores ASCII case
  ModalScript script;
  script.Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
    QTableWidget& grid = Grid(form);
    EXPECT_EQ(form.RememberedRow(), 2);
    EXPECT_EQ(form.CurrentRow(), 2);
    EXPECT_TRUE(RowIsBold(form, 2));
    EXPECT_FALSE(RowIsBold(form, 1));

    QTest::keyClick(&grid, Qt::Key_Up);
    // Up has made row 1 current, so the blank row goes in before A and pushes B from row 2 to row
    // 3.
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(Names(form, 4), (std::vector<std::string>{"", "A", "B", "C"}));
    EXPECT_EQ(form.RememberedRow(), 3);
    EXPECT_TRUE(RowIsBold(form, 3));
    EXPECT_FALSE(RowIsBold(form, 2));

    QTest::keyClick(&grid, Qt::Key_Delete);  // an empty row goes without a question
    EXPECT_TRUE(ui_.questions().empty());
    EXPECT_EQ(Names(form, 3), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(form.RememberedRow(), 2);

    // The first answer refuses and leaves the list as it is. The second confirms and removes A, so
    // B moves up to row 1 and a blank row follows C.
    ui_.QueueAnswer(false);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(Names(form, 3), (std::vector<std::string>{"A", "B", "C"}));
    ui_.QueueAnswer(true);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(Names(form, 3), (std::vector<std::string>{"B", "C", ""}));
    EXPECT_EQ(form.RememberedRow(), 1);

    // Ctrl+Down swaps the current row with the one below, and the current row goes along with its
    // company: B moves from 1 to 2 and stays current.
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Names(form, 2), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(form.RememberedRow(), 2);
    EXPECT_EQ(form.CurrentRow(), 2);
    EXPECT_TRUE(RowIsBold(form, 2));
    EXPECT_FALSE(RowIsBold(form, 1));

    // The first key takes B back to row 1 and the second finds nothing above it, so the order, the
    // remembered row and the current row stay the same.
    QTest::keyClick(&grid, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_Up, Qt::ControlModifier);  // row 1 cannot go up
    EXPECT_EQ(Names(form, 2), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(form.RememberedRow(), 1);
    EXPECT_EQ(form.CurrentRow(), 1);
    QTest::keyClick(&grid, Qt::Key_Escape);
  });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  EXPECT_FALSE(form.SelectCompany());
  EXPECT_TRUE(script.Finished());
  // Three rows met the Delete key with a company in them or an empty name, but only the two
  // attempts on A asked. The blank row is not among the questions.
  EXPECT_EQ(Questions(), (std::vector<std::string>{"คุณต้องการลบ?", "คุณต้องการลบ?"}));
  // The expected file has two companies followed by 88 empty lines, because blank positions are
  // written too.
  std::vector<std::string> expected(90);
  expected[0] = "B;/b";
  expected[1] = "C;/c";
  EXPECT_EQ(ReadLines(ListFile()), expected);
}

TEST_F(CompanyDialogTest, MovingAtTheEndsChangesNothingButRewritesTheList) {
  WriteList({"A;/a", "B;/b"}, 3);  // a short file: the rewrite has all positions
  ModalScript script;
  script.Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
    QTest::keyClick(&Grid(form), Qt::Key_Up, Qt::ControlModifier);
    // The flag is set although the order did not change. Escape gives up the selection but not the
    // list, so the three-line file is still rewritten with 90 lines.
    EXPECT_TRUE(form.ListModified());
    QTest::keyClick(&Grid(form), Qt::Key_Escape);
  });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  form.SelectCompany();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(ReadLines(ListFile()).size(), 90u);
}

TEST_F(CompanyDialogTest, SelectingTheRememberedCompanyAgainWritesNothing) {
  const std::string b = MakeFolder("b");
  WriteList({"A;" + MakeFolder("a"), "B;" + b});
  RememberB(b);
  // A date one day back makes a later write show up in the file time even if the bytes written are
  // the same. It has to be set after the files are created, since writing them sets a new time.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(UserFile(), old_time);
  fs::last_write_time(ListFile(), old_time);
  const std::string user_before = ReadFile(UserFile());

  ModalScript script;
  script.Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
    EXPECT_EQ(form.CurrentRow(), 2);
    // OPENCOMPANY_SELECT=0, the helper's default, appears as an unticked check box.
    EXPECT_FALSE(Child<QCheckBox>(form, "cxCheckBox1").isChecked());
    QTest::keyClick(&Grid(form), Qt::Key_Return);
  });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  EXPECT_TRUE(form.SelectCompany());
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(company::SelectedDir(), b);
  // Both the content and the time are compared: equal content alone would not tell an untouched
  // file from one rewritten with the same lines.
  EXPECT_EQ(ReadFile(UserFile()), user_before);
  EXPECT_EQ(fs::last_write_time(UserFile()), old_time);
  EXPECT_EQ(fs::last_write_time(ListFile()), old_time);
}

TEST_F(CompanyDialogTest, SelectingAnotherCompanyStoresItAndRewritesTheList) {
  const std::string a = MakeFolder("a");
  WriteList({"A;" + a, "B;" + MakeFolder("b")});
  // The path turns into the string argument by itself because paths use std::string natively on
  // this platform.
  RememberB(folder_ / "b");
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(ListFile(), old_time);
  const std::string list_before = ReadFile(ListFile());

  ModalScript script;
  script.Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
    // B in row 2 is remembered and therefore current, so one step up reaches A. Choosing a company
    // other than the remembered one is what makes the settings change.
    QTest::keyClick(&Grid(form), Qt::Key_Up);
    QTest::keyClick(&Grid(form), Qt::Key_F10);  // the hidden item keeps its key
  });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  EXPECT_TRUE(form.SelectCompany());
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(company::SelectedDir(), a);
  // Only the directory and the name change. The other lines keep their values and their places,
  // and the name is stored as the list spells it, "A".
  const std::vector<std::string> user = ReadLines(UserFile());
  EXPECT_EQ(user, (std::vector<std::string>{"LOOKANDFEEL=0", "OPENCOMPANY_DIR=" + a, "OPENCOMPANY_COMPANY=A",
                                            "OPENCOMPANY_SELECT=0", "OPENCOMPANY_COLPOSITION=335"}));
  // The new time shows that the list was written again, while the equal content shows that the
  // rewrite lost or changed nothing.
  EXPECT_NE(fs::last_write_time(ListFile()), old_time);
  EXPECT_EQ(ReadFile(ListFile()), list_before);
}

TEST_F(CompanyDialogTest, AutomaticChoiceWithoutTheDialog) {
  const std::string b = MakeFolder("b");
  // The part after "|" is the template folder, which the selection has to hand over along with the
  // directory.
  WriteList({"A;/a", "B;" + b + "|/templates/b"});
  RememberB(b, "1");
  {
    // NoAutoSelect keeps its default here, so with OPENCOMPANY_SELECT=1 the remembered company B
    // is taken at once. The block ends the form's life before the second half of the test runs its
    // own selection.
    TForm_OpenCompany form;
    EXPECT_TRUE(form.SelectCompany());  // no dialog: the script below is not even started
    EXPECT_EQ(company::SelectedDir(), b);
    EXPECT_EQ(company::SelectedTemplateDir(), "/templates/b");
    EXPECT_EQ(fs::current_path(), Start());
  }
  // This program always shows the list.
  ModalScript script;
  script.Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
    EXPECT_TRUE(Child<QCheckBox>(form, "cxCheckBox1").isChecked());
    QTest::keyClick(&Grid(form), Qt::Key_Escape);
  });
  script.Start();
  // The same settings that skipped the dialog above do not skip it here, so the script is needed
  // to close it. Escape then makes the result false.
  EXPECT_FALSE(company::RunCompanySelection());
  EXPECT_TRUE(script.Finished());
}

TEST_F(CompanyDialogTest, NumberedListOf500) {
  // The number picks both the file and its size: 5 stands for USERDRV5.INI with 500 positions, and
  // the test below uses 2 for USERDRV2.INI with 200. Without the entry the list is USERDRV.INI
  // with 90.
  WriteLines(List() + "/KTLGR.INI", {"USERDRV_INI=5"});
  WriteList({"A;/a"});
  // The constructor itself asks about the missing file, so the answer has to be queued before the
  // form is declared.
  ui_.QueueAnswer(true);  // start USERDRV5.INI as a copy of USERDRV.INI
  TForm_OpenCompany form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Directory (USERDRV5.INI)"));
  QTableWidget& grid = Grid(form);
  // rowCount() leaves out the header, hence 500 positions plus one.
  EXPECT_EQ(grid.rowCount() + 1, 501);  // with the header row
  EXPECT_FALSE(grid.horizontalHeader()->isHidden());
  EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), QString::fromUtf8("ชื่อกิจการ"));
  EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QString::fromUtf8("แฟ้มข้อมูล"));
  // The third column is in the grid but not shown, which leaves the user the name and the data
  // folder.
  EXPECT_TRUE(grid.isColumnHidden(2));
  EXPECT_EQ(Questions(), (std::vector<std::string>{"ไม่พบ USERDRV5.INI. ต้องการคัดลอกจาก USERDRV.INI?"}));
  EXPECT_TRUE(fs::exists(List() + "/USERDRV5.INI"));
}

TEST_F(CompanyDialogTest, ListSizeChangedByTheListFoldersSettingsFollowsIntoTheGrid) {
  // Created with the start folder's settings (90 positions); the list
  // folder's own settings file, read when the list is loaded, names 200.
  config::paths().InstallSettingsPath = "KTLGR.INI";
  // The settings path is relative, so which KTLGR.INI it means depends on the current directory
  // when it is read.
  WriteLines(List() + "/KTLGR.INI", {"USERDRV_INI=2"});
  // This file is put in place beforehand so that loading has no reason to ask about copying
  // USERDRV.INI, for which no answer is queued.
  WriteLines(List() + "/USERDRV2.INI", {"A;/a"});
  WriteList({"A;/a"});
  TForm_OpenCompany form;
  EXPECT_EQ(Grid(form).rowCount(), 90);
  // Loading has to resize the grid together with the rows. If the grid stayed at 90, the companies
  // in positions 91 to 200 would have no row.
  form.LoadAndStoreToGrid();
  EXPECT_EQ(Grid(form).rowCount(), 200);
  EXPECT_EQ(form.Rows().size(), 200u);
  EXPECT_EQ(form.Rows()[0].Name, "A");
}

TEST_F(CompanyDialogTest, OrdinaryListKeepsThePlainCaption) {
  WriteList({"A;/a"});
  TForm_OpenCompany form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Directory"));
  EXPECT_EQ(Grid(form).rowCount() + 1, 91);
}

TEST_F(CompanyDialogTest, MenuItemsAndTheirKeys) {
  WriteList({"A;/a"});
  TForm_OpenCompany form;
  struct Item {
    const char* name;
    const char* caption;  // UTF-8
    QKeySequence key;
    bool hidden;
  };
  const Item items[] = {
      {"N9", "เลือก", QKeySequence(Qt::Key_Enter), false},  // the menu names the key "Enter"
      {"F101", "F10", QKeySequence(Qt::Key_F10), true},
      {"ESC1", "ESC", QKeySequence(Qt::Key_Escape), true},
      {"N5", "แก้ไข...", QKeySequence(Qt::Key_F5), false},
      {"N3", "แทรก", QKeySequence(Qt::Key_Insert), false},
      {"N2", "ลบ...", QKeySequence(Qt::Key_Delete), false},
      {"N1", "เลื่อนขึ้น", QKeySequence(Qt::CTRL | Qt::Key_Up), false},
      {"N7", "เลื่อนลง", QKeySequence(Qt::CTRL | Qt::Key_Down), false},
      {"N11", "ค้นหา...", QKeySequence(Qt::Key_F8), false},
      {"ReportTemplate1", "Custom Report Template...", QKeySequence(Qt::Key_F9), false},
      {"USERDRVINI1", "แก้ไข USERDRV.INI", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), true},
  };
  // The keys act from the grid the menu belongs to, hidden items included.
  for (const Item& item : items) {
    QAction& action = Child<QAction>(form, item.name);
    EXPECT_EQ(action.shortcut(), item.key) << item.name;
    // Qt has separate codes for the main Return key and the keypad's Enter. The menu shows only
    // the first shortcut, so the second is looked for in the full list.
    if (std::string(item.name) == "N9") {
      EXPECT_TRUE(action.shortcuts().contains(QKeySequence(Qt::Key_Return)));
    }
    // Qt does not fire the shortcut of an invisible action. The hidden items therefore stay
    // visible as actions and are merely absent from the popup menu, as the check of the shown
    // captions below confirms.
    EXPECT_TRUE(action.isVisible() && action.isEnabled()) << item.name;
    // The grid has to own the actions as well, because the keys must work while the menu is
    // closed.
    EXPECT_TRUE(Grid(form).actions().contains(&action)) << item.name;
  }
  // The menu as the user sees it: separators between the groups, hidden items absent.
  QStringList shown;
  // Invisible entries are skipped and separators become "-", so the order and the grouping are
  // compared in one list.
  for (QAction* action : Child<QMenu>(form, "PopupMenu1").actions())
    if (action->isVisible()) shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
  QStringList expected;
  for (const char* caption : {"เลือก", "-", "แก้ไข...", "-", "แทรก", "ลบ...", "-", "เลื่อนขึ้น", "เลื่อนลง", "-",
                              "ค้นหา...", "-", "Custom Report Template..."})
    expected << QString::fromUtf8(caption);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(Child<QMenu>(form, "PopupMenu1").defaultAction(), &Child<QAction>(form, "N9"));
}

TEST_F(CompanyDialogTest, EnterOnTheExitButtonLeavesWithoutChoosing) {
  WriteList({"A;" + MakeFolder("a")});
  ModalScript script;
  script.Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
    QPushButton& exit = Child<QPushButton>(form, "Btn_Exit");
    exit.setFocus();
    // The Delete key as the X server reports it, with DEL as its text: it
    // types nothing, so no search box opens.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    // sendEvent delivers the event before it returns, so the one built on the stack is still valid
    // while it is handled.
    QApplication::sendEvent(&exit, &del);
    // The company's folder exists, so if this key chose the current row instead of pressing the
    // button, the result would be true and a directory would be selected.
    QTest::keyClick(&exit, Qt::Key_Return);
  });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  EXPECT_FALSE(form.SelectCompany());
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(company::SelectedDir().empty());
}

TEST_F(CompanyDialogTest, MissingDirectoryKeepsTheDialogOpen) {
  // The folder is named but not created, so choosing the row has to fail.
  WriteList({"Gone;" + List() + "/gone"});
  ModalScript script;
  script
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        QTest::keyClick(&Grid(form), Qt::Key_Return);
        // Both ways of choosing are tried in the same step, and each has to give its own message.
        QTest::keyClick(&Grid(form), Qt::Key_F10);
      })
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        // A new step shows that the dialog is still open after two refusals, with the same row
        // current.
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.CurrentRow(), 1);
        form.reject();  // the close box
      });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  EXPECT_FALSE(form.SelectCompany());
  EXPECT_TRUE(script.Finished());
  const std::string missing = "ไม่พบไดเร็คทอรี่ หรือกำหนดไม่ถูกต้อง";
  EXPECT_EQ(Messages(), (std::vector<std::string>{missing, missing}));
  EXPECT_EQ(ui_.messages()[0].kind, ui::kError);
  EXPECT_TRUE(company::SelectedDir().empty());
}

TEST_F(CompanyDialogTest, SelectingAnEmptyRowOffersToCreateIt) {
  const std::string a = MakeFolder("a");
  WriteList({"A;" + a});
  ModalScript script;
  script
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        QTest::keyClick(&Grid(form), Qt::Key_Down);
        // The button is disabled on an empty row, yet Return in the grid still responds there and
        // offers to create a company.
        EXPECT_FALSE(Child<QPushButton>(form, "Btn_Select").isEnabled());
        ui_.QueueAnswer(true);
        QTest::keyClick(&Grid(form), Qt::Key_Return);
      })
      .Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
        // Another company than the demonstration one: the directory follows the name.
        EXPECT_EQ(Child<company::FolderField>(edit, "Edit2").text(), QString());
        // The folder field stays disabled until there is a name to build a proposal from.
        EXPECT_FALSE(Child<company::FolderField>(edit, "Edit2").isEnabled());
        Type(Child<QLineEdit>(edit, "Edit1"), QStringLiteral("New Co"));
        EXPECT_EQ(Child<company::FolderField>(edit, "Edit2").text(), Q(List() + "/New Co"));
        // This is the second answer of the test. The first accepted creating the company, this one
        // accepts creating its folder.
        ui_.QueueAnswer(true);
        QTest::keyClick(&edit, Qt::Key_F10);
      })
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        // The new company goes into the row that was current, position 2, which is index 1.
        EXPECT_EQ(form.Rows()[1], (CompanyEntry{"New Co", List() + "/New Co", ""}));
        EXPECT_TRUE(Child<QPushButton>(form, "Btn_Select").isEnabled());
        QTest::keyClick(&Grid(form), Qt::Key_Escape);
      });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  // Escape gives up only the selection. The new folder and the new line in the list remain, as the
  // checks below show.
  EXPECT_FALSE(form.SelectCompany());
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(fs::is_directory(List() + "/New Co"));
  EXPECT_EQ(ReadLines(ListFile())[1], "New Co;" + List() + "/New Co");
}

TEST_F(CompanyDialogTest, EditingAnEmptyRowBesideTheDemonstrationCompanyProposesDatafile) {
  // A directory ending in DATADEMO marks the demonstration company. With only that one in the
  // list, the next company is offered the list folder's DATAFILE; with an ordinary company, as in
  // the test above, the field starts empty.
  WriteList({"Demo;/opt/suite/DATADEMO"});
  ModalScript script;
  script
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        QTest::keyClick(&Grid(form), Qt::Key_Down);
        // F5 opens the edit dialog straight away, without the question that Return asks on an
        // empty row, so no answer is queued.
        QTest::keyClick(&Grid(form), Qt::Key_F5);
      })
      .Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
        EXPECT_EQ(Child<company::FolderField>(edit, "Edit2").text(), Q(List() + "/DATAFILE"));
        QTest::keyClick(&edit, Qt::Key_Escape);
      })
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) { QTest::keyClick(&Grid(form), Qt::Key_Escape); });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  form.SelectCompany();
  EXPECT_TRUE(script.Finished());
}

TEST_F(CompanyDialogTest, ReportTemplateAndTheContextMenu) {
  const std::string tpl = MakeFolder("tpl");
  WriteList({"A;/a"});
  ModalScript script;
  script
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        // The signal stands in for a right click. The same point is used all three times while the
        // current row goes 1, 2, 1, so the menu's state has to come from the current row and not
        // from the place clicked.
        emit Grid(form).customContextMenuRequested(QPoint(5, 5));
      })
      .Then<QMenu>([&](QMenu& menu) {
        // Row 1 is current: a company with a directory and no template folder.
        EXPECT_TRUE(Child<QAction>(*menu.parentWidget(), "N9").isEnabled());
        // The dots announce a question. An empty row is deleted without one, so further down the
        // same item reads without them.
        EXPECT_EQ(Child<QAction>(*menu.parentWidget(), "N2").text(), QString::fromUtf8("ลบ..."));
        EXPECT_FALSE(Child<QAction>(*menu.parentWidget(), "ReportTemplate1").isChecked());
        EXPECT_FALSE(Child<QAction>(*menu.parentWidget(), "ReportTemplate1").isCheckable()) << "no empty square";
        EXPECT_EQ(menu.font().family(), menu.parentWidget()->font().family()) << "the dialog's Thai font";
        menu.close();
      })
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) { QTest::keyClick(&Grid(form), Qt::Key_F9); })
      .Then<TForm_OpenCompany_ReportTemplate>([&](TForm_OpenCompany_ReportTemplate& dialog) {
        auto& folder = Child<company::FolderField>(dialog, "Edit1");
        EXPECT_TRUE(Child<QRadioButton>(dialog, "cxRadioButton1").isChecked());
        // A folder is already filled in while the default choice is active, but it stays disabled
        // until the second button is chosen.
        EXPECT_EQ(folder.text(), Q(List() + "/Template"));
        EXPECT_FALSE(folder.isEnabled());
        Child<QRadioButton>(dialog, "cxRadioButton2").click();
        EXPECT_TRUE(folder.isEnabled());
        folder.setText(Q(tpl));
        QTest::keyClick(&dialog, Qt::Key_F10);
      })
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        EXPECT_EQ(form.Rows()[0].TemplateDir, tpl);
        QTest::keyClick(&Grid(form), Qt::Key_Down);
        emit Grid(form).customContextMenuRequested(QPoint(5, 5));
      })
      .Then<QMenu>([&](QMenu& menu) {
        // Row 2 is empty.
        EXPECT_FALSE(Child<QAction>(*menu.parentWidget(), "N9").isEnabled());
        EXPECT_FALSE(Child<QAction>(*menu.parentWidget(), "ReportTemplate1").isEnabled());
        EXPECT_EQ(Child<QAction>(*menu.parentWidget(), "N2").text(), QString::fromUtf8("ลบ"));
        menu.close();
      })
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
        QTest::keyClick(&Grid(form), Qt::Key_Up);
        emit Grid(form).customContextMenuRequested(QPoint(5, 5));
      })
      .Then<QMenu>([&](QMenu& menu) {
        // The item has become checkable and ticked because row 1 now has a template folder of its
        // own.
        EXPECT_TRUE(Child<QAction>(*menu.parentWidget(), "ReportTemplate1").isChecked());
        menu.close();
      })
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) { QTest::keyClick(&Grid(form), Qt::Key_Escape); });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  form.SelectCompany();
  EXPECT_TRUE(script.Finished());
  // The folder chosen with F9 is added after "|" and reaches the file although the dialog is left
  // with Escape.
  EXPECT_EQ(ReadLines(ListFile())[0], "A;/a|" + tpl);
}

// Typed characters search only from the grid: Space on the check box ticks it.
TEST_F(CompanyDialogTest, SpaceOnTheCheckBoxTicksIt) {
  WriteList({"A;/a"});
  ModalScript script;
  script.Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) {
    auto& box = Child<QCheckBox>(form, "cxCheckBox1");
    // The state is compared with the one before and not with a fixed value, because it comes from
    // the settings.
    const bool before = box.isChecked();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_NE(box.isChecked(), before);
    // Sent to the check box, which has the focus, the key still closes the dialog.
    QTest::keyClick(&box, Qt::Key_Escape);
  });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  EXPECT_FALSE(form.SelectCompany());
  EXPECT_TRUE(script.Finished()) << "no search box was opened";
}

TEST_F(CompanyDialogTest, AfterTheEndIsRequestedEveryDialogAnswersCancel) {
  WriteList({"A;/a"});
  TForm_OpenCompany form;
  // Comes after the form is created, so the request has to be noticed when a dialog is about to
  // run. No script is started: a dialog that really opened would block the test.
  ui::RequestApplicationEnd();
  form.NoAutoSelect = true;
  EXPECT_FALSE(form.SelectCompany());
  EXPECT_EQ(form.result(), QDialog::Rejected);
  TForm_OpenCompany_Edit edit;
  EXPECT_EQ(edit.exec(), QDialog::Rejected);
  TForm_OpenCompany_Search search;
  EXPECT_EQ(search.exec(), QDialog::Rejected);
  EXPECT_TRUE(search.SearchText.empty());
  TForm_OpenCompany_ReportTemplate choice;
  EXPECT_EQ(choice.exec(), QDialog::Rejected);
  EXPECT_EQ(fs::current_path(), Start());
}

TEST_F(CompanyDialogTest, EndRequestedInsideTheDialogClosesIt) {
  WriteList({"A;/a"});
  ModalScript script;
  script
      .Then<TForm_OpenCompany>([&](TForm_OpenCompany& form) { QTest::keyClick(&Grid(form), Qt::Key_F5); })
      .Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
        // Two dialogs are open at this point, the edit dialog on top of the list. Escape closes
        // the upper one, and no further step closes the list, so SelectCompany can return only if
        // the list closes by itself on account of the request.
        ui::RequestApplicationEnd();
        QTest::keyClick(&edit, Qt::Key_Escape);
      });
  script.Start();
  TForm_OpenCompany form;
  form.NoAutoSelect = true;
  EXPECT_FALSE(form.SelectCompany());
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(fs::current_path(), Start());
}

}  // namespace

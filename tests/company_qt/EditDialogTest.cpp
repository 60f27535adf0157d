// The edit, report-template and search dialogs on their own, shown modally
// with the list folder as the current directory.
#include <gtest/gtest.h>

#include <QFileSystemModel>
#include <QFrame>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include "company/qt/FolderField.h"
#include "company/qt/QX_OpenCompany_Edit.h"
#include "company/qt/QX_OpenCompany_ReportTemplate.h"
#include "company/qt/QX_OpenCompany_Search.h"
#include "tests/company_qt/FormsFixture.h"

namespace {

using company::FolderField;
using company::TForm_OpenCompany_Edit;
using company::TForm_OpenCompany_ReportTemplate;
using company::TForm_OpenCompany_Search;
using testing_support::Child;
using testing_support::Cp;
using testing_support::ModalScript;
using testing_support::Q;
using testing_support::Type;
namespace fs = std::filesystem;

// Checks what each dialog demands before it can be accepted, and what it hands back. The test
// constructs the dialog, fills it, starts the script and calls exec(), then reads the results once
// exec() has returned. A refused save leaves the dialog open, with the reason in Messages(), so
// one step can correct the field and press F10 again. Relative directories depend on the current
// directory set in SetUp, which has to be the list folder as it is when the list dialog opens
// these windows.
const char* const kInvalid = "กำหนดไดเร็คทอรี่ไม่ถูกต้อง";

class EditDialogTest : public testing_support::FormsTest {
 protected:
  void SetUp() override {
    // The base set-up goes first: changing into List() throws if the folder does not exist yet.
    testing_support::FormsTest::SetUp();
    fs::current_path(List());
  }
  static QLineEdit& Name(QWidget& edit) { return Child<QLineEdit>(edit, "Edit1"); }
  // The folder field is called Edit2 in the edit dialog and Edit1 in the report-template dialog.
  // In the edit dialog, Edit1 is the plain name field.
  static FolderField& Folder(QWidget& edit, const char* name = "Edit2") { return Child<FolderField>(edit, name); }
  static QPushButton& Save(QWidget& edit) { return Child<QPushButton>(edit, "cxButton1"); }
};

TEST_F(EditDialogTest, NewCompanyDirectoryFollowsTheNameUntilChangedByHand) {
  ModalScript script;
  script.Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
    EXPECT_EQ(Folder(edit).text(), QString());
    EXPECT_FALSE(Folder(edit).isEnabled());
    EXPECT_FALSE(Save(edit).isEnabled());
    EXPECT_TRUE(Name(edit).hasFocus());

    // A slash in the name would make a folder inside a folder, so it is dropped from the proposal:
    // "A/B  Co" gives "AB  Co".
    Type(Name(edit), QStringLiteral("A/B  Co"));
    EXPECT_EQ(Folder(edit).text(), Q(List() + "/AB  Co"));  // "/" gone, blanks kept
    EXPECT_TRUE(Folder(edit).isEnabled());
    EXPECT_TRUE(Save(edit).isEnabled());
    Type(Name(edit), QString::fromUtf8(" ไทย"));
    EXPECT_EQ(Folder(edit).text(), Q(List() + "/AB  Co ไทย"));

    // The user changes the directory and goes back to the name.
    Folder(edit).lineEdit()->setFocus();
    // Typing in the folder field ends the link with the name. The "X" typed into the name
    // afterwards is therefore missing from the directory, which keeps its "2".
    Type(*Folder(edit).lineEdit(), QStringLiteral("2"));
    Name(edit).setFocus();
    Type(Name(edit), QStringLiteral("X"));
    EXPECT_EQ(Folder(edit).text(), Q(List() + "/AB  Co ไทย2"));
    QTest::keyClick(&edit, Qt::Key_Escape);
  });
  script.Start();
  TForm_OpenCompany_Edit edit;
  // Given no name and the list folder itself, the dialog shows no directory and waits for a name.
  edit.Prefill("", List());
  EXPECT_EQ(edit.exec(), QDialog::Rejected);
  EXPECT_TRUE(script.Finished());
}

TEST_F(EditDialogTest, BackToAnUntouchedProposalKeepsFollowing) {
  ModalScript script;
  script.Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
    Type(Name(edit), QStringLiteral("Acme"));
    Folder(edit).lineEdit()->setFocus();
    // The focus went through the folder field but nothing was typed there, so the proposal still
    // counts as the dialog's own and grows from "Acme" to "Acme Ltd".
    Name(edit).setFocus();
    Type(Name(edit), QStringLiteral(" Ltd"));
    EXPECT_EQ(Folder(edit).text(), Q(List() + "/Acme Ltd"));
    QTest::keyClick(&edit, Qt::Key_Escape);
  });
  script.Start();
  TForm_OpenCompany_Edit edit;
  edit.Prefill("", List());
  edit.exec();
  EXPECT_TRUE(script.Finished());
}

TEST_F(EditDialogTest, DriveRootAndListFolderAreRefused) {
  const std::string wanted = List() + "/sub/deeper";
  ModalScript script;
  script.Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
    // The first attempt uses the root that Prefill put in the field.
    QTest::keyClick(&edit, Qt::Key_F10);
    EXPECT_TRUE(edit.isVisible());
    Folder(edit).setText(Q(List()));
    QTest::keyClick(&edit, Qt::Key_F10);
    Folder(edit).setText(Q(List() + "/sub/.."));  // the list folder by another name
    QTest::keyClick(&edit, Qt::Key_F10);
    EXPECT_TRUE(edit.isVisible());
    EXPECT_EQ(Messages(), (std::vector<std::string>{kInvalid, kInvalid, kInvalid}));
    Folder(edit).setText(Q(wanted));
    // One answer is enough, since the three refused directories raise a message and no question.
    ui_.QueueAnswer(true);
    QTest::keyClick(&edit, Qt::Key_F10);
  });
  // The folder has to exist for "sub/.." to lead back to the list folder. It also leaves only
  // "deeper" to be created.
  fs::create_directories(List() + "/sub");
  script.Start();
  TForm_OpenCompany_Edit edit;
  edit.Prefill("X", "/");
  EXPECT_EQ(edit.exec(), QDialog::Accepted);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(edit.Directory(), wanted);
  EXPECT_TRUE(fs::is_directory(wanted));
  EXPECT_EQ(Questions(), (std::vector<std::string>{"ไม่พบไดเร็คทอรี่ที่กำหนด. ต้องการสร้างใหม่?"}));
}

TEST_F(EditDialogTest, NameWithSemicolonAndDirectoryWithBarAreRefused) {
  const std::string existing = MakeFolder("acme");
  ModalScript script;
  script.Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
    // The name becomes "Acme;". In a line of the list ";" ends the name and "|" ends the
    // directory, so either sign inside a value would split the line in the wrong place.
    Type(Name(edit), QStringLiteral(";"));
    QTest::keyClick(&edit, Qt::Key_F10);
    // After the refusal the focus is on the field that has to be corrected.
    EXPECT_TRUE(Name(edit).hasFocus());
    Name(edit).setText(QStringLiteral("Acme"));
    Folder(edit).setText(Q(existing + "|x"));
    QTest::keyClick(&edit, Qt::Key_F10);
    EXPECT_TRUE(edit.isVisible());
    QTest::keyClick(&edit, Qt::Key_Escape);
  });
  script.Start();
  TForm_OpenCompany_Edit edit;
  edit.Prefill("Acme", existing);
  EXPECT_EQ(edit.exec(), QDialog::Rejected);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ชื่อกิจการต้องไม่มีเครื่องหมาย \";\"",
                                                  "ไดเร็คทอรี่ต้องไม่มีเครื่องหมาย \"|\""}));
}

TEST_F(EditDialogTest, ExistingCompanySavesWithF10AtOnce) {
  const std::string existing = MakeFolder("acme");
  const std::string long_name(60, 'N');  // longer than can be typed: shown and kept whole
  ModalScript script;
  script.Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
    EXPECT_EQ(Folder(edit).text(), Q(existing));
    EXPECT_TRUE(Folder(edit).isEnabled());
    // Nothing has been changed, so the button is disabled, but F10 does not depend on it and
    // accepts the dialog.
    EXPECT_FALSE(Save(edit).isEnabled());
    QTest::keyClick(&edit, Qt::Key_F10);
  });
  script.Start();
  TForm_OpenCompany_Edit edit;
  edit.Prefill(long_name, existing);
  EXPECT_EQ(edit.exec(), QDialog::Accepted);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(edit.CompanyName(), long_name);
  EXPECT_EQ(edit.Directory(), existing);
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(EditDialogTest, RelativeDirectoryIsStoredAsAFullPath) {
  ModalScript script;
  script.Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
    // "rel" is taken from the current directory, which SetUp made the list folder, so the result
    // is List() followed by "/rel".
    Folder(edit).setText(QStringLiteral("rel"));
    ui_.QueueAnswer(true);
    QTest::keyClick(&edit, Qt::Key_F10);
  });
  script.Start();
  TForm_OpenCompany_Edit edit;
  edit.Prefill("Rel", "");
  EXPECT_EQ(edit.exec(), QDialog::Accepted);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(edit.Directory(), List() + "/rel");
  EXPECT_TRUE(fs::is_directory(List() + "/rel"));
}

TEST_F(EditDialogTest, FolderTreePicksAFolder) {
  const std::string target = MakeFolder("list/picked");
  ModalScript script;
  script
      .Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) { Folder(edit).ShowFolderTree(); })
      .Then<QFrame>([&](QFrame& popup) {
        auto& tree = *popup.findChild<QTreeView*>();
        // The cast is not checked at run time and relies on the tree showing a QFileSystemModel.
        auto& model = *static_cast<QFileSystemModel*>(tree.model());
        EXPECT_EQ(model.rootPath(), QStringLiteral("/"));
        tree.setCurrentIndex(model.index(Q(target)));
        QTest::keyClick(&tree, Qt::Key_Return);
      })
      .Then<TForm_OpenCompany_Edit>([&](TForm_OpenCompany_Edit& edit) {
        EXPECT_EQ(Folder(edit).text(), Q(target));
        // Choosing a folder also closes the tree, after which the field no longer has one.
        EXPECT_EQ(Folder(edit).FolderTree(), nullptr);
        QTest::keyClick(&edit, Qt::Key_F10);
      });
  script.Start();
  TForm_OpenCompany_Edit edit;
  // This directory is not created. The chosen folder replaces it before the save, so no question
  // about creating it has to be answered.
  edit.Prefill("Picked", List() + "/other");
  EXPECT_EQ(edit.exec(), QDialog::Accepted);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(edit.Directory(), target);
}

TEST_F(EditDialogTest, TemplateFolderNamedDefaultIsRefusedInAnyCase) {
  // The folder exists, so its name is the only reason left for refusing it.
  const std::string refused = MakeFolder("list/_dEfAuLt");
  const std::string own = MakeFolder("list/own");
  ModalScript script;
  script.Then<TForm_OpenCompany_ReportTemplate>([&](TForm_OpenCompany_ReportTemplate& dialog) {
    EXPECT_TRUE(Child<QRadioButton>(dialog, "cxRadioButton2").isChecked());
    EXPECT_TRUE(Folder(dialog, "Edit1").isEnabled());
    QTest::keyClick(&dialog, Qt::Key_F10);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"ไม่อนุญาตให้กำหนดชื่อ _Default"}));
    Folder(dialog, "Edit1").setText(Q(own));
    QTest::keyClick(&dialog, Qt::Key_F10);
  });
  script.Start();
  TForm_OpenCompany_ReportTemplate dialog;
  // With true the dialog starts on the company's own folder, which is the second radio button.
  dialog.Prefill(true, refused);
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(dialog.DefaultChosen());
  EXPECT_EQ(dialog.Folder(), own);
}

TEST_F(EditDialogTest, DefaultTemplatesNeedNoFolder) {
  ModalScript script;
  script.Then<TForm_OpenCompany_ReportTemplate>([&](TForm_OpenCompany_ReportTemplate& dialog) {
    EXPECT_FALSE(Folder(dialog, "Edit1").isEnabled());
    // The save button works at once here, as the default choice needs nothing filled in.
    QTest::keyClick(&Child<QPushButton>(dialog, "cxButton1"), Qt::Key_Space);
  });
  script.Start();
  TForm_OpenCompany_ReportTemplate dialog;
  dialog.Prefill(false, List() + "/Template");  // does not exist: not checked
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(dialog.DefaultChosen());
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(EditDialogTest, SearchBoxUpperCasesAsciiOnly) {
  ModalScript script;
  script.Then<TForm_OpenCompany_Search>([&](TForm_OpenCompany_Search& box) {
    auto& field = Child<QLineEdit>(box, "Edit1");
    EXPECT_EQ(field.text(), QString::fromUtf8("ก"));
    // The cursor stands behind the first character and nothing is selected, so further typing adds
    // to it. With the text selected, the next key would replace the letter that opened the box.
    EXPECT_EQ(field.cursorPosition(), 1);
    EXPECT_EQ(field.selectedText(), QString());
    Type(field, QString::fromUtf8("x ข"));
    QTest::keyClick(&box, Qt::Key_Return);
  });
  script.Start();
  TForm_OpenCompany_Search box;
  // FirstChar holds one byte. Code page 874 gives a Thai letter exactly one, whereas UTF-8 would
  // need three, so the conversion comes before the index.
  box.FirstChar = Cp("ก")[0];
  EXPECT_EQ(box.exec(), QDialog::Accepted);
  EXPECT_TRUE(script.Finished());
  // Only the small x changes, to "X". The blank and the Thai letters come back as they were typed.
  EXPECT_EQ(box.SearchText, Cp("กX ข"));
}

TEST_F(EditDialogTest, SearchBoxClosedByTheCloseBoxReturnsNothing) {
  ModalScript script;
  script.Then<TForm_OpenCompany_Search>([&](TForm_OpenCompany_Search& box) {
    Type(Child<QLineEdit>(box, "Edit1"), QStringLiteral("abc"));
    // Closing the window counts as giving up, so the "abc" already typed is not handed back.
    box.close();
  });
  script.Start();
  TForm_OpenCompany_Search box;
  box.exec();
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(box.SearchText.empty());
}

}  // namespace

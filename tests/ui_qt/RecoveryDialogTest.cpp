// The recovery dialog: its texts with the sizes of a left-over saved data
// file, its layout, and the answers of Enter, the buttons, Esc and the close
// box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ModalDriver.h"
#include "filer/qt/QX_FixRecov.h"

namespace forms_test {
namespace {

// Sizes are passed as finished text, so the tests expect them back character for character. The
// object is shared by the tests and const; a test that needs other fields changes a copy.
const ui::RecoveryOffer kGlFile01{"GLFILE01.SAV", "100,000 byte(s)", "50,000 byte(s)"};

const char* const kExplanation =
    "เนื่องจาก โปรแกรมได้ตรวจพบแฟ้ม .SAV หรือ .IX~ ซึ่งเป็นแฟ้มชั่วคราวที่ถูกสร้างขึ้นขณะทำการ"
    " \"แก้ไขแฟ้มข้อมูลที่เสียหาย\" "
    "ซึ่งจะถูกลบเมื่อการทำงานเสร็จสมบูรณ์ แต่หากการทำงานยังไม่สมบูรณ์ เช่น ผู้ใช้ยกเลิกเอง, ไฟดับ "
    "หรือปิดเครื่องกลางคัน แฟ้มดังกล่าวจะยังคงอยู่ ดังนั้น จึงขอให้ท่านทำการตรวจสอบขนาดของแฟ้มทั้งสอง "
    "ซึ่งถ้าหากแฟ้มใดมีขนาดใหญ่กว่า ก็น่าจะเป็นแฟ้มข้อมูลจริงของท่าน "
    "จึงควรลบแฟ้มข้อมูลที่ไม่ถูกต้องและเปลี่ยนแฟ้ม .SAV หรือ .IX~ กลับมาใช้งาน (หรือแก้ไข) ตามปกติ "
    "(ควรมีการสำรองข้อมูลก่อนทำขั้นตอนนี้)";

// ShowRecoveryDialog returns only once the dialog has been answered, so the lambda reads
// everything while the dialog is up and stores it in locals. The checks follow after the return,
// when the dialog can no longer be asked.
TEST(RecoveryDialog, ShowsTheTextsAndTheSizesOfTheOffer) {
  std::map<std::string, QString> texts;
  QString caption;
  QSize size;
  bool bold_values = false;
  bool plain_captions = false;
  QString focused;
  QString default_button;
  ModalDriver driver([&](QWidget& dialog) {
    caption = dialog.windowTitle();
    size = dialog.size();
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label_FName", "Label_Sav", "Label_Dat"}) {
      texts[name] = LabelText(dialog, name);
    }
    // Starts true and is and-ed with each label, so a single label that is not bold turns it false
    // for good.
    bold_values = true;
    for (const char* name : {"Label_FName", "Label_Sav", "Label_Dat"}) {
      bold_values = bold_values && Control(dialog, name)->font().bold();
    }
    plain_captions = !Control(dialog, "Label2")->font().bold() && !Control(dialog, "Label3")->font().bold();
    if (dialog.focusWidget() != nullptr) focused = dialog.focusWidget()->objectName();
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->isDefault()) default_button = button->text();
    }
    // Must stay the last step: it answers No, which ends the dialog and lets ShowRecoveryDialog
    // return.
    Click(dialog, "cxButton2");
  });
  filer::ShowRecoveryDialog(kGlFile01);
  // Stops the test if the lambda never ran; the locals would still hold their initial values and
  // every check below would fail for a misleading reason.
  ASSERT_TRUE(driver.acted());
  EXPECT_EQ(caption, QStringLiteral("Attention!"));
  EXPECT_EQ(size.width(), 496);
  // The width is exact but the height is only a lower bound, as the form may be taller when the
  // text needs more room.
  EXPECT_GE(size.height(), 345);
  EXPECT_EQ(texts["Label1"], Unicode(kExplanation));
  EXPECT_EQ(texts["Label2"], Unicode("แฟ้มข้อมูลที่ตรวจพบ:"));
  EXPECT_EQ(texts["Label4"], Unicode("ขนาดของ .SAV หรือ .IX~:"));
  EXPECT_EQ(texts["Label5"], Unicode("ขนาดของ .DAT หรือ .IX:"));
  EXPECT_EQ(texts["Label3"], Unicode("ท่านต้องการเปลี่ยนแฟ้มชั่วคราวกลับมาเป็นแฟ้มข้อมูลปกติ?"));
  EXPECT_EQ(texts["Label_FName"], QStringLiteral("GLFILE01.SAV"));
  EXPECT_EQ(texts["Label_Sav"], QStringLiteral("100,000 byte(s)"));
  EXPECT_EQ(texts["Label_Dat"], QStringLiteral("50,000 byte(s)"));
  EXPECT_TRUE(bold_values);
  EXPECT_TRUE(plain_captions);
  EXPECT_EQ(focused, QStringLiteral("cxButton1"));
  // button->text() keeps the ampersand that marks the shortcut letter, so it belongs in the
  // expected text.
  EXPECT_EQ(default_button, QStringLiteral("&Yes"));
}

TEST(RecoveryDialog, TheWholeExplanationFitsAndNothingOverlapsIt) {
  QRect explanation;
  int explanation_needs = 0;
  QRect detected;
  QRect question;
  QRect buttons;
  int height = 0;
  ModalDriver driver([&](QWidget& dialog) {
    auto* label = static_cast<QLabel*>(Control(dialog, "Label1"));
    explanation = label->geometry();
    // Asks how tall the wrapped text is at the label's real width. Comparing that with the real
    // height shows whether text is cut off, whatever font the machine uses.
    explanation_needs = label->heightForWidth(label->width());
    detected = Control(dialog, "Label2")->geometry();
    question = Control(dialog, "Label3")->geometry();
    buttons = Control(dialog, "Panel1")->geometry();
    height = dialog.height();
    Click(dialog, "cxButton2");
  });
  filer::ShowRecoveryDialog(kGlFile01);
  ASSERT_TRUE(driver.acted());
  EXPECT_EQ(explanation.topLeft(), QPoint(32, 20));
  EXPECT_EQ(explanation.width(), 429);
  EXPECT_GE(explanation.height(), explanation_needs);
  // QRect::bottom() is the last row inside the rectangle, top + height - 1. A label at 20 with
  // height 100 ends at 119, so the next one may start at 120 but not at 119.
  EXPECT_GT(detected.top(), explanation.bottom());
  EXPECT_GT(buttons.top(), question.bottom());
  EXPECT_LE(buttons.bottom(), height);
  // The button panel keeps its distance to the bottom edge.
  EXPECT_EQ(height - buttons.top(), 345 - 310);
}

// What each side holds goes below the question; the form grows by as much
// and the buttons keep their distance to the bottom edge.
TEST(RecoveryDialog, DetailsOfBothFilesFollowTheQuestion) {
  ui::RecoveryOffer offer = kGlFile01;
  offer.details = "GLFILE01.SAV: 100 records, last changed 2026-12-01 10:00:00\n"
                  "GLFILE01.DAT: 200 records, last changed 2026-12-15 09:00:00\n"
                  "the saved file is older than the file in use";
  QString shown;
  QRect question, details, buttons;
  int height = 0;
  ModalDriver driver([&](QWidget& dialog) {
    auto* label = static_cast<QLabel*>(Control(dialog, "Label_Details"));
    shown = label->text();
    details = label->geometry();
    question = Control(dialog, "Label3")->geometry();
    buttons = Control(dialog, "Panel1")->geometry();
    height = dialog.height();
    Click(dialog, "cxButton2");
  });
  filer::ShowRecoveryDialog(offer);
  ASSERT_TRUE(driver.acted());
  EXPECT_TRUE(shown.contains(QStringLiteral("GLFILE01.DAT: 200 records")));
  EXPECT_GT(details.top(), question.bottom());
  EXPECT_GT(buttons.top(), details.bottom());
  // 345 is the least height of the form without details, so a strictly greater one shows that it
  // grew.
  EXPECT_GT(height, 345);
  // The distance is 35 pixels, the same as without details: a form of height 400 must have its
  // panel at 365.
  EXPECT_EQ(height - buttons.top(), 345 - 310);
}

// Each row opens a dialog of its own and answers it in one way. The returned value and the closing
// are checked separately, so a right answer alone is not enough.
TEST(RecoveryDialog, EnterOrYesAgreesNoAndTheCloseBoxRefuse) {
  struct Case {
    const char* name;
    std::function<void(QWidget&)> act;
    bool expected;
  };
  const Case cases[] = {
      {"Enter", [](QWidget& d) { Type(d, Qt::Key_Return); }, true},
      {"Yes clicked", [](QWidget& d) { Click(d, "cxButton1"); }, true},
      {"No clicked", [](QWidget& d) { Click(d, "cxButton2"); }, false},
      {"Alt+N", [](QWidget& d) { Type(d, Qt::Key_N, Qt::AltModifier); }, false},
      {"close box", [](QWidget& d) { d.close(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool closed = false;
    ModalDriver driver([&](QWidget& dialog) {
      c.act(dialog);
      closed = WaitUntilClosed(dialog);
    });
    // The driver has to exist before this call, because the call blocks until the row's action has
    // answered the dialog.
    EXPECT_EQ(filer::ShowRecoveryDialog(kGlFile01), c.expected);
    EXPECT_TRUE(driver.acted());
    EXPECT_TRUE(closed);
  }
}

// An offer whose saved copy is older, smaller or cannot be put back: No is
// the default button, has the focus and answers Enter.
TEST(RecoveryDialog, NoIsTheDefaultWhenTheOfferSaysSo) {
  ui::RecoveryOffer offer = kGlFile01;
  offer.no_by_default = true;
  QString focused, default_button;
  ModalDriver driver([&](QWidget& dialog) {
    // Without a focused widget the string stays empty and the comparison below fails, instead of
    // the test crashing on a null pointer.
    if (dialog.focusWidget() != nullptr) focused = dialog.focusWidget()->objectName();
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->isDefault()) default_button = button->text();
    Type(dialog, Qt::Key_Return);
  });
  // Enter is the only key sent, so a false result shows that it reached No; with the unchanged
  // offer the same key gives true.
  EXPECT_FALSE(filer::ShowRecoveryDialog(offer));
  ASSERT_TRUE(driver.acted());
  EXPECT_EQ(focused, QStringLiteral("cxButton2"));
  EXPECT_EQ(default_button, QStringLiteral("&No"));
}

// A plain QDialog rejects on Esc, so this dialog has to suppress that. The click on Yes afterwards
// makes the expected result true; had Esc closed the dialog as a refusal, the result would be
// false.
TEST(RecoveryDialog, EscDoesNothing) {
  bool open_after_esc = false;
  ModalDriver driver([&](QWidget& dialog) {
    Type(dialog, Qt::Key_Escape);
    // Has to be read between the key and the click, since the click closes the dialog in any case.
    open_after_esc = dialog.isVisible();
    Click(dialog, "cxButton1");
  });
  EXPECT_TRUE(filer::ShowRecoveryDialog(kGlFile01));
  EXPECT_TRUE(open_after_esc);
}

}  // namespace
}  // namespace forms_test

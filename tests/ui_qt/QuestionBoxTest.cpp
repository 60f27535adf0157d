// The question box: icon and default button by kind, the answers of every
// way of closing it, and the width rule.
#include <gtest/gtest.h>

#include <QPushButton>

#include "ModalDriver.h"
#include "ui/qt/QX_AnswerYes.h"

namespace forms_test {
namespace {

// The action only looks and then closes the box, so the answer is ignored. Kind 1 must show Image1
// and put the default and the focus on cxButton1; kind 2 does the same with Image2 and cxButton2.
TEST(QuestionBox, KindChoosesIconAndDefaultButton) {
  struct Case {
    std::int32_t kind;
    const char* icon;
    const char* default_button;
  };
  for (const Case& c : {Case{1, "Image1", "cxButton1"}, Case{2, "Image2", "cxButton2"}}) {
    SCOPED_TRACE(c.kind);
    QString caption;
    QStringList icons;
    QString default_button;
    QString focused;
    QStringList captions;
    ModalDriver driver([&](QWidget& box) {
      caption = box.windowTitle();
      for (const char* image : {"Image1", "Image2"}) {
        // Visible icons are collected in a list, so a box that shows both fails the comparison
        // just as one that shows none.
        if (IsShown(box, image)) icons << QString::fromLatin1(image);
      }
      for (QPushButton* button : box.findChildren<QPushButton*>()) {
        captions << button->text();
        if (button->isDefault()) default_button = button->objectName();
      }
      if (box.focusWidget() != nullptr) focused = box.focusWidget()->objectName();
      box.close();
    });
    ui::RunQuestionBox(c.kind, Cp874("คุณต้องการลบ?"));
    ASSERT_TRUE(driver.acted());
    EXPECT_EQ(caption, QStringLiteral("Confirm"));
    EXPECT_EQ(icons, QStringList{QString::fromLatin1(c.icon)});
    EXPECT_EQ(default_button, QString::fromLatin1(c.default_button));
    EXPECT_EQ(focused, QString::fromLatin1(c.default_button));
    // The order of the child buttons is not part of the rule; sorting puts "&No" before "&Yes"
    // whatever the order of creation.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
  }
}

// Enter is tried with both kinds because it presses the default button: the same key gives true
// for kind 1 and false for kind 2.
TEST(QuestionBox, OnlyYesAnswersTrue) {
  struct Case {
    const char* name;
    std::int32_t kind;
    std::function<void(QWidget&)> act;
    bool expected;
  };
  const Case cases[] = {
      {"Yes clicked", 1, [](QWidget& box) { Click(box, "cxButton1"); }, true},
      {"Enter, kind 1", 1, [](QWidget& box) { Type(box, Qt::Key_Return); }, true},
      {"Alt+Y", 2, [](QWidget& box) { Type(box, Qt::Key_Y, Qt::AltModifier); }, true},
      {"Y without Alt", 2, [](QWidget& box) { Type(box, Qt::Key_Y); }, true},
      {"No clicked", 1, [](QWidget& box) { Click(box, "cxButton2"); }, false},
      {"Enter, kind 2", 2, [](QWidget& box) { Type(box, Qt::Key_Return); }, false},
      {"Alt+N", 1, [](QWidget& box) { Type(box, Qt::Key_N, Qt::AltModifier); }, false},
      {"Esc", 1, [](QWidget& box) { Type(box, Qt::Key_Escape); }, false},
      {"close box", 1, [](QWidget& box) { box.close(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool closed = false;
    ModalDriver driver([&](QWidget& box) {
      c.act(box);
      // An accelerator closes the box only after a delay, so the action waits. If the wait runs
      // out, the box is closed by force, which could pass for an expected "No"; the check of
      // closed below tells the two apart.
      closed = WaitUntilClosed(box);
    });
    const bool answer = ui::RunQuestionBox(c.kind, Cp874("ต้องการบันทึกหรือไม่?"));
    ASSERT_TRUE(driver.acted());
    EXPECT_TRUE(closed);
    EXPECT_EQ(answer, c.expected);
  }
}

struct Layout {
  QRect outer;  // with the frame
  // Without the frame, so its width is the space that the label and the panel share.
  QRect box;
  QRect label;
  QRect panel;
};

// Copies the geometry while the box is open, since nothing can be read from it after the call. The
// label and panel rectangles are relative to their parent widget, the outer and box rectangles to
// the screen.
Layout LayoutOfQuestion(const std::string& text) {
  Layout seen;
  ModalDriver driver([&](QWidget& box) {
    seen.outer = box.frameGeometry();
    seen.box = box.geometry();
    seen.label = Control(box, "Label1")->geometry();
    seen.panel = Control(box, "Panel1")->geometry();
    box.close();
  });
  ui::RunQuestionBox(1, text);
  EXPECT_TRUE(driver.acted());
  return seen;
}

TEST(QuestionBox, WidthFollowsTheTextWithinTheMinimum) {
  const Layout long_one = LayoutOfQuestion(
      Cp874("แฟ้มข้อมูล APFILE01 ถูกใช้งานโดยผู้ใช้อื่นอยู่ในขณะนี้ โปรดลองใหม่อีกครั้ง?"));
  EXPECT_GT(long_one.box.width(), 234);
  // The 88 pixels are 64 to the left of the label and 24 to its right: a label 300 wide needs a
  // box 388 wide.
  EXPECT_EQ(long_one.box.width(), long_one.label.width() + 88);
  EXPECT_EQ(long_one.label.left(), 64);
  // The designed panel sits a pixel left of the middle.
  EXPECT_LE(std::abs(long_one.panel.center().x() - long_one.box.width() / 2), 2);

  const Layout short_one = LayoutOfQuestion("OK?");
  // The minimum of 200 counts the frame, so it is checked on the outer rectangle, while the height
  // of 92 is that of the box without its frame.
  EXPECT_EQ(short_one.outer.width(), 200);
  EXPECT_EQ(short_one.box.height(), 92);
}

}  // namespace
}  // namespace forms_test

// The message box: caption and icon by kind, its keys, Ctrl+C and the width
// rule.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ModalDriver.h"
#include "platform/text.h"
#include "ui/qt/QX_DisplayMessage.h"

namespace forms_test {
namespace {

// Opens the message box in its real modal loop and checks what a user would see and do. The call
// that opens the box returns only after it has closed, so a ModalDriver is created first, directly
// or through LayoutOfMessage. Its action copies what it sees into local variables and closes the
// box; the assertions on those copies follow once the call is back. Texts are passed in code page
// 874 and compared as Unicode, and the layout tests measure against the height of a one-line box.
struct KindCase {
  std::int32_t kind;
  const char* caption;
  const char* icon;  // the one visible picture, or nullptr for none
};

TEST(MessageBox, KindChoosesCaptionAndIconAndOkIsTheDefault) {
  const KindCase cases[] = {
      {1, "Information", "Image1"},
      {2, "Error", "Image2"},
      {3, "Warning", "Image3"},
      {5, "Information", nullptr},  // unknown kind: design caption, no picture
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    QString caption;
    QStringList icons;
    bool ok_default = false;
    bool ok_focused = false;
    ModalDriver driver([&](QWidget& box) {
      caption = box.windowTitle();
      // All three pictures are looked up, so a second one left visible fails the test as well as a
      // missing one.
      for (const char* image : {"Image1", "Image2", "Image3"}) {
        if (IsShown(box, image)) icons << QString::fromLatin1(image);
      }
      auto* ok = qobject_cast<QPushButton*>(Control(box, "cxButton1"));
      ok_default = ok != nullptr && ok->isDefault() && ok->text() == "OK";
      ok_focused = ok != nullptr && box.focusWidget() == ok;
      // Return is sent to the focused control and also has to close the box, or the call below
      // would not come back.
      Type(box, Qt::Key_Return);
    });
    ui::RunMessageBox(c.kind, Cp874("ไม่พบแฟ้มข้อมูล"));
    // Without a run of the action the variables still hold their initial values, and comparing
    // them would mean nothing.
    ASSERT_TRUE(driver.acted());
    EXPECT_EQ(caption, QString::fromLatin1(c.caption));
    EXPECT_EQ(icons, c.icon != nullptr ? QStringList{QString::fromLatin1(c.icon)} : QStringList{});
    EXPECT_TRUE(ok_default);
    EXPECT_TRUE(ok_focused);
  }
}

TEST(MessageBox, ShowsTheCodePageTextAsUnicode) {
  QString shown;
  ModalDriver driver([&](QWidget& box) {
    shown = LabelText(box, "Label1");
    Click(box, "cxButton1");
  });
  ui::RunMessageBox(2, Cp874("การทำงานเสร็จเรียบร้อยแล้ว"));
  EXPECT_EQ(shown, Unicode("การทำงานเสร็จเรียบร้อยแล้ว"));
}

TEST(MessageBox, EscEnterAndOkCloseIt) {
  // Qt gives the main Return key and the keypad's Enter different key codes, so both are tried.
  const std::function<void(QWidget&)> closers[] = {
      [](QWidget& box) { Type(box, Qt::Key_Escape); },
      [](QWidget& box) { Type(box, Qt::Key_Return); },
      [](QWidget& box) { Type(box, Qt::Key_Enter, Qt::KeypadModifier); },
      [](QWidget& box) { Click(box, "cxButton1"); },
  };
  for (const auto& close : closers) {
    bool still_open = false;
    ModalDriver driver([&](QWidget& box) {
      close(box);
      still_open = box.isVisible();
      // A closer that did not work is noted first; closing here lets the modal call return, so the
      // test fails instead of hanging.
      if (still_open) box.close();
    });
    ui::RunMessageBox(1, "Done");
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(still_open);
  }
}

TEST(MessageBox, CtrlCCopiesExactlyTheMessageAndLeavesTheBoxOpen) {
  // Line ends are copied as they are; the caption is not copied.
  const std::string text = Cp874("แฟ้มข้อมูลเสียหาย\r\nStatus 9903");
  QClipboard* clipboard = QGuiApplication::clipboard();
  QString after_ctrl_c;
  QString after_ctrl_shift_c;
  QString after_ctrl_alt_c;
  bool open_after_ctrl_c = false;
  bool open_after_others = false;
  ModalDriver driver([&](QWidget& box) {
    // A known text goes in first, so that a Ctrl+C that copies nothing is noticed.
    clipboard->setText(QStringLiteral("before"));
    Type(box, Qt::Key_C, Qt::ControlModifier);
    after_ctrl_c = clipboard->text();
    open_after_ctrl_c = box.isVisible();

    // Set once for both combinations below: neither may replace it, since only plain Ctrl+C
    // copies.
    clipboard->setText(QStringLiteral("untouched"));
    Type(box, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    after_ctrl_shift_c = clipboard->text();
    Type(box, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    after_ctrl_alt_c = clipboard->text();
    open_after_others = box.isVisible();
    Click(box, "cxButton1");
  });
  ui::RunMessageBox(2, text);
  ASSERT_TRUE(driver.acted());
  EXPECT_EQ(after_ctrl_c, Unicode("แฟ้มข้อมูลเสียหาย\r\nStatus 9903"));
  EXPECT_TRUE(open_after_ctrl_c);
  EXPECT_EQ(after_ctrl_shift_c, QStringLiteral("untouched"));
  EXPECT_EQ(after_ctrl_alt_c, QStringLiteral("untouched"));
  EXPECT_TRUE(open_after_others);
}

// The label and panel rectangles are relative to their parent widget, so the tests compare them
// with the size of the box and not with its place on the screen.
struct Layout {
  QRect outer;  // with the frame
  QRect box;
  QRect label;
  QRect panel;
};

// Shows `text` in a box of kind 1 and measures it before the click closes it. The check on the
// driver is an EXPECT because gtest allows ASSERT only in functions that return void; if the
// action did not run, the rectangles come back empty.
Layout LayoutOfMessage(const std::string& text) {
  Layout seen;
  ModalDriver driver([&](QWidget& box) {
    seen.outer = box.frameGeometry();
    seen.box = box.geometry();
    seen.label = Control(box, "Label1")->geometry();
    seen.panel = Control(box, "Panel1")->geometry();
    Click(box, "cxButton1");
  });
  ui::RunMessageBox(1, text);
  EXPECT_TRUE(driver.acted());
  return seen;
}

TEST(MessageBox, ALongMessageWidensTheBoxAndTheButtonStaysCentred) {
  const Layout seen = LayoutOfMessage(
      Cp874("ไม่สามารถเปิดแฟ้มข้อมูล APFILE01 ได้ เนื่องจากมีผู้ใช้งานอื่นกำลังใช้แฟ้มนี้อยู่ในขณะนี้"));
  EXPECT_GT(seen.box.width(), 221);
  // With the label starting at 60, the remaining 28 of these 88 pixels are the margin on its
  // right.
  EXPECT_EQ(seen.box.width(), seen.label.width() + 88);
  EXPECT_EQ(seen.label.left(), 60);
  // One pixel of slack for whole-number rounding: a panel covering 0 to 99 has its centre at 49,
  // while half of a box 100 wide is 50.
  EXPECT_LE(std::abs(seen.panel.center().x() - seen.box.width() / 2), 1);
  EXPECT_EQ(seen.box.height(), 88);
}

TEST(MessageBox, ALineWiderThanTheScreenIsWrappedAndAPathBrokenBetweenItsFolders) {
  // A company folder of 282 characters, as the question before writing names it.
  std::string folder = "/srv/accounting";
  while (folder.size() < 282) folder += "/company-data-folder";
  // The start has 15 characters and each added part 20, so the loop stops at 15 + 14 * 20 = 295
  // and the last part is cut short.
  folder.resize(282);
  const std::string text = Cp874("เข้าบริษัท (") + folder + ")";
  const Layout seen = LayoutOfMessage(text);
  const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
  // Measured with the frame, because the frame has to fit on the screen too.
  EXPECT_LE(seen.outer.width(), screen);
  EXPECT_GT(seen.box.height(), 88) << "more than one line";
  // Ctrl+C still copies the text as it was given, without the breaks.
  QString copied;
  // A driver acts only once, so the second showing needs its own.
  ModalDriver driver([&](QWidget& box) {
    Type(box, Qt::Key_C, Qt::ControlModifier);
    copied = QGuiApplication::clipboard()->text();
    Click(box, "cxButton1");
  });
  ui::RunMessageBox(1, text);
  EXPECT_EQ(copied.toStdString(), platform::Cp874ToUtf8(text));
}

TEST(MessageBox, AShortMessageNeverMakesItNarrowerThanTheMinimum) {
  const Layout seen = LayoutOfMessage("OK");
  // The minimum holds for the width with the frame, not for the inside of the box.
  EXPECT_EQ(seen.outer.width(), 198);
  EXPECT_LE(std::abs(seen.panel.center().x() - seen.box.width() / 2), 1);
}

TEST(MessageBox, EachExtraLineMakesItTallerSoTheButtonStaysBelowTheText) {
  const Layout one = LayoutOfMessage("one line");
  // Mixes both kinds of line end; each counts as one break, which makes three lines.
  const Layout three = LayoutOfMessage("first line\r\nsecond line\nthird line");
  EXPECT_EQ(one.box.height(), 88);
  EXPECT_GT(three.label.height(), 2 * one.label.height());
  // The box grows by exactly what the label gains: if the label went from 16 to 48 pixels, the box
  // would go from 88 to 120.
  EXPECT_EQ(three.box.height() - 88, three.label.height() - one.label.height());
  EXPECT_GE(three.panel.top(), three.label.bottom());
}

// The box with a second button: pressing it is told apart from "OK" and Esc,
// and "OK" stays the default.
TEST(MessageBox, ASecondButtonBesideOkIsToldApart) {
  const std::function<void(QWidget&)> closers[] = {
      [](QWidget& box) { Click(box, "cxButton2"); },
      [](QWidget& box) { Click(box, "cxButton1"); },
      [](QWidget& box) { Type(box, Qt::Key_Return); },
      [](QWidget& box) { Type(box, Qt::Key_Escape); },
  };
  // The expected result: true only for the first closer, the one that presses the second button.
  // The list order therefore matters, and the flag is cleared at the end of each round.
  bool first = true;
  for (const auto& close : closers) {
    QString caption;
    bool ok_default = false;
    ModalDriver driver([&](QWidget& box) {
      auto* action = qobject_cast<QPushButton*>(Control(box, "cxButton2"));
      auto* ok = qobject_cast<QPushButton*>(Control(box, "cxButton1"));
      caption = action != nullptr ? action->text() : QString();
      // Focus is checked along with the default mark, so the added button may take neither from
      // "OK".
      ok_default = ok != nullptr && ok->isDefault() && box.focusWidget() == ok;
      close(box);
    });
    EXPECT_EQ(ui::RunMessageBoxOffering(Cp874("การทำงานเสร็จเรียบร้อยแล้ว"), "Take back this import"), first);
    ASSERT_TRUE(driver.acted());
    EXPECT_EQ(caption, QStringLiteral("Take back this import"));
    EXPECT_TRUE(ok_default);
    first = false;
  }
}


}  // namespace
}  // namespace forms_test

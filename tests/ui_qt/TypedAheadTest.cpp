// Keys answer only what the user saw: a key typed before a box appears, or
// the repeats of one held down from before, do not answer it; a key pressed
// while it shows does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "ModalDriver.h"
#include "ui/qt/QX_AnswerYes.h"
#include "ui/qt/QX_DisplayMessage.h"

namespace forms_test {
namespace {

// A key as the window system delivers it: queued, then taken by the event
// loop that runs next.
void TypeAhead(QWidget& target, Qt::Key key) {
  QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

TEST(TypedAhead, AKeyTypedBeforeTheBoxNeitherAnswersItNorPressesTheButtonBehindIt) {
  QWidget window;
  auto* exit = new QPushButton("Exit", &window);
  int exits = 0;
  QObject::connect(exit, &QPushButton::clicked, [&exits] { ++exits; });
  window.show();
  exit->setFocus();
  // Space, typed while the program took no input, for the focused button.
  TypeAhead(*exit, Qt::Key_Space);
  bool shown_with_text = false;
  ModalDriver driver([&](QWidget& box) {
    shown_with_text = LabelText(box, "Label1") == Unicode("เพิ่มเจ้าหนี้ 5 ราย");
    Click(box, "cxButton1");
  });
  ui::RunMessageBox(1, Cp874("เพิ่มเจ้าหนี้ 5 ราย"));
  EXPECT_TRUE(driver.acted());
  EXPECT_TRUE(shown_with_text);
  QCoreApplication::processEvents();
  EXPECT_EQ(exits, 0);
}

TEST(TypedAhead, TheRepeatsOfAHeldKeyDoNotAnswerAndAFreshPressDoes) {
  bool open_after_repeats = false;
  ModalDriver driver([&](QWidget& box) {
    QWidget* target = box.focusWidget() != nullptr ? box.focusWidget() : &box;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
      QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(target, &repeat);
    }
    open_after_repeats = box.isVisible();
    Type(box, Qt::Key_Return);
  });
  EXPECT_TRUE(ui::RunQuestionBox(1, Cp874("นำเข้าหรือไม่?")));  // the fresh Enter: "&Yes", the default
  EXPECT_TRUE(driver.acted());
  EXPECT_TRUE(open_after_repeats);
}

}  // namespace
}  // namespace forms_test

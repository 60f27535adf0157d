// The Qt Ui behind the message procedures: boxes shown through it, the
// question mark rule, the recovery dialog, the end of the application and
// the end of an operation.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include "ModalDriver.h"
#include "filer/qt/QX_FixRecov.h"
#include "ui/Messages.h"
#include "ui/qt/ModalRun.h"
#include "ui/qt/QtUi.h"

namespace forms_test {
namespace {

// The driver has to exist before ShowError, which blocks until the box is closed. Its action fills
// caption and text by reference, and they are compared only after the box has gone.
TEST(QtUi, TheMessageProceduresShowTheBoxes) {
  ui::QtUi qt_ui;
  ui::ScopedUi installed(qt_ui);
  QString caption;
  QString text;
  ModalDriver driver([&](QWidget& box) {
    caption = box.windowTitle();
    text = LabelText(box, "Label1");
    Click(box, "cxButton1");
  });
  ui::ShowError(Cp874("ไม่พบแฟ้ม APINFO.DAT"));
  ASSERT_TRUE(driver.acted());
  EXPECT_EQ(caption, QStringLiteral("Error"));
  EXPECT_EQ(text, Unicode("ไม่พบแฟ้ม APINFO.DAT"));
}

// The three cases cover a text ending in a letter, which gains a "?", and texts ending in "?" or
// ".", which stay as they are: "Continue." must not become "Continue.?".
TEST(QtUi, AQuestionGetsItsQuestionMarkOnlyWhenItEndsInNeither) {
  ui::QtUi qt_ui;
  ui::ScopedUi installed(qt_ui);
  struct Case {
    const char* asked;
    const char* shown;
  };
  const Case cases[] = {
      {"แฟ้มข้อมูลถูกใช้งานอยู่ โปรดลองใหม่อีกครั้ง", "แฟ้มข้อมูลถูกใช้งานอยู่ โปรดลองใหม่อีกครั้ง?"},
      {"คุณต้องการลบ?", "คุณต้องการลบ?"},
      {"Continue.", "Continue."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    QString shown;
    // A driver acts only once, so each case needs a new one.
    ModalDriver driver([&](QWidget& box) {
      shown = LabelText(box, "Label1");
      Click(box, "cxButton1");
    });
    EXPECT_TRUE(ui::AskYesNo(Cp874(c.asked)));
    EXPECT_EQ(shown, Unicode(c.shown));
  }
}

// The Enter key is the whole answer here: true from AskRecovery shows that the default button of
// the dialog agreed and that the result came back through the Ui.
TEST(QtUi, TheRecoveryOfferShowsTheRecoveryDialog) {
  ui::QtUi qt_ui(filer::ShowRecoveryDialog);
  ui::ScopedUi installed(qt_ui);
  QString name;
  ModalDriver driver([&](QWidget& dialog) {
    name = LabelText(dialog, "Label_FName");
    Type(dialog, Qt::Key_Return);
  });
  EXPECT_TRUE(ui::AskRecovery({"APFILE01.IX~", "100,000", "50,000"}));
  EXPECT_EQ(name, QStringLiteral("APFILE01.IX~"));
}

// Once the end is requested, a call that would block must return by itself. Both ways in are
// tried, the methods of qt_ui and the free functions, and RunMainLoop has to return 0 instead of
// waiting.
TEST(QtUi, AfterTheEndIsRequestedEveryDialogAnswersCancelAtOnce) {
  ui::QtUi qt_ui(filer::ShowRecoveryDialog);
  ui::ScopedUi installed(qt_ui);
  ui::RequestApplicationEnd();
  // Should any dialog appear, it is answered "Yes" so that the test shows it.
  ModalDriver driver([](QWidget& dialog) { static_cast<QDialog&>(dialog).done(1); });

  qt_ui.ShowMessageBox(ui::kError, "shown?");
  EXPECT_FALSE(qt_ui.AskQuestion(ui::kQuestion, "Yes?"));
  EXPECT_FALSE(qt_ui.AskRecovery({"GLFILE01.SAV", "1 byte(s)", "2 byte(s)"}));
  EXPECT_FALSE(filer::ShowRecoveryDialog({"GLFILE01.SAV", "1 byte(s)", "2 byte(s)"}));
  QDialog other;
  EXPECT_EQ(ui::RunModal(other), QDialog::Rejected);
  EXPECT_EQ(qt_ui.RunMainLoop(), 0);
  EXPECT_FALSE(driver.acted());
}

TEST(QtUi, AnEndRequestedWhileTheMainLoopRunsLeavesIt) {
  ui::QtUi qt_ui;
  ui::ScopedUi installed(qt_ui);
  // The zero timer fires only when an event loop runs, so the request comes from inside
  // RunMainLoop and not before it.
  QTimer::singleShot(0, [] { ui::RequestApplicationEnd(); });
  EXPECT_EQ(qt_ui.RunMainLoop(), 0);
  EXPECT_TRUE(qt_ui.QuitRequested());
}

TEST(QtUi, EndOperationClosesTheMainWindowOnceAndUnwinds) {
  ui::QtUi qt_ui;
  ui::ScopedUi installed(qt_ui);
  int closes = 0;
  // Two calls of EndOperation must both throw, yet the closer may run only for the first, so the
  // count ends at 1 and not at 2.
  qt_ui.SetMainWindowCloser([&] { ++closes; });
  EXPECT_THROW(ui::EndOperation(), ui::OperationEnded);
  EXPECT_THROW(ui::EndOperation(), ui::OperationEnded);
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace forms_test

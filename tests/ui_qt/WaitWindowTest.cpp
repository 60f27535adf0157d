// The wait window: size, frame, text and place while shown; gone after close.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>

#include "ModalDriver.h"
#include "ui/StartupUtilities.h"
#include "ui/BoxDesigns.h"
#include "ui/qt/QX_Wait.h"

namespace forms_test {
namespace {

// The wait window is not modal and ShowWaitWindow returns at once, so the test reads the window
// directly and needs no ModalDriver.
TEST(WaitWindow, ShowsBoldTextOnALoweredPanelFramelessOnTopInTheMiddle) {
  ui::ShowWaitWindow();
  ui::TForm_Wait* window = ui::CurrentWaitWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->size(), QSize(185, 40));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(window->isModal());

  auto* panel = window->findChild<QLabel*>(QStringLiteral("Panel1"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text(), Unicode("รอสักครู่..."));
  EXPECT_TRUE(panel->font().bold());
  EXPECT_EQ(panel->frameShape(), QFrame::Panel);
  EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
  // The panel fills the whole window as long as neither progress nor a Cancel button is shown.
  EXPECT_EQ(panel->geometry(), window->rect());
  EXPECT_TRUE(panel->alignment().testFlag(Qt::AlignHCenter));

  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // The expected place is computed for the screen the test runs on, so the test does not depend on
  // one resolution.
  const ui::DialogPlacement place = ui::PlaceDialog(screen.width(), screen.height(), 185, 40, ui::NewerWindows());
  EXPECT_EQ(window->pos(), QPoint(place.left, place.top));

  ui::CloseWaitWindow();
  // One pass of the loop frees it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui::CurrentWaitWindow(), nullptr);
  ui::CloseWaitWindow();  // a second close finds nothing to do
}

TEST(WaitWindow, ASecondShowReplacesTheFirstWindow) {
  ui::ShowWaitWindow();
  // A QPointer turns null when its object is destroyed, which shows that the first window was
  // freed and not merely hidden. A raw pointer would dangle here.
  QPointer<ui::TForm_Wait> first = ui::CurrentWaitWindow();
  ui::ShowWaitWindow();
  // Deferred deletion is only a posted event, and no event loop runs in this test, so it has to be
  // delivered by hand before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(ui::CurrentWaitWindow(), nullptr);
  ui::CloseWaitWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui::CurrentWaitWindow(), nullptr);
}

// Counts the paint events of the object it is installed on; returning false lets each event go on
// to its receiver.
class PaintCounter : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::Paint;
    return false;
  }
};

TEST(WaitWindow, IsPaintedWhenShownAndRepaintedWithItsProgress) {
  ui::ShowWaitWindow();
  ui::TForm_Wait* window = ui::CurrentWaitWindow();
  ASSERT_NE(window, nullptr);
  // The test runs no event loop after ShowWaitWindow, so the window must already be exposed when
  // that call returns.
  EXPECT_TRUE(window->windowHandle()->isExposed()) << "mapped before the caller's work begins";
  auto* bar = window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible()) << "no bar until there is progress to show";

  // Installed after the window was first shown, so it counts only paints caused by the progress
  // calls.
  PaintCounter paints;
  window->installEventFilter(&paints);
  ui::SetWaitProgress(25, 100);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 25);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Panel1"))->text(), Unicode("รอสักครู่... 25/100"));
  // No events are processed between the call and this check, so the paint must happen inside
  // SetWaitProgress.
  EXPECT_GE(paints.count, 1) << "repainted at once";
  EXPECT_LE(bar->geometry().bottom(), window->rect().bottom());
  // The bar has to find its place inside the unchanged 40 pixels of height.
  EXPECT_EQ(window->size(), QSize(185, 40));
  const int after_first = paints.count;
  ui::SetWaitProgress(100, 100);
  EXPECT_GT(paints.count, after_first);
  EXPECT_EQ(bar->value(), 100);

  ui::CloseWaitWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ui::SetWaitProgress(1, 2);  // no window: nothing happens
}

// The import's wait window: "Cancel" under the panel, counts with
// separators, and the file waited for named during a lock wait.
TEST(WaitWindow, WithCancelItIsWiderCountsWithSeparatorsAndNamesALockWaitedFor) {
  ui::ShowWaitWindow();
  int cancels = 0;
  // The callback refers to a local, so the window must be closed before the test returns.
  ui::OfferWaitCancel([&cancels] { ++cancels; });
  ui::TForm_Wait* window = ui::CurrentWaitWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->CancelButton(), nullptr);
  EXPECT_EQ(window->CancelButton()->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(window->size(), QSize(380, 74));
  auto* panel = window->findChild<QLabel*>(QStringLiteral("Panel1"));
  EXPECT_GE(window->CancelButton()->geometry().top(), panel->geometry().bottom());

  ui::SetWaitProgress(1000, 300000);
  EXPECT_EQ(panel->text(), Unicode("รอสักครู่... 1,000/300,000"));
  // A note replaces only the words before the count; the last progress, 1,000/300,000, stays. An
  // empty note brings the usual words back.
  ui::SetWaitNote(ui::LockWaitNote("APFILE01"));
  EXPECT_EQ(panel->text(), Unicode("รอแฟ้ม APFILE01 ที่ถูกล็อคอยู่... 1,000/300,000"));
  ui::SetWaitNote("");
  EXPECT_EQ(panel->text(), Unicode("รอสักครู่... 1,000/300,000"));

  window->PressCancel();
  // The first press disables the button, and this second one must not reach the callback again.
  window->PressCancel();
  EXPECT_EQ(cancels, 1) << "pressed once";
  EXPECT_FALSE(window->CancelButton()->isEnabled());
  ui::CloseWaitWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace forms_test

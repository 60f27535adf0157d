// The wait window: size, frame, text and place while shown; gone after close.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include "ModalDriver.h"
#include "ui/StartupUtilities.h"
#include "ui/forms/QX_Wait.h"

namespace forms_test {
namespace {

// Show and close work on one current window that outlives a test body, so each test here closes it
// and then delivers the deferred deletes; without that, the next test would start with a window
// left over.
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
  EXPECT_EQ(panel->geometry(), window->rect());
  EXPECT_TRUE(panel->alignment().testFlag(Qt::AlignHCenter));

  // The expected place is computed from the primary screen's size, so the test holds at any
  // resolution; the 185 and 40 passed here must stay equal to the size checked above.
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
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
  // A QPointer turns null when its object is destroyed, so the old window can be tested after its
  // deletion; a plain pointer would dangle.
  QPointer<ui::TForm_Wait> first = ui::CurrentWaitWindow();
  ui::ShowWaitWindow();
  // No event loop runs here, so pending deletions must be delivered by hand. The second window
  // must survive this pass.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(ui::CurrentWaitWindow(), nullptr);
  ui::CloseWaitWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui::CurrentWaitWindow(), nullptr);
}

}  // namespace
}  // namespace forms_test

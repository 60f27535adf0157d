/*
 * Shows a small frameless notice while the caller keeps the window thread busy. One static
 * QPointer names the current window, and showing, closing and querying go through it.
 * ShowWaitWindow closes the earlier window, sizes and labels a new one, shows it and paints it
 * before returning; the show event runs the dialog preparation. The window deletes itself after
 * closing, so nobody else may delete it.
 */
#include "ui/forms/QX_Wait.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>

#include "platform/text.h"
#include "ui/forms/DesignFont.h"
#include "ui/forms/DialogPreparation.h"
#include "ui/forms/FormText.h"

namespace ui {

namespace {

constexpr int kClientWidth = 450;
constexpr int kClientHeight = 40;
constexpr int kShownWidth = 185;

// The one current wait window; cleared by Qt when the window is freed.
QPointer<TForm_Wait>& CurrentWindow() {
  static QPointer<TForm_Wait> window;
  return window;
}

}  // namespace

TForm_Wait::TForm_Wait()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("Form_Wait"));
  setWindowTitle(QStringLiteral("Please Wait..."));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(DesignFont());
  setFixedSize(kClientWidth, kClientHeight);

  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 0, kClientWidth, kClientHeight);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFont(BoldDesignFont());
  Panel1->setText(ToQString(platform::Utf8ToCp874("กำลังปิดบัญชีสิ้นปี โปรดรอสักครู่...")));
}

void TForm_Wait::SetWaitingText(const std::string& text) { Panel1->setText(ToLabelText(text)); }

void TForm_Wait::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example on a restore; they must not
  // run the preparation again.
  if (!event->spontaneous()) FormShow();
}

// The panel fills the whole client area.
void TForm_Wait::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Panel1->setGeometry(rect());
}

void TForm_Wait::FormShow() { PrepareDialog(*this); }

void ShowWaitWindow() {
  CloseWaitWindow();
  auto* window = new TForm_Wait;
  // The earlier window may still await its deferred deletion; the pointer already names the new
  // one, so that deletion does not clear it.
  CurrentWindow() = window;
  // Set before show(), because FormShow prepares the window at the size it has then; resizeEvent
  // fits the panel to it.
  window->setFixedSize(kShownWidth, kClientHeight);
  window->SetWaitingText(platform::Utf8ToCp874("รอสักครู่..."));
  window->show();
  // Paint it now: the caller's work lets no window events through.
  QCoreApplication::processEvents();
  window->repaint();
}

void CloseWaitWindow() {
  if (TForm_Wait* window = CurrentWindow()) window->close();
}

TForm_Wait* CurrentWaitWindow() { return CurrentWindow().data(); }

}  // namespace ui

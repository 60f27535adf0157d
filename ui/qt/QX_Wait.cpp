#include "ui/qt/QX_Wait.h"

#include "ui/BoxDesigns.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>

#include "platform/text.h"
#include "ui/qt/DesignFont.h"
#include "ui/qt/DialogPreparation.h"
#include "ui/qt/FormText.h"

namespace ui {

namespace {

using namespace wait_window_design;
// Longest wait for the window manager to map the window before the caller's
// work begins anyway.
constexpr int kExposeWaitMs = 1000;

// The one current wait window; cleared by Qt when the window is freed.
QPointer<TForm_Wait>& CurrentWindow() {
  static QPointer<TForm_Wait> window;
  return window;
}

// Quits `loop` when `window` is exposed.
class ExposeWatcher : public QObject {
 public:
  ExposeWatcher(QWindow& window, QEventLoop& loop) : window_(window), loop_(loop) { window.installEventFilter(this); }
  ~ExposeWatcher() override { window_.removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Expose && window_.isExposed()) loop_.quit();
    return false;
  }

 private:
  QWindow& window_;
  QEventLoop& loop_;
};

// Waits, processing window events but no user input, until the window
// manager has mapped `widget` (at most kExposeWaitMs).
void WaitUntilExposed(QWidget& widget) {
  QWindow* window = widget.windowHandle();
  if (window == nullptr || window->isExposed()) return;
  QEventLoop loop;
  ExposeWatcher watcher(*window, loop);
  QTimer::singleShot(kExposeWaitMs, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Paints the window now and hands the picture to the window system.
void PaintNow(QWidget& widget) {
  widget.repaint();
  QGuiApplication::sync();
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

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
}

void TForm_Wait::SetProgress(int done, int total) {
  ProgressBar1->setRange(0, total > 0 ? total : 1);
  const int bounded = done < 0 ? 0 : done > total ? total : done;
  ProgressBar1->setValue(bounded);
  ProgressBar1->show();
  // "N/M" after the waiting text, as the other toolkit's window shows it.
  Panel1->setText(ToLabelText(waiting_text_ + " " + std::to_string(bounded) + "/" + std::to_string(total)));
}

void TForm_Wait::SetWaitingText(const std::string& text) {
  waiting_text_ = text;
  Panel1->setText(ToLabelText(text));
}

void TForm_Wait::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

// The panel fills the whole client area.
void TForm_Wait::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Panel1->setGeometry(rect());
  ProgressBar1->setGeometry(kBarMargin, height() - kBarMargin - kBarHeight, width() - 2 * kBarMargin, kBarHeight);
}

void TForm_Wait::FormShow() { PrepareDialog(*this); }

void ShowWaitWindow() {
  CloseWaitWindow();
  auto* window = new TForm_Wait;
  CurrentWindow() = window;
  window->setFixedSize(kShownWidth, kClientHeight);
  window->SetWaitingText(platform::Utf8ToCp874("รอสักครู่..."));
  window->show();
  // Paint it now: the caller's work lets no window events through.
  QCoreApplication::processEvents();
  WaitUntilExposed(*window);
  PaintNow(*window);
}

void SetWaitProgress(int done, int total) {
  TForm_Wait* window = CurrentWindow();
  if (window == nullptr) return;
  window->SetProgress(done, total);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (TForm_Wait* still = CurrentWindow()) PaintNow(*still);
}

void CloseWaitWindow() {
  if (TForm_Wait* window = CurrentWindow()) window->close();
}

TForm_Wait* CurrentWaitWindow() { return CurrentWindow().data(); }

WaitWindowHidden::WaitWindowHidden() {
  TForm_Wait* window = CurrentWindow();
  if (window == nullptr || !window->isVisible()) return;
  window->hide();
  hidden_ = true;
}

WaitWindowHidden::~WaitWindowHidden() {
  TForm_Wait* window = CurrentWindow();
  if (!hidden_ || window == nullptr) return;
  window->show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  PaintNow(*window);
}

}  // namespace ui

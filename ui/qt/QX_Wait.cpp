#include "ui/qt/QX_Wait.h"

#include "ui/BoxDesigns.h"
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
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

// While the caller's work lets events through: a click on "Cancel" reaches
// it, Esc presses it, and every other key or click is discarded.
class WaitInputFilter : public QObject {
 public:
  explicit WaitInputFilter(TForm_Wait& window) : window_(&window) { qApp->installEventFilter(this); }
  ~WaitInputFilter() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && window_ != nullptr) window_->PressCancel();
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Enter:
      case QEvent::Leave:
      case QEvent::HoverEnter:
      case QEvent::HoverLeave:
      case QEvent::HoverMove:
        return !OnTheWaitWindow(watched);
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      default:
        return false;
    }
  }

 private:
  // The wait window's own surface or one of its controls.
  bool OnTheWaitWindow(QObject* watched) const {
    if (window_ == nullptr) return false;
    if (watched == window_->windowHandle()) return true;
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && widget->window() == window_;
  }

  QPointer<TForm_Wait> window_;
};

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

void TForm_Wait::OfferCancel(std::function<void()> cancel) {
  cancel_ = std::move(cancel);
  if (cxButton1 == nullptr) {
    cxButton1 = new QPushButton(QStringLiteral("Cancel"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setFocusPolicy(Qt::NoFocus);
    connect(cxButton1, &QPushButton::clicked, this, [this] { PressCancel(); });
  }
  setFixedSize(kCancelShownWidth, kCancelClientHeight);
  cxButton1->show();
  PrepareDialog(*this);
}

void TForm_Wait::PressCancel() {
  if (cxButton1 == nullptr || !cxButton1->isEnabled()) return;
  // Once: the run stops at its next row, which may take a moment.
  cxButton1->setEnabled(false);
  if (cancel_) cancel_();
}

void TForm_Wait::SetProgress(int done, int total) {
  ProgressBar1->setRange(0, total > 0 ? total : 1);
  const int bounded = done < 0 ? 0 : done > total ? total : done;
  ProgressBar1->setValue(bounded);
  ProgressBar1->show();
  // "N/M" after the waiting text, as the other toolkit's window shows it.
  count_ = WaitCountText(bounded, total);
  ShowPanelText();
}

void TForm_Wait::SetWaitingText(const std::string& text) {
  waiting_text_ = text;
  ShowPanelText();
}

void TForm_Wait::SetNote(const std::string& note) {
  note_ = note;
  ShowPanelText();
}

void TForm_Wait::ShowPanelText() {
  Panel1->setText(ToLabelText(WaitPanelText(waiting_text_, note_, count_)));
}

void TForm_Wait::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

// The panel fills the whole client area.
void TForm_Wait::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // With "Cancel" the panel keeps its designed height and the button sits
  // centred under it.
  const int panel_height = cxButton1 != nullptr ? kClientHeight : height();
  Panel1->setGeometry(0, 0, width(), panel_height);
  ProgressBar1->setGeometry(kBarMargin, panel_height - kBarMargin - kBarHeight, width() - 2 * kBarMargin, kBarHeight);
  if (cxButton1 != nullptr) {
    cxButton1->setGeometry((width() - kCancelButtonWidth) / 2, kCancelButtonTop, kCancelButtonWidth,
                           kCancelButtonHeight);
  }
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

void OfferWaitCancel(std::function<void()> cancel) {
  TForm_Wait* window = CurrentWindow();
  if (window == nullptr) return;
  window->OfferCancel(std::move(cancel));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (TForm_Wait* still = CurrentWindow()) PaintNow(*still);
}

void SetWaitNote(const std::string& note) {
  TForm_Wait* window = CurrentWindow();
  if (window == nullptr) return;
  window->SetNote(note);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (TForm_Wait* still = CurrentWindow()) PaintNow(*still);
}

void SetWaitProgress(int done, int total) {
  TForm_Wait* window = CurrentWindow();
  if (window == nullptr) return;
  window->SetProgress(done, total);
  if (window->CancelButton() != nullptr) {
    // The input typed meanwhile is taken now: "Cancel" and Esc act, the rest
    // is discarded.
    const WaitInputFilter filter(*window);
    QGuiApplication::sync();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  } else {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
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

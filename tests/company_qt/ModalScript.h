// Drives modal dialogs and pop-up menus from the event loop.
//
// A script is a list of steps. Each step waits until the active pop-up or
// modal widget is of the step's class and active, then runs its action on it
// from a fresh turn of the event loop, so that an action which opens a nested
// dialog does not block the script. A step that never finds its widget fails
// the test after a generous time and closes the open dialogs, so that a fault
// ends the test instead of hanging it; so does a dialog left open after the
// last step.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class ModalScript {
 public:
  ModalScript() {
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  ~ModalScript() { timer_.stop(); }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  template <class Widget>
  ModalScript& Then(std::function<void(Widget&)> action) {
    steps_.push_back({&Widget::staticMetaObject, Widget::staticMetaObject.className(),
                      [action = std::move(action)](QWidget& w) { action(static_cast<Widget&>(w)); }});
    return *this;
  }

  // Starts waiting for the first step; the steps run once the caller enters
  // the modal dialog's event loop.
  void Start() {
    progress_.start();
    timer_.start();
  }

  bool Finished() const { return next_ == steps_.size() && !pending_; }

 private:
  struct Step {
    const QMetaObject* type;
    std::string name;
    std::function<void(QWidget&)> action;
  };

  static QWidget* ActiveWidget() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    return QApplication::activeModalWidget();
  }

  void Tick() {
    if (pending_) return;
    if (next_ == steps_.size()) {
      // Every step ran: a dialog that stays open now was not expected.
      if (!ActiveWidget()) {
        progress_.start();
      } else if (progress_.elapsed() > kPatienceMs) {
        ADD_FAILURE() << ActiveWidget()->metaObject()->className() << " still open after the last step";
        CloseAll();
      }
      return;
    }
    const Step& step = steps_[next_];
    QWidget* widget = ActiveWidget();
    if (widget && widget->isVisible() && widget->metaObject()->inherits(step.type)) {
      if (QApplication::activeWindow() != widget && QApplication::activePopupWidget() != widget) {
        widget->activateWindow();
      } else {
        Run(step, widget);
        return;
      }
    }
    if (progress_.elapsed() > kPatienceMs) GiveUp(step);
  }

  void Run(const Step& step, QWidget* widget) {
    pending_ = true;
    ++next_;
    QPointer<QWidget> target(widget);
    auto action = step.action;
    QTimer::singleShot(0, [this, target, action] {
      pending_ = false;
      progress_.start();
      if (target) action(*target);
    });
  }

  void GiveUp(const Step& step) {
    ADD_FAILURE() << "step " << next_ + 1 << " waited in vain for " << step.name;
    next_ = steps_.size();
    CloseAll();
  }

  static void CloseAll() {
    while (QWidget* open = ActiveWidget()) {
      open->close();
      if (auto* dialog = qobject_cast<QDialog*>(open)) dialog->reject();
      if (ActiveWidget() == open) break;
    }
  }

  static constexpr qint64 kPatienceMs = 10000;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool pending_ = false;
  QTimer timer_;
  QElapsedTimer progress_;
};

}  // namespace testing_support

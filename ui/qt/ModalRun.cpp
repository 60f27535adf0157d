#include "ui/qt/ModalRun.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>

#include "ui/Messages.h"

namespace ui {

namespace {

bool IsTypedInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

// Eats every key and click for its lifetime.
class InputEater : public QObject {
 public:
  InputEater() { qApp->installEventFilter(this); }
  ~InputEater() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return IsTypedInput(event->type()); }
};

// On the dialog: the repeats of a key held down from before it appeared.
class RepeatEater : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    return key && static_cast<QKeyEvent*>(event)->isAutoRepeat();
  }
};

}  // namespace

void DiscardTypedInput() {
  const InputEater eater;
  // The round trip makes every event the window system holds for us ours
  // (it processes the events before and after it).
  QGuiApplication::sync();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int RunModal(QDialog& dialog) {
  if (ApplicationEndRequested()) return QDialog::Rejected;
  DiscardTypedInput();
  if (ApplicationEndRequested()) return QDialog::Rejected;
  RepeatEater repeats;
  // On the application: the dialog's controls see the keys after it.
  qApp->installEventFilter(&repeats);
  const int result = dialog.exec();
  qApp->removeEventFilter(&repeats);
  return result;
}

}  // namespace ui

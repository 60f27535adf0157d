/*
 * Polls for an active modal dialog and hands it to a test's action, with helpers that press keys,
 * click and read controls by object name. The constructor starts the timer at once; because a
 * modal dialog runs a nested event loop on the same thread, Poll gets its turn while the call that
 * opened the dialog is still blocked. After the action has run the timer stays stopped, so one
 * driver serves one dialog.
 */
#include "ModalDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "platform/text.h"

namespace forms_test {

ModalDriver::ModalDriver(std::function<void(QWidget&)> act) : act_(std::move(act)) {
  timer_.setInterval(0);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
}

ModalDriver::~ModalDriver() { timer_.stop(); }

void ModalDriver::Poll() {
  QWidget* dialog = QApplication::activeModalWidget();
  // Shown means: the native window is up, after the dialog's show handler,
  // and active.
  if (dialog == nullptr || !dialog->isVisible() || dialog->windowHandle() == nullptr ||
      !dialog->windowHandle()->isVisible()) {
    return;
  }
  // Shortcuts (the buttons' accelerators) work only in the active window.
  if (!dialog->isActiveWindow()) {
    // Activation can take effect later, so this pass gives up and a later one checks again.
    dialog->activateWindow();
    return;
  }
  // Stop before acting: an action may run the event loop itself, as WaitUntilClosed does, and a
  // live timer would then start the action again on the same dialog.
  timer_.stop();
  acted_ = true;
  act_(*dialog);
}

void Type(QWidget& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = dialog.focusWidget();
  QTest::keyClick(target != nullptr ? target : &dialog, key, modifiers);
}

void Click(QWidget& dialog, const char* name) {
  auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
  if (button == nullptr) {
    ADD_FAILURE() << "no button " << name;
    dialog.close();
    return;
  }
  QTest::mouseClick(button, Qt::LeftButton);
}

bool WaitUntilClosed(QWidget& dialog) {
  if (QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000)) return true;
  dialog.close();
  return false;
}

QString LabelText(QWidget& dialog, const char* name) {
  auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
  return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

bool IsShown(QWidget& dialog, const char* name) {
  QWidget* control = Control(dialog, name);
  return control != nullptr && control->isVisible();
}

QWidget* Control(QWidget& dialog, const char* name) {
  return dialog.findChild<QWidget*>(QString::fromLatin1(name));
}

std::string Cp874(const char* utf8) { return platform::Utf8ToCp874(utf8); }
QString Unicode(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace forms_test

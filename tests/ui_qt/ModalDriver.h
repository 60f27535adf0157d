// Drives a modal dialog from inside its own modal loop, as a user would.
//
// A ModalDriver polls from the event loop (a zero-interval timer, no sleep)
// until a modal dialog is on the screen and active, then calls its action once with that
// dialog. Create it before the call that opens the dialog. An action first
// records what it sees, then closes the dialog; the test checks the record
// after the call has returned.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace forms_test {

class ModalDriver {
 public:
  explicit ModalDriver(std::function<void(QWidget& dialog)> act);
  ~ModalDriver();
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  // True once the action has run (a modal dialog was shown).
  bool acted() const { return acted_; }

 private:
  void Poll();

  std::function<void(QWidget&)> act_;
  QTimer timer_;
  bool acted_ = false;
};

// Sends a key press and release to the control that has the focus in
// `dialog` (the dialog itself when none has), as typing would.
void Type(QWidget& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Clicks the button named `name`; when there is none, records a failure and
// closes the dialog so that the test does not hang.
void Click(QWidget& dialog, const char* name);

// Lets the event loop run until `dialog` has closed (a button's accelerator
// clicks it after a short animation); closes it and returns false when that
// has not happened within two seconds.
bool WaitUntilClosed(QWidget& dialog);

// The text of the label named `name` ("<missing>" when there is none).
QString LabelText(QWidget& dialog, const char* name);

// True when the control named `name` exists and is visible.
bool IsShown(QWidget& dialog, const char* name);

// The control named `name`, or nullptr.
QWidget* Control(QWidget& dialog, const char* name);

// A code page 874 text written in UTF-8, and its Unicode form.
std::string Cp874(const char* utf8);
QString Unicode(const char* utf8);

}  // namespace forms_test

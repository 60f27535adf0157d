// The company dialogs under Qt Test in a temporary installation
// (tests/company/InstallationFixture.h).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "company/CompanyList.h"
#include "company/CompanySelectionRules.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "platform/text.h"
#include "tests/company/InstallationFixture.h"
#include "tests/company_qt/ModalScript.h"
#include "tests/config/TempFolder.h"
#include "ui/ScriptedUi.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace testing_support {

using FormsTest = InstallationTest;

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

template <class Widget>
Widget& Child(QWidget& form, const char* name) {
  auto* child = form.findChild<Widget*>(QString::fromLatin1(name));
  if (!child) throw std::runtime_error(std::string("no control ") + name);
  return *child;
}

// Types `text` into `widget` one character at a time, as key presses with
// their text (Thai letters included).
inline void Type(QWidget& widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&widget, &release);
  }
}

}  // namespace testing_support

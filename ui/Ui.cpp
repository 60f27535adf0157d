/*
 * Keeps one process-wide pointer to the installed Ui and, while it is null, hands out a console Ui
 * built at first use.
 */
#include "ui/Ui.h"

#include "ui/ConsoleUi.h"

namespace ui {

namespace {

Ui*& Installed() {
  static Ui* installed = nullptr;
  return installed;
}

Ui& DefaultUi() {
  static ConsoleUi console(false);
  return console;
}

}  // namespace

Ui& CurrentUi() {
  Ui* installed = Installed();
  return installed != nullptr ? *installed : DefaultUi();
}

Ui* SetUi(Ui* ui) {
  Ui* previous = Installed();
  Installed() = ui;
  return previous;
}

}  // namespace ui

/*
 * Checks for a requested application end before starting the modal loop.
 */
#include "ui/qt/ModalRun.h"

#include <QDialog>

#include "ui/Messages.h"

namespace ui {

int RunModal(QDialog& dialog) {
  if (ApplicationEndRequested()) return QDialog::Rejected;
  return dialog.exec();
}

}  // namespace ui

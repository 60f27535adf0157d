// Saves pictures of an error box with a Thai text and of the recovery dialog
// for a person to look at: forms_screens <folder> writes error_box.png and
// recovery.png there. Meant to run under a real X server (xvfb-run).
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "filer/qt/QX_FixRecov.h"
#include "platform/text.h"
#include "ui/qt/QX_DisplayMessage.h"

namespace {

// Opens `dialog` modally as the program does and saves its picture once it
// is on the screen and painted.
bool SaveModalPicture(QDialog& dialog, const QString& path) {
  bool saved = false;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.activateWindow();
    QApplication::processEvents();
    saved = dialog.grab().save(path);
    dialog.reject();
  });
  dialog.exec();
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));

  ui::TForm_DisplayMessage error_box(
      ui::kError, platform::Utf8ToCp874("ไม่สามารถเปิดแฟ้มข้อมูล APFILE01 ได้ (Status 9903)\r\n"
                                        "แฟ้มข้อมูลถูกใช้งานโดยผู้ใช้อื่น โปรดลองใหม่อีกครั้ง"));
  const bool box_saved = SaveModalPicture(error_box, folder.filePath(QStringLiteral("error_box.png")));

  filer::TForm_FixRecov recovery({"GLFILE01.SAV", "100,000 byte(s)", "50,000 byte(s)"});
  const bool recovery_saved = SaveModalPicture(recovery, folder.filePath(QStringLiteral("recovery.png")));

  std::printf("error_box.png %s, recovery.png %s\n", box_saved ? "saved" : "FAILED",
              recovery_saved ? "saved" : "FAILED");
  return box_saved && recovery_saved ? 0 : 1;
}

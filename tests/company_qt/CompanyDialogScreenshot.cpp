// Takes a picture of the company selection dialog with a few Thai companies
// (run under Xvfb: company_dialog_screenshot <file.png>). The installation
// is made in a temporary folder and removed afterwards.
#include <QApplication>
#include <QPixmap>
#include <QWindow>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "company/CompanyList.h"
#include "company/qt/QX_OpenCompany.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "platform/text.h"
#include "ui/ScriptedUi.h"

namespace fs = std::filesystem;

namespace {

// Builds a throwaway installation with a company list and a user settings file, points the
// program's settings paths at it, runs the company dialog modally and saves a picture of its
// window. The Thai names are converted to code page 874 before both files are written. Since the
// modal call blocks, a polling timer takes the picture and closes the dialog.
void WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  const fs::path root = fs::temp_directory_path() / ("impvnd_company_screenshot_" + std::to_string(QCoreApplication::applicationPid()));
  const fs::path list = root / "list";
  fs::create_directories(list);
  fs::create_directories(root / "profile");
  const auto cp = [](const char* utf8) { return platform::Utf8ToCp874(utf8); };
  const std::string sukhumvit = (root / "data/sukhumvit").string();
  fs::create_directories(sukhumvit);
  // A line is "name;directory", optionally followed by "|" and a template folder. The empty string
  // leaves position 5 blank.
  WriteLines(list / "USERDRV.INI",
             {cp("บริษัท สยามการค้า จำกัด;") + (root / "data/siam").string(),
              cp("ห้างหุ้นส่วนจำกัด สุขุมวิทพาณิชย์;") + sukhumvit,
              cp("บริษัท เชียงใหม่ซอฟต์แวร์ จำกัด;") + (root / "data/chiangmai").string(),
              "Demo Company;" + (root / "DATADEMO").string(),
              "", cp("ร้านทองเยาวราช;") + (root / "data/yaowarat").string() + "|" + (root / "templates").string()});
  WriteLines(root / "profile/KTLGR.CFG",
             {"LOOKANDFEEL=0", "OPENCOMPANY_DIR=" + sukhumvit,
              "OPENCOMPANY_COMPANY=" + cp("ห้างหุ้นส่วนจำกัด สุขุมวิทพาณิชย์"), "OPENCOMPANY_SELECT=1"});
  config::paths().UserSettingsPath = (root / "profile/KTLGR.CFG").string();
  config::paths().InstallSettingsPath = (list / "KTLGR.INI").string();
  company::SetListFolder(list.string());
  ui::ScriptedUi ui;
  ui::ScopedUi scope(ui);

  // The dialog runs modally, as in the program; the picture is taken once
  // its window is on the screen.
  int rc = 1;
  {
    company::TForm_OpenCompany form;
    // OPENCOMPANY_SELECT=1 asks for the automatic choice, which would return without a window to
    // picture.
    form.NoAutoSelect = true;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // windowHandle() is null until the native window exists, so it is tested before isExposed().
      const bool shown = form.isVisible() && form.windowHandle() && form.windowHandle()->isExposed();
      if (shown && form.grab().save(QString::fromLocal8Bit(argv[1]))) rc = 0;
      // 500 ticks of 20 ms give up after about 10 seconds, with rc still 1.
      if (shown || ++ticks > 500) form.reject();
    });
    poll.start(20);
    form.SelectCompany();
  }
  for (const auto& message : ui.transcript) std::fprintf(stderr, "%s\n", platform::Cp874ToUtf8(message).c_str());
  // With an error code, a failed removal does not throw and the result stands.
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return rc;
}

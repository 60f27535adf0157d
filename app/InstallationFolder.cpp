/*
 * Tests whether the company list's folder carries one of the suite's known names and, when it does
 * not, builds a Thai explanation and shows it as an error. At start the list folder is asked for
 * once and that same value goes to both the test and the text, so the box names the folder that
 * was really examined. The start folder comes from the configured paths, which must be set up by
 * then.
 */
#include "app/InstallationFolder.h"

#include "company/CompanyList.h"
#include "config/PathText.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace app {

bool IsInstallationFolder(const std::string& list_folder) {
  for (const char* file : {"USERDRV.INI", "USERDRV.DEF", "KTLGR.INI"})
    if (platform::FileExists(config::JoinPath(list_folder, file))) return true;
  return platform::DirectoryExists(config::JoinPath(list_folder, "DATAFILE"));
}

std::string NotAnInstallationText(const std::string& start_dir, const std::string& list_folder) {
  // Converts the literals only: the folder names are joined in as they come, so they must already
  // be in code page 874.
  auto thai = [](const char* utf8) { return platform::Utf8ToCp874(utf8); };
  std::string text = thai("โปรแกรมนี้ถูกเริ่มในโฟลเดอร์ ") + start_dir +
                     thai(" ซึ่งไม่ใช่โฟลเดอร์ติดตั้งของชุดโปรแกรมบัญชี");
  if (list_folder != start_dir) text += thai(" (รายชื่อกิจการถูกส่งต่อไปที่ ") + list_folder + ")";
  text += "\n" + thai("ไม่พบ USERDRV.INI (รายชื่อกิจการ), USERDRV.DEF, KTLGR.INI หรือโฟลเดอร์ DATAFILE "
                      "ในโฟลเดอร์นั้น จึงไม่สร้างรายชื่อกิจการใหม่ที่นั่น");
  text += "\n" + thai("วิธีเริ่มให้ถูก: คัดลอก impvnd.exe, impvnd-cli.exe และ fbcheck.exe ไปไว้ในโฟลเดอร์ติดตั้ง"
                      "ของชุดโปรแกรมบัญชี (โฟลเดอร์ที่มี USERDRV.INI) แล้วเริ่มโปรแกรมจากโฟลเดอร์นั้น "
                      "(ดูหัวข้อ 2 ของคู่มือ)");
  return text;
}

bool CheckInstallationFolder() {
  const std::string list_folder = company::ListFolder();
  if (IsInstallationFolder(list_folder)) return true;
  ui::ShowError(NotAnInstallationText(config::paths().StartDir, list_folder));
  return false;
}

}  // namespace app

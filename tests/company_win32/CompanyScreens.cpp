// Shows for pictures the Win32 company selection dialog, its context menu and
// its edit, search and template dialogs with a few Thai companies (run under
// Wine on an X display by scripts/windows-company-screens.sh, which takes
// the pictures: company.png, company_menu.png, company_edit.png,
// company_search.png, company_template.png in <folder>). The installation
// is made in a temporary folder and removed afterwards.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>


#include "company/CompanyList.h"
#include "company/win32/OpenCompanyDialog.h"
#include "company/win32/QX_OpenCompany.h"
#include "company/win32/QX_OpenCompany_Edit.h"
#include "company/win32/QX_OpenCompany_ReportTemplate.h"
#include "company/win32/QX_OpenCompany_Search.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "platform/text.h"
#include "ui/ScriptedUi.h"
#include "ui/win32/WinText.h"
#include "ui/win32/WindowPoll.h"

namespace fs = std::filesystem;

namespace {

using company::win32::TForm_OpenCompany;

void WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// Asks the screens script for the picture `name` of `window` and waits
// until it is there (a bounded poll). The script reads one line a picture:
//   name left top width height caption
// and takes the window with that caption (with its frame) from the X
// display, or the rectangle when the caption is empty (a menu).
bool Picture(HWND window, const fs::path& folder, const char* name) {
  if (window == nullptr) return false;
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT rect{};
  ::GetWindowRect(window, &rect);
  const std::string caption = platform::Cp874ToUtf8(ui::win32::ReadText(window));
  std::printf("%s %ld %ld %ld %ld %s\n", name, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
              caption.c_str());
  std::fflush(stdout);
  const fs::path picture = folder / (std::string(name) + ".png");
  return ui::win32::WaitUntil([&] { return fs::exists(picture); }, 60000);
}

HWND Wait(const wchar_t* window_class) {
  return ui::win32::WaitForWindow(window_class, nullptr, ::GetCurrentProcessId());
}

void Key(HWND control, WPARAM key) { ::PostMessageW(control, WM_KEYDOWN, key, 0); }

int CurrentRow(HWND grid) { return ListView_GetNextItem(grid, -1, LVNI_SELECTED) + 1; }

// Waits for `window_class`, takes its picture, closes it with Esc.
bool Sub(HWND grid, WPARAM open_key, const wchar_t* window_class, const fs::path& folder, const char* name) {
  Key(grid, open_key);
  HWND dialog = Wait(window_class);
  const bool taken = Picture(dialog, folder, name);
  if (dialog != nullptr) {
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
    ui::win32::WaitForWindowGone(dialog);
  }
  return taken;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  const fs::path root = fs::temp_directory_path() / ("impvnd_company_screens_" + std::to_string(::GetCurrentProcessId()));
  const fs::path list = root / "list";
  fs::create_directories(list);
  fs::create_directories(root / "profile");
  const auto cp = [](const char* utf8) { return platform::Utf8ToCp874(utf8); };
  const std::string sukhumvit = (root / "data" / "sukhumvit").string();
  fs::create_directories(sukhumvit);
  WriteLines(list / "USERDRV.INI",
             {cp("บริษัท สยามการค้า จำกัด;") + (root / "data" / "siam").string(),
              cp("ห้างหุ้นส่วนจำกัด สุขุมวิทพาณิชย์;") + sukhumvit,
              cp("บริษัท เชียงใหม่ซอฟต์แวร์ จำกัด;") + (root / "data" / "chiangmai").string(),
              "Demo Company;" + (root / "DATADEMO").string(), "",
              cp("ร้านทองเยาวราช;") + (root / "data" / "yaowarat").string() + "|" + (root / "templates").string()});
  WriteLines(root / "profile" / "KTLGR.CFG",
             {"LOOKANDFEEL=0", "OPENCOMPANY_DIR=" + sukhumvit,
              "OPENCOMPANY_COMPANY=" + cp("ห้างหุ้นส่วนจำกัด สุขุมวิทพาณิชย์"), "OPENCOMPANY_SELECT=1"});
  config::paths().UserSettingsPath = (root / "profile" / "KTLGR.CFG").string();
  config::paths().InstallSettingsPath = (list / "KTLGR.INI").string();
  company::SetListFolder(list.string());
  ui::ScriptedUi ui;
  ui::ScopedUi scope(ui);

  int taken = 0;
  std::thread watcher([&] {
    HWND form = Wait(company::win32::kCompanyDialogClass);
    if (form == nullptr) return;
    HWND grid = ::GetDlgItem(form, TForm_OpenCompany::kGridId);
    ui::win32::WaitUntil([&] { return CurrentRow(grid) == 2; });
    taken += Picture(form, out, "company");
    // The context menu below the current row, opened as from the keyboard.
    ::PostMessageW(grid, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid), MAKELPARAM(-1, -1));
    if (HWND menu = ui::win32::WaitForWindow(L"#32768", nullptr, ::GetCurrentProcessId())) {
      taken += Picture(menu, out, "company_menu");
      ::PostMessageW(form, WM_CANCELMODE, 0, 0);
      ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      ui::win32::WaitForWindowGone(menu);
    }
    taken += Sub(grid, VK_F5, company::win32::kEditDialogClass, out, "company_edit");
    ::PostMessageW(grid, WM_CHAR, ui::win32::Widen(cp("ส"))[0], 0);
    if (HWND search = Wait(company::win32::kSearchBoxClass)) {
      taken += Picture(search, out, "company_search");
      ::PostMessageW(search, WM_CLOSE, 0, 0);
      ui::win32::WaitForWindowGone(search);
    }
    for (int k = 0; k < 4; ++k) Key(grid, VK_DOWN);
    ui::win32::WaitUntil([&] { return CurrentRow(grid) == 6; });
    taken += Sub(grid, VK_F9, company::win32::kTemplateDialogClass, out, "company_template");
    ::PostMessageW(form, WM_CLOSE, 0, 0);
  });
  company::win32::RunCompanySelection(nullptr);
  watcher.join();
  for (const auto& message : ui.transcript) std::fprintf(stderr, "%s\n", platform::Cp874ToUtf8(message).c_str());
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return taken == 5 ? 0 : 1;
}

// impvnd.exe: the vendor import window program on Windows.
//
// Start-up in the order of the other toolkit's program (app/qt/main.cpp), all
// on the window thread: the start-up folders and the user's number format;
// the utilities' initialisation (the single-run guard: while another program
// holds "scpbat32.dat", an error box says why and the program ends with exit
// code 0; the company list folder and its redirect); the report work folder;
// then the main window, whose start-up runs the company selection and opens
// the company's files. The program ends when the main window closes. A
// request to terminate closes the main window as "Exit" does (or, during the
// import, stops it between two rows first); the exit status is then 128 + the
// signal's number. The end of the session (log-off) writes the files back.
#include <windows.h>

#include <optional>
#include <string>

#include "app/ReportFolder.h"
#include "app/win32/impvndmain.h"
#include "company/CompanySelectionRules.h"
#include "company/UtilitiesStartup.h"
#include "company/win32/OpenCompanyDialog.h"
#include "config/StartupFolders.h"
#include "filer/win32/QX_FixRecov.h"
#include "platform/interrupt.h"
#include "ui/Messages.h"
#include "ui/StartupUtilities.h"
#include "ui/win32/Win32Ui.h"

namespace {

std::optional<std::string> ChooseCompany() {
  if (!company::win32::RunCompanySelection(nullptr)) return std::nullopt;
  return company::SelectedDir();
}

}  // namespace

int main() {
  ::SetProcessDPIAware();
  platform::InstallInterruptHandler();
  config::ResolveStartupFolders();
  config::SetUserLocale();
  const bool may_start = company::RunUtilitiesStartup();
  if (may_start) app::PrepareReportFolder();

  ui::win32::Win32Ui win32_ui(filer::win32::ShowRecoveryDialog);
  ui::ScopedUi installed(win32_ui);
  if (!may_start) {
    ui::ShowError(ui::GuardHeldText());
    return 0;
  }
  app::win32::TForm1 Form1;
  win32_ui.SetMainWindowCloser([&Form1] { Form1.Close(); });
  switch (Form1.FormCreate(ChooseCompany)) {
    case app::win32::TForm1::Start::kReady:
      break;
    case app::win32::TForm1::Start::kExit:
    case app::win32::TForm1::Start::kClosed:
      return 0;
  }
  Form1.Show();
  const int code = win32_ui.RunMainLoop();
  const platform::InterruptKind interrupt = platform::InterruptRequested();
  return interrupt == platform::InterruptKind::kNone ? code : platform::InterruptExitStatus(interrupt);
}

// impvnd.exe: the vendor import window program on Windows.
//
// Start-up in the order of the other toolkit's program (app/qt/main.cpp), all
// on the window thread: the start-up folders and the user's number format;
// the utilities' initialisation (the single-run guard: while another program
// holds "scpbat32.dat", an error box says why and the program ends with exit
// code 0; the company list folder and its redirect); the report work folder;
// the test for an installation folder (app/InstallationFolder.h: out of one,
// an error box says how to start it right and the program ends with exit
// code 0); then the main window, whose start-up runs the company selection and opens
// the company's files. The program ends when the main window closes (exit
// code 0, or 4 after an import ended by a No to the lock question and 3
// after one ended by a failure report). A
// request to terminate closes the main window as "Exit" does (or, during the
// import, stops it between two rows first); the exit status is then 128 + the
// signal's number. The end of the session (log-off) writes the files back.
//
// "--version" and "--help" print their lines to the command prompt that
// started the program and end it before anything else runs. The program's
// manifest (cmake/program.manifest.in) makes it aware of each monitor's DPI.
#include <windows.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/RecoveryDeclined.h"
#include "app/InstallationFolder.h"
#include "app/ReportFolder.h"
#include "app/win32/impvndmain.h"
#include "company/CompanySelectionRules.h"
#include "company/StartupSequence.h"
#include "company/win32/OpenCompanyDialog.h"
#include "config/StartupFolders.h"
#include "filer/win32/QX_FixRecov.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "ui/CommandLineTexts.h"
#include "ui/Messages.h"
#include "ui/StartupUtilities.h"
#include "ui/win32/Win32Ui.h"

namespace {

std::optional<std::string> ChooseCompany() {
  if (!company::win32::RunCompanySelection(nullptr)) return std::nullopt;
  return company::SelectedDir();
}

// Answers "--version" and "--help"; nothing for any other command line.
std::optional<int> AnswerInformationRequest(int argc, char** argv) {
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() != 1 || (args[0] != "--version" && args[0] != "--help" && args[0] != "/?")) return std::nullopt;
  platform::PrepareParentConsoleOutput();
  if (args[0] == "--version") {
    std::cout << ui::cli::VersionLine("impvnd") << std::endl;
  } else {
    std::cout << ui::cli::Say(ui::cli::Text::kWindowProgramHelp) << std::flush;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerInformationRequest(argc, argv)) return *answered;
  platform::InstallInterruptHandler();
  config::ResolveStartupFolders();
  config::SetUserLocale();
  const bool may_start = company::RunUtilitiesStartup();
  if (may_start) app::PrepareReportFolder();

  ui::win32::Win32Ui win32_ui(app::TellingNo(filer::win32::ShowRecoveryDialog));
  ui::ScopedUi installed(win32_ui);
  if (!may_start) {
    ui::ShowError(ui::GuardHeldText());
    return 0;
  }
  // Outside an installation folder the company dialog would write a new
  // company list there: the program says so and ends instead.
  if (!app::CheckInstallationFolder()) return 0;
  app::win32::TForm1 Form1;
  win32_ui.SetMainWindowCloser([&Form1] { Form1.Close(); });
  switch (Form1.FormCreate(ChooseCompany)) {
    case app::win32::TForm1::Start::kReady:
      break;
    case app::win32::TForm1::Start::kExit:
    case app::win32::TForm1::Start::kClosed:
      return 0;
  }
  // Set again: a repair at the start may have closed the window once.
  win32_ui.SetMainWindowCloser([&Form1] { Form1.Close(); });
  Form1.SetCompanyName(company::SelectedName());
  Form1.Show();
  const int loop_code = win32_ui.RunMainLoop();
  const int code = loop_code != 0 ? loop_code : Form1.ExitCode();
  const platform::InterruptKind interrupt = platform::InterruptRequested();
  return interrupt == platform::InterruptKind::kNone ? code : platform::InterruptExitStatus(interrupt);
}

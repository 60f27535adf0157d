// impvnd: the vendor import window program.
//
// Start-up, in this order, all on the window thread: the start-up folders and
// the user's number format; the utilities' initialisation (the single-run
// guard ends the program with exit code 0 while another program holds
// "scpbat32.dat", after an error box saying so; the company list folder and
// its redirect); the report work
// folder; then the application object and the main window, whose creation
// runs the company selection and opens the company's files. The program ends
// when the main window closes (exit code 0, or 4 after an import ended by a
// No to the lock question and 3 after one ended by a failure report). A
// request to terminate or a hang-up (the end
// of the session) closes the main window as "Exit" does, or, during the
// import, stops it between two rows first; the exit status is then 128 + the
// signal's number.
#include <QApplication>
#include <QTimer>

#include <iostream>

#include "app/RecoveryDeclined.h"
#include "app/ReportFolder.h"
#include "app/qt/impvndmain.h"
#include "company/CompanySelectionRules.h"
#include "company/qt/QX_OpenCompany.h"
#include "config/StartupFolders.h"
#include "filer/qt/QX_FixRecov.h"
#include "ui/StartupUtilities.h"
#include "ui/qt/FormParts.h"
#include "ui/Messages.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "ui/CommandLineTexts.h"
#include "ui/qt/QtUi.h"

namespace {

std::optional<std::string> ChooseCompany() {
  if (!company::RunCompanySelection()) return std::nullopt;
  return company::SelectedDir();
}

// Answers "--version" and "--help" before any window; nothing for any other
// command line.
std::optional<int> AnswerInformationRequest(int argc, char** argv) {
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() != 1 || (args[0] != "--version" && args[0] != "--help")) return std::nullopt;
  if (args[0] == "--version") {
    std::cout << ui::cli::VersionLine("impvnd") << std::endl;
  } else {
    std::cout << ui::cli::Say(ui::cli::Text::kWindowProgramHelp) << std::flush;
  }
  return 0;
}

}  // namespace

// How often the main loop looks for a request to end the program.
constexpr int kInterruptWatchMs = 200;

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerInformationRequest(argc, argv)) return *answered;
  platform::InstallInterruptHandler();
  config::ResolveStartupFolders();
  config::SetUserLocale();
  const bool may_start = ui::RunUtilitiesStartup();
  if (may_start) app::PrepareReportFolder();

  QApplication application(argc, argv);
  // The main window's close ends the program (after the last box of an
  // import that a No or a failure report ended), not the last window shown.
  QApplication::setQuitOnLastWindowClosed(false);
  ui::QtUi qt_ui(app::TellingNo(filer::ShowRecoveryDialog));
  ui::ScopedUi installed(qt_ui);
  if (!may_start) {
    ui::ShowError(ui::GuardHeldText());
    return 0;
  }
  app::TForm1 Form1;
  qt_ui.SetMainWindowCloser([&Form1] { Form1.close(); });
  switch (Form1.FormCreate(ChooseCompany)) {
    case app::TForm1::Start::kReady:
      break;
    case app::TForm1::Start::kExit:
    case app::TForm1::Start::kClosed:
      return 0;
  }
  // Set again: a repair at the start may have closed the window once.
  qt_ui.SetMainWindowCloser([&Form1] { Form1.close(); });
  Form1.SetCompanyName(company::SelectedName());
  ui::CentreOnScreen(Form1);
  Form1.show();
  // The handler only records a request; the main loop looks for it.
  QTimer interrupt_watch;
  QObject::connect(&interrupt_watch, &QTimer::timeout, [&Form1] {
    if (platform::InterruptRequested() != platform::InterruptKind::kNone) Form1.CloseOnInterrupt();
  });
  interrupt_watch.start(kInterruptWatchMs);
  const int loop_code = qt_ui.RunMainLoop();
  const int code = loop_code != 0 ? loop_code : Form1.ExitCode();
  const platform::InterruptKind interrupt = platform::InterruptRequested();
  return interrupt == platform::InterruptKind::kNone ? code : platform::InterruptExitStatus(interrupt);
}

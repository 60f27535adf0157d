// impvnd: the vendor import window program.
//
// Start-up, in this order, all on the window thread: the start-up folders and
// the user's number format; the utilities' initialisation (the single-run
// guard ends the program with exit code 0 while another program holds
// "scpbat32.dat", after an error box saying so; the company list folder and
// its redirect); the report work
// folder; the test for an installation folder (app/InstallationFolder.h: out
// of one, an error box says how to start it right and the program ends with
// exit code 0); then the application object and the main window, whose creation
// runs the company selection and opens the company's files. The program ends
// when the main window closes (exit code 0, or 4 after an import ended by a
// No to the lock question and 3 after one ended by a failure report).
//
// A request to end the program (an interrupt, a request to terminate, a
// hang-up at the end of the session) is looked for every kInterruptWatchMs by
// whichever event loop runs: the main window's or that of a box or dialog
// open at the time (the company selection, the recovery dialog, the guard's
// error box). During the import the run stops between two rows itself and
// then closes the window. Otherwise the end of the application is requested
// (every box and dialog answers "cancel" from then on without being shown),
// the boxes and dialogs open now close as by "Cancel", and the main window,
// when it is up, closes as by "Exit", so that every file is written back. The
// exit status is then 128 + the signal's number.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <iostream>

#include "app/RecoveryDeclined.h"
#include "app/InstallationFolder.h"
#include "app/ReportFolder.h"
#include "app/qt/impvndmain.h"
#include "company/CompanySelectionRules.h"
#include "company/StartupSequence.h"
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

// How often the event loops look for a request to end the program.
constexpr int kInterruptWatchMs = 200;

// The main window once it is shown, nullptr before: while it is being created
// its company session is being opened and must not be closed under it.
app::TForm1* g_shown_main_window = nullptr;

void EndOnInterrupt() {
  if (platform::InterruptRequested() == platform::InterruptKind::kNone) return;
  if (g_shown_main_window != nullptr && g_shown_main_window->Importing()) return;
  ui::RequestApplicationEnd();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog != nullptr && dialog->isVisible()) dialog->reject();
  }
  if (g_shown_main_window != nullptr) g_shown_main_window->CloseOnInterrupt();
}

// The exit status of a program that ends with `code`: 128 + the signal's
// number after a request to end it.
int EndStatus(int code) {
  const platform::InterruptKind interrupt = platform::InterruptRequested();
  return interrupt == platform::InterruptKind::kNone ? code : platform::InterruptExitStatus(interrupt);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerInformationRequest(argc, argv)) return *answered;
  platform::InstallInterruptHandler();
  config::ResolveStartupFolders();
  config::SetUserLocale();
  const bool may_start = company::RunUtilitiesStartup();
  if (may_start) app::PrepareReportFolder();

  QApplication application(argc, argv);
  // The main window's close ends the program (after the last box of an
  // import that a No or a failure report ended), not the last window shown.
  QApplication::setQuitOnLastWindowClosed(false);
  ui::QtUi qt_ui(app::TellingNo(filer::ShowRecoveryDialog));
  ui::ScopedUi installed(qt_ui);
  // The handler only records a request; the event loops look for it.
  QTimer interrupt_watch;
  QObject::connect(&interrupt_watch, &QTimer::timeout, EndOnInterrupt);
  interrupt_watch.start(kInterruptWatchMs);
  if (!may_start) {
    ui::ShowError(ui::GuardHeldText());
    return EndStatus(0);
  }
  // Outside an installation folder the company dialog would write a new
  // company list there: the program says so and ends instead.
  if (!app::CheckInstallationFolder()) return EndStatus(0);
  app::TForm1 Form1;
  qt_ui.SetMainWindowCloser([&Form1] { Form1.close(); });
  switch (Form1.FormCreate(ChooseCompany)) {
    case app::TForm1::Start::kReady:
      break;
    case app::TForm1::Start::kExit:
    case app::TForm1::Start::kClosed:
      return EndStatus(0);
  }
  if (platform::InterruptRequested() != platform::InterruptKind::kNone) {
    Form1.CloseOnInterrupt();  // the company's files are open: they are written back as by "Exit"
    return EndStatus(0);
  }
  // Set again: a repair at the start may have closed the window once.
  qt_ui.SetMainWindowCloser([&Form1] { Form1.close(); });
  Form1.SetCompanyName(company::SelectedName());
  ui::CentreOnScreen(Form1);
  Form1.show();
  g_shown_main_window = &Form1;
  const int loop_code = qt_ui.RunMainLoop();
  g_shown_main_window = nullptr;
  return EndStatus(loop_code != 0 ? loop_code : Form1.ExitCode());
}

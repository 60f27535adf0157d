// impvnd: the vendor import window program.
//
// Start-up, in this order, all on the window thread: the start-up folders and
// the user's number format; the utilities' initialisation (the single-run
// guard ends the program with exit code 0 while another program holds
// "scpbat32.dat", after an error box saying so; the company list folder and
// its redirect); the report work
// folder; then the application object and the main window, whose creation
// runs the company selection and opens the company's files. The program ends
// when the main window closes. A request to terminate or a hang-up (the end
// of the session) closes the main window as "Exit" does, or, during the
// import, stops it between two rows first; the exit status is then 128 + the
// signal's number.
#include <QApplication>
#include <QTimer>

#include "app/ReportFolder.h"
#include "app/qt/impvndmain.h"
#include "company/CompanySelectionRules.h"
#include "company/UtilitiesStartup.h"
#include "company/qt/QX_OpenCompany.h"
#include "config/StartupFolders.h"
#include "filer/qt/QX_FixRecov.h"
#include "ui/StartupUtilities.h"
#include "ui/qt/FormParts.h"
#include "ui/Messages.h"
#include "platform/interrupt.h"
#include "ui/qt/QtUi.h"

namespace {

std::optional<std::string> ChooseCompany() {
  if (!company::RunCompanySelection()) return std::nullopt;
  return company::SelectedDir();
}

}  // namespace

// How often the main loop looks for a request to end the program.
constexpr int kInterruptWatchMs = 200;

int main(int argc, char** argv) {
  platform::InstallInterruptHandler();
  config::ResolveStartupFolders();
  config::SetUserLocale();
  const bool may_start = company::RunUtilitiesStartup();
  if (may_start) app::PrepareReportFolder();

  QApplication application(argc, argv);
  ui::QtUi qt_ui(filer::ShowRecoveryDialog);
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
  ui::CentreOnScreen(Form1);
  Form1.show();
  // The handler only records a request; the main loop looks for it.
  QTimer interrupt_watch;
  QObject::connect(&interrupt_watch, &QTimer::timeout, [&Form1] {
    if (platform::InterruptRequested() != platform::InterruptKind::kNone) Form1.CloseOnInterrupt();
  });
  interrupt_watch.start(kInterruptWatchMs);
  const int code = qt_ui.RunMainLoop();
  const platform::InterruptKind interrupt = platform::InterruptRequested();
  return interrupt == platform::InterruptKind::kNone ? code : platform::InterruptExitStatus(interrupt);
}

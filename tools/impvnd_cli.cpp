// impvnd-cli: the vendor import without windows.
//
//   impvnd-cli import [--dry-run] COMPANY_DIR SHEET [--report FILE] [--yes] [--restore-saved]
//   impvnd-cli repair COMPANY_DIR       (tools/repair_command.h)
//
// Runs the window program's start-up without the company dialog (start-up
// folders and settings, the single-run guard, the change into COMPANY_DIR,
// the test for "APINFO.DAT", the engine in network mode with 500 page
// buffers, save mode and the flush after each add off, every accounting file
// opened with its recovery checks), imports the sheet as the "Import" button
// does, closes everything and prints what the window program never shows:
// how many rows were read, added and skipped, and why.
//
// The sheet is loaded and checked before anything in the company directory
// is opened, so a rejected sheet writes nothing to any file. Messages go to
// standard error in UTF-8; questions are answered No unless --yes is given
// (the lock question) or --restore-saved (the recovery of files left by an
// interrupted repair). --report writes what happened to every row
// (app/ImportReport.h); --dry-run tells what an import would do now without
// changing any file of the company (app/DryRun.h). A large sheet's progress
// goes to standard error when that is a terminal.
//
// Ctrl+C, a request to terminate and a hang-up are honoured between two rows:
// the row in hand is finished, every file is closed and written back as at a
// normal end, the summary tells the rows not reached, and the exit status is
// 128 + the signal's number. Further signals during the close are ignored.
#include <iostream>
#include <string>
#include <vector>

#include "app/CompanySession.h"
#include "app/SheetGrid.h"
#include "app/SheetLoading.h"
#include "app/DryRun.h"
#include "app/ImportReport.h"
#include "company/UtilitiesStartup.h"
#include "tools/cli_progress.h"
#include "app/VendorImport.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "filer/MyFiler.h"
#include "isam/status.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/text.h"
#include "tools/repair_command.h"
#include "ui/ConsoleUi.h"
#include "ui/Messages.h"

namespace {

enum ExitCode : int {
  kDone = 0,
  kSheetRejected = 1,
  kCompanyUnusable = 2,
  kEngineFailure = 3,
  kEndedByNo = 4,
  kReportNotWritten = 5
};

constexpr const char* kUsage =
    "usage: impvnd-cli import [--dry-run] COMPANY_DIR SHEET [--report FILE] [--yes]\n"
    "                         [--restore-saved]\n"
    "       impvnd-cli repair COMPANY_DIR\n"
    "\n"
    "Imports the vendors of SHEET (comma-separated, code page 874, UTF-8 or UTF-16,\n"
    "the header row naming the vendor code, name and type in columns 0, 1 and 7, at\n"
    "least 12 columns) into the accounts-payable files of the company in COMPANY_DIR,\n"
    "as the window program's \"Import\" does, and prints a summary of the rows.\n"
    "\n"
    "  --dry-run        change no file of the company: tell what an import would\n"
    "                   do now\n"
    "  --report FILE    write what happened to every row to FILE (CSV, UTF-8):\n"
    "                   columns row, code, name, outcome, record, detail\n"
    "  --yes            answer Yes to the lock question (go on waiting when\n"
    "                   another program has held a file for 20 seconds; a lock\n"
    "                   still held after another 20 seconds ends with exit code 3);\n"
    "                   without it: No\n"
    "  --restore-saved  answer Yes to the recovery question: move the files left\n"
    "                   by an interrupted repair (.SAV, .IX~) back in place of the\n"
    "                   data and index files; without it: No. A restored pair that\n"
    "                   does not fit together is refused (exit code 3)\n"
    "\n"
    "exit codes:\n"
    "  0  done\n"
    "  1  sheet rejected (unreadable, wrong header, or a non-number in column 12\n"
    "     of a row to add: the rows before it stay added)\n"
    "  2  company directory unusable (missing, no \"APINFO.DAT\"), or another\n"
    "     program of the suite holds the single-run guard\n"
    "  3  engine failure (a file could not be opened, created or changed: the\n"
    "     run stops at the row that failed, the rows before it stay added)\n"
    "  4  ended by a No (recovery of repair files, or a lock conflict)\n"
    "  5  the report could not be written (the import itself has run)\n"
    "  128 + n  ended by signal n (130 Ctrl+C, 143 terminate, 129 hang-up) after\n"
    "     closing every file; the summary tells the rows not reached\n"
    "\n"
    "repair rebuilds the vendor file APFILE01 from its data file (after an import\n"
    "stopped with 10010: in-use mark set, or an unsound index), keeping every\n"
    "record; only while no other program uses it. Exit codes 0 done, 2 as above,\n"
    "3 refused or failed.\n";

struct Arguments {
  std::string company_dir;
  std::string sheet;
  std::string report;  // empty: no report
  bool yes = false;
  bool dry_run = false;
  bool restore_saved = false;
};

bool ParseArguments(const std::vector<std::string>& args, Arguments& out) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--yes") {
      out.yes = true;
    } else if (a == "--dry-run") {
      out.dry_run = true;
    } else if (a == "--report") {
      if (++i == args.size() || args[i].empty()) return false;
      out.report = args[i];
    } else if (a == "--restore-saved") {
      out.restore_saved = true;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 3 || positional[0] != "import") return false;
  out.company_dir = positional[1];
  out.sheet = positional[2];
  return true;
}

std::string Absolute(const std::string& path) {
  if (platform::IsAbsolutePath(path)) return path;
  return platform::CurrentDirectory() + platform::kSeparator + path;
}

void Report(const std::string& cp874_text) { std::cerr << platform::Cp874ToUtf8(cp874_text) << std::endl; }

int LoadSheet(const std::string& path, app::SheetGrid& grid) {
  const app::SheetLoadResult loaded = app::LoadVendorSheet(grid, path);
  switch (loaded.kind) {
    case app::SheetLoadResult::Kind::kAccepted:
      return kDone;
    case app::SheetLoadResult::Kind::kUnreadable:
      Report(loaded.message);
      return kSheetRejected;
    case app::SheetLoadResult::Kind::kRefused:
      ui::ShowError(loaded.message);
      return kSheetRejected;
  }
  return kSheetRejected;
}

// The engine reports a file that another program holds without sharing as a
// lock (10355), which the lock question does not name. After a No, the files
// of the fileblock in hand are tried once more to tell which one it is.
void ReportFilesHeldWithoutSharing() {
  const std::string base = FilerOperationFileBlock();
  if (base.empty()) return;
  for (const char* extension : {".DAT", ".IX", ".DIA"}) {
    const std::string file = base + extension;
    platform::FileHandle probe = platform::kNoHandle;
    const std::uint32_t e = platform::files().Open(file, platform::Access::kReadOnly, platform::Share::kShared, probe);
    if (e == platform::kOk) platform::files().Close(probe);
    if (e == platform::kSharingViolation) Report(file + ": another program holds this file and shares it with nobody");
  }
}

int StopCode() {
  if (LastFilerStop() != FilerStop::kDeclined) return kEngineFailure;
  ReportFilesHeldWithoutSharing();
  return kEndedByNo;
}

int OpenCompany(const std::string& dir) {
  switch (app::OpenCompanySession(dir)) {
    case app::SessionStart::kReady:
      return kDone;
    case app::SessionStart::kCannotEnter:
      Report("Cannot enter the company directory " + dir);
      return kCompanyUnusable;
    case app::SessionStart::kNoApInfo:
      return kCompanyUnusable;
    case app::SessionStart::kEnded:
      return StopCode();
    case app::SessionStart::kRecoveryDeclined:
      return kEndedByNo;
  }
  return kEngineFailure;
}

// Runs the rows into `store`, with progress on standard error for a large
// sheet when that is a terminal. Returns kDone or kSheetRejected (a column-12
// stop); ui::OperationEnded passes on.
int RunRows(const app::SheetGrid& grid, app::VendorStore& store, app::ImportLog& log) {
  CliProgress progress(grid.RowCount() - 1);
  try {
    app::ImportAllRows(grid, store, log, progress.Observer());
  } catch (const app::SheetNumberError& e) {
    progress.Finish();
    Report(std::string(e.what()) + "\n" + e.Detail());
    return kSheetRejected;
  }
  progress.Finish();
  return kDone;
}

int Import(const app::SheetGrid& grid, app::ImportLog& log) {
  app::VendorFileStore store;
  int code = kDone;
  try {
    code = RunRows(grid, store, log);
  } catch (const ui::OperationEnded&) {
    app::CloseCompanySession();
    return StopCode();
  }
  app::CloseCompanySession();
  return code;
}

int OpenDryRun(const std::string& dir, app::PredictedVendorStore& store) {
  switch (store.Open(dir)) {
    case app::DryRunStart::kReady:
      return kDone;
    case app::DryRunStart::kCannotEnter:
      Report("Cannot enter the company directory " + dir);
      return kCompanyUnusable;
    case app::DryRunStart::kNoApInfo:
      return kCompanyUnusable;
    case app::DryRunStart::kFailed:
      break;
  }
  ui::ShowError(std::to_string(store.failure_code()) + ": " + IsamErrorText(store.failure_code()));
  return kEngineFailure;
}

int DryRun(const app::SheetGrid& grid, app::PredictedVendorStore& store, app::ImportLog& log) {
  int code = kDone;
  try {
    code = RunRows(grid, store, log);
  } catch (const ui::OperationEnded&) {
    code = StopCode();
  }
  store.Close();
  return code;
}

void PrintSummary(const app::ImportCounts& c) {
  std::cout << "rows read: " << c.rows << "\n"
            << "vendors added: " << c.added << "\n"
            << "skipped, empty code: " << c.empty_code << "\n"
            << "skipped, code longer than 10 bytes: " << c.code_too_long << "\n"
            << "skipped, code already stored: " << c.known_code << "\n"
            << "refused by the engine: " << c.other_case << "\n";
  if (c.stop.reason != app::ImportStopReason::kNone) std::cout << "stopped at row: " << c.stop.row << "\n";
  std::cout << "rows not reached: " << c.not_reached << std::endl;
}

int RunImport(const Arguments& args) {
  config::ResolveStartupFolders();
  config::SetUserLocale();
  if (!company::RunUtilitiesStartup()) {
    Report("Another program of the suite holds scpbat32.dat; try again when it has ended.");
    return kCompanyUnusable;
  }
  config::ReadSettings();
  app::SheetGrid grid;
  // The report's name is taken before the change into the company directory.
  const std::string report = args.report.empty() ? std::string() : Absolute(args.report);
  if (const int code = LoadSheet(Absolute(args.sheet), grid)) return code;
  if (const platform::InterruptKind kind = platform::InterruptRequested(); kind != platform::InterruptKind::kNone)
    return platform::InterruptExitStatus(kind);
  app::ImportLog log;
  int code = kDone;
  if (args.dry_run) {
    app::PredictedVendorStore store;
    if (const int open = OpenDryRun(args.company_dir, store)) return open;
    code = DryRun(grid, store, log);
  } else {
    if (const int open = OpenCompany(args.company_dir)) return open;
    code = Import(grid, log);
  }
  PrintSummary(log.counts());
  const bool interrupted = log.counts().stop.reason == app::ImportStopReason::kInterrupted;
  if (interrupted) {
    Report("Interrupted: every file was closed; the rows from row " + std::to_string(log.counts().stop.row) +
           " on were not imported.");
  } else if (code == kDone) {
    const char* done = args.dry_run ? "ทดลองนำเข้าเสร็จแล้ว ไม่มีการเปลี่ยนแปลงแฟ้มข้อมูล" : "การทำงานเสร็จเรียบร้อยแล้ว";
    ui::ShowInformation(platform::Utf8ToCp874(done) + "\n" + app::ImportCountsText(log.counts(), args.dry_run));
  }
  if (!report.empty() && !app::WriteImportReport(report, grid, log, args.dry_run)) {
    Report("Cannot write the report " + report);
    if (code == kDone) code = kReportNotWritten;
  }
  if (interrupted) return platform::InterruptExitStatus(platform::InterruptRequested());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareConsoleOutput();
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return kDone;
  }
  if (!args.empty() && args[0] == "repair") return tools::RunRepairCommand({args.begin() + 1, args.end()});
  Arguments parsed;
  if (!ParseArguments(args, parsed)) {
    std::cerr << kUsage;
    return kSheetRejected;
  }
  platform::InstallInterruptHandler();
  ui::ConsoleUi console(parsed.yes, &std::cerr, parsed.restore_saved);
  ui::ScopedUi installed(console);
  try {
    return RunImport(parsed);
  } catch (const config::FileError& e) {
    Report(e.what());
    return kCompanyUnusable;
  }
}

// impvnd-cli: the vendor import without windows.
//
//   impvnd-cli import COMPANY_DIR SHEET [--yes]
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
// standard error in UTF-8; questions are answered No unless --yes is given.
#include <iostream>
#include <string>
#include <vector>

#include "app/CompanySession.h"
#include "app/SheetGrid.h"
#include "app/VendorImport.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "filer/MyFiler.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/ConsoleUi.h"
#include "ui/Messages.h"
#include "ui/StartupUtilities.h"

namespace {

enum ExitCode : int { kDone = 0, kSheetRejected = 1, kCompanyUnusable = 2, kEngineFailure = 3, kEndedByNo = 4 };

constexpr const char* kUsage =
    "usage: impvnd-cli import COMPANY_DIR SHEET [--yes]\n"
    "\n"
    "Imports the vendors of SHEET (comma-separated, code page 874, the header row\n"
    "naming the vendor code, name and type in columns 0, 1 and 7, at least 12\n"
    "columns) into the accounts-payable files of the company in COMPANY_DIR, as the\n"
    "window program's \"Import\" does, and prints a summary of the rows.\n"
    "\n"
    "  --yes   answer Yes to the questions (moving back files left by an interrupted\n"
    "          repair, going on after a long lock conflict); without it: No\n"
    "\n"
    "exit codes:\n"
    "  0  done\n"
    "  1  sheet rejected (unreadable, wrong header, or a non-number in column 12\n"
    "     of a row to add: the rows before it stay added)\n"
    "  2  company directory unusable (missing, no \"APINFO.DAT\"), or another\n"
    "     program of the suite holds the single-run guard\n"
    "  3  engine failure (a file could not be opened, created or changed: the\n"
    "     run stops at the row that failed, the rows before it stay added)\n"
    "  4  ended by a No (recovery of repair files, or a lock conflict)\n";

struct Arguments {
  std::string company_dir;
  std::string sheet;
  bool yes = false;
};

bool ParseArguments(const std::vector<std::string>& args, Arguments& out) {
  std::vector<std::string> positional;
  for (const std::string& a : args) {
    if (a == "--yes") {
      out.yes = true;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      positional.push_back(platform::Utf8ToCp874(a));
    }
  }
  if (positional.size() != 3 || positional[0] != "import") return false;
  out.company_dir = positional[1];
  out.sheet = positional[2];
  return true;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == platform::kSeparator) return path;
  return platform::CurrentDirectory() + platform::kSeparator + path;
}

void Report(const std::string& cp874_text) { std::cerr << platform::Cp874ToUtf8(cp874_text) << std::endl; }

int LoadSheet(const std::string& path, app::SheetGrid& grid) {
  try {
    grid.LoadFromFile(path);
  } catch (const app::SheetError& e) {
    Report(e.what());
    return kSheetRejected;
  }
  if (!app::SheetHeaderAccepted(grid)) {
    ui::ShowError("Can not load file.");
    return kSheetRejected;
  }
  return kDone;
}

int StopCode() { return LastFilerStop() == FilerStop::kDeclined ? kEndedByNo : kEngineFailure; }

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

int Import(const app::SheetGrid& grid, app::ImportCounts& counts) {
  int code = kDone;
  try {
    app::ImportAllRows(grid, counts);
  } catch (const app::SheetError& e) {
    Report(std::string(e.what()) + " (row " + std::to_string(counts.rows) + ")");
    code = kSheetRejected;
  } catch (const ui::OperationEnded&) {
    app::CloseCompanySession();
    return StopCode();
  }
  app::CloseCompanySession();
  return code;
}

void PrintSummary(const app::ImportCounts& c) {
  std::cout << "rows read: " << c.rows << "\n"
            << "vendors added: " << c.added << "\n"
            << "skipped, empty code: " << c.empty_code << "\n"
            << "skipped, code longer than 10 bytes: " << c.code_too_long << "\n"
            << "skipped, code already stored: " << c.known_code << "\n"
            << "refused by the engine: " << c.refused << std::endl;
  if (c.stop.reason == app::ImportStopReason::kNone) return;
  std::cout << "stopped at row: " << c.stop.row << "\n"
            << "rows not reached: " << c.not_reached << std::endl;
}

int RunImport(const Arguments& args) {
  config::ResolveStartupFolders();
  config::SetUserLocale();
  if (!ui::RunUtilitiesStartup()) {
    Report("Another program of the suite holds scpbat32.dat; try again when it has ended.");
    return kCompanyUnusable;
  }
  config::ReadSettings();
  app::SheetGrid grid;
  if (const int code = LoadSheet(Absolute(args.sheet), grid)) return code;
  if (const int code = OpenCompany(args.company_dir)) return code;
  app::ImportCounts counts;
  const int code = Import(grid, counts);
  PrintSummary(counts);
  if (code == kDone) ui::ShowInformation(platform::Utf8ToCp874("การทำงานเสร็จเรียบร้อยแล้ว"));
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return kDone;
  }
  Arguments parsed;
  if (!ParseArguments(args, parsed)) {
    std::cerr << kUsage;
    return kSheetRejected;
  }
  ui::ConsoleUi console(parsed.yes, &std::cerr);
  ui::ScopedUi installed(console);
  try {
    return RunImport(parsed);
  } catch (const config::FileError& e) {
    Report(e.what());
    return kCompanyUnusable;
  }
}

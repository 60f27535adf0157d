// impvnd-cli: the vendor import without windows.
//
//   impvnd-cli import [--dry-run] COMPANY_DIR SHEET [--report FILE] [--yes] [--restore-saved]
//   impvnd-cli repair COMPANY_DIR       (tools/repair_command.h)
//   impvnd-cli undo [--dry-run] COMPANY_DIR UNDO_FILE [--yes]   (tools/undo_command.h)
//   impvnd-cli template FILE            (app/SheetTemplate.h)
//   impvnd-cli --help | --version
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
//
// The program's own lines (help, usage errors, the summary, its errors) are in
// the user's language, Thai or English (ui/CommandLineTexts.h).
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/CompanySession.h"
#include "app/DataFolderGuard.h"
#include "app/SheetGrid.h"
#include "app/SheetLoading.h"
#include "app/SheetPreview.h"
#include "app/SheetTemplate.h"
#include "app/DryRun.h"
#include "app/ImportReport.h"
#include "app/ImportUndo.h"
#include "company/StartupSequence.h"
#include "tools/cli_progress.h"
#include "app/VendorImport.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "filer/MyFiler.h"
#include "isam/status.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/language.h"
#include "platform/text.h"
#include "tools/repair_command.h"
#include "tools/undo_command.h"
#include "ui/CommandLineTexts.h"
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

struct Arguments {
  std::string company_dir;
  std::string sheet;
  std::string report;  // empty: no report
  bool yes = false;
  bool dry_run = false;
  bool restore_saved = false;
};

using ui::cli::Say;
using ui::cli::Text;

// Reads the import's arguments into `out`. Returns the line that names the
// argument it could not use, or nothing when all were used.
std::string ParseArguments(const std::vector<std::string>& args, Arguments& out) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string shown = platform::Cp874ToUtf8(a);
#ifdef _WIN32
    // A quote is never part of a Windows name: what is left of a folder typed
    // with a backslash before its closing quote (platform/command_line.h).
    if (a.find('"') != std::string::npos) return Say(Text::kStrayQuote, {shown});
#endif
    if (a == "--yes") {
      out.yes = true;
    } else if (a == "--dry-run") {
      out.dry_run = true;
    } else if (a == "--report") {
      if (++i == args.size() || args[i].empty()) return Say(Text::kMissingValue, {shown});
      out.report = args[i];
    } else if (a == "--restore-saved") {
      out.restore_saved = true;
    } else if (!a.empty() && a[0] == '-') {
      return Say(Text::kUnknownOption, {shown});
    } else if (positional.empty() && a != "import") {
      return Say(Text::kUnknownCommand, {shown});
    } else if (positional.size() == 3) {
      return Say(Text::kUnexpectedArgument, {shown});
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 3) return Say(Text::kMissingArguments, {"import"});
  out.company_dir = positional[1];
  out.sheet = positional[2];
  return {};
}

std::string Absolute(const std::string& path) {
  if (platform::IsAbsolutePath(path)) return path;
  return platform::CurrentDirectory() + platform::kSeparator + path;
}

void Report(const std::string& cp874_text) { std::cerr << platform::Cp874ToUtf8(cp874_text) << std::endl; }

// One line of `text` naming a file or folder given as code page 874 text.
void Say(std::ostream& out, Text text, const std::string& cp874_name) {
  out << Say(text, {platform::Cp874ToUtf8(cp874_name)}) << std::endl;
}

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
    if (e == platform::kSharingViolation) Say(std::cerr, Text::kHeldWithoutSharing, file);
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
      Say(std::cerr, Text::kCannotEnterCompany, dir);
      return kCompanyUnusable;
    case app::SessionStart::kNoApInfo:
      return kCompanyUnusable;
    case app::SessionStart::kEnded:
      return app::FilesNotWrittenBack().empty() ? StopCode() : kEngineFailure;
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

// Where the undo record of an import goes, and the line that names it.
struct UndoTarget {
  std::vector<std::string> paths;  // tried in order (app/ImportUndo.h)
  std::string company_dir;         // full paths
  std::string sheet;
  std::string line;                // set by Import: the summary's line about it
};

// Writes the undo record of an import that added vendors.
void WriteUndoRecord(app::UndoCapture& capture, const app::SheetGrid& grid, const app::ImportLog& log,
                     UndoTarget& undo) {
  if (log.counts().added == 0) return;
  std::string problem;
  const std::string written = capture.WriteRecord(undo.paths, undo.company_dir, undo.sheet, grid, log, problem);
  undo.line = written.empty() ? Say(Text::kUndoRecordNotWritten, {platform::Cp874ToUtf8(problem)})
                              : Say(Text::kUndoRecordWritten, {platform::Cp874ToUtf8(written)});
}

// A file the close could not write back (each was named in an error line)
// is an engine failure, whatever else ended the run.
int Import(const app::SheetGrid& grid, app::ImportLog& log, UndoTarget& undo) {
  app::VendorFileStore store;
  app::UndoCapture capture;  // from here the first images of what the rows overwrite are kept
  int code = kDone;
  try {
    code = RunRows(grid, store, log);
  } catch (const ui::OperationEnded&) {
    code = StopCode();
  }
  // Once, whatever ended the rows: the files are written back before the
  // undo record is made from what they hold.
  app::CloseCompanySession();
  WriteUndoRecord(capture, grid, log, undo);
  if (!app::FilesNotWrittenBack().empty()) return kEngineFailure;
  return code;
}

int OpenDryRun(const std::string& dir, app::PredictedVendorStore& store) {
  switch (store.Open(dir)) {
    case app::DryRunStart::kReady:
      return kDone;
    case app::DryRunStart::kCannotEnter:
      Say(std::cerr, Text::kCannotEnterCompany, dir);
      return kCompanyUnusable;
    case app::DryRunStart::kNoApInfo:
      return kCompanyUnusable;
    case app::DryRunStart::kFailed:
      break;
  }
  // What the import would meet at the same open.
  ui::ShowError(std::to_string(store.failure_code()) + ": " + IsamErrorText(store.failure_code()));
  if (!store.failure_name().empty()) {
    std::cerr << Say(Text::kDryRunRefused, {platform::Cp874ToUtf8(store.failure_name()),
                                            std::to_string(store.failure_code())})
              << std::endl;
  }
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

void PrintCount(Text label, std::int64_t n) { std::cout << Say(label) << ": " << n << "\n"; }

// The summary's field names are read by scripts: a dry run keeps them and
// says first that nothing was written.
void PrintSummary(const app::ImportCounts& c, bool dry_run) {
  if (dry_run) std::cout << Say(Text::kDryRunSummary) << "\n";
  PrintCount(Text::kSummaryRows, c.rows);
  PrintCount(Text::kSummaryAdded, c.added);
  PrintCount(Text::kSummaryEmptyCode, c.empty_code);
  PrintCount(Text::kSummaryCodeTooLong, c.code_too_long);
  if (c.control_character > 0) PrintCount(Text::kSummaryControlCharacter, c.control_character);
  PrintCount(Text::kSummaryKnownCode, c.known_code);
  PrintCount(Text::kSummaryRefused, c.other_case);
  // Rows as the spreadsheet numbers them (the header line is row 1), as the
  // report and the error lines name them.
  if (c.stop.reason != app::ImportStopReason::kNone) PrintCount(Text::kSummaryStoppedAt, app::UserRowNumber(c.stop.row));
  PrintCount(Text::kSummaryNotReached, c.not_reached);
  std::cout << std::flush;
}

// A cell and what it holds, for a warning line: K2 "5/1/2024" -> 05/01/67.
std::string ExampleOf(const app::SheetExample& e) {
  std::string text = app::CellName(e.col, e.row) + " \"" + platform::Cp874ToUtf8(e.text) + "\"";
  const bool plain = std::all_of(e.stored.begin(), e.stored.end(), [](char c) { return c > 0x20 && c < 0x7F; });
  if (!e.stored.empty() && plain) text += " -> " + e.stored;
  return text;
}

std::string HeaderList(const app::SheetGrid& grid, const std::vector<int>& cols) {
  std::string list;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (i == 6) return list + ", ...";
    list += (i == 0 ? "" : ", ") + app::CellName(cols[i], 0) + " \"" + platform::Cp874ToUtf8(grid.Cell(cols[i], 0)) + "\"";
  }
  return list;
}

// The warnings of app/SheetPreview.h, on standard error after the summary.
void PrintWarnings(const app::SheetGrid& grid, const app::SheetWarnings& w) {
  std::vector<std::string> lines;
  const auto headers = [&](Text text, const std::vector<int>& cols) {
    if (!cols.empty()) lines.push_back(Say(text, {std::to_string(cols.size()), HeaderList(grid, cols)}));
  };
  const auto counted = [&](Text text, const app::SheetCount& c) {
    if (c.count > 0) lines.push_back(Say(text, {std::to_string(c.count), ExampleOf(c.example)}));
  };
  headers(Text::kWarnPartialHeaders, w.partial_headers);
  headers(Text::kWarnMisplacedHeaders, w.misplaced_headers);
  headers(Text::kWarnForeignHeaders, w.foreign_headers);
  if (w.extra_columns > 0) lines.push_back(Say(Text::kWarnExtraColumns, {std::to_string(w.extra_columns)}));
  counted(Text::kWarnDatesRead, w.dates_read);
  counted(Text::kWarnDatesOther, w.dates_other);
  counted(Text::kWarnDatesFarYear, w.dates_far_year);
  counted(Text::kWarnDigitCodes, w.digit_codes);
  counted(Text::kWarnRewrittenNumbers, w.rewritten_numbers);
  if (lines.empty()) return;
  std::cerr << Say(Text::kSheetWarnings) << "\n";
  for (const std::string& line : lines) std::cerr << line << "\n";
  std::cerr << std::flush;
}

// A header row unlike the template's: the warnings first, then the question
// (answered by --yes). A dry run only tells.
bool LayoutAccepted(const app::SheetGrid& grid, const app::SheetWarnings& w, bool dry_run) {
  if (!w.LayoutDoubtful() || dry_run) return true;
  PrintWarnings(grid, w);
  return ui::AskQuestion(ui::kQuestionWarning, platform::Utf8ToCp874(Say(Text::kLayoutQuestion)));
}

int RunImport(const Arguments& args) {
  config::ResolveStartupFolders();
  config::SetUserLocale();
  if (!company::RunUtilitiesStartup()) {
    std::cerr << Say(Text::kGuardHeld) << std::endl;
    return kCompanyUnusable;
  }
  config::ReadSettings();
  app::SheetGrid grid;
  // Names are made full before the change into the company directory.
  const std::string sheet = Absolute(args.sheet);
  if (const int code = LoadSheet(sheet, grid)) return code;
  const app::SheetWarnings warnings = app::FindSheetWarnings(grid);
  if (!LayoutAccepted(grid, warnings, args.dry_run)) return kEndedByNo;
  if (const platform::InterruptKind kind = platform::InterruptRequested(); kind != platform::InterruptKind::kNone)
    return platform::InterruptExitStatus(kind);
  // The report's target is judged, and its temporary file made, before the
  // company is opened: a refused report stops the run before it writes.
  app::ReportWriter report;
  if (!args.report.empty()) {
    const app::ReportRules rules{sheet, Absolute(args.company_dir), true};
    if (report.Prepare(Absolute(args.report), rules) != app::ReportWriter::Result::kOk) {
      Report(report.problem());
      return kReportNotWritten;
    }
  }
  app::ImportLog log;
  int code = kDone;
  UndoTarget undo{app::UndoRecordPaths(args.report.empty() ? std::string() : Absolute(args.report), sheet,
                                       Absolute(args.company_dir), config::paths().TempDir, platform::LocalTimeNow()),
                  Absolute(args.company_dir), sheet, {}};
  if (args.dry_run) {
    app::PredictedVendorStore store;
    if (const int open = OpenDryRun(args.company_dir, store)) return open;
    code = DryRun(grid, store, log);
  } else {
    if (const int open = OpenCompany(args.company_dir)) return open;
    code = Import(grid, log, undo);
  }
  PrintSummary(log.counts(), args.dry_run);
  if (!warnings.LayoutDoubtful() || args.dry_run) PrintWarnings(grid, warnings);  // else told before the question
  // The report first: "done" is said only when everything asked for was.
  if (report.prepared() && report.Finish(grid, log, args.dry_run) != app::ReportWriter::Result::kOk) {
    Report(report.problem());
    if (code == kDone) code = kReportNotWritten;
  }
  const bool interrupted = log.counts().stop.reason == app::ImportStopReason::kInterrupted;
  if (interrupted) {
    std::cerr << Say(Text::kInterrupted, {std::to_string(app::UserRowNumber(log.counts().stop.row))}) << std::endl;
  } else if (code == kDone) {
    const std::string done = Say(args.dry_run ? Text::kDryRunDone : Text::kImportDone);
    ui::ShowInformation(platform::Utf8ToCp874(done) + "\n" + app::ImportCountsText(log.counts(), args.dry_run) +
                        (undo.line.empty() ? std::string() : "\n" + platform::Utf8ToCp874(undo.line)));
    undo.line.clear();
  }
  // The undo record of an import that did not end as done is named on its own.
  if (!undo.line.empty()) std::cerr << undo.line << std::endl;
  if (interrupted && code != kEngineFailure) return platform::InterruptExitStatus(platform::InterruptRequested());
  return code;
}

// impvnd-cli template FILE: the sheet to start from (app/SheetTemplate.h).
int WriteTemplate(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    std::cerr << Say(Text::kMissingArguments, {"template"}) << "\n" << Say(Text::kUsageSeeHelp) << std::endl;
    return kSheetRejected;
  }
  const std::string path = Absolute(args[0]);
  const std::string shown = platform::Cp874ToUtf8(path);
  const std::string folder = platform::Cp874ToUtf8(app::FolderToOpen(path));
  switch (app::WriteVendorSheetTemplate(path)) {
    case app::TemplateWrite::kWritten:
      Say(std::cout, Text::kTemplateWritten, path);
      return kDone;
    case app::TemplateWrite::kExists:
      Say(std::cerr, Text::kTemplateExists, path);
      return kSheetRejected;
    case app::TemplateWrite::kNoFolder:
      std::cerr << Say(Text::kTemplateNoFolder, {shown, folder}) << std::endl;
      return kSheetRejected;
    case app::TemplateWrite::kDataFolder:
      std::cerr << Say(Text::kTemplateInDataFolder, {shown, folder}) << std::endl;
      return kSheetRejected;
    case app::TemplateWrite::kLink:
      Say(std::cerr, Text::kTemplateIsLink, path);
      return kSheetRejected;
    case app::TemplateWrite::kFailed:
      break;
  }
  Say(std::cerr, Text::kTemplateNotWritten, path);
  return kSheetRejected;
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareConsoleOutput();
  // The reasons the logic gives follow the user's language too.
  platform::SetTextLanguage(ui::cli::UserLanguage() == ui::cli::Language::kThai ? platform::Language::kThai
                                                                                 : platform::Language::kEnglish);
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "/?")) {
    std::cout << Say(Text::kCliHelp);
    return kDone;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << ui::cli::VersionLine("impvnd-cli") << std::endl;
    return kDone;
  }
  if (!args.empty() && args[0] == "repair") return tools::RunRepairCommand({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "undo") {
    platform::InstallInterruptHandler();
    return tools::RunUndoCommand({args.begin() + 1, args.end()});
  }
  if (!args.empty() && args[0] == "template") return WriteTemplate({args.begin() + 1, args.end()});
  Arguments parsed;
  if (const std::string wrong = ParseArguments(args, parsed); !wrong.empty()) {
    std::cerr << wrong << "\n" << Say(Text::kUsageSeeHelp) << std::endl;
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

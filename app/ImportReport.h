// The per-row report of an import (or of a dry run): a CSV file a
// spreadsheet program opens with its Thai intact.
//
// FORMAT
//   - UTF-8, beginning with the byte-order mark EF BB BF;
//   - fields separated by commas, lines ended by CR LF;
//   - a field holding a comma, a double quote, a CR or a LF is enclosed in
//     double quotes, a double quote inside it doubled; other fields as they are;
//   - a header row, then one line per data row of the sheet, in sheet order:
//
//     column   holds
//     row      the row's number as a spreadsheet program shows the sheet
//              (the header line is row 1, the first data row 2)
//     code     column 0 of the row as it stands in the sheet
//     name     column 1 of the row as it stands in the sheet
//     outcome  added, empty-code, code-too-long, control-character,
//              already-stored, other-case-stored, not-a-number, not-reached
//              or refused
//     record   the record number of an added vendor; empty otherwise and
//              in a dry run
//     detail   a Thai sentence for people (refused: the engine's status code
//              and text)
//
// Sheet texts are code page 874 and are written as UTF-8 (an undefined byte
// as U+FFFD).
//
// WHERE A REPORT MAY GO
//
// The report is the one file of the run that a user names, so it must never
// take the place of anything worth keeping. A target is refused when
//   - its folder does not exist;
//   - its folder is the company's data folder, or any folder holding the
//     files of a company (app/DataFolderGuard.h: compared by what the
//     folder is, not how it is spelt: another spelling, letter case, a link);
//   - it is itself a symbolic link, dangling or not (it may be made to point
//     elsewhere between the check and the write);
//   - it is the sheet (again by identity, so a hard or symbolic link too);
//   - it is a folder;
//   - it exists and is not an earlier report of this program (its first line
//     is the header row above, after the byte-order mark), or it exists at
//     all where only a new file may be made (the window program's name);
//   - it is an earlier report that may not be changed (read-only).
// Every other file the run opens exists and is no report, so the last rules
// keep the report off them too.
//
// The report is written whole under a temporary name beside the target
// ("<target>~" and eight hex digits, created new, never over a file),
// flushed, closed and only then moved into place: over an earlier report in
// one step, or to a name that must still be free. A failure removes the
// temporary file, the one file the writer created, and nothing else.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/ImportOutcome.h"
#include "app/SheetGrid.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace app {

// The files a report must keep away from.
struct ReportRules {
  std::string sheet;         // the sheet of the run; empty: none
  std::string company_dir;   // the company's data folder; empty: none
  bool may_replace_report = false;  // an earlier report at the target may be replaced
};

// The first bytes of every report: the byte-order mark and the header row.
inline constexpr std::string_view kReportHeader = "\xEF\xBB\xBF" "row,code,name,outcome,record,detail\r\n";

// One report from before the run to its end.
class ReportWriter {
 public:
  enum class Result {
    kOk,
    kRefused,    // the target breaks a rule above: nothing was written
    kNameTaken,  // a new file was to be made and the name is taken
    kFailed,     // the temporary file could not be made, written or moved
  };

  ReportWriter() = default;
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Checks `target` against the rules and creates the temporary file beside
  // it, before the run writes anything.
  Result Prepare(const std::string& target, const ReportRules& rules);
  // Writes the report into the temporary file and moves it into place; on any
  // failure the temporary file is removed and the target left as it was.
  // REQUIRES: Prepare returned kOk.
  Result Finish(const SheetGrid& grid, const ImportLog& log, bool predicted);

  bool prepared() const { return handle_ != platform::kNoHandle; }
  // Why the last step did not succeed, in one line (code page 874).
  const std::string& problem() const { return problem_; }

 private:
  Result Fail(Result result, std::string problem);
  void RemoveTemporary();

  std::string target_;
  ReportRules rules_;
  std::string temporary_;
  platform::FileHandle handle_ = platform::kNoHandle;
  std::string problem_;
};

// Why `target` may not take a report, in one line (code page 874); nullopt
// when it may. `taken` is set when the only fault is that the name exists.
std::optional<std::string> ReportTargetProblem(const std::string& target, const ReportRules& rules,
                                               bool* taken = nullptr);

// Writes a new report at `path` (a name not taken yet) as ReportWriter does.
bool WriteImportReport(const std::string& path, const SheetGrid& grid, const ImportLog& log, bool predicted);

// One CSV field as the report writes it (UTF-8 in, UTF-8 out).
std::string CsvField(std::string_view utf8);

// The report's name beside the sheet `sheet_path` (code page 874):
// "<sheet name without extension>-result-<yyyymmdd-hhmmss>.csv", with the
// local time `now` (platform::LocalTimeNow(), or a fixed time in tests).
std::string ReportPathBeside(const std::string& sheet_path, const platform::LocalClock& now);

// Where the window program writes the report: beside the sheet when that
// folder lets a new file be made there and is not the company's data folder
// `company_dir`, else the same name in `temp_dir`. A name already taken is
// never replaced: "-2", "-3" ... is added before ".csv" instead. Writes it;
// returns the path written, or empty when no place could be written.
std::string WriteReportBesideSheet(const std::string& sheet_path, const std::string& temp_dir, const platform::LocalClock& now,
                                   const SheetGrid& grid, const ImportLog& log, const std::string& company_dir = {});

}  // namespace app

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
//     outcome  added, empty-code, code-too-long, already-stored,
//              other-case-stored, not-a-number, not-reached or refused
//     record   the record number of an added vendor; empty otherwise and
//              in a dry run
//     detail   a Thai sentence for people (refused: the engine's status code
//              and text)
//
// Sheet texts are code page 874 and are written as UTF-8 (an undefined byte
// as U+FFFD).
#pragma once

#include <functional>
#include <string>

#include "app/ImportOutcome.h"
#include "app/SheetGrid.h"
#include "platform/environment.h"

namespace app {

// Writes the report to `path` (code page 874 name), replacing a file of that
// name. Returns false when it cannot be created or written; a file cut short
// is then deleted.
bool WriteImportReport(const std::string& path, const SheetGrid& grid, const ImportLog& log, bool predicted);

// One CSV field as the report writes it (UTF-8 in, UTF-8 out).
std::string CsvField(std::string_view utf8);

// The report's name beside the sheet `sheet_path` (code page 874):
// "<sheet name without extension>-result-<yyyymmdd-hhmmss>.csv", with the
// local time `now` (platform::LocalTimeNow(), or a fixed time in tests).
std::string ReportPathBeside(const std::string& sheet_path, const platform::LocalClock& now);

// Where the window program writes the report: beside the sheet when that
// folder lets a file be created there, else the same name in `temp_dir`.
// Writes it; returns the path written, or empty when neither place could be
// written.
std::string WriteReportBesideSheet(const std::string& sheet_path, const std::string& temp_dir, const platform::LocalClock& now,
                                   const SheetGrid& grid, const ImportLog& log);

}  // namespace app

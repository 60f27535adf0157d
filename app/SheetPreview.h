// What the sheet shows before it is imported: its first rows under the names
// of the fields they fill, and the warnings a careful reader would raise,
// each with its count. Toolkit-free: the question before writing (window
// programs), the command-line summary and the dry run use it.
//
// The warnings:
//   header row   (layout) a required header (columns A, B, H) that is only a
//                part of the required text ("รหัส" for "รหัสเจ้าหนี้"): the
//                header check lets it pass, yet the sheet was not made from
//                the template and its columns may stand in another order;
//                (layout) a header of another column that belongs to a
//                different column of the template; a header unlike its
//                column's template text (the columns are still taken by
//                position); columns past O (not imported).
//   dates        (columns K, N, O; app/SheetDates.h) cells not written
//                dd/mm/yy that are read as dates (what is stored); cells that
//                keep the old rule (today's date in K, nothing in N and O, or
//                an 8-byte text moved as it stands); two-digit years more than
//                30 years from this year's (a Christian-era year written as
//                two digits reads as 25yy).
//   codes        codes made only of digits (a spreadsheet drops leading
//                zeros: "0012" becomes "12"); codes or column I texts in the
//                form a spreadsheet gives a long number ("1.23457E+12": the
//                digits are lost); codes the company holds already (skipped).
// A layout warning makes No the default answer of the question.
//
// Rows are grid rows (the header 0); examples name them as a spreadsheet
// does (the header line is row 1).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/SheetGrid.h"

namespace app {

// One cell that shows a warning: where, its text, and what is stored.
struct SheetExample {
  int col = 0;
  int row = 0;         // grid row; 0: no example
  std::string text;    // the cell (code page 874)
  std::string stored;  // what is stored from it, as the suite shows it; may be empty
};

struct SheetCount {
  std::int64_t count = 0;
  SheetExample example;  // the first cell counted
  void Add(int col, int row, std::string_view text, std::string stored = {});
};

struct SheetWarnings {
  std::vector<int> partial_headers;    // columns 0, 1, 7
  std::vector<int> misplaced_headers;  // headers of another template column
  std::vector<int> foreign_headers;    // headers unlike the template's
  int extra_columns = 0;               // columns past 14
  SheetCount dates_read;               // not dd/mm/yy, read as dates
  SheetCount dates_other;              // the old rule
  SheetCount dates_far_year;           // a two-digit year far from this year
  SheetCount digit_codes;
  SheetCount rewritten_numbers;        // "1.23457E+12" in column 0 or 8
  SheetCount held_codes;               // stored already (distinct codes)
  bool held_looked_up = false;         // false: the company was not asked
  bool held_incomplete = false;        // a lookup could not be made (a lock held)

  bool LayoutDoubtful() const { return !partial_headers.empty() || !misplaced_headers.empty(); }
};

// Whether the company holds a code (upper-cased as key 1 stores it).
enum class CodeLookup { kStored, kNotStored, kUnknown };
using StoredCodeLookup = std::function<CodeLookup(std::string_view upper_code)>;

// One pass over the sheet; with `stored`, one lookup per distinct usable
// code (stopping at the first kUnknown). Today's date is datasets::Today().
SheetWarnings FindSheetWarnings(const SheetGrid& grid, const StoredCodeLookup& stored = nullptr);

// The template's header text of a column (code page 874); empty past 14.
std::string TemplateHeader(int col);

// A cell named as a spreadsheet does: column letter and row ("K2").
std::string CellName(int col, int row);

// The question's preview, code page 874 Thai lines each ending in "\n": the
// first data rows (at most `rows`) under the fields they fill, one line per
// column with the field's name, the sheet's header when it differs, and the
// cells (dates and amounts with what is stored).
std::string PreviewRowsText(const SheetGrid& grid, int rows = 3);

// One Thai line per warning with its count (code page 874, each ending in
// "\n"); empty when there is none.
std::string WarningLines(const SheetWarnings& warnings);

}  // namespace app

// The date cells of a vendor sheet (columns 10, 13 and 14) and the stored
// date ("yymmdd", the last two digits of the Buddhist-era year) each gives.
//
// Spreadsheet programs write a date cell in several ways; this is how each
// form is read:
//
//   form of the cell                 example      stored    kind
//   dd/mm/yy, 8 bytes, a real date   05/01/67     670105    kDisplayDate
//   d/m/yy, dd/m/yy, d/mm/yy         5/1/67       670105    kShortForm
//   d/m/yyyy, dd/mm/yyyy (any one-   5/1/2024     670105    kFourDigitYear
//   or two-digit day and month)      05/01/2567   670105
//   empty                            (nothing)    see below kEmpty
//   anything else                    2024-01-05   see below kOther
//
// Day and month are one or two digits, the year two or four, separated by
// "/"; the day must exist in that month of that year (29/02 only in a leap
// year) for the form to count as a date. A four-digit year of 2400 or more
// is a Buddhist-era year; a smaller one is a Christian-era year, and 543 is
// added. A two-digit year is the Buddhist-era one, as the suite writes it.
//
// Every other cell keeps the suite's own rule (datasets::ToStoredDate of a
// cell of exactly 8 bytes, its characters moved without being read: so an
// 8-byte "dd/mm/yy" that is no real date, "31/02/67", and a time "12:30:45"
// are stored as they always were; any other length: column 10 gets today's
// date and columns 13 and 14 are left empty). Such cells are kOther, which
// the preview before the import counts, naming what will be stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

struct SheetDate {
  enum class Kind { kEmpty, kDisplayDate, kShortForm, kFourDigitYear, kOther };
  Kind kind = Kind::kEmpty;
  // The stored form the cell gives; nullopt when the cell gives none (column
  // 10 then takes today's date, columns 13 and 14 stay empty). Empty cells
  // give nullopt too.
  std::optional<std::string> stored;
  // For a cell read as a date: its Buddhist-era year (four digits).
  int buddhist_year = 0;
};

// How a date cell is read (see above).
SheetDate ReadSheetDate(std::string_view cell);

// "dd/mm/yy" of a stored "yymmdd" (the way the suite shows it); a stored
// text of another length as it stands.
std::string ShownStoredDate(std::string_view stored);

}  // namespace app

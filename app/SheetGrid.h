// The sheet grid: the vendor sheet held as rows and columns of text, the
// check of its header row, and the grid's reading of a cell as a number.
//
// The grid is the main window's invisible `AdvStringGrid1` as plain data. It
// has no window and no Qt; one thread uses it.
//
// SHEET FORMAT (what LoadFromFile accepts)
//
//   - Any bytes. A sheet in code page 874 is taken as it stands: nothing is
//     decoded, re-encoded, trimmed or case-changed. A NUL byte is an ordinary
//     byte. A sheet in UTF-8 or UTF-16 (app/SheetEncoding.h tells how it is
//     recognised) is split into cells in its own encoding and every cell is
//     then converted to code page 874; a character that code page 874 cannot
//     hold refuses the whole sheet (SheetEncodingError, naming its row and
//     column). A BOM-less sheet that is well-formed UTF-8 but whose header
//     row, read as code page 874, is the vendor header stays code page 874.
//   - Fields are separated by commas; there is no other separator.
//   - A line ends at LF, at CR LF or at a CR alone (spreadsheet programs on
//     some systems end lines so); the line end is not part of any cell.
//   - Every line is one grid row, in file order, from row 0; a blank line is a
//     row with one empty cell. The last line needs no line end; a line end at
//     the very end of the file does not start another row. An empty file gives
//     no rows.
//   - A field that begins with a double quote (its very first byte: a space
//     before the quote makes the field unquoted) is quoted. Its text runs to
//     the next quote that is not doubled; inside it a doubled quote stands for
//     one quote, and commas and line ends are text, so one grid row may span
//     several lines of the file (a spreadsheet writes a cell holding a line
//     break this way; splitting it would turn the rest of the address into a
//     row of its own). Bytes between the closing quote and the next comma or
//     line end are added to the cell as they stand ("ab"cd gives abcd).
//   - A quoted field whose closing quote never comes before the end of the
//     file is read as unquoted instead: its opening quote is kept as a byte
//     and the field ends at the next comma or line end, so one stray quote
//     cannot swallow the rest of the sheet.
//   - In an unquoted field every byte is text, quotes included: a"b and a""b
//     are kept as they are.
//   - An empty field is an empty cell; a trailing comma adds one empty cell.
//
// The row count is the number of rows read. The column count is the largest
// number of fields in any row of the sheet loaded last (a narrow sheet must
// not pass the header check because a wider one was loaded before it). Cells
// beyond the end of a short row, and cells outside the grid, are empty.
//
// MEMORY LAYOUT
//
//   bytes_       every cell's text, unquoted, row after row, cell after cell,
//                with nothing between them.
//   cell_start_  one uint32 per cell plus one: cell k is
//                bytes_[cell_start_[k], cell_start_[k + 1]).
//   row_start_   one uint32 per row plus one: row r holds the cells
//                row_start_[r] .. row_start_[r + 1] - 1, so its field count is
//                the difference.
//
// A load reads the whole file into one buffer and unquotes it in place (a
// cell's text is never longer than its field), so its peak is the file size
// plus the offset tables, which are reserved once from a count of commas and
// line ends; the time is linear in the file size. Files from 2 GiB upwards
// are refused (int counts and uint32 offsets hold everything below that).
//
// ERRORS
//
// Every failure throws SheetError; what() is code page 874 text:
//   "Cannot open file " + name           the file cannot be opened for reading
//   "Cannot read file " + name           a read failed part-way
//   "Cannot load file " + name + ": larger than 2 GB"
//   "Cell does not contain a float value"  Floats of a cell that is no number
//                                          (SheetNumberError: the row and text)
//   a Thai sentence naming row and column  SheetEncodingError: a UTF-8 or UTF-16
//                                          sheet with a character code page 874
//                                          cannot hold, or with broken bytes
// A load that throws leaves the grid as it was.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/SheetEncoding.h"
#include "config/StartupFolders.h"

namespace app {

// The grid's own error; what() is code page 874 text. A file that could not
// be opened or read also keeps the system's error number (0 otherwise).
class SheetError : public std::runtime_error {
 public:
  explicit SheetError(const std::string& text, std::uint32_t system_code = 0)
      : std::runtime_error(text), system_code_(system_code) {}
  std::uint32_t system_code() const { return system_code_; }

 private:
  std::uint32_t system_code_;
};

// A UTF-8 or UTF-16 sheet that cannot be turned into code page 874; what() is
// the reason, a Thai sentence naming the row and column.
class SheetEncodingError : public SheetError {
 public:
  explicit SheetEncodingError(const std::string& reason) : SheetError(reason) {}
};

// Why a text is not read as a number (ReadSheetNumberChecked).
enum class NumberProblem {
  kNone,
  kNoDigit,               // no digit where the number should begin, or no number at all
  kGrouping,              // a thousands separator not between groups of three digits
  kSeparatorOrder,        // a thousands separator after the decimal separator
  kTwoDecimalSeparators,
  kForeignSeparator,      // a "." or "," that is neither of the format's separators
  kDigitsAfterNumber,     // more digits after a space ("12 345" with "," for thousands)
  kAmbiguous,             // the format is not the Thai one and the Thai one reads another number
  kOutOfRange,            // beyond the range of a double
};

struct NumberReading {
  double value = 0.0;
  NumberProblem problem = NumberProblem::kNone;
  bool ok() const { return problem == NumberProblem::kNone; }
};

// The reason as a short Thai phrase (code page 874); empty for kNone and
// for kNoDigit (the plain "is not a number" says it all).
std::string NumberProblemText(NumberProblem problem);

// A cell read as a number that is none. what() is the grid's own error text.
class SheetNumberError : public SheetError {
 public:
  SheetNumberError(int col, int row, std::string_view text, NumberProblem problem = NumberProblem::kNoDigit);
  int col() const { return col_; }
  int row() const { return row_; }
  const std::string& text() const { return text_; }
  NumberProblem problem() const { return problem_; }
  // A Thai line naming the row (as a spreadsheet shows it: the header line
  // is row 1), the column and the cell's text, and in parentheses the
  // reason when it is more than "no number".
  std::string Detail() const;

 private:
  int col_;
  int row_;
  std::string text_;
  NumberProblem problem_;
};

// A column as a spreadsheet program names it: 0 "A", 25 "Z", 26 "AA".
std::string SheetColumnName(int col);

class SheetGrid {
 public:
  SheetGrid() = default;

  // Empties every cell; the row and column counts stay.
  void Clear();

  // Replaces all cells by those of the sheet file `path` (code page 874
  // name, resolved against the current directory). Row count = rows read;
  // column count = the widest row.
  // Throws SheetError (see above); the grid is then unchanged.
  void LoadFromFile(const std::string& path);

  int RowCount() const { return row_count_; }
  int ColCount() const { return col_count_; }

  // The text of a cell; empty for any cell that holds nothing, including
  // negative or too large indices. The view is valid until the next Clear or
  // LoadFromFile.
  std::string_view Cell(int col, int row) const;

  // The cell read as a number with the user's separators
  // (config::UserLocale()), as ReadSheetNumberChecked describes.
  // Throws SheetNumberError (with the reason).
  double Floats(int col, int row) const;

  // The encoding the last load found (code page 874 before any load).
  SheetEncoding Encoding() const { return encoding_; }

 private:
  // Turns the cells of a UTF-8 sheet into code page 874, in place.
  // Throws SheetEncodingError.
  void ConvertCellsToCp874(SheetEncoding from);

  std::string bytes_;
  std::vector<std::uint32_t> cell_start_;
  std::vector<std::uint32_t> row_start_;
  int row_count_ = 0;
  int col_count_ = 0;
  SheetEncoding encoding_ = SheetEncoding::kCp874;
};

// The grid's reading of a cell text as a number. An amount must never be
// stored as another number than the one the sheet shows, whatever the
// workstation's separators: a text that could be read two ways is refused.
//   1. Spaces (and other bytes up to 0x20) at both ends are trimmed.
//   2. Before the first digit, a currency sign ($, the baht sign 0xDF, the
//      euro sign 0x80) and spaces are dropped; a minus or an opening
//      parenthesis there makes the number negative (both together still give
//      one minus); a plus is allowed. Any other byte there (a letter, say)
//      means the text is no number.
//   3. The number's body: digits, the decimal separator, the thousands
//      separator (a blank one only before a digit), and any "." or ",". When
//      both separators are the same byte it is the decimal one. The body is
//      refused (kForeignSeparator) when it holds a "." or "," that is
//      neither separator, (kTwoDecimalSeparators) a second decimal separator,
//      (kSeparatorOrder) a thousands separator after the decimal one, or
//      (kGrouping) thousands separators that do not stand between groups of
//      three digits (the first group one to three digits): "1,5", "1234,567"
//      and ",5" are no numbers with "," for thousands. The separators are
//      then dropped and the decimal one is the point.
//   4. After the body an exponent may follow (e or E, an optional sign,
//      digits). Reading then stops at the first byte that cannot continue
//      the number, so "12abc" reads 12 and "(12.5)" reads -12.5 (the closing
//      parenthesis is not required); but more digits after spaces ("12 34")
//      are refused (kDigitsAfterNumber).
//   5. Nothing left after steps 1 and 2, or a lone minus, reads 0 (an
//      accounting sheet shows zero as "-" or "$ -").
//   6. Otherwise, no digit at all (kNoDigit), or a value beyond the range of
//      a double (kOutOfRange), is no number.
//   7. With separators other than the Thai ones ("." decimal, ","
//      thousands), a text that steps 1 to 6 read with the Thai separators as
//      another number is refused (kAmbiguous): "1,234" and "1.500" are no
//      numbers on a workstation set to "," decimal, where "1234,5" reads
//      1234.5 and "1.234,5" 1234.5.
// So a text gives the same number under any separators, or it is refused
// under some of them. Zero is never negative.
NumberReading ReadSheetNumberChecked(std::string_view text, const config::UserNumberFormat& format);
// The same; a text that is no number throws SheetError("Cell does not
// contain a float value").
double ReadSheetNumber(std::string_view text, const config::UserNumberFormat& format);

// The header test of a loaded sheet, in this order, stopping at the first
// that fails: more than 11 columns; cell (0,0) occurs within "รหัสเจ้าหนี้";
// (1,0) within "ชื่อเจ้าหนี้/ร้านค้า"; (7,0) within "ประเภทเจ้าหนี้". "Occurs
// within" is a bytewise substring search of the non-empty cell text inside the
// required text (code page 874): a part of the required text passes, the text
// with anything more does not, an empty cell fails.
bool SheetHeaderAccepted(const SheetGrid& grid);

// The same test telling why a sheet is refused: empty when it passes, else one
// Thai line (code page 874), the second line under "Can not load file.":
// an empty file; a tab-separated file (fewer than 12 columns, the header
// line holding 11 tabs or more: how to save it as CSV); fewer than 12
// columns (with the count found); or the header
// cell that fails, its column and what it holds instead of the required text.
std::string SheetRefusalReason(const SheetGrid& grid);

}  // namespace app

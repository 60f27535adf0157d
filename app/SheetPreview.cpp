/*
 * Builds what the user reads before an import: PreviewRowsText shows the first data rows, and
 * WarningLines words the findings that FindSheetWarnings gathered. FindSheetWarnings checks the
 * header once, then the dates and codes of each data row, and last, when given a lookup, asks
 * which codes are stored already. Findings travel in SheetWarnings, where each SheetCount keeps a
 * total and its first example as copies, so they can be worded without the views into the grid.
 * Cell text is code page 874 already; the Thai literals here are UTF-8 and pass through Thai()
 * before the two are joined.
 */
#include "app/SheetPreview.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "app/ImportOutcome.h"
#include "app/SheetDates.h"
#include "app/SheetTemplate.h"
#include "config/StartupFolders.h"
#include "datasets/Conversions.h"
#include "platform/text.h"

namespace app {
namespace {

std::string Thai(const char* utf8) { return platform::Utf8ToCp874(utf8); }

// Columns A to O. Header checks and the preview index TemplateHeaders() up to this bound
// unchecked, so the template's header line must have at least this many fields.
constexpr int kImportedColumns = 15;
constexpr int kDateColumns[] = {10, 13, 14};
constexpr int kAmountColumn = 12;
constexpr int kShortTextColumn = 8;
constexpr std::size_t kLongestCode = 10;
// A two-digit year further than this from this year's is likely no
// Buddhist-era year.
constexpr int kFarYears = 30;
constexpr std::size_t kShownBytes = 24;
constexpr std::size_t kListedColumns = 6;

bool IsRequiredColumn(int col) { return col == 0 || col == 1 || col == 7; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Cuts by bytes, which cannot split a character because code page 874 uses one byte for each. A
// 30-byte text becomes its first 24 bytes and "...".
std::string Shown(std::string_view text) {
  if (text.size() <= kShownBytes) return std::string(text);
  return std::string(text.substr(0, kShownBytes)) + "...";
}

// The template's header line, split (code page 874).
const std::vector<std::string>& TemplateHeaders() {
  // Built on the first call and kept for the life of the program, so references to it and its
  // strings stay valid. The split is on plain commas, so a template header must not hold a quoted
  // comma.
  static const std::vector<std::string> headers = [] {
    const std::string bytes = VendorSheetTemplate();
    const std::string line = bytes.substr(0, bytes.find('\r'));
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = line.find(',', start);
      // At the last field comma is npos; the count is then larger than what is left, and substr
      // stops at the end of the line.
      out.push_back(line.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return out;
  }();
  return headers;
}

// The empty test matters because find("") succeeds at position 0, and a blank header would then
// match every column.
bool Contains(std::string_view whole, std::string_view part) {
  return !part.empty() && whole.find(part) != std::string_view::npos;
}

enum class HeaderFit { kFits, kPartial, kMisplaced, kForeign };

// The order of tests decides. The column's own text is tried before the others, so a fragment
// shared by several columns is not called misplaced where it belongs. A fragment counts as
// kPartial only in the required columns and fits elsewhere. For another column, a fragment of its
// text is enough, and for a required one so is its full text with more around it. A blank header
// ends as kForeign where the template has text.
HeaderFit FitOfHeader(int col, std::string_view header) {
  const std::vector<std::string>& t = TemplateHeaders();
  if (header == t[col]) return HeaderFit::kFits;
  if (Contains(t[col], header)) return IsRequiredColumn(col) ? HeaderFit::kPartial : HeaderFit::kFits;
  for (int other = 0; other < kImportedColumns; ++other) {
    if (other == col) continue;
    if (Contains(t[other], header) || (IsRequiredColumn(other) && Contains(header, t[other])))
      return HeaderFit::kMisplaced;
  }
  return HeaderFit::kForeign;
}

void CheckHeaders(const SheetGrid& grid, SheetWarnings& w) {
  const int columns = std::min(grid.ColCount(), kImportedColumns);
  for (int col = 0; col < columns; ++col) {
    switch (FitOfHeader(col, grid.Cell(col, 0))) {
      case HeaderFit::kFits: break;
      case HeaderFit::kPartial: w.partial_headers.push_back(col); break;
      case HeaderFit::kMisplaced: w.misplaced_headers.push_back(col); break;
      case HeaderFit::kForeign: w.foreign_headers.push_back(col); break;
    }
  }
  w.extra_columns = std::max(0, grid.ColCount() - kImportedColumns);
}

// Takes the two digits after "dd/mm/", so a date ending in "/67" gives 2567.
int ThisBuddhistYear() {
  const std::string today = datasets::TodayText();  // dd/mm/yy
  return 2500 + std::atoi(today.substr(6, 2).c_str());
}

// What a date cell of `col` stores, as the suite shows it.
std::string StoredDateShown(int col, const SheetDate& date) {
  if (date.stored) return ShownStoredDate(*date.stored);
  if (col == 10) return Thai("วันนี้ ") + datasets::TodayText();
  return Thai("ว่าง");
}

// Sorts each date cell by the kind ReadSheetDate finds. Empty cells raise no warning, not even in
// column K, where an empty cell takes today's date.
void CheckDates(const SheetGrid& grid, int row, int this_year, SheetWarnings& w) {
  for (const int col : kDateColumns) {
    const std::string_view cell = grid.Cell(col, row);
    const SheetDate date = ReadSheetDate(cell);
    switch (date.kind) {
      case SheetDate::Kind::kEmpty:
        break;
      case SheetDate::Kind::kOther:
        w.dates_other.Add(col, row, cell, StoredDateShown(col, date));
        break;
      case SheetDate::Kind::kShortForm:
        w.dates_read.Add(col, row, cell, StoredDateShown(col, date));
        // A short form also takes the year check, so one cell can count in both dates_read and
        // dates_far_year.
        [[fallthrough]];
      case SheetDate::Kind::kDisplayDate:
        // The limit itself passes: when this year is 2567, 2537 is 30 away and is not counted,
        // while 2536 is.
        if (std::abs(date.buddhist_year - this_year) > kFarYears)
          w.dates_far_year.Add(col, row, cell, Thai("พ.ศ. ") + std::to_string(date.buddhist_year));
        break;
      case SheetDate::Kind::kFourDigitYear:
        w.dates_read.Add(col, row, cell, StoredDateShown(col, date));
        break;
    }
  }
}

bool DigitsOnly(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// "1.23457E+12", "1E+15": how a spreadsheet shows a long number it holds.
bool ScientificForm(std::string_view text) {
  const std::size_t e = text.find_first_of("eE");
  // Needs a byte before the "e" and one after it; the second test also makes reading exponent[0]
  // below valid.
  if (e == std::string_view::npos || e == 0 || e + 2 > text.size()) return false;
  const std::string_view mantissa = text.substr(0, e);
  std::string_view exponent = text.substr(e + 1);
  if (exponent[0] == '+' || exponent[0] == '-') exponent.remove_prefix(1);
  // A sign with nothing after it, as in "1E+", leaves an empty exponent and fails here.
  if (!DigitsOnly(exponent)) return false;
  const std::size_t point = mantissa.find('.');
  if (point == std::string_view::npos) return DigitsOnly(mantissa);
  // Digits are needed on both sides of the point: "1.2E+5" passes, "1.E+5" and ".5E+3" do not.
  return DigitsOnly(mantissa.substr(0, point)) && DigitsOnly(mantissa.substr(point + 1));
}

// Decides which codes are worth a lookup: 1 to 10 bytes with no control characters. The cast to
// unsigned keeps Thai bytes, 0x80 and up, from comparing as negative where char is signed and so
// being taken for control characters.
bool UsableCode(std::string_view code) {
  return !code.empty() && code.size() <= kLongestCode &&
         std::none_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The two code warnings exclude each other, since the "E" of "1E+15" fails DigitsOnly.
void CheckCodes(const SheetGrid& grid, int row, SheetWarnings& w) {
  const std::string_view code = grid.Cell(0, row);
  if (DigitsOnly(code)) w.digit_codes.Add(0, row, code);
  if (ScientificForm(code)) w.rewritten_numbers.Add(0, row, code);
  const std::string_view short_text = grid.Cell(kShortTextColumn, row);
  if (ScientificForm(short_text)) w.rewritten_numbers.Add(kShortTextColumn, row, short_text);
}

void LookUpCodes(const SheetGrid& grid, const StoredCodeLookup& stored, SheetWarnings& w) {
  // Set before the first lookup, so it stays true when the loop stops early; held_incomplete tells
  // that case apart.
  w.held_looked_up = true;
  std::unordered_set<std::string> seen;
  for (int row = 1; row < grid.RowCount(); ++row) {
    const std::string_view code = grid.Cell(0, row);
    if (!UsableCode(code)) continue;
    std::string upper = datasets::UpperAscii(code);
    // Codes differing only in ASCII case are one code: after "ab1", a later "AB1" is neither
    // looked up nor counted again.
    if (!seen.insert(upper).second) continue;
    const CodeLookup found = stored(upper);
    // Gives up at once instead of asking for the remaining codes. Those already found stay in
    // held_codes, whose count is then only partial.
    if (found == CodeLookup::kUnknown) {
      w.held_incomplete = true;
      return;
    }
    if (found == CodeLookup::kStored) w.held_codes.Add(0, row, code);
  }
}

// "A, B, H" (at most a few, then "...").
std::string ColumnList(const std::vector<int>& cols, const SheetGrid* grid = nullptr) {
  std::string list;
  for (std::size_t i = 0; i < cols.size() && i < kListedColumns; ++i) {
    if (i != 0) list += ", ";
    list += SheetColumnName(cols[i]);
    if (grid != nullptr) list += " \"" + Shown(grid->Cell(cols[i], 0)) + "\"";
  }
  if (cols.size() > kListedColumns) list += ", ...";
  return list;
}

std::string ExampleText(const SheetExample& e) {
  std::string text = Thai("เช่น แถว ") + std::to_string(e.row + 1) + Thai(" คอลัมน์ ") + SheetColumnName(e.col) +
                     " \"" + Shown(e.text) + "\"";
  if (!e.stored.empty()) text += Thai(" บันทึกเป็น ") + e.stored;
  return text;
}

// what, unit and after are UTF-8 literals and are converted here; the example is code page 874
// already and must not go through Thai() again.
std::string CountedLine(const char* what, const SheetCount& c, const char* unit, const char* after = "") {
  return Thai("  ") + Thai(what) + " " + GroupedCount(c.count) + " " + Thai(unit) + " (" + ExampleText(c.example) +
         ")" + Thai(after) + "\n";
}

// The stored form a cell of `col` gives, for the preview ("" when it is the
// cell itself).
std::string StoredOfCell(int col, std::string_view cell) {
  if (std::find(std::begin(kDateColumns), std::end(kDateColumns), col) != std::end(kDateColumns)) {
    const SheetDate date = ReadSheetDate(cell);
    // An empty date cell stores nothing worth showing, except in column K (10), which goes on to
    // StoredDateShown and names today's date.
    if (date.kind == SheetDate::Kind::kEmpty && col != 10) return {};
    if (date.kind == SheetDate::Kind::kDisplayDate) return {};
    return StoredDateShown(col, date);
  }
  if (col == kAmountColumn && !cell.empty()) {
    const NumberReading reading = ReadSheetNumberChecked(cell, config::UserLocale());
    if (!reading.ok()) return Thai("ไม่ใช่ตัวเลข");
    char number[64];
    // Fifteen significant digits hide binary rounding noise. "1,234.50" read with "," for
    // thousands gives "1234.5" and is shown as a change, while a cell already reading "1234.5"
    // gives an empty result and no arrow.
    std::snprintf(number, sizeof number, "%.15g", reading.value);
    return cell == number ? std::string() : std::string(number);
  }
  return {};
}

std::string PreviewCell(int col, std::string_view cell) {
  std::string text = cell.empty() ? Thai("(ว่าง)") : "\"" + Shown(cell) + "\"";
  if (const std::string stored = StoredOfCell(col, cell); !stored.empty()) text += " -> " + stored;
  return text;
}

}  // namespace

void SheetCount::Add(int col, int row, std::string_view text, std::string stored) {
  // Only the first call fills the example; later ones just raise the count. The text is copied
  // because a grid view ends with the next Clear or LoadFromFile.
  if (count++ == 0) example = {col, row, std::string(text), std::move(stored)};
}

std::string TemplateHeader(int col) {
  const std::vector<std::string>& t = TemplateHeaders();
  return col >= 0 && col < static_cast<int>(t.size()) ? t[col] : std::string();
}

std::string CellName(int col, int row) { return SheetColumnName(col) + std::to_string(row + 1); }

SheetWarnings FindSheetWarnings(const SheetGrid& grid, const StoredCodeLookup& stored) {
  SheetWarnings w;
  // A grid without rows has no header to judge; the lookup is skipped too, so held_looked_up stays
  // false.
  if (grid.RowCount() == 0) return w;
  CheckHeaders(grid, w);
  const int this_year = ThisBuddhistYear();
  for (int row = 1; row < grid.RowCount(); ++row) {
    CheckDates(grid, row, this_year, w);
    CheckCodes(grid, row, w);
  }
  // An empty function, the default, means no company is asked.
  if (stored) LookUpCodes(grid, stored, w);
  return w;
}

std::string PreviewRowsText(const SheetGrid& grid, int rows) {
  // The header row is not data, so 3 grid rows with rows = 3 show 2, announced as rows 2-3. A
  // sheet with only a header, or none, gives an empty preview.
  const int shown = std::min(rows, grid.RowCount() - 1);
  if (shown <= 0) return {};
  std::string text = Thai("ข้อมูล ") + std::to_string(shown) + Thai(" แถวแรก (แถว 2");
  if (shown > 1) text += "-" + std::to_string(shown + 1);
  text += Thai(") จะบันทึกลงช่องดังนี้:\n");
  const int columns = std::min(grid.ColCount(), kImportedColumns);
  std::vector<int> empty;
  for (int col = 0; col < columns; ++col) {
    bool any = false;
    // A column blank in all the shown rows gets no line of its own; it is gathered for the single
    // closing line, though later rows may still fill it.
    for (int row = 1; row <= shown; ++row) any = any || !grid.Cell(col, row).empty();
    if (!any) {
      empty.push_back(col);
      continue;
    }
    const std::string& name = TemplateHeaders()[col];
    std::string line = "  " + SheetColumnName(col) + " " + name;
    // The sheet's own header is added only when it differs from the template's, so a shifted
    // column shows up beside its data.
    if (grid.Cell(col, 0) != name) line += Thai(" [หัวคอลัมน์ในแฟ้ม \"") + Shown(grid.Cell(col, 0)) + "\"]";
    line += ":";
    for (int row = 1; row <= shown; ++row) line += (row == 1 ? " " : " | ") + PreviewCell(col, grid.Cell(col, row));
    text += line + "\n";
  }
  if (!empty.empty()) {
    text += Thai("  ว่างในแถวเหล่านี้: ");
    for (std::size_t i = 0; i < empty.size(); ++i) text += (i == 0 ? "" : ", ") + SheetColumnName(empty[i]);
    // Column K is singled out because its blank cells still store a date.
    if (std::find(empty.begin(), empty.end(), 10) != empty.end()) text += Thai(" (คอลัมน์ K ที่ว่างจะได้วันที่วันนี้)");
    text += "\n";
  }
  return text;
}

// Layout findings come first, then dates, codes and stored codes. A finding with no hits adds
// nothing, so an empty result means no warnings.
std::string WarningLines(const SheetWarnings& w) {
  std::string text;
  if (!w.partial_headers.empty()) {
    text += Thai("  หัวคอลัมน์ที่เป็นเพียงส่วนหนึ่งของหัวคอลัมน์ในแม่แบบ ") + std::to_string(w.partial_headers.size()) +
            Thai(" คอลัมน์ (") + ColumnList(w.partial_headers) +
            Thai("): แฟ้มนี้อาจไม่ได้สร้างจากแม่แบบ และคอลัมน์อาจอยู่คนละที่ ข้อมูลจะบันทึกตามตำแหน่งคอลัมน์\n");
  }
  if (!w.misplaced_headers.empty()) {
    text += Thai("  หัวคอลัมน์ที่เป็นของคอลัมน์อื่นในแม่แบบ ") + std::to_string(w.misplaced_headers.size()) +
            Thai(" คอลัมน์ (") + ColumnList(w.misplaced_headers) + Thai("): คอลัมน์อาจอยู่ผิดที่\n");
  }
  if (!w.foreign_headers.empty()) {
    text += Thai("  หัวคอลัมน์ที่ไม่ตรงกับแม่แบบ ") + std::to_string(w.foreign_headers.size()) + Thai(" คอลัมน์ (") +
            ColumnList(w.foreign_headers) + Thai("): ข้อมูลจะบันทึกตามตำแหน่งคอลัมน์ ดูตัวอย่างข้างบน\n");
  }
  if (w.extra_columns > 0) {
    text += Thai("  คอลัมน์หลังคอลัมน์ O ") + std::to_string(w.extra_columns) + Thai(" คอลัมน์ จะไม่ถูกนำเข้า\n");
  }
  if (w.dates_read.count > 0) text += CountedLine("วันที่ที่ไม่ได้เขียนแบบ วว/ดด/ปป แต่อ่านเป็นวันที่ได้", w.dates_read, "ช่อง");
  if (w.dates_other.count > 0) {
    text += CountedLine("วันที่ที่อ่านไม่ได้", w.dates_other, "ช่อง",
                        ": คอลัมน์ K จะได้วันที่วันนี้ คอลัมน์ N, O จะว่าง ถ้าช่องยาว 8 ตัวอักษรจะย้ายตัวอักษรตามตำแหน่ง");
  }
  if (w.dates_far_year.count > 0) {
    text += CountedLine("วันที่ที่ปีห่างจากปีนี้เกิน 30 ปี", w.dates_far_year, "ช่อง",
                        ": ปี 2 หลักอ่านเป็น พ.ศ. 25xx ถ้าเป็นปี ค.ศ. ให้แก้เป็นปี 4 หลัก");
  }
  if (w.digit_codes.count > 0) {
    text += CountedLine("รหัสเจ้าหนี้ที่เป็นตัวเลขล้วน", w.digit_codes, "แถว",
                        ": โปรแกรมตารางคำนวณอาจตัดเลข 0 หน้ารหัสทิ้ง ตรวจกับข้อมูลต้นฉบับ");
  }
  if (w.rewritten_numbers.count > 0) {
    text += CountedLine("ข้อความที่โปรแกรมตารางคำนวณเปลี่ยนเป็นเลขยกกำลัง", w.rewritten_numbers, "ช่อง",
                        ": ตัวเลขเดิมหายไปแล้ว แก้ในแฟ้มเป็นข้อความก่อนนำเข้า");
  }
  // An unfinished lookup replaces the count of stored codes, which would be too low to rely on.
  if (w.held_incomplete) {
    text += Thai("  ตรวจรหัสที่บริษัทนี้มีอยู่แล้วไม่ครบ: แฟ้มเจ้าหนี้ถูกล็อคโดยโปรแกรมอื่น\n");
  } else if (w.held_codes.count > 0) {
    text += Thai("  รหัสที่บริษัทนี้มีอยู่แล้ว ") + GroupedCount(w.held_codes.count) + Thai(" รหัส (จะข้าม ") +
            ExampleText(w.held_codes.example) + ")\n";
  }
  return text;
}

}  // namespace app

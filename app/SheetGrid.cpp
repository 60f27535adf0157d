#include "app/SheetGrid.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "app/SheetTexts.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/text.h"

namespace app {

namespace {

// Files from this size upwards are refused: every count fits an int and every
// offset a uint32 below it.
constexpr std::int64_t kLargestSheet = std::int64_t{std::numeric_limits<int>::max()} - 1;
// Bytes asked for per read; the buffer itself is allocated once.
constexpr std::size_t kReadBlock = std::size_t{16} << 20;

// Closes the file handle on every way out of the load.
class OpenFile {
 public:
  explicit OpenFile(const std::string& name) {
    const std::uint32_t rc = platform::files().Open(name, platform::Access::kReadOnly, platform::Share::kShared, handle_);
    if (rc != platform::kOk) throw SheetError(platform::Say(texts::kCannotOpenFile, {name}), rc);
  }
  ~OpenFile() { platform::files().Close(handle_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  platform::FileHandle handle() const { return handle_; }

 private:
  platform::FileHandle handle_ = platform::kNoHandle;
};

// The whole file in one buffer. A file that grows while it is read is read to
// its new end, one that shrinks to where it ends.
std::string ReadWholeFile(const std::string& name) {
  OpenFile file(name);
  std::int64_t size = 0;
  if (platform::files().Size(file.handle(), size) != platform::kOk) throw SheetError(platform::Say(texts::kCannotReadFile, {name}));
  const auto too_large = [&](std::int64_t n) {
    if (n >= kLargestSheet) throw SheetError(platform::Say(texts::kLargerThan2Gb, {name}));
  };
  too_large(size);
  // One byte beyond the size lets the loop see the end without a second buffer.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      too_large(static_cast<std::int64_t>(filled));
      bytes.resize(bytes.size() * 2);
    }
    const std::size_t want = std::min(kReadBlock, bytes.size() - filled);
    std::size_t done = 0;
    if (platform::files().ReadAt(file.handle(), static_cast<std::int64_t>(filled), bytes.data() + filled, want,
                                 done) != platform::kOk)
      throw SheetError(platform::Say(texts::kCannotReadFile, {name}));
    if (done == 0) break;
    filled += done;
  }
  too_large(static_cast<std::int64_t>(filled));
  bytes.resize(filled);
  return bytes;
}

// Turns the raw file in `bytes` into the cell layout of SheetGrid, in place.
// Invariant: out <= in, since no field's text is longer than the field; so the
// text written never overtakes the bytes still to be read.
class SheetParser {
 public:
  SheetParser(std::string& bytes, std::vector<std::uint32_t>& cell_start, std::vector<std::uint32_t>& row_start)
      : data_(bytes.data()), size_(bytes.size()), cell_start_(cell_start), row_start_(row_start) {}

  // Returns the largest number of fields in a row; bytes are left to be cut
  // to out().
  int Parse() {
    Reserve();
    int widest = 0;
    while (in_ < size_) widest = std::max(widest, ParseRow());
    row_start_.push_back(static_cast<std::uint32_t>(cell_start_.size()));
    cell_start_.push_back(static_cast<std::uint32_t>(out_));
    return widest;
  }
  std::size_t out() const { return out_; }

 private:
  // Every comma and LF may start a cell, every LF a row: enough room that the
  // tables never grow (and so never hold twice their size while copying).
  void Reserve() {
    std::size_t commas = 0, lines = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      commas += data_[i] == ',';
      lines += data_[i] == '\n' || data_[i] == '\r';
    }
    cell_start_.reserve(commas + lines + 2);
    row_start_.reserve(lines + 2);
  }

  // REQUIRES: in_ < size_. Leaves in_ after the row's line end.
  int ParseRow() {
    row_start_.push_back(static_cast<std::uint32_t>(cell_start_.size()));
    int fields = 0;
    for (;;) {
      cell_start_.push_back(static_cast<std::uint32_t>(out_));
      ++fields;
      ParseField();
      if (in_ < size_ && data_[in_] == ',') {
        ++in_;
        continue;
      }
      // CR LF, LF or a CR alone.
      if (in_ < size_) in_ += data_[in_] == '\r' && in_ + 1 < size_ && data_[in_ + 1] == '\n' ? 2 : 1;
      return fields;
    }
  }

  // Leaves in_ at the comma, the line end (its CR when CR LF) or the end.
  void ParseField() {
    if (in_ < size_ && data_[in_] == '"') {
      const std::size_t close = ClosingQuote(in_ + 1);
      if (close != size_) {
        CopyQuoted(in_ + 1, close);
        in_ = close + 1;
      }
      // Without a closing quote the field is read as unquoted, quote and all.
    }
    CopyUnquoted();
  }

  // The quote that ends a quoted field whose text starts at `from`, or size_.
  std::size_t ClosingQuote(std::size_t from) const {
    for (std::size_t i = from; i < size_;) {
      const void* hit = std::memchr(data_ + i, '"', size_ - i);
      if (hit == nullptr) return size_;
      const std::size_t q = static_cast<const char*>(hit) - data_;
      if (q + 1 < size_ && data_[q + 1] == '"') {
        i = q + 2;
        continue;
      }
      return q;
    }
    return size_;
  }

  // Copies the quoted text [from, close) with doubled quotes made single.
  void CopyQuoted(std::size_t from, std::size_t close) {
    while (from < close) {
      const void* hit = std::memchr(data_ + from, '"', close - from);
      const std::size_t q = hit ? static_cast<const char*>(hit) - data_ : close;
      Emit(from, q);
      if (q == close) break;
      data_[out_++] = '"';  // the first of a doubled pair
      from = q + 2;
    }
  }

  // Copies bytes from in_ up to the next comma or line end (LF, or a CR,
  // alone or before LF).
  void CopyUnquoted() {
    std::size_t end = in_;
    while (end < size_ && data_[end] != ',' && data_[end] != '\n' && data_[end] != '\r') ++end;
    Emit(in_, end);
    in_ = end;
  }

  void Emit(std::size_t from, std::size_t to) {
    if (to > from && out_ != from) std::memmove(data_ + out_, data_ + from, to - from);
    out_ += to - from;
  }

  char* data_;
  std::size_t size_;
  std::vector<std::uint32_t>& cell_start_;
  std::vector<std::uint32_t>& row_start_;
  std::size_t in_ = 0;
  std::size_t out_ = 0;
};

// ---- messages ----

// A cell's text for a message: at most 40 bytes, "..." after a cut.
std::string Shortened(std::string_view text) {
  constexpr std::size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  return std::string(text.substr(0, kShown)) + "...";
}

// `row` is the grid row; the text names it as a spreadsheet does (header line 1).
std::string EncodingReason(SheetEncoding from, int row, int col, char32_t refused) {
  const std::string name = SheetEncodingName(from), shown_row = std::to_string(row + 1), column = SheetColumnName(col);
  if (refused == platform::kMalformedUtf8) return platform::Say(texts::kMalformedBytes, {name, shown_row, column});
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(refused));
  return platform::Say(texts::kNoCp874Character, {name, shown_row, column, code});
}

// ---- number reading ----

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Currency signs a spreadsheet puts before an amount: dollar, baht, euro.
bool IsCurrencySign(char c) { return c == '$' || c == '\xDF' || c == '\x80'; }

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The text before the first digit: sign marks and dropped characters.
struct NumberPrefix {
  bool negative = false;
  int minus_signs = 0;
  int other_signs = 0;  // "(" and "+"
  std::size_t length = 0;
};

NumberPrefix ReadPrefix(std::string_view text) {
  NumberPrefix p;
  for (; p.length < text.size(); ++p.length) {
    const char c = text[p.length];
    if (c == '-' && p.minus_signs == 0) {
      p.negative = true;
      ++p.minus_signs;
    } else if (c == '(' && p.other_signs == 0) {
      p.negative = true;
      ++p.other_signs;
    } else if (c == '+' && p.other_signs == 0) {
      ++p.other_signs;
    } else if (!IsCurrencySign(c) && c != ' ') {
      break;
    }
  }
  return p;
}

// The separators of a format as the reading uses them: a thousands
// separator that is the decimal one too is none.
struct Separators {
  char decimal;
  char thousands;  // '\0': none
  explicit Separators(const config::UserNumberFormat& f)
      : decimal(f.decimal_separator),
        thousands(f.thousands_separator == f.decimal_separator ? '\0' : f.thousands_separator) {}
  bool IsThousands(char c) const { return thousands != '\0' && c == thousands; }
};

bool IsBlankSeparator(char c) { return c == ' ' || c == '\xA0'; }

// The length of the number's body at the start of `text`: digits, the
// format's separators, and any "." or "," (so that one the format does not
// know is seen rather than ending the number). A blank thousands separator
// counts only between digits.
std::size_t BodyLength(std::string_view text, const Separators& sep) {
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c) || c == '.' || c == ',' || c == sep.decimal) continue;
    if (sep.IsThousands(c) && (!IsBlankSeparator(c) || (i + 1 < text.size() && IsDigit(text[i + 1])))) continue;
    break;
  }
  return i;
}

// Checks the body against the format and gathers it in the plain form
// "digits[.digits]" that from_chars reads (empty without a digit).
NumberProblem PlainBody(std::string_view body, const Separators& sep, std::string& plain) {
  std::size_t decimal_at = std::string_view::npos;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (IsDigit(c)) continue;
    if (c == sep.decimal) {
      if (decimal_at != std::string_view::npos) return NumberProblem::kTwoDecimalSeparators;
      decimal_at = i;
    } else if (sep.IsThousands(c)) {
      if (decimal_at != std::string_view::npos) return NumberProblem::kSeparatorOrder;
    } else {
      return NumberProblem::kForeignSeparator;
    }
  }
  const std::string_view whole = body.substr(0, decimal_at);
  // Groups between thousands separators: the first of one to three digits,
  // every later one of exactly three.
  std::size_t group = 0;
  bool grouped = false;
  for (char c : whole) {
    if (IsDigit(c)) {
      plain += c;
      ++group;
      continue;
    }
    if (group == 0 || group > 3 || (grouped && group != 3)) return NumberProblem::kGrouping;
    grouped = true;
    group = 0;
  }
  if (grouped && group != 3) return NumberProblem::kGrouping;
  if (decimal_at != std::string_view::npos && decimal_at + 1 < body.size())
    plain += (plain.empty() ? "0." : ".") + std::string(body.substr(decimal_at + 1));
  return NumberProblem::kNone;
}

// An exponent at the start of `text` ("e", an optional sign, digits): its
// length, 0 when there is none.
std::size_t ExponentLength(std::string_view text) {
  if (text.empty() || (text[0] != 'e' && text[0] != 'E')) return 0;
  std::size_t j = 1;
  if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
  const std::size_t first_digit = j;
  while (j < text.size() && IsDigit(text[j])) ++j;
  return j > first_digit ? j : 0;
}

// More digits after the number and some spaces ("12 345" read with a
// separator other than the space): the reading would keep only the first.
bool DigitsFollow(std::string_view rest) {
  std::size_t i = 0;
  while (i < rest.size() && IsBlankSeparator(rest[i])) ++i;
  return i < rest.size() && IsDigit(rest[i]);
}

// The reading with one format: the value, or why the text is no number.
NumberReading ReadWith(std::string_view text, const config::UserNumberFormat& format) {
  text = Trim(text);
  const NumberPrefix prefix = ReadPrefix(text);
  const std::string_view rest = text.substr(prefix.length);
  const Separators sep(format);
  const std::size_t body_length = BodyLength(rest, sep);
  std::string plain;
  if (const NumberProblem problem = PlainBody(rest.substr(0, body_length), sep, plain);
      problem != NumberProblem::kNone)
    return {0.0, problem};
  if (plain.empty()) {
    const bool nothing_else = prefix.length == text.size() && prefix.other_signs == 0;
    if (nothing_else && prefix.minus_signs <= 1) return {0.0, NumberProblem::kNone};  // empty, or a lone minus
    return {0.0, NumberProblem::kNoDigit};
  }
  const std::size_t exponent = ExponentLength(rest.substr(body_length));
  plain += rest.substr(body_length, exponent);
  if (DigitsFollow(rest.substr(body_length + exponent))) return {0.0, NumberProblem::kDigitsAfterNumber};
  double value = 0.0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc::result_out_of_range) return {0.0, NumberProblem::kOutOfRange};
  if (error != std::errc() || end != plain.data() + plain.size()) return {0.0, NumberProblem::kNoDigit};
  if (value == 0.0) return {0.0, NumberProblem::kNone};
  return {prefix.negative ? -value : value, NumberProblem::kNone};
}

// The separators of a Thai workstation, the ones the sheets are written with.
constexpr config::UserNumberFormat kThaiFormat{'.', ','};

}  // namespace

void SheetGrid::Clear() {
  std::string().swap(bytes_);
  std::vector<std::uint32_t>().swap(cell_start_);
  std::vector<std::uint32_t>().swap(row_start_);
}

void SheetGrid::LoadFromFile(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  const SheetEncodingGuess guess = GuessSheetEncoding(bytes);
  if (guess.encoding == SheetEncoding::kUtf16Le || guess.encoding == SheetEncoding::kUtf16Be) {
    bytes = Utf16ToUtf8(std::string_view(bytes).substr(guess.mark_length),
                        guess.encoding == SheetEncoding::kUtf16Be);
    if (static_cast<std::int64_t>(bytes.size()) >= kLargestSheet)
      throw SheetError(platform::Say(texts::kLargerThan2Gb, {path}));
  } else {
    bytes.erase(0, guess.mark_length);
  }
  SheetGrid loaded;
  SheetParser parser(bytes, loaded.cell_start_, loaded.row_start_);
  loaded.col_count_ = parser.Parse();
  bytes.resize(parser.out());
  loaded.bytes_.swap(bytes);
  loaded.row_count_ = static_cast<int>(loaded.row_start_.size()) - 1;
  loaded.encoding_ = guess.encoding;
  // A code page 874 vendor sheet whose bytes happen to be well-formed UTF-8
  // stays as it is (see app/SheetEncoding.h).
  const bool cp874_after_all =
      guess.encoding == SheetEncoding::kUtf8 && guess.mark_length == 0 && SheetHeaderAccepted(loaded);
  if (cp874_after_all) {
    loaded.encoding_ = SheetEncoding::kCp874;
  } else if (guess.encoding != SheetEncoding::kCp874) {
    loaded.ConvertCellsToCp874(guess.encoding);
  }
  *this = std::move(loaded);
}

void SheetGrid::ConvertCellsToCp874(SheetEncoding from) {
  std::size_t out = 0;
  for (int r = 0; r < row_count_; ++r) {
    for (std::uint32_t k = row_start_[r]; k < row_start_[r + 1]; ++k) {
      const std::size_t begin = cell_start_[k], end = cell_start_[k + 1];
      cell_start_[k] = static_cast<std::uint32_t>(out);
      const Cp874Conversion converted = Utf8ToCp874InPlace(bytes_.data(), begin, end, out);
      if (!converted.ok) throw SheetEncodingError(EncodingReason(from, r, static_cast<int>(k - row_start_[r]),
                                                                 converted.refused));
      out += converted.written;
    }
  }
  cell_start_.back() = static_cast<std::uint32_t>(out);
  bytes_.resize(out);
}

std::string_view SheetGrid::Cell(int col, int row) const {
  if (row < 0 || col < 0 || static_cast<std::size_t>(row) + 1 >= row_start_.size()) return {};
  const std::uint32_t first = row_start_[row];
  if (static_cast<std::uint32_t>(col) >= row_start_[row + 1] - first) return {};
  const std::uint32_t begin = cell_start_[first + col];
  return std::string_view(bytes_).substr(begin, cell_start_[first + col + 1] - begin);
}

double SheetGrid::Floats(int col, int row) const {
  const NumberReading reading = ReadSheetNumberChecked(Cell(col, row), config::UserLocale());
  if (!reading.ok()) throw SheetNumberError(col, row, Cell(col, row), reading.problem);
  return reading.value;
}

SheetNumberError::SheetNumberError(int col, int row, std::string_view text, NumberProblem problem)
    : SheetError(platform::Say(texts::kNotAFloat)), col_(col), row_(row), text_(text), problem_(problem) {}

std::string SheetNumberError::Detail() const {
  // Rows as a spreadsheet program shows them: the header line is row 1.
  std::string detail =
      platform::Say(texts::kNotANumberDetail, {std::to_string(row_ + 1), SheetColumnName(col_), Shortened(text_)});
  if (const std::string why = NumberProblemText(problem_); !why.empty()) detail += " (" + why + ")";
  return detail;
}

std::string SheetColumnName(int col) {
  std::string name;
  for (int n = col + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

NumberReading ReadSheetNumberChecked(std::string_view text, const config::UserNumberFormat& format) {
  const NumberReading reading = ReadWith(text, format);
  if (!reading.ok()) return reading;
  const bool thai_separators = format.decimal_separator == kThaiFormat.decimal_separator &&
                               format.thousands_separator == kThaiFormat.thousands_separator;
  if (thai_separators) return reading;
  // Separators set otherwise: a text that reads as another number with the
  // Thai ones ("1,234", "1.500") is not taken either way.
  const NumberReading thai = ReadWith(text, kThaiFormat);
  if (thai.ok() && thai.value != reading.value) return {0.0, NumberProblem::kAmbiguous};
  return reading;
}

double ReadSheetNumber(std::string_view text, const config::UserNumberFormat& format) {
  const NumberReading reading = ReadSheetNumberChecked(text, format);
  if (!reading.ok()) throw SheetError(platform::Say(texts::kNotAFloat));
  return reading.value;
}

std::string NumberProblemText(NumberProblem problem) {
  switch (problem) {
    case NumberProblem::kNone:
    case NumberProblem::kNoDigit:
      return {};
    case NumberProblem::kGrouping:
      return platform::Say(texts::kGrouping);
    case NumberProblem::kSeparatorOrder:
      return platform::Say(texts::kSeparatorOrder);
    case NumberProblem::kTwoDecimalSeparators:
      return platform::Say(texts::kTwoDecimalSeparators);
    case NumberProblem::kForeignSeparator:
      return platform::Say(texts::kForeignSeparator);
    case NumberProblem::kDigitsAfterNumber:
      return platform::Say(texts::kDigitsAfterNumber);
    case NumberProblem::kAmbiguous:
      return platform::Say(texts::kAmbiguous);
    case NumberProblem::kOutOfRange:
      return platform::Say(texts::kOutOfRange);
  }
  return {};
}

namespace {

struct RequiredHeader {
  int column;
  std::string text;  // code page 874
};

const std::vector<RequiredHeader>& RequiredHeaders() {
  static const std::vector<RequiredHeader> kRequired = {
      {0, platform::Utf8ToCp874("รหัสเจ้าหนี้")},
      {1, platform::Utf8ToCp874("ชื่อเจ้าหนี้/ร้านค้า")},
      {7, platform::Utf8ToCp874("ประเภทเจ้าหนี้")},
  };
  return kRequired;
}

constexpr int kLeastColumns = 12;

// A header row whose cells hold enough tabs for the columns: a sheet saved
// as tab-separated text (a spreadsheet's "Unicode text" or "Text (tab
// delimited)"), whose lines the comma-separated reading keeps whole.
bool TabSeparated(const SheetGrid& grid) {
  std::size_t tabs = 0;
  for (int col = 0; col < grid.ColCount(); ++col) {
    const std::string_view cell = grid.Cell(col, 0);
    tabs += static_cast<std::size_t>(std::count(cell.begin(), cell.end(), '\t'));
  }
  return tabs >= kLeastColumns - 1;
}

}  // namespace

bool SheetHeaderAccepted(const SheetGrid& grid) { return SheetRefusalReason(grid).empty(); }

std::string SheetRefusalReason(const SheetGrid& grid) {
  if (grid.RowCount() == 0) return platform::Say(texts::kEmptySheet);
  if (grid.ColCount() < kLeastColumns && TabSeparated(grid))
    return platform::Say(texts::kTabSeparated);
  if (grid.ColCount() < kLeastColumns)
    return platform::Say(texts::kTooFewColumns, {std::to_string(grid.ColCount())});
  for (const RequiredHeader& r : RequiredHeaders()) {
    const std::string_view cell = grid.Cell(r.column, 0);
    if (!cell.empty() && r.text.find(cell) != std::string::npos) continue;
    if (cell.empty()) return platform::Say(texts::kHeaderEmpty, {SheetColumnName(r.column), r.text});
    return platform::Say(texts::kHeaderOther, {SheetColumnName(r.column), r.text, Shortened(cell)});
  }
  return {};
}

}  // namespace app

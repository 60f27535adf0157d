// The sheet grid: loading comma-separated sheets, the header check and the
// grid's number reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/SheetGrid.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// Thai literals in this source are UTF-8, three bytes a letter. A test that writes a code page 874
// sheet, or compares one with a cell, needs them as one byte a letter, so it converts them here
// first.
std::string Cp874(const char* utf8) { return platform::Utf8ToCp874(utf8); }

// GoogleTest builds a new fixture for each test, so the folder and the grid start empty every
// time. Inside one test grid_ lives on, which the tests of a failed load use to see that the
// earlier sheet is still there.
class SheetGridTest : public ::testing::Test {
 protected:
  SheetGridTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name keeps the folders of one run apart, the random number those of runs that
    // overlap or left a folder behind.
    folder_ = fs::temp_directory_path() /
              ("impvnd_sheet_" + std::string(info->name()) + "_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
  }
  ~SheetGridTest() override {
    // The overload with an error code does not throw. An exception leaving a destructor would end
    // the whole test program, so a folder that cannot be removed is just left.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Writes `bytes` as a sheet file and returns its full name.
  std::string Write(const std::string& bytes, const std::string& name = "sheet.csv") {
    const std::string path = (folder_ / name).string();
    // Binary mode matters: on Windows a text stream would write each LF as CR LF and the line-end
    // cases would test other bytes. The temporary stream closes at the end of the statement, so
    // the file is complete before its name is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  // Uses the default name, so each call replaces the file of the call before. Whatever
  // LoadFromFile throws passes on to the test.
  void Load(const std::string& bytes) { grid_.LoadFromFile(Write(bytes)); }

  // Every cell of the grid, RowCount x ColCount.
  Rows Cells() const {
    // Cell takes the column first, the result is indexed by row first. Cells missing at the end of
    // a short row come back as empty strings, so an expected table must be padded to ColCount
    // before comparing.
    Rows rows(grid_.RowCount());
    for (int r = 0; r < grid_.RowCount(); ++r)
      for (int c = 0; c < grid_.ColCount(); ++c) rows[r].emplace_back(grid_.Cell(c, r));
    return rows;
  }

  // A header row of `columns` fields holding the required texts (or
  // replacements) at 0, 1 and 7, then one data row.
  static std::string Sheet(int columns, const std::string& code = Cp874("รหัสเจ้าหนี้"),
                           const std::string& name = Cp874("ชื่อเจ้าหนี้/ร้านค้า"),
                           const std::string& type = Cp874("ประเภทเจ้าหนี้")) {
    // The texts go in raw, without quoting, so a comma or quote in them acts as sheet syntax.
    // Sheet(2) gives the row code,name and then d0,d1; with fewer than eight columns the type
    // header does not appear at all.
    std::string header, data;
    for (int c = 0; c < columns; ++c) {
      const std::string sep = c == 0 ? "" : ",";
      header += sep + (c == 0 ? code : c == 1 ? name : c == 7 ? type : "h" + std::to_string(c));
      data += sep + "d" + std::to_string(c);
    }
    return header + "\r\n" + data + "\r\n";
  }

  fs::path folder_;
  app::SheetGrid grid_;
};

// ---- loading ----

TEST_F(SheetGridTest, FieldsAndQuotes) {
  struct Case {
    const char* name;
    std::string file;
    Rows rows;  // without the empty cells that pad short rows
    int columns;
  };
  // The NUL case gives its length of 6, since a string made from the bare literal would end at the
  // NUL. In the unclosed quote case no closing quote is found up to the end of the file, so the
  // quote counts as an ordinary byte and the comma and line end after it split again.
  const Case cases[] = {
      {"plain", "a,b,c\n", {{"a", "b", "c"}}, 3},
      {"enclosing quotes removed", "\"a\",\"b\"\n", {{"a", "b"}}, 2},
      {"doubled quotes made single", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{"say \"hi\"", "\""}}, 2},
      {"comma inside quotes", "\"a,b\",c\n", {{"a,b", "c"}}, 2},
      {"empty fields", ",,\n", {{"", "", ""}}, 3},
      {"empty quoted field", "\"\",x\n", {{"", "x"}}, 2},
      {"trailing comma adds a cell", "a,\n", {{"a", ""}}, 2},
      {"no trimming", " a , b \n", {{" a ", " b "}}, 2},
      {"space before a quote: unquoted", " \"a\",b\n", {{" \"a\"", "b"}}, 2},
      {"quotes inside an unquoted field kept", "a\"b,c\"\"d\n", {{"a\"b", "c\"\"d"}}, 2},
      {"text after the closing quote appended", "\"ab\"cd,e\n", {{"abcd", "e"}}, 2},
      {"line break inside quotes stays in the cell", "\"l1\nl2\",x\ny\n", {{"l1\nl2", "x"}, {"y"}}, 2},
      {"CR LF inside quotes kept", "\"l1\r\nl2\"\r\nz\r\n", {{"l1\r\nl2"}, {"z"}}, 1},
      {"unclosed quote read as unquoted", "\"abc,d\ne,f\n", {{"\"abc", "d"}, {"e", "f"}}, 2},
      {"unclosed quote at the end", "a\n\"", {{"a"}, {"\""}}, 1},
      {"CR LF line ends", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, 2},
      {"mixed line ends", "a\r\nb\nc\r\n", {{"a"}, {"b"}, {"c"}}, 1},
      {"lone CR ends a line", "a\rb,c\n", {{"a"}, {"b", "c"}}, 2},
      {"CR-only line ends", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}, 2},
      {"CR CR is a blank line", "a\r\rb", {{"a"}, {""}, {"b"}}, 1},
      {"last line without line end", "a\nb,c", {{"a"}, {"b", "c"}}, 2},
      {"blank line is a row", "a\n\nb\n", {{"a"}, {""}, {"b"}}, 1},
      {"only a line end", "\n", {{""}}, 1},
      {"empty file", "", {}, 0},
      {"NUL is a byte", std::string("a\0b,c\n", 6), {{std::string("a\0b", 3), "c"}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::SheetGrid fresh;
    fresh.LoadFromFile(Write(c.file));
    // The new grid keeps one case's cells out of the next. Assigning it to grid_ makes Cells()
    // read a copy, so the copying of a loaded grid is tested along with the loading.
    grid_ = fresh;
    Rows expected = c.rows;
    // Pads short rows as the grid does: {"y"} in a sheet of 2 columns becomes {"y", ""}.
    for (auto& row : expected) row.resize(c.columns);
    EXPECT_EQ(grid_.ColCount(), c.columns);
    EXPECT_EQ(Cells(), expected);
  }
}

// The sheet format read the slow, obvious way: a copy per cell, no buffer
// reused. The grid unquotes in place; this is what it must agree with.
Rows ReferenceRows(const std::string& s) {
  Rows rows;
  std::size_t i = 0;
  // One turn per row, the inner loop one turn per field. A line end at the very end of the file
  // starts no further row because nothing is left to read, while "a," still yields a second, empty
  // field, as the inner loop goes on after a comma.
  while (i < s.size()) {
    std::vector<std::string> row;
    for (;;) {
      std::string quoted, tail;
      // A quote opens a quoted field only as the field's first byte. With a space before it, the
      // whole field is read by the tail loop and keeps its quotes.
      if (i < s.size() && s[i] == '"') {
        std::string text;
        std::size_t k = i + 1;
        for (; k < s.size(); ++k) {
          if (s[k] != '"') {
            text += s[k];
          } else if (k + 1 < s.size() && s[k + 1] == '"') {
            text += '"';
            ++k;
          } else {
            break;
          }
        }
        if (k < s.size()) {  // closed; otherwise the quote is a byte of the tail
          quoted = text;
          // Moves on only when the quote was closed. Otherwise i still points at the opening quote
          // and the collected text is dropped, so the tail loop reads the field again from there:
          // "abc,d without a closing quote gives "abc and d.
          i = k + 1;
        }
      }
      while (i < s.size() && s[i] != ',' && s[i] != '\n' && s[i] != '\r') tail += s[i++];
      // Text after the closing quote is joined on, so "ab"cd becomes abcd. For an unquoted or
      // unclosed field the first part is empty.
      row.push_back(quoted + tail);
      if (i < s.size() && s[i] == ',') {
        ++i;
        continue;
      }
      // The byte here is a CR, an LF or the end of the file, since a comma was dealt with above.
      // After a CR control goes on to the check for a following LF, so CR LF ends one row, while
      // CR CR ends two, the second of them blank.
      if (i < s.size() && s[i] == '\r') ++i;  // a CR alone or the CR of CR LF
      else if (i < s.size()) {
        ++i;  // LF
        break;
      }
      if (i < s.size() && s[i] == '\n' && s[i - 1] == '\r') ++i;
      break;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(SheetGridTest, AgreesWithAPlainReaderOnRandomSheets) {
  // The seed is fixed and the standard fixes the numbers mt19937 gives for it, so a sheet that
  // fails comes up again in the same round of the next run.
  std::mt19937 random(874);
  // The quote stands in the list twice, 2 chances in 7, so that closed, doubled and unclosed
  // quotes turn up often in sheets of at most 39 bytes.
  const char alphabet[] = {'"', '"', ',', '\n', '\r', 'a', 'b'};
  for (int round = 0; round < 1500; ++round) {
    std::string file(random() % 40, ' ');
    for (char& c : file) c = alphabet[random() % sizeof alphabet];
    SCOPED_TRACE(::testing::PrintToString(file));
    app::SheetGrid fresh;
    fresh.LoadFromFile(Write(file));
    grid_ = fresh;
    Rows expected = ReferenceRows(file);
    // Stays 0 for an empty file, which has to match a column count of 0.
    std::size_t widest = 0;
    for (const auto& row : expected) widest = std::max(widest, row.size());
    for (auto& row : expected) row.resize(widest);
    ASSERT_EQ(grid_.ColCount(), static_cast<int>(widest));
    ASSERT_EQ(Cells(), expected);
  }
}

TEST_F(SheetGridTest, EveryByteOutsideTheSyntaxIsKept) {
  // Collects 251 bytes: 1 to 255 without the four of the syntax. A lone 0x80 after 0x7F is not
  // well-formed UTF-8, so the sheet cannot pass for UTF-8 and its bytes must come back
  // unconverted.
  std::string text;
  for (int b = 1; b < 256; ++b)
    if (b != ',' && b != '"' && b != '\n' && b != '\r') text += static_cast<char>(b);
  const std::string thai = Cp874("ประเภทเจ้าหนี้ ฿");
  Load(text + "," + thai + "\r\n\"" + thai + "\"");
  EXPECT_EQ(grid_.Cell(0, 0), text);
  EXPECT_EQ(grid_.Cell(1, 0), thai);
  EXPECT_EQ(grid_.Cell(0, 1), thai);
}

TEST_F(SheetGridTest, CountsFollowTheSheetLoadedLast) {
  // The widest row is the second, so 5 shows that the column count comes from all rows and not
  // from the first one.
  Load("a,b,c\n1,2,3,4,5\nx\n");
  EXPECT_EQ(grid_.ColCount(), 5);
  EXPECT_EQ(grid_.RowCount(), 3);
  Load("p,q\n");
  EXPECT_EQ(grid_.ColCount(), 2);
  EXPECT_EQ(grid_.RowCount(), 1);
  EXPECT_EQ(grid_.Cell(1, 0), "q");
  EXPECT_EQ(grid_.Cell(2, 0), "") << "cells of the earlier sheet are gone";
  EXPECT_EQ(grid_.Cell(0, 1), "");
}

TEST_F(SheetGridTest, ClearEmptiesCellsAndKeepsCounts) {
  Load("a,b\nc,d\n");
  grid_.Clear();
  EXPECT_EQ(grid_.RowCount(), 2);
  EXPECT_EQ(grid_.ColCount(), 2);
  EXPECT_EQ(Cells(), (Rows{{"", ""}, {"", ""}}));
}

TEST_F(SheetGridTest, AnyIndexIsSafe) {
  Load("a,b\nc\n");
  // The large and the smallest values would overflow an int in an unchecked offset such as row
  // times columns plus column, and -1 would point before the first cell.
  const int indices[] = {-1, 0, 1, 2, 3, 1 << 30, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  for (int c : indices)
    for (int r : indices) {
      const std::string_view cell = grid_.Cell(c, r);
      // Row 1 holds only "c". Its second cell lies within the counts but is padding, so it has to
      // read as empty like the cells outside.
      const bool inside = (r == 0 && (c == 0 || c == 1)) || (r == 1 && c == 0);
      EXPECT_EQ(cell.empty(), !inside) << c << "," << r;
      // Floats is asked only where the cell is empty, which reads as 0. The filled cells hold
      // letters and would throw.
      if (!inside) {
        EXPECT_EQ(grid_.Floats(c, r), 0.0);
      }
    }
}

TEST_F(SheetGridTest, MissingFileThrowsAndKeepsTheGrid) {
  Load("a,b\n");
  const std::string missing = (folder_ / "none.csv").string();
  try {
    grid_.LoadFromFile(missing);
    FAIL() << "no error";
  } catch (const app::SheetError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
  }
  // A failed load must leave both the cells and the counts of the sheet before.
  EXPECT_EQ(grid_.Cell(1, 0), "b");
  EXPECT_EQ(grid_.RowCount(), 1);
}

TEST_F(SheetGridTest, FolderInsteadOfAFileThrows) {
  // On POSIX systems a folder can be opened for reading and fails only at the read, so the error
  // text may differ by platform. Only the type of the error is checked.
  EXPECT_THROW(grid_.LoadFromFile(folder_.string()), app::SheetError);
}

// Forwards to the real files, fails reads after the first `good_reads` and
// counts opens and closes.
class FailingReads : public platform::Files {
 public:
  explicit FailingReads(int good_reads) : good_reads_(good_reads) {}
  std::uint32_t Open(const std::string& n, platform::Access a, platform::Share s, platform::FileHandle& h) override {
    const std::uint32_t result = real().Open(n, a, s, h);
    // Counts only opens that gave a handle, so that opens can be held against closes: a failed
    // open leaves nothing to close.
    opens += result == platform::kOk;
    return result;
  }
  std::uint32_t Create(const std::string& n, platform::FileHandle& h) override { return real().Create(n, h); }
  std::uint32_t Close(platform::FileHandle h) override {
    ++closes;
    return real().Close(h);
  }
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t o, void* b, std::size_t n, std::size_t& d) override {
    // The count is compared before it is lowered: with 0 the first read fails already, with 2 the
    // third one does. A failed read leaves the buffer and the number of bytes read untouched.
    if (good_reads_-- <= 0) return platform::kGeneralFailure;
    return real().ReadAt(h, o, b, n, d);
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t o, const void* b, std::size_t n,
                        std::size_t& d) override {
    return real().WriteAt(h, o, b, n, d);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t s) override { return real().Truncate(h, s); }
  std::uint32_t Size(platform::FileHandle h, std::int64_t& s) override { return real().Size(h, s); }
  std::uint32_t Flush(platform::FileHandle h) override { return real().Flush(h); }
  std::uint32_t Lock(platform::FileHandle h, std::int64_t o, std::int64_t l) override { return real().Lock(h, o, l); }
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t o, std::int64_t l) override {
    return real().Unlock(h, o, l);
  }
  std::uint32_t Delete(const std::string& n) override { return real().Delete(n); }
  std::uint32_t Rename(const std::string& f, const std::string& t) override { return real().Rename(f, t); }
  std::uint32_t Copy(const std::string& f, const std::string& t, bool e) override { return real().Copy(f, t, e); }

  int opens = 0;
  int closes = 0;

 private:
  // Goes to the real files directly and not to the ones set by SetFiles, which during the test are
  // this very object.
  static platform::Files& real() { return platform::RealFiles(); }
  int good_reads_;
};

TEST_F(SheetGridTest, FailedReadThrowsClosesTheFileAndKeepsTheGrid) {
  Load("old\n");
  const std::string path = Write("a,b\n", "other.csv");
  FailingReads failing(0);
  // The object set here is a local of the test, so the previous one has to be put back before the
  // test returns. Otherwise later file calls would go through a pointer to a dead object.
  platform::Files* previous = platform::SetFiles(&failing);
  try {
    grid_.LoadFromFile(path);
    ADD_FAILURE() << "no error";
  } catch (const app::SheetError& e) {
    // The text tells a failed read from a failed open, which says "Cannot open file". Together
    // with the counts below it shows that the file was opened, failed while being read and was
    // still closed.
    EXPECT_EQ(std::string(e.what()), "Cannot read file " + path);
  }
  platform::SetFiles(previous);
  EXPECT_EQ(failing.opens, 1);
  EXPECT_EQ(failing.closes, 1);
  EXPECT_EQ(grid_.Cell(0, 0), "old");
}

TEST_F(SheetGridTest, SheetOfManyRowsAndBlocks) {
  // About 20 MB: more than one read block, every offset far beyond 16 bits.
  constexpr int kRows = 100000, kCols = 16;
  std::string file;
  // 13 bytes is the longest field with its comma, as in "r99999c3,q" with its quotes, so the 20.8
  // million bytes are reserved once and the string need not grow in the loop.
  file.reserve(kRows * kCols * 13);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      if (c) file += ',';
      // Column 3 is quoted and holds a comma, so every row needs unquoting. One wrong step would
      // shift the cells after it, and the texts carry their own row and column to show that.
      file += (c == 3 ? "\"r" : "r") + std::to_string(r) + "c" + std::to_string(c) + (c == 3 ? ",q\"" : "xx");
    }
    file += "\r\n";
  }
  Load(file);
  ASSERT_EQ(grid_.RowCount(), kRows);
  EXPECT_EQ(grid_.ColCount(), kCols);
  EXPECT_EQ(grid_.Cell(0, 0), "r0c0xx");
  EXPECT_EQ(grid_.Cell(3, 54321), "r54321c3,q");
  EXPECT_EQ(grid_.Cell(15, kRows - 1), "r99999c15xx");
  EXPECT_EQ(grid_.Cell(16, kRows - 1), "");
}

// ---- header check ----

TEST_F(SheetGridTest, HeaderCheck) {
  const std::string code = Cp874("รหัสเจ้าหนี้");
  struct Case {
    const char* name;
    std::string file;
    bool accepted;
  };
  // The sheet's text must be a part of the required one, not the other way round: the first four
  // letters of the code header pass, the full header with a space added does not. An empty text is
  // refused although it is a part of any text, and 12 columns are the least.
  const Case cases[] = {
      {"exact texts, 12 columns", Sheet(12), true},
      {"15 columns", Sheet(15), true},
      {"11 columns", Sheet(11), false},
      {"first four characters of the code header", Sheet(12, Cp874("รหัส")), true},
      {"a part of the type header", Sheet(12, code, Cp874("ชื่อเจ้าหนี้"), Cp874("เจ้าหนี้")), true},
      {"code header and a space", Sheet(12, code + " "), false},
      {"code header quoted", Sheet(12, "\"" + code + "\""), true},
      {"name header with a column number", Sheet(12, code, Cp874("ชื่อเจ้าหนี้/ร้านค้า1")), false},
      {"type header and a space", Sheet(12, code, Cp874("ชื่อเจ้าหนี้/ร้านค้า"), Cp874("ประเภทเจ้าหนี้ ")), false},
      {"empty code header", Sheet(12, ""), false},
      {"empty type header", Sheet(12, code, Cp874("ชื่อเจ้าหนี้/ร้านค้า"), ""), false},
      {"headers swapped", Sheet(12, Cp874("ชื่อเจ้าหนี้/ร้านค้า"), code), false},
      {"UTF-8 sheet", Sheet(12, "รหัสเจ้าหนี้", "ชื่อเจ้าหนี้/ร้านค้า", "ประเภทเจ้าหนี้"), true},
      {"UTF-8 English header", Sheet(12, "code", "ชื่อเจ้าหนี้/ร้านค้า", "ประเภทเจ้าหนี้"), false},
      {"empty file", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::SheetGrid fresh;
    fresh.LoadFromFile(Write(c.file));
    EXPECT_EQ(app::SheetHeaderAccepted(fresh), c.accepted);
  }
}

TEST_F(SheetGridTest, RefusalReasons) {
  const std::string code = Cp874("รหัสเจ้าหนี้");
  struct Case {
    const char* name;
    std::string file;
    const char* reason;  // UTF-8
  };
  // The column count comes before the texts, and the reason names the column at fault. In the case
  // with column H the shortened name header is itself acceptable, so the type header is the one
  // reported. An accepted sheet gives an empty reason.
  const Case cases[] = {
      {"empty file", "", "แฟ้มว่างเปล่า ไม่มีแถวหัวตาราง"},
      {"11 columns", Sheet(11), "แฟ้มมีเพียง 11 คอลัมน์ ต้องมีอย่างน้อย 12 คอลัมน์"},
      {"English code header", Sheet(12, "code"),
       "แถวหัวตาราง คอลัมน์ A มี \"code\" แทนที่จะเป็น \"รหัสเจ้าหนี้\""},
      {"empty name header", Sheet(12, code, ""),
       "แถวหัวตาราง คอลัมน์ B ว่าง แทนที่จะเป็น \"ชื่อเจ้าหนี้/ร้านค้า\""},
      {"type header and a space", Sheet(12, code, Cp874("ชื่อ"), Cp874("ประเภท ")),
       "แถวหัวตาราง คอลัมน์ H มี \"ประเภท \" แทนที่จะเป็น \"ประเภทเจ้าหนี้\""},
      {"accepted", Sheet(12), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.file);
    EXPECT_EQ(platform::Cp874ToUtf8(app::SheetRefusalReason(grid_)), c.reason);
  }
}

TEST_F(SheetGridTest, NarrowSheetAfterAWiderOneIsRefused) {
  Load(Sheet(15));
  ASSERT_TRUE(app::SheetHeaderAccepted(grid_));
  // Clear keeps the count of 15, so the next load must set its own. Were the old count to stay,
  // the sheet of 11 columns would pass the check for 12.
  grid_.Clear();
  Load(Sheet(11));
  EXPECT_EQ(grid_.ColCount(), 11);
  EXPECT_FALSE(app::SheetHeaderAccepted(grid_));
  Load("");
  EXPECT_EQ(grid_.ColCount(), 0);
  EXPECT_FALSE(app::SheetHeaderAccepted(grid_));
}

TEST_F(SheetGridTest, ColumnNames) {
  EXPECT_EQ(app::SheetColumnName(0), "A");
  EXPECT_EQ(app::SheetColumnName(12), "M");
  EXPECT_EQ(app::SheetColumnName(25), "Z");
  EXPECT_EQ(app::SheetColumnName(26), "AA");
  // The letters have no zero, so the names do not run like plain base 26 numbers. A to Z take 0 to
  // 25 and AA to ZZ the next 676, up to 701, so 27 * 26 = 702 is the first name of three letters.
  EXPECT_EQ(app::SheetColumnName(27 * 26), "AAA");
}

// ---- encodings ----

std::string Utf16(const std::string& utf8, bool big_endian, bool mark = true) {
  std::u32string codes;
  // The loop has no step of its own: NextUtf8Char moves i past the character it returns.
  for (std::size_t i = 0; i < utf8.size();) codes += platform::NextUtf8Char(utf8, i);
  std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
  const auto unit = [&](char32_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (const char32_t c : codes) {
    if (c < 0x10000) {
      unit(c);
    } else {
      // Characters from U+10000 on need two units. U+1F600 less 0x10000 is 0xF600; its upper bits
      // 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// A vendor sheet in UTF-8 with quotes, a line break inside a cell, the marks
// of 0x80-0xA0 and an empty last field.
const char* const kUtf8Sheet =
    "รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,c2,c3,c4,c5,c6,ประเภทเจ้าหนี้,c8,c9,c10,c11,c12\r\n"
    "ก001,\"บริษัท แสงทอง, จำกัด\",\"ที่อยู่\r\nบรรทัดสอง\",“quoted” – €5…,,,,3,,,,,\r\n"
    "A2,\"he said \"\"hi\"\"\",,,,,,,,,,,\u00A0\r\n";

TEST_F(SheetGridTest, UnicodeSheetsLoadAsTheirCodePage874Twin) {
  app::SheetGrid twin;
  twin.LoadFromFile(Write(platform::Utf8ToCp874(kUtf8Sheet), "twin.csv"));
  // The twin is what the other sheets are measured against, so it has to be a good sheet itself.
  // Otherwise two equally wrong loads would agree.
  ASSERT_TRUE(app::SheetHeaderAccepted(twin));
  struct Case {
    const char* name;
    std::string bytes;
    app::SheetEncoding encoding;
  };
  // The mark must select the encoding without becoming part of the first cell, which the
  // comparison of cell 0,0 with the twin shows. Plain UTF-8 has no mark and must be known by its
  // bytes alone.
  const Case cases[] = {
      {"UTF-8", kUtf8Sheet, app::SheetEncoding::kUtf8},
      {"UTF-8 with a mark", std::string("\xEF\xBB\xBF") + kUtf8Sheet, app::SheetEncoding::kUtf8},
      {"UTF-16 LE", Utf16(kUtf8Sheet, false), app::SheetEncoding::kUtf16Le},
      {"UTF-16 BE", Utf16(kUtf8Sheet, true), app::SheetEncoding::kUtf16Be},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::SheetGrid grid;
    grid.LoadFromFile(Write(c.bytes));
    EXPECT_EQ(grid.Encoding(), c.encoding);
    // The loops below run over the twin's counts only, so an extra row or column in the grid would
    // go unseen without these two checks.
    ASSERT_EQ(grid.RowCount(), twin.RowCount());
    ASSERT_EQ(grid.ColCount(), twin.ColCount());
    for (int r = 0; r < twin.RowCount(); ++r)
      for (int col = 0; col < twin.ColCount(); ++col) EXPECT_EQ(grid.Cell(col, r), twin.Cell(col, r)) << r << "," << col;
  }
}

TEST_F(SheetGridTest, CodePage874SheetsStayAsTheyStand) {
  // Bytes that are no text in code page 874 either, and a header whose bytes
  // happen to be well-formed UTF-8 ("หน" is CB B9, U+02F9 in UTF-8).
  const std::string odd = Sheet(12) + "\xFF\xDB\x81,x\r\n";
  Load(odd);
  EXPECT_EQ(grid_.Encoding(), app::SheetEncoding::kCp874);
  EXPECT_EQ(grid_.Cell(0, 2), "\xFF\xDB\x81");
  // The data row is ASCII, so nothing in the sheet breaks the form of UTF-8. Each header is still
  // a part of the required text once read as code page 874, so the header check can pass only if
  // the bytes were left alone.
  const std::string utf8_alike = Sheet(12, Cp874("หน"), "/", Cp874("หน"));
  Load(utf8_alike);
  EXPECT_EQ(grid_.Encoding(), app::SheetEncoding::kCp874);
  EXPECT_EQ(grid_.Cell(0, 0), Cp874("หน"));
  EXPECT_TRUE(app::SheetHeaderAccepted(grid_));
}

TEST_F(SheetGridTest, CharacterOutsideCodePage874StopsTheLoad) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // UTF-8
  };
  // The header takes row 1 and ends with a line end, so the rows named in the reasons start at 2
  // for the first data row.
  const std::string header = "รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,2,3,4,5,6,ประเภทเจ้าหนี้,8,9,10,11\n";
  // With a mark the file has declared itself UTF-8, so a Thai letter cut after two of its three
  // bytes is an error and not a sign of code page 874. The surrogate case gives its length because
  // it holds a zero byte; the unit after 0xD800 is a comma, not the second half of a pair.
  const Case cases[] = {
      {"Chinese in row 3 column C", header + "A1,x\nA2,y,中\n",
       "แฟ้ม UTF-8 แถว 3 คอลัมน์ C มีอักขระ U+4E2D ซึ่งรหัสภาษาไทย 874 ไม่มี"},
      {"emoji in UTF-16", Utf16(header + "A1,😀\n", false),
       "แฟ้ม UTF-16 แถว 2 คอลัมน์ B มีอักขระ U+1F600 ซึ่งรหัสภาษาไทย 874 ไม่มี"},
      {"broken UTF-8 after a mark", "\xEF\xBB\xBF" + header + "A1,\xE0\xB8\n",
       "แฟ้ม UTF-8 แถว 2 คอลัมน์ B มีไบต์ที่ไม่ใช่ UTF-8"},
      {"unpaired surrogate", Utf16(header, true) + std::string("\xD8\x00\x00,", 4),
       "แฟ้ม UTF-16 แถว 2 คอลัมน์ A มีไบต์ที่ไม่ใช่ UTF-16"},
  };
  // Puts a sheet with "d1" in cell 1,1 into the grid before the first failing load. None of the
  // cases may replace it, not even one that fails only in a late row.
  Load(Sheet(12));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Load(c.bytes);
      ADD_FAILURE() << "loaded";
    } catch (const app::SheetEncodingError& e) {
      EXPECT_EQ(platform::Cp874ToUtf8(e.what()), c.reason);
    }
    EXPECT_EQ(grid_.Cell(1, 1), "d1") << "the grid keeps the sheet before";
  }
}

// ---- number reading ----

TEST(SheetNumberTest, ReadsAsTheGridDoes) {
  const config::UserNumberFormat point{'.', ','};
  const config::UserNumberFormat comma{',', '.'};
  struct Case {
    const char* text;
    const config::UserNumberFormat& format;
    double value;
  };
  // A parenthesis makes the number negative even when it is not closed, a dash alone counts as 0,
  // and letters after the number are ignored, as is an exponent without digits. The literals for
  // the baht and euro signs are split because a hex escape takes in all hex digits after it, so
  // the amount would become part of the escape.
  const Case cases[] = {
      {"1500", point, 1500},
      {"1,500", point, 1500},
      {"1,234,567.25", point, 1234567.25},
      {"(12.5)", point, -12.5},
      {"(12.5", point, -12.5},
      {"-3", point, -3},
      {"+3", point, 3},
      {"-(3)", point, -3},
      {"-", point, 0},
      {" - ", point, 0},
      {"$ -", point, 0},
      {"$", point, 0},
      {"", point, 0},
      {"   ", point, 0},
      {"$1,234.50", point, 1234.5},
      {"-$1,234.50", point, -1234.5},
      {"$-1,234.50", point, -1234.5},
      {"\xDF" "100", point, 100},    // baht sign
      {"\x80" "2.5", point, 2.5},    // euro sign
      {" 7 ", point, 7},
      {"\t7\r", point, 7},
      {"12abc", point, 12},
      {"12.", point, 12},
      {".5", point, 0.5},
      {"1.5e3", point, 1500},
      {"2E-2", point, 0.02},
      {"3e", point, 3},
      {"3e+x", point, 3},
      {"-0", point, 0},
      {"0.1", point, 0.1},
      {"1.234,5", comma, 1234.5},
      {"(1.234,5)", comma, -1234.5},
      {"12,75", comma, 12.75},
      {"1.234.567,5", comma, 1234567.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const double value = app::ReadSheetNumber(c.text, c.format);
    EXPECT_DOUBLE_EQ(value, c.value);
    // -0.0 compares equal to 0, so the check above would let it through. Only the sign bit shows
    // it, as for the text "-0".
    EXPECT_FALSE(std::signbit(value) && value == 0) << "negative zero";
  }
}

TEST(SheetNumberTest, NotANumberThrows) {
  const config::UserNumberFormat point{'.', ','};
  // A sign or parenthesis with nothing after it is refused, unlike the single dash, which reads as
  // 0. The last two are well-formed but lie beyond the range of a double.
  const char* texts[] = {"abc", "-abc", "(", "+", "--5", "((5)", ".", ",", "x12", "THB 5", "1e999", "-1e999"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    try {
      app::ReadSheetNumber(text, point);
      ADD_FAILURE() << "no error";
    } catch (const app::SheetError& e) {
      EXPECT_EQ(std::string(e.what()), "Cell does not contain a float value");
    }
  }
}

// Texts whose separators would make another number than the one shown are
// refused, each with its reason.
TEST(SheetNumberTest, SeparatorsThatCouldChangeTheAmountStopTheRow) {
  using app::NumberProblem;
  const config::UserNumberFormat point{'.', ','};
  const config::UserNumberFormat comma{',', '.'};
  struct Case {
    const char* text;
    // A reference, yet one case names a temporary format. Bound in a braced list like this one,
    // the temporary lives as long as the array.
    const config::UserNumberFormat& format;
    NumberProblem problem;
  };
  // Under the point format "1.234,56" has its decimal separator before the thousands separator, so
  // the order is wrong. Under the comma format "1,500" could mean 1.5 or 1500, and so it is
  // stopped as ambiguous, while "1.5" fails because the point does not stand before three digits.
  const Case cases[] = {
      {"1,5", point, NumberProblem::kGrouping},
      {"1234,567", point, NumberProblem::kGrouping},
      {",5", point, NumberProblem::kGrouping},
      {"1,23,456", point, NumberProblem::kGrouping},
      {"1,", point, NumberProblem::kGrouping},
      {"1.234,56", point, NumberProblem::kSeparatorOrder},
      {"12.5.6", point, NumberProblem::kTwoDecimalSeparators},
      {"12 34", point, NumberProblem::kDigitsAfterNumber},
      {"1 234,56", point, NumberProblem::kDigitsAfterNumber},
      {"1e999", point, NumberProblem::kOutOfRange},
      {"1.5", comma, NumberProblem::kGrouping},
      {"1234.56", comma, NumberProblem::kGrouping},
      {"1,234.56", comma, NumberProblem::kSeparatorOrder},
      {"1,500", comma, NumberProblem::kAmbiguous},
      {"1.500", comma, NumberProblem::kAmbiguous},
      {".5", config::UserNumberFormat{',', ','}, NumberProblem::kForeignSeparator},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The checked reading returns the problem as a value. The plain one must throw for the same
    // text, so no caller can get a number from it.
    const app::NumberReading reading = app::ReadSheetNumberChecked(c.text, c.format);
    EXPECT_EQ(reading.problem, c.problem);
    EXPECT_THROW(app::ReadSheetNumber(c.text, c.format), app::SheetError);
  }
}

// The separators the workstations are set to (as config::SetUserLocale
// reads them: C and Thai "." and ","; German "," and "."; French ","
// decimal, its thousands separator a character of more than one byte, which
// leaves "," for both): every amount reads as the same number as under the
// Thai separators, or stops its row.
TEST(SheetNumberTest, AnAmountIsTheSameUnderEveryLocaleOrStopped) {
  const config::UserNumberFormat thai{'.', ','};
  const config::UserNumberFormat formats[] = {{'.', ','}, {',', '.'}, {',', ','}, {',', ' '}};
  const char* texts[] = {"1234.56", "1,234.56", "1.234,56", "0.5", ".5", "1,234", "1.234", "1,500.00",
                         "50,000.00", "1234,56", "12,5", "1 234,56", "1 234.56", "-1,234.5", "(1.5)", "1500",
                         "1,234,567", "1.234.567", "3.5", "", "-", "12abc", "1e3", "1,5e3"};
  for (const char* text : texts) {
    // May itself be a refusal. Then there is no number to compare with, and the formats below are
    // free to read the text or stop it.
    const app::NumberReading expected = app::ReadSheetNumberChecked(text, thai);
    for (const config::UserNumberFormat& f : formats) {
      SCOPED_TRACE(std::string(text) + " with '" + f.decimal_separator + "' and '" + f.thousands_separator + "'");
      const app::NumberReading got = app::ReadSheetNumberChecked(text, f);
      // A stop is always acceptable here; only a different number fails. "1,234" under a decimal
      // comma may be refused or read as 1234, but must not come out as 1.234.
      if (got.ok()) {
        // Read: the number the Thai separators read, bit for bit, or one
        // they refuse ("1.234,56" is 1234.56 only where "," is the decimal).
        if (expected.ok()) EXPECT_EQ(std::memcmp(&got.value, &expected.value, sizeof got.value), 0);
      }
    }
  }
  // And the amounts the suite's own sheets hold read alike everywhere they read.
  EXPECT_DOUBLE_EQ(app::ReadSheetNumber("1,500.00", thai), 1500);
  EXPECT_DOUBLE_EQ(app::ReadSheetNumber("1.234,56", formats[1]), 1234.56);
  // The comma stands for both separators here. With one digit after it, it cannot be grouping
  // thousands, so it is read as the decimal.
  EXPECT_DOUBLE_EQ(app::ReadSheetNumber("12,5", formats[2]), 12.5);
  EXPECT_DOUBLE_EQ(app::ReadSheetNumber("1 234,56", formats[3]), 1234.56);
}

TEST_F(SheetGridTest, AStoppedAmountNamesItsReason) {
  const config::UserNumberFormat& user = config::UserLocale();
  // The format comes from the machine the test runs on. With a decimal comma "1,5" is a number and
  // no error would come, so the test has meaning only for this pair of separators.
  if (user.decimal_separator != '.' || user.thousands_separator != ',') GTEST_SKIP() << "a Thai or C locale";
  Load("a,\"1,5\",abc\n");
  try {
    // Floats counts column and row from 0, the message counts from 1 and names the column by
    // letter: 1, 0 becomes row 1, column B.
    grid_.Floats(1, 0);
    ADD_FAILURE() << "no error";
  } catch (const app::SheetNumberError& e) {
    EXPECT_EQ(platform::Cp874ToUtf8(e.Detail()),
              "แถว 1 คอลัมน์ B: \"1,5\" ไม่ใช่ตัวเลข (ตัวคั่นหลักพันไม่ได้คั่นทุก 3 หลัก)");
  }
}

TEST_F(SheetGridTest, FloatsReadsACellWithTheUserSeparators) {
  const config::UserNumberFormat& user = config::UserLocale();
  const std::string thousands(1, user.thousands_separator);
  const std::string decimal(1, user.decimal_separator);
  // Built from the separators in force, so the cell fits the locale of the machine: with "," and
  // "." it is 1,234.5. The quotes keep a comma used as separator from splitting the cell.
  Load("\"1" + thousands + "234" + decimal + "5\",abc,\"(7)\"\n");
  EXPECT_DOUBLE_EQ(grid_.Floats(0, 0), 1234.5);
  try {
    grid_.Floats(1, 0);
    ADD_FAILURE() << "no error";
  } catch (const app::SheetNumberError& e) {
    // what() is the same short text for every bad cell. The place and the content are only in
    // Detail(), in code page 874.
    EXPECT_EQ(std::string(e.what()), "Cell does not contain a float value");
    EXPECT_EQ(platform::Cp874ToUtf8(e.Detail()), "แถว 1 คอลัมน์ B: \"abc\" ไม่ใช่ตัวเลข");
  }
  EXPECT_DOUBLE_EQ(grid_.Floats(2, 0), -7);
}

}  // namespace

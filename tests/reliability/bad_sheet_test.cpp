// Bad sheets through the command-line importer: each gives a clear message
// and the exit status its help documents, a rejected sheet writes nothing to
// any file of the company, and the memory a load takes stays within a small
// multiple of the file's size (the sheet is held as one buffer of its bytes
// plus one offset per cell and per row; measured as the process's peak
// resident memory).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include "platform/text.h"
#include "tests/reliability/company_run.h"

namespace reliability {
namespace {

std::string Header() {
  return platform::Utf8ToCp874("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,c2,c3,c4,c5,c6,ประเภทเจ้าหนี้,c8,c9,c10,c11,c12,c13,c14");
}

std::string Utf8Header() {
  return "รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,c2,c3,c4,c5,c6,ประเภทเจ้าหนี้,c8,c9,c10,c11,c12,c13,c14";
}

std::string Utf16(const std::string& utf8_ascii_and_thai) {
  // UTF-16 little-endian with its byte-order mark, as a spreadsheet saves "Unicode text".
  std::u32string wide;
  for (std::size_t i = 0; i < utf8_ascii_and_thai.size();) {
    const auto c = static_cast<unsigned char>(utf8_ascii_and_thai[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8_ascii_and_thai[i + k]) & 0x3F);
    wide += cp;
    i += n;
  }
  std::string out = "\xFF\xFE";
  for (char32_t cp : wide) out += {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};
  return out;
}

std::string Row(const std::string& code, const std::string& name) {
  return code + "," + name + ",a,b,c,d,e,1,f,1,05/01/67,2,3.5,,\r\n";
}

// The sheet is written in pieces: the test itself must stay small, because a
// started program's peak memory counts from the memory of the process it was
// forked from.
using SheetWriter = std::function<void(std::ostream&)>;

SheetWriter Bytes(std::string bytes) {
  return [bytes = std::move(bytes)](std::ostream& out) { out << bytes; };
}

struct Case {
  const char* what;
  SheetWriter write;        // the sheet's content
  int status;               // the documented exit status
  const char* message;      // in what it reports on stderr ("" for none)
  std::int64_t rows, added, too_long;  // the summary of an accepted sheet
};

std::vector<Case> Cases() {
  const auto garbage = [](std::ostream& out) {
    std::mt19937 rng(5);
    for (int i = 0; i < (1 << 16); ++i) out.put(static_cast<char>(rng()));
  };
  const auto wide = [](std::ostream& out) {
    std::string row = Row("W1", "five thousand columns");
    row.resize(row.size() - 2);
    out << Header();
    for (int c = 15; c < 5000; ++c) out << ",h" << c;
    out << "\r\n" << row;
    for (int c = 15; c < 5000; ++c) out << ",v" << c;
    out << "\r\n";
  };
  const auto megabyte_cells = [](std::ostream& out) {
    const std::string megabyte(1 << 20, 'n');
    out << Header() << "\r\n" << Row("M1", megabyte) << Row("M2", "\"" + megabyte + "\"")
        << Row(megabyte, "a code of 1 MB");
  };
  const auto long_line = [](std::ostream& out) {
    out << Header() << "\r\n";
    const std::string piece(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) out << piece;
  };
  return {
      {"binary garbage", garbage, 1, "Can not load file.", 0, 0, 0},
      {"UTF-8 sheet", Bytes(Utf8Header() + "\r\n" + Row("U1", "utf8")), 0, "", 1, 1, 0},
      {"UTF-8 sheet with a byte-order mark", Bytes("\xEF\xBB\xBF" + Utf8Header() + "\r\n"), 0, "", 0, 0, 0},
      {"UTF-16 sheet", Bytes(Utf16(Utf8Header() + "\r\nU2,utf16\r\n")), 0, "", 1, 1, 0},
      {"UTF-8 sheet with a character code page 874 lacks", Bytes(Utf8Header() + "\r\n" + Row("U1", "日本")), 1,
       "Can not load file.\nUTF-8 sheet, row 2, column B: the character U+65E5", 0, 0, 0},
      {"empty file", Bytes(""), 1, "Can not load file.\n", 0, 0, 0},
      {"header only", Bytes(Header() + "\r\n"), 0, "", 0, 0, 0},
      {"5,000 columns", wide, 0, "", 1, 1, 0},
      {"cells of 1 MB", megabyte_cells, 0, "", 3, 2, 1},
      {"a line of 100 MB without a line break", long_line, 0, "", 1, 0, 1},
  };
}

std::vector<std::string> CompanyFiles(const Scratch& scratch) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch.Company())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BadSheetTest, EachGivesAClearMessageAndItsExitStatusWithBoundedMemory) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    const fs::path sheet = scratch.Path("sheet.csv");
    {
      std::ofstream out(sheet, std::ios::binary);
      c.write(out);
    }
    const auto size = fs::file_size(sheet);
    const Outcome run = scratch.Import(sheet, "run");
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Peak memory: the file once, its cell offsets, and the program itself.
    const long bound_kb = static_cast<long>(size / 1024 * 2) + 64 * 1024;
    EXPECT_LT(run.max_rss_kb, bound_kb) << "peak " << run.max_rss_kb << " kB for a file of "
                                        << size / 1024 << " kB";
    std::cout << "[ sheet    ] " << c.what << ": exit " << run.status << ", peak " << run.max_rss_kb / 1024
              << " MB, " << (run.err.empty() ? "" : run.err.substr(0, run.err.find('\n'))) << std::endl;
    if (c.status == 1) {
      EXPECT_EQ(CompanyFiles(scratch), std::vector<std::string>{"APINFO.DAT"});
      EXPECT_EQ(fs::file_size(scratch.Company() / "APINFO.DAT"), 1487u);
      continue;
    }
    const auto summary = ParseSummary(run.out);
    ASSERT_TRUE(summary) << run.out;
    EXPECT_EQ(summary->rows, c.rows);
    EXPECT_EQ(summary->added, c.added);
    EXPECT_EQ(summary->too_long, c.too_long);
    EXPECT_TRUE(UnsoundFileBlocks(scratch.Company()).empty());
  }
}

TEST(BadSheetTest, SheetThatCannotBeOpenedIsReportedAndWritesNothing) {
  Scratch scratch;
  fs::create_directories(scratch.Path("a-folder.csv"));
  for (const fs::path& sheet : {scratch.Path("missing.csv"), scratch.Path("a-folder.csv")}) {
    const Outcome run = scratch.Import(sheet, "run");
    EXPECT_EQ(run.status, 1) << sheet;
    EXPECT_TRUE(run.err.find("Cannot open file ") != std::string::npos ||
                run.err.find("Cannot read file ") != std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(sheet.filename().string()), std::string::npos) << run.err;
    EXPECT_EQ(CompanyFiles(scratch), std::vector<std::string>{"APINFO.DAT"});
    std::cout << "[ sheet    ] " << sheet.filename().string() << ": exit " << run.status << ", "
              << run.err.substr(0, run.err.find('\n')) << std::endl;
  }
}

}  // namespace
}  // namespace reliability

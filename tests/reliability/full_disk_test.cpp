// The command-line importer on a disk that fills up in the middle of a run:
// it stops at the row that could not be written, says so with the engine's
// code and text, never says "done", exits with 3, and keeps the rows before
// the failure. The limit on the size of the files a process may write
// (RLIMIT_FSIZE, with SIGXFSZ ignored) gives the failing write its real
// error (EFBIG, which the file layer reports as a full disk) without a small
// file system.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "tests/reliability/company_run.h"
#include "tests/support/cli_language.h"

namespace reliability {
namespace {

std::vector<SheetRow> Rows(const std::string& prefix, int n) {
  std::vector<SheetRow> rows;
  for (int i = 1; i <= n; ++i) rows.push_back({prefix + std::to_string(100 + i), "vendor"});
  return rows;
}

std::int64_t Field(const std::string& out, const std::string& name) {
  const std::size_t at = out.find(name + ": ");
  return at == std::string::npos ? -1 : std::atoll(out.c_str() + at + name.size() + 2);
}

TEST(FullDiskTest, ImportStopsAtTheRowThatCannotBeWrittenAndTheNextRunAddsTheRest) {
  Scratch scratch;
  ASSERT_EQ(scratch.Import(scratch.WriteSheet("first.csv", Rows("F", 3)), "first").status, 0);

  // Room for about 300 more vendor records in the vendor data file: more
  // than one batch of rows (at most 256), so that the disk fills up in the
  // middle of the run after some batches went out whole.
  const std::int64_t limit = (fs::file_size(scratch.Company() / "APFILE01.DAT") + 300 * 2322) / 512;
  const int kRows = 600;
  const std::vector<SheetRow> rows = Rows("D", kRows);
  const fs::path sheet = scratch.WriteSheet("sheet.csv", rows);
  const std::string command = "trap '' XFSZ; ulimit -f " + std::to_string(limit) + "; exec " +
                              BinProgram("impvnd-cli") + " import co " + sheet.string();
  const Outcome full = scratch.Run("/bin/sh", {"-c", command}, "full");
  EXPECT_EQ(full.status, 3) << full.out << full.err;
  EXPECT_FALSE(test_support::SaysDone(full.err)) << full.err;
  EXPECT_NE(full.err.find("Error: 10075: File write error"), std::string::npos) << full.err;
  const std::int64_t added = Field(full.out, "vendors added");
  const std::int64_t stop_row = Field(full.out, "stopped at row");
  EXPECT_GT(added, 0) << full.out;
  // The spreadsheet's row (the header line is row 1): every row before it was added.
  EXPECT_EQ(stop_row, added + 2) << full.out;
  EXPECT_EQ(Field(full.out, "rows not reached"), kRows + 1 - stop_row) << full.out;
  EXPECT_EQ(Field(full.out, "refused by the engine"), 0) << full.out;

  // The next run, with room again: either it adds the rest, or, when the
  // failure left the vendor file marked in use, it refuses it truthfully.
  const Outcome next = scratch.Import(sheet, "next");
  if (InUseMark(scratch.Company(), "APFILE01").value_or(false)) {
    EXPECT_EQ(next.status, 3) << next.err;
    EXPECT_NE(next.err.find("10010"), std::string::npos) << next.err;
    return;
  }
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  std::set<std::string> stored;
  for (const auto& [code, record] : VendorCodes(scratch.Company())) stored.insert(code);
  EXPECT_EQ(stored.size(), static_cast<std::size_t>(3 + kRows));
  EXPECT_TRUE(UnsoundFileBlocks(scratch.Company()).empty());
  EXPECT_TRUE(VendorFileFaults(scratch.Company()).empty());
}

}  // namespace
}  // namespace reliability

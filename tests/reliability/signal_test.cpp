// Imports ended by Ctrl+C, a request to terminate or a hang-up at random
// moments: the importer finishes the row in hand, closes and writes back
// every file as a normal end does and exits with 128 + the signal (or 0 when
// the signal came after its work), so that the next run works without any
// repair: no fileblock is left with its in-use mark, every one is sound, and
// the vendor file holds what was stored before plus codes of the sheet. Each
// signal is sent twice; the second one, during the close, changes nothing.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "tests/reliability/company_run.h"
#include "tests/support/cli_language.h"

namespace reliability {
namespace {

constexpr int kRowsPerSheet = 300;
constexpr int kRoundsPerSignal = 5;

std::vector<SheetRow> SheetOf(int round) {
  std::vector<SheetRow> rows;
  for (int n = 0; n < kRowsPerSheet; ++n) {
    char code[16];
    std::snprintf(code, sizeof code, "S%03dX%04d", round, n);
    rows.push_back({code, "vendor"});
  }
  return rows;
}

TEST(SignalTest, InterruptedImportsCloseTheirFilesAndTheNextRunNeedsNoRepair) {
  Scratch scratch;
  std::mt19937 rng(2718);
  const fs::path first_sheet = scratch.WriteSheet("first.csv", SheetOf(0));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(scratch.Import(first_sheet, "first").status, 0);
  const auto span_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();

  int round = 0;
  int interrupted = 0;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    for (int i = 0; i < kRoundsPerSignal && !::testing::Test::HasFailure(); ++i) {
      ++round;
      SCOPED_TRACE("signal " + std::to_string(signal_number) + ", round " + std::to_string(round));
      const std::set<std::string> before = StoredCodes(scratch.Company());
      const std::vector<SheetRow> rows = SheetOf(round);
      const fs::path sheet = scratch.WriteSheet("sheet.csv", rows);

      // A signal may come before the program has even started (it then ends
      // the forked child with nothing written): no output of an earlier round
      // may stand for it.
      fs::remove(scratch.Path("signalled.out"));
      fs::remove(scratch.Path("signalled.err"));
      const pid_t pid = scratch.StartImport(sheet, "signalled");
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<unsigned>(span_us + 1)));
      ::kill(pid, signal_number);
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
      ::kill(pid, signal_number);
      const Outcome ended = scratch.Wait(pid, "signalled");
      ASSERT_TRUE(ended.status == 0 || ended.status == 128 + signal_number) << ended.status << "\n" << ended.err;
      if (ended.status != 0) {
        ++interrupted;
        EXPECT_FALSE(test_support::SaysDone(ended.err)) << ended.err;
      }

      for (const std::string& base : FileBlockNames())
        EXPECT_FALSE(InUseMark(scratch.Company(), base).value_or(false)) << base << " left marked in use";
      for (const auto& [base, why] : UnsoundFileBlocks(scratch.Company())) ADD_FAILURE() << base << ": " << why;
      for (const std::string& fault : VendorFileFaults(scratch.Company())) ADD_FAILURE() << fault;
      std::set<std::string> allowed = before;
      for (const SheetRow& r : rows) allowed.insert(r.code);
      const std::set<std::string> stored = StoredCodes(scratch.Company());
      for (const std::string& code : before) EXPECT_TRUE(stored.count(code)) << code << " was lost";
      for (const std::string& code : stored) EXPECT_TRUE(allowed.count(code)) << code << " came from nowhere";

      const Outcome next = scratch.Import(sheet, "next");
      ASSERT_EQ(next.status, 0) << next.err;
      EXPECT_EQ(StoredCodes(scratch.Company()), allowed);
    }
  }
  std::cout << "[ figures  ] " << round << " runs signalled, " << interrupted << " ended by the signal" << std::endl;
}

}  // namespace
}  // namespace reliability

// A large import that keeps the vendor file's lock for batches of rows, and
// another program of the suite working on the same file all the while
// (reliability-fair-user: lookups, and adds of vendors of its own). What must
// hold on any machine, however busy: the other program never runs out of its
// lock retries, never sees a change half published, and at the end every code
// is stored once and every fileblock is sound.
//
// How soon the other program gets the lock after a batch (at most one retry
// pause) depends on when the system gives each process the processor; that
// guarantee is tested against a simulated timeline in
// tests/filer/batch_schedule_test.cpp, and here only printed as a figure.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tests/reliability/company_run.h"

namespace reliability {
namespace {

constexpr int kRows = 6000;
constexpr unsigned kAlarmSeconds = 600;

std::int64_t Figure(const std::string& out, const std::string& name) {
  const std::size_t at = out.find(name);
  return at == std::string::npos ? -1 : std::stoll(out.substr(at + name.size()));
}

TEST(FairShareTest, AnotherProgramGetsTheLockBetweenBatches) {
  Scratch scratch;
  ASSERT_EQ(scratch.Import(scratch.WriteSheet("header.csv", {}), "first").status, 0);

  std::vector<SheetRow> rows;
  std::set<std::string> codes;
  for (int n = 0; n < kRows; ++n) {
    char code[16];
    std::snprintf(code, sizeof code, "B%05d", (n * 7919) % kRows);  // not in key order
    rows.push_back({code, "vendor " + std::string(code)});
    codes.insert(code);
    if (n % 50 == 0) rows.push_back({code, "again"});
  }
  const fs::path sheet = scratch.WriteSheet("large.csv", rows);
  {
    std::ofstream lookups(scratch.Path("lookup.txt"), std::ios::binary);
    for (int n = 0; n < kRows; n += 97) lookups << rows[static_cast<std::size_t>(n)].code << "\n";
    lookups << "NEVER01\n";
  }
  const fs::path stop = scratch.Path("stop");
  const pid_t user = scratch.Start(FAIR_USER, {scratch.Company().string(), scratch.Path("lookup.txt").string(),
                                               stop.string()},
                                   "user", kAlarmSeconds);
  const Outcome import = scratch.Import(sheet, "import", kAlarmSeconds);
  std::ofstream(stop) << "stop\n";
  const Outcome used = scratch.Wait(user, "user");

  ASSERT_EQ(import.status, 0) << import.out << import.err;
  ASSERT_EQ(used.status, 0) << used.out << used.err;
  const auto summary = ParseSummary(import.out);
  ASSERT_TRUE(summary) << import.out;
  EXPECT_EQ(summary->added, kRows);
  EXPECT_EQ(summary->known, kRows / 50);

  // The other program ended with status 0: no operation ran out of retries.
  std::cout << "[ figures  ] the other program: " << Figure(used.out, "operations: ") << " operations, "
            << Figure(used.out, "pauses: ") << " retry pauses, at most "
            << Figure(used.out, "most pauses in one operation: ") << " in one" << std::endl;
  EXPECT_GT(Figure(used.out, "operations: "), 0) << used.out;

  const std::int64_t own = Figure(used.out, "adds: ");
  std::set<std::string> stored;
  std::int64_t own_stored = 0;
  for (const auto& [code, record] : VendorCodes(scratch.Company())) {
    EXPECT_TRUE(stored.insert(code).second) << code << " stored twice";
    if (code.rfind("FAIR", 0) == 0) ++own_stored;
  }
  EXPECT_EQ(own_stored, own);
  EXPECT_EQ(static_cast<std::int64_t>(stored.size()), kRows + own);
  for (const std::string& code : codes) EXPECT_TRUE(stored.count(code)) << code;
  for (const auto& [base, why] : UnsoundFileBlocks(scratch.Company())) ADD_FAILURE() << base << ": " << why;
  for (const std::string& fault : VendorFileFaults(scratch.Company())) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace reliability

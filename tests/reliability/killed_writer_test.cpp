// One importer killed in the middle of its writes while another importer
// works on the same company.
//
// The killed one may leave records and pages on disk that no header names
// yet. The one that goes on must never build on them: when it next takes the
// fileblock lock it finds the in-use mark that the dead writer left and
// stops with 10010 (writing nothing), or it finds no mark, and then the dead
// writer had published everything it wrote. Either way every entry of both
// indexes of the vendor file names the record of its own vendor, and a
// vendor file without the mark is sound by fbcheck, which compares each
// entry with the key its record gives.
//
// The writer is stopped at its N-th write to the vendor file (a copy of
// impvnd-cli that kills itself there, for N spread over a whole run) and with
// plain SIGKILL at random moments.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "datasets/VendorRecord.h"
#include "isam/checker.h"
#include "tests/reliability/company_run.h"

namespace reliability {
namespace {

constexpr int kRows = 100;
constexpr int kSharedRows = 15;  // codes in both sheets: refused keys and withdrawn records

std::vector<SheetRow> SheetOf(int round, char who) {
  std::vector<SheetRow> rows;
  char code[16];
  for (int n = 0; n < kRows; ++n) {
    std::snprintf(code, sizeof code, "W%03d%c%04d", round, who, n);
    rows.push_back({code, std::string("vendor ") + code});
  }
  for (int n = 0; n < kSharedRows; ++n) {
    std::snprintf(code, sizeof code, "W%03dB%04d", round, n);
    rows.push_back({code, std::string(who == 'S' ? "first " : "second ") + code});
  }
  return rows;
}

// Every entry of keys 1 and 2 against the key its record gives.
std::vector<std::string> EntriesNamingOtherRecords(const fs::path& company) {
  std::vector<std::string> faults;
  const std::string data = ReadBytes(company / "APFILE01.DAT");
  constexpr std::size_t kLength = datasets::VendorRecord::kLength;
  for (int k = 1; k <= 2; ++k) {
    for (const isam::KeyEntry& e : isam::ListKeys((company / "APFILE01").string(), k).entries) {
      const std::size_t at = static_cast<std::size_t>(e.record) * kLength;
      if (e.record < 1 || at + kLength > data.size()) {
        faults.push_back("key " + std::to_string(k) + " \"" + e.key + "\": record " + std::to_string(e.record) +
                         " is not in the data file");
        continue;
      }
      const auto* record = reinterpret_cast<const std::uint8_t*>(data.data() + at);
      const std::string built = datasets::BuildVendorKey(datasets::ConstBytes(record, kLength), k);
      if (built != e.key)
        faults.push_back("key " + std::to_string(k) + " \"" + e.key + "\" names record " +
                         std::to_string(e.record) + ", which holds \"" + built + "\"");
    }
  }
  return faults;
}

// How the writer is stopped: after `writes` writes to the vendor file, or
// (writes < 0) by SIGKILL after `delay`.
struct Stop {
  long writes = -1;
  std::chrono::microseconds delay{0};
};

class KilledWriterTest : public ::testing::Test {
 protected:
  fs::path Company() const { return scratch_.Company(); }

  pid_t StartStopped(const fs::path& sheet, const Stop& stop) {
    if (stop.writes < 0) {
      const pid_t pid = scratch_.StartImport(sheet, "writer");
      std::this_thread::sleep_for(stop.delay);
      ::kill(pid, SIGKILL);
      return pid;
    }
    ::setenv("IMPVND_STOP_AFTER_WRITES", std::to_string(stop.writes).c_str(), 1);
    const pid_t pid = scratch_.Start(STOPPING_IMPORTER, {"import", "co", sheet.string()}, "writer", 120);
    ::unsetenv("IMPVND_STOP_AFTER_WRITES");
    return pid;
  }

  // One round; returns whether the writer was stopped before its end.
  bool Round(int round, const Stop& stop) {
    SCOPED_TRACE("round " + std::to_string(round) + (stop.writes >= 0
                                                          ? ", stopped after " + std::to_string(stop.writes) + " writes"
                                                          : ", killed after " + std::to_string(stop.delay.count()) +
                                                                " us"));
    scratch_.SaveVendorFile();  // what the suite's rebuild would give back after the round
    const std::set<std::string> before = StoredCodes(Company());
    const std::vector<SheetRow> survivor_rows = SheetOf(round, 'S');
    const std::vector<SheetRow> writer_rows = SheetOf(round, 'V');
    const fs::path survivor_sheet = scratch_.WriteSheet("survivor.csv", survivor_rows);
    const fs::path writer_sheet = scratch_.WriteSheet("writer.csv", writer_rows);

    const pid_t survivor = scratch_.StartImport(survivor_sheet, "survivor");
    const pid_t writer = StartStopped(writer_sheet, stop);
    const Outcome written = scratch_.Wait(writer, "writer");
    const Outcome survived = scratch_.Wait(survivor, "survivor");
    EXPECT_TRUE(written.status == 0 || written.status == kKilledStatus) << written.status << "\n" << written.err;
    const bool marked = InUseMark(Company(), "APFILE01").value_or(false);

    for (const std::string& fault : EntriesNamingOtherRecords(Company())) ADD_FAILURE() << fault;
    if (marked) {
      // The survivor met the mark at its next lock, or had ended before.
      EXPECT_TRUE(survived.status == 0 || survived.status == 3) << survived.status << "\n" << survived.err;
      if (survived.status == 3) EXPECT_NE(survived.err.find(std::to_string(kFileDefect)), std::string::npos);
    } else {
      EXPECT_EQ(survived.status, 0) << survived.err;
      const Outcome check = scratch_.Run(BinProgram("fbcheck"), {"co/APFILE01"}, "fbcheck");
      EXPECT_EQ(check.status, 0) << check.out << check.err;
      for (const std::string& fault : VendorFileFaults(Company())) ADD_FAILURE() << fault;
      const std::set<std::string> stored = StoredCodes(Company());
      std::set<std::string> possible = before;
      for (const auto* rows : {&survivor_rows, &writer_rows})
        for (const SheetRow& r : *rows) possible.insert(Upper(r.code));
      for (const std::string& code : before) EXPECT_TRUE(stored.count(code)) << code << " was lost";
      for (const SheetRow& r : survivor_rows) EXPECT_TRUE(stored.count(Upper(r.code))) << r.code << " is missing";
      for (const std::string& code : stored) EXPECT_TRUE(possible.count(code)) << code << " came from nowhere";
    }
    for (const auto& [base, why] : UnsoundFileBlocks(Company()))
      if (base != "APFILE01") ADD_FAILURE() << base << ": " << why;
    if (marked) scratch_.RestoreVendorFile();
    return written.status == kKilledStatus;
  }

  Scratch scratch_;
};

TEST_F(KilledWriterTest, SurvivorNeverBuildsOnHalfMadeChanges) {
  const Outcome first = scratch_.Import(scratch_.WriteSheet("first.csv", SheetOf(0, 'F')), "first");
  ASSERT_EQ(first.status, 0) << first.err;

  // The writer adds its rows in batches, the records of a batch in one write:
  // a whole run makes some 15 to 30 writes to the vendor file (how many
  // depends on the batch sizes, which follow the machine's pace). The points
  // take every one of them, and a few beyond for a run that meets the other
  // importer more often.
  std::vector<Stop> stops;
  for (long n = 0; n < 30; ++n) stops.push_back(Stop{n, {}});
  for (long n : {45L, 90L, 400L}) stops.push_back(Stop{n, {}});
  std::mt19937 rng(2718);
  for (int i = 0; i < 6; ++i) stops.push_back(Stop{-1, std::chrono::microseconds(rng() % 400000)});

  int stopped = 0;
  for (std::size_t i = 0; i < stops.size() && !HasFailure(); ++i) stopped += Round(static_cast<int>(i) + 1, stops[i]);
  std::cout << "[ figures  ] " << stops.size() << " rounds, the writer stopped before its end in " << stopped
            << std::endl;
  // How many of the points fall inside a run depends on the batch sizes; the
  // first (before the first write) falls inside every run.
  EXPECT_GE(stopped, 1);
}

// A writer that reuses freed record slots (rows refused for a code stored in
// other letter case leave their records freed), stopped at every one of its
// writes: the import then refuses the vendor file (10010) or finds it whole;
// the repair always mends it, keeping every vendor, and the import of the
// writer's sheet then succeeds. No kill point leaves a company that neither
// the import nor the repair accepts.
TEST(KilledReuseTest, EveryStopOfAWriterReusingFreedSlotsIsRepairedAndImportedAgain) {
  Scratch scratch;
  std::vector<SheetRow> first, other_case, writer;
  char code[16];
  for (int n = 0; n < 40; ++n) {
    std::snprintf(code, sizeof code, "R%04d", n);
    first.push_back({code, std::string("first ") + code});
  }
  for (int n = 0; n < 10; ++n) {
    std::snprintf(code, sizeof code, "r%04d", n);
    other_case.push_back({code, std::string("again ") + code});
  }
  for (int n = 0; n < 20; ++n) {
    std::snprintf(code, sizeof code, "N%04d", n);
    writer.push_back({code, std::string("new ") + code});
  }
  ASSERT_EQ(scratch.Import(scratch.WriteSheet("first.csv", first), "first").status, 0);
  ASSERT_EQ(scratch.Import(scratch.WriteSheet("other.csv", other_case), "other").status, 0);
  const fs::path company = scratch.Company(), kept = scratch.Path("kept");
  fs::copy(company, kept, fs::copy_options::recursive);
  const std::set<std::string> before = StoredCodes(company);
  ASSERT_EQ(before.size(), 40u);
  const fs::path writer_sheet = scratch.WriteSheet("writer.csv", writer);

  int marked_rounds = 0;
  for (long writes = 0; writes < 40 && !::testing::Test::HasFailure(); ++writes) {
    SCOPED_TRACE("stopped after " + std::to_string(writes) + " writes");
    fs::remove_all(company);
    fs::copy(kept, company, fs::copy_options::recursive);
    ::setenv("IMPVND_STOP_AFTER_WRITES", std::to_string(writes).c_str(), 1);
    const pid_t pid = scratch.Start(STOPPING_IMPORTER, {"import", "co", writer_sheet.string()}, "writer", 120);
    ::unsetenv("IMPVND_STOP_AFTER_WRITES");
    const Outcome stopped = scratch.Wait(pid, "writer");
    ASSERT_TRUE(stopped.status == 0 || stopped.status == kKilledStatus) << stopped.status << stopped.err;
    if (InUseMark(company, "APFILE01").value_or(false)) {
      ++marked_rounds;
      const Outcome refused = scratch.Import(writer_sheet, "refused");
      EXPECT_EQ(refused.status, 3) << refused.err;
      EXPECT_NE(refused.err.find(std::to_string(kFileDefect)), std::string::npos) << refused.err;
      const Outcome repair = scratch.Run(BinProgram("impvnd-cli"), {"repair", "co"}, "repair");
      ASSERT_EQ(repair.status, 0) << repair.out << repair.err;
    }
    const Outcome again = scratch.Import(writer_sheet, "again");
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    const Outcome check = scratch.Run(BinProgram("fbcheck"), {"co/APFILE01"}, "fbcheck");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    for (const std::string& fault : VendorFileFaults(company)) ADD_FAILURE() << fault;
    std::set<std::string> expected = before;
    for (const SheetRow& r : writer) expected.insert(r.code);
    EXPECT_EQ(StoredCodes(company), expected);
    if (stopped.status == 0) break;  // the writer's run had fewer writes than this
  }
  std::cout << "[ figures  ] stopped writers that left the in-use mark: " << marked_rounds << std::endl;
  EXPECT_GE(marked_rounds, 5);
}

}  // namespace
}  // namespace reliability

namespace reliability {
namespace {

// fbcheck run again and again while two importers fill the vendor file sees
// each time a state the importers published: sound, never a change half made
// (or, at worst, it says that the fileblock is being changed). How many checks
// fall inside the imports, and how many of them find the fileblock busy,
// depends on how the system shares the processor: printed, not asserted.
TEST(CheckerDuringImportsTest, FbcheckOnACompanyInUseSeesPublishedStates) {
  Scratch scratch;
  const Outcome first = scratch.Import(scratch.WriteSheet("first.csv", SheetOf(0, 'F')), "first");
  ASSERT_EQ(first.status, 0) << first.err;
  std::vector<SheetRow> one, two;
  char code[16];
  for (int n = 0; n < 1500; ++n) {
    std::snprintf(code, sizeof code, "C1%05d", n);
    one.push_back({code, std::string("vendor ") + code});
    std::snprintf(code, sizeof code, "C2%05d", n);
    two.push_back({code, std::string("vendor ") + code});
  }
  const pid_t a = scratch.StartImport(scratch.WriteSheet("one.csv", one), "one");
  const pid_t b = scratch.StartImport(scratch.WriteSheet("two.csv", two), "two");
  const auto running = [](pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  };
  int checks = 0, busy = 0;
  do {
    const Outcome check = scratch.Run(BinProgram("fbcheck"), {"co/APFILE01"}, "check");
    ++checks;
    busy += check.status == 4;
    if (check.status != 4) EXPECT_EQ(check.status, 0) << "check " << checks << "\n" << check.out << check.err;
  } while ((running(a) || running(b)) && !::testing::Test::HasFailure());
  EXPECT_EQ(scratch.Wait(a, "one").status, 0);
  EXPECT_EQ(scratch.Wait(b, "two").status, 0);
  std::cout << "[ figures  ] " << checks << " checks during the imports, " << busy << " found the fileblock busy"
            << std::endl;
  const Outcome last = scratch.Run(BinProgram("fbcheck"), {"co/APFILE01"}, "check");
  EXPECT_EQ(last.status, 0) << last.out;
}

}  // namespace
}  // namespace reliability

// A write that fails while the program goes on: a share's time-out, a full
// disk, a server that drops the connection. One importer meets a failure at
// its N-th change (write, truncate or flush) of the vendor fileblock, for
// every N of a run, once or from then on, as a device error or a full disk,
// while a second importer adds its own sheet to the same company. After both
// have ended the company is either sound and holds every vendor it held
// before and every vendor either importer reported added, or it carries the
// in-use mark and the repair brings it back to exactly that: never a vendor
// written over, never an index entry missing under a cleared mark, and the
// failing importer never says it is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "tests/reliability/company_run.h"
#include "tests/support/cli_language.h"

namespace reliability {
namespace {


std::vector<SheetRow> Rows(const std::string& prefix, int first, int n) {
  std::vector<SheetRow> rows;
  for (int i = first; i < first + n; ++i) rows.push_back({prefix + std::to_string(1000 + i), "vendor " + prefix});
  return rows;
}

// The codes a report names as added (its outcome column).
std::set<std::string> AddedInReport(const fs::path& report) {
  std::set<std::string> added;
  std::ifstream in(report, std::ios::binary);
  std::string line;
  std::getline(in, line);  // the header row
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    if (fields.size() > 3 && fields[3] == "added") added.insert(Upper(fields[1]));
  }
  return added;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) fs::copy_file(entry.path(), to / entry.path().filename());
}

struct FailureKind {
  const char* name;
  bool always;
  int error;  // the Windows error number the failing call reports
};

class FailedWriteTest : public ::testing::TestWithParam<FailureKind> {};

TEST_P(FailedWriteTest, ImportBesideASecondImporterLosesNoVendorAndNeverSaysDone) {
  const FailureKind kind = GetParam();
  Scratch scratch;
  // A company with vendors and a history: the second sheet shares codes with
  // the first importer's sheet, so keys are refused and records withdrawn.
  ASSERT_EQ(scratch.Import(scratch.WriteSheet("before.csv", Rows("E", 0, 120)), "before").status, 0);
  const std::set<std::string> before = StoredCodes(scratch.Company());
  ASSERT_EQ(before.size(), 120u);
  const fs::path saved = scratch.Path("saved");
  CopyFolder(scratch.Company(), saved);
  std::vector<SheetRow> mine = Rows("A", 0, 150);
  std::vector<SheetRow> theirs = Rows("B", 0, 60);
  for (const SheetRow& shared : Rows("S", 0, 10)) {
    mine.push_back(shared);
    theirs.push_back(shared);
  }
  const fs::path my_sheet = scratch.WriteSheet("mine.csv", mine);
  const fs::path their_sheet = scratch.WriteSheet("theirs.csv", theirs);

  int reached = 0;
  for (long at = 0;; at += at < 40 ? 1 : 7) {
    SCOPED_TRACE("failure at change " + std::to_string(at));
    CopyFolder(saved, scratch.Company());
    const fs::path my_report = scratch.Path("mine-report.csv");
    const fs::path their_report = scratch.Path("theirs-report.csv");
    fs::remove(my_report);
    fs::remove(their_report);
    const std::string command = "IMPVND_FAIL_AT_WRITE=" + std::to_string(at) + " IMPVND_FAIL_MODE=" +
                                (kind.always ? "always" : "once") + " IMPVND_FAIL_ERROR=" +
                                std::to_string(kind.error) + " exec " + FAILING_IMPORTER + " import co " +
                                my_sheet.string() + " --report " + my_report.string();
    const pid_t colleague =
        scratch.Start(BinProgram("impvnd-cli"), {"import", "co", their_sheet.string(), "--report", their_report.string()},
                      "theirs", 120);
    const Outcome failing = scratch.Run("/bin/sh", {"-c", command}, "mine");
    const Outcome other = scratch.Wait(colleague, "theirs");
    const bool injected = failing.err.find("injected write failure") != std::string::npos;
    if (!injected) {
      // Past the last change of the run: it ended as a run without failure.
      EXPECT_EQ(failing.status, 0) << failing.err;
      break;
    }
    ++reached;
    EXPECT_NE(failing.status, 0) << failing.out << failing.err;
    EXPECT_FALSE(test_support::SaysDone(failing.err)) << failing.err;
    EXPECT_NE(other.status, kHangStatus);

    std::set<std::string> expected = before;
    for (const fs::path& report : {my_report, their_report})
      for (const std::string& code : AddedInReport(report)) expected.insert(code);

    if (InUseMark(scratch.Company(), "APFILE01").value_or(false)) {
      const Outcome repair = scratch.Run(BinProgram("impvnd-cli"), {"repair", "co"}, "repair");
      ASSERT_EQ(repair.status, 0) << repair.out << repair.err;
      EXPECT_FALSE(InUseMark(scratch.Company(), "APFILE01").value_or(true));
    }
    EXPECT_TRUE(UnsoundFileBlocks(scratch.Company()).empty());
    const std::vector<std::string> faults = VendorFileFaults(scratch.Company());
    EXPECT_TRUE(faults.empty()) << faults.front();
    const std::set<std::string> stored = StoredCodes(scratch.Company());
    std::vector<std::string> missing;
    std::set_difference(expected.begin(), expected.end(), stored.begin(), stored.end(), std::back_inserter(missing));
    EXPECT_TRUE(missing.empty()) << missing.size() << " vendors lost, the first " << missing.front();
    if (HasFailure()) break;  // one failing point tells it; the rest would repeat it
  }
  std::cout << "failure points reached: " << reached << std::endl;
  EXPECT_GT(reached, 10) << "the run made fewer changes than a batched import must";
}

// The files of `company` whose bytes are `bytes`.
std::vector<std::string> FilesHolding(const fs::path& company, const std::string& bytes) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(company))
    if (entry.is_regular_file() && ReadBytes(entry.path()) == bytes) names.push_back(entry.path().filename().string());
  return names;
}

// The restore of an interrupted repair's copies (an older pair that fits)
// over newer files, with a write failing at each of its changes: whatever
// the restore got to, the bytes of both pairs are still in the folder, the
// replaced files kept beside, and a restore that failed is never told done.
TEST_P(FailedWriteTest, RestoreOfSavedFilesNeverLosesEitherPair) {
  const FailureKind kind = GetParam();
  Scratch scratch;
  ASSERT_EQ(scratch.Import(scratch.WriteSheet("old.csv", Rows("O", 0, 40)), "old").status, 0);
  const std::string saved_data = ReadBytes(scratch.Company() / "APFILE01.DAT");
  const std::string saved_index = ReadBytes(scratch.Company() / "APFILE01.IX");
  ASSERT_EQ(scratch.Import(scratch.WriteSheet("new.csv", Rows("N", 0, 30)), "new").status, 0);
  const std::string data = ReadBytes(scratch.Company() / "APFILE01.DAT");
  const std::string index = ReadBytes(scratch.Company() / "APFILE01.IX");
  std::ofstream(scratch.Company() / "APFILE01.SAV", std::ios::binary) << saved_data;
  std::ofstream(scratch.Company() / "APFILE01.IX~", std::ios::binary) << saved_index;
  const fs::path saved = scratch.Path("saved");
  CopyFolder(scratch.Company(), saved);
  const fs::path sheet = scratch.WriteSheet("none.csv", {});

  int reached = 0;
  for (long at = 0;; ++at) {
    SCOPED_TRACE("failure at change " + std::to_string(at));
    CopyFolder(saved, scratch.Company());
    const std::string command = "IMPVND_FAIL_AT_WRITE=" + std::to_string(at) + " IMPVND_FAIL_MODE=" +
                                (kind.always ? "always" : "once") + " IMPVND_FAIL_ERROR=" +
                                std::to_string(kind.error) + " exec " + FAILING_IMPORTER + " import co " +
                                sheet.string() + " --yes --restore-saved";
    const Outcome run = scratch.Run("/bin/sh", {"-c", command}, "restore");
    if (run.err.find("injected write failure") == std::string::npos) {
      EXPECT_EQ(run.status, 0) << run.err;
      break;
    }
    ++reached;
    EXPECT_NE(run.status, 0) << run.out << run.err;
    EXPECT_FALSE(test_support::SaysDone(run.err)) << run.err;
    for (const auto& [what, bytes] : {std::pair{"the data file in use", &data}, {"its index", &index},
                                      {"the saved data file", &saved_data}, {"the saved index", &saved_index}}) {
      EXPECT_FALSE(FilesHolding(scratch.Company(), *bytes).empty()) << what << " is gone";
    }
    if (HasFailure()) break;
    if (at > 200) break;  // a bound: a restore makes a few dozen changes
  }
  std::cout << "failure points reached: " << reached << std::endl;
  EXPECT_GT(reached, 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailedWriteTest,
                         ::testing::Values(FailureKind{"OnceDeviceError", false, 31},
                                           FailureKind{"FromThenOnDeviceError", true, 31},
                                           FailureKind{"OnceDiskFull", false, 112},
                                           FailureKind{"FromThenOnDiskFull", true, 112}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability

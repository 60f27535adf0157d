// Imports killed with SIGKILL at random moments, one after another on one
// company: the program gets no chance to close anything (the system's file
// cache survives, so this is a crash of the program, not a power loss).
//
// After each kill the next run of the importer either works, or, when the
// killed one left a fileblock with its in-use mark (offset 20 of the data
// file: changed and not yet written back), ends with exit status 3 and the
// engine's code 10010 ("File defect, that can be corrected by reindexing"),
// writing nothing; the suite rebuilds such a fileblock with another tool,
// which the test stands in for by putting back the fileblock as the last
// completed run left it. Never a crash or a hang (every process carries an
// alarm), and never a silently wrong file: every fileblock without the mark
// is sound, and the vendor file holds exactly the codes of the completed
// runs plus, at most, codes of the killed run's sheet, each record holding
// its own code.
//
// Bounded form: 8 kills. IMPVND_KILL_ROUNDS=N (tests/soak/kill_import.sh) sets
// the number of kills, IMPVND_KILL_SEED the random seed (printed).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "isam/isam.h"
#include "tests/reliability/company_run.h"

namespace reliability {
namespace {

constexpr int kRowsPerSheet = 300;
constexpr int kDefaultRounds = 8;

std::vector<SheetRow> SheetOf(int round) {
  std::vector<SheetRow> rows;
  for (int n = 0; n < kRowsPerSheet; ++n) {
    char code[16];
    std::snprintf(code, sizeof code, "K%03dX%04d", round % 1000, n);
    rows.push_back({code, std::string("vendor ") + code});
  }
  return rows;
}

std::set<std::string> CodesOf(const std::vector<SheetRow>& rows) {
  std::set<std::string> codes;
  for (const SheetRow& r : rows) codes.insert(Upper(r.code));
  return codes;
}

std::vector<std::string> MarkedFileBlocks(const fs::path& company) {
  std::vector<std::string> marked;
  for (const std::string& base : FileBlockNames())
    if (InUseMark(company, base).value_or(false)) marked.push_back(base);
  return marked;
}

int EnvironmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

struct KillFigures {
  int kills = 0;
  int finished_first = 0;  // the run had ended before the signal came
  int marked = 0;          // left a fileblock with the in-use mark
  int refused_10010 = 0;   // next runs that reported 10010
};

class KillImportTest : public ::testing::Test {
 protected:
  fs::path Company() const { return scratch_.Company(); }

  // Every fileblock without the mark is sound; an unmarked vendor file holds
  // everything stored before and nothing but codes of `sheet` besides.
  void CheckAfterKill(const std::set<std::string>& before, const std::set<std::string>& sheet, int round) {
    const std::vector<std::string> marked = MarkedFileBlocks(Company());
    for (const auto& [base, why] : UnsoundFileBlocks(Company())) {
      if (std::find(marked.begin(), marked.end(), base) == marked.end())
        ADD_FAILURE() << "round " << round << ": " << base << " has no in-use mark but is unsound: " << why;
    }
    if (!marked.empty()) return;
    for (const std::string& fault : VendorFileFaults(Company())) ADD_FAILURE() << "round " << round << ": " << fault;
    const std::set<std::string> stored = StoredCodes(Company());
    for (const std::string& code : before)
      EXPECT_TRUE(stored.count(code)) << "round " << round << ": " << code << " was lost";
    for (const std::string& code : stored)
      EXPECT_TRUE(before.count(code) || sheet.count(code)) << "round " << round << ": " << code << " came from nowhere";
  }

  // The run after a kill: works, or reports 10010 for a marked fileblock and
  // changes nothing of it. Returns whether it reported 10010.
  bool RunAfterKill(const fs::path& sheet, int round) {
    const std::vector<std::string> marked = MarkedFileBlocks(Company());
    const std::string data_before = ReadBytes(Company() / "APFILE01.DAT");
    const std::string index_before = ReadBytes(Company() / "APFILE01.IX");
    const Outcome next = scratch_.Import(sheet, "next");
    if (marked.empty()) {
      EXPECT_EQ(next.status, 0) << "round " << round << "\n" << next.out << next.err;
      return false;
    }
    EXPECT_EQ(next.status, 3) << "round " << round << "\n" << next.out << next.err;
    EXPECT_NE(next.err.find(std::to_string(kFileDefect)), std::string::npos) << next.err;
    EXPECT_EQ(MarkedFileBlocks(Company()), marked);
    EXPECT_TRUE(ReadBytes(Company() / "APFILE01.DAT") == data_before) << "round " << round;
    EXPECT_TRUE(ReadBytes(Company() / "APFILE01.IX") == index_before) << "round " << round;
    for (const auto& [base, why] : UnsoundFileBlocks(Company())) {
      if (std::find(marked.begin(), marked.end(), base) == marked.end())
        ADD_FAILURE() << "round " << round << ": " << base << ": " << why;
    }
    return true;
  }

  Scratch scratch_;
};

TEST_F(KillImportTest, KilledImportsLeaveWorkingOrRefusedFilesNeverWrongOnes) {
  const int rounds = EnvironmentNumber("IMPVND_KILL_ROUNDS", kDefaultRounds);
  const unsigned seed = static_cast<unsigned>(EnvironmentNumber("IMPVND_KILL_SEED", 4242));
  std::mt19937 rng(seed);
  std::cout << "[ seed     ] IMPVND_KILL_SEED=" << seed << std::endl;

  // A complete run first: it creates the files and tells how long an import
  // of one sheet takes, the span the kill moments are drawn from.
  const fs::path first_sheet = scratch_.WriteSheet("first.csv", SheetOf(0));
  const auto started = std::chrono::steady_clock::now();
  const Outcome first = scratch_.Import(first_sheet, "first");
  const auto span = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(first.status, 0) << first.err;
  const auto span_us = std::chrono::duration_cast<std::chrono::microseconds>(span).count();

  KillFigures figures;
  for (int round = 1; round <= rounds && !HasFailure(); ++round) {
    scratch_.SaveVendorFile();  // as the last completed run left it
    const std::set<std::string> before = StoredCodes(Company());
    const std::vector<SheetRow> rows = SheetOf(round);
    const fs::path sheet = scratch_.WriteSheet("sheet.csv", rows);

    // The random moment: anywhere in the time a whole run takes (the
    // program's start-up, the rows, the close); a late one finds it ended.
    const auto delay = std::chrono::microseconds(rng() % static_cast<unsigned>(span_us + 1));
    const pid_t pid = scratch_.StartImport(sheet, "killed");
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    const Outcome killed = scratch_.Wait(pid, "killed");
    ASSERT_TRUE(killed.status == kKilledStatus || killed.status == 0) << killed.status << "\n" << killed.err;
    ++figures.kills;
    figures.finished_first += killed.status == 0;

    CheckAfterKill(before, CodesOf(rows), round);
    const bool marked = !MarkedFileBlocks(Company()).empty();
    figures.marked += marked;
    if (RunAfterKill(sheet, round)) {
      ++figures.refused_10010;
      scratch_.RestoreVendorFile();  // the rebuild by the suite's tool
      const Outcome again = scratch_.Import(sheet, "again");
      ASSERT_EQ(again.status, 0) << again.err;
    }
    // Whatever happened, the sheet is in now, and everything is sound.
    std::set<std::string> expected = before;
    for (const std::string& code : CodesOf(rows)) expected.insert(code);
    EXPECT_EQ(StoredCodes(Company()), expected) << "round " << round;
    for (const auto& [base, why] : UnsoundFileBlocks(Company())) ADD_FAILURE() << base << ": " << why;
    EXPECT_TRUE(MarkedFileBlocks(Company()).empty());
    for (const std::string& fault : VendorFileFaults(Company())) ADD_FAILURE() << fault;
  }
  std::cout << "[ figures  ] " << figures.kills << " kills: " << figures.finished_first
            << " after the run had ended, " << figures.marked << " left the in-use mark (next run: "
            << figures.refused_10010 << " x 10010), " << figures.kills - figures.finished_first - figures.marked
            << " left sound files; one run takes " << span_us / 1000 << " ms" << std::endl;
}

}  // namespace
}  // namespace reliability

namespace reliability {
namespace {

// The very first run on a company creates its fileblocks and plain files;
// killed in the middle of that, it must leave nothing the next run trips
// over: a new fileblock's files and every plain file appear only when
// complete (written under another name and moved into place).
TEST(KillFirstRunTest, FirstRunKilledWhileCreatingTheFiles) {
  std::mt19937 rng(17);
  const std::vector<SheetRow> rows = SheetOf(1);
  std::vector<std::string> new_files;
  for (const std::string& base : FileBlockNames())
    for (const char* ext : {".DAT", ".IX"}) new_files.push_back(base + ext);
  for (const char* plain : {"APTYPE.DAT", "APTBUF.DAT", "GLINFO.DAT", "GLBOOK.DAT", "ICINFO.DAT", "ICSUBW.DAT"})
    new_files.push_back(plain);
  for (int attempt = 0; attempt < 30 && !::testing::Test::HasFailure(); ++attempt) {
    const std::string target = new_files[rng() % new_files.size()];
    SCOPED_TRACE("attempt " + std::to_string(attempt) + ", killed when " + target + " appeared");
    Scratch scratch;
    const fs::path sheet = scratch.WriteSheet("sheet.csv", rows);
    const pid_t pid = scratch.StartImport(sheet, "killed");
    // Watches for the file; gives up when the run ended without it.
    const auto running = [pid] {
      siginfo_t info{};
      return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    };
    while (!fs::exists(scratch.Company() / target) && running()) {
    }
    ::kill(pid, SIGKILL);
    scratch.Wait(pid, "killed");
    const bool marked = !MarkedFileBlocks(scratch.Company()).empty();
    const Outcome next = scratch.Import(sheet, "next");
    if (marked) {
      EXPECT_EQ(next.status, 3) << next.err;
      EXPECT_NE(next.err.find(std::to_string(kFileDefect)), std::string::npos) << next.err;
    } else {
      EXPECT_EQ(next.status, 0) << next.err;
      EXPECT_TRUE(UnsoundFileBlocks(scratch.Company()).empty());
    }
  }
}

}  // namespace
}  // namespace reliability

namespace reliability {
namespace {

Outcome Repair(const Scratch& scratch, const std::string& tag) {
  return scratch.Run(BinProgram("impvnd-cli"), {"repair", scratch.Company().string()}, tag);
}

// Imports killed at random moments; after each kill at most one repair and
// one import bring the company back: every code of the sheet stored once,
// every fileblock sound, no mark left.
TEST(RepairAfterKillTest, OneRepairAndOneImportBringTheCompanyBackAfterEveryKill) {
  const int rounds = EnvironmentNumber("IMPVND_KILL_ROUNDS", kDefaultRounds);
  const unsigned seed = static_cast<unsigned>(EnvironmentNumber("IMPVND_KILL_SEED", 515));
  std::mt19937 rng(seed);
  std::cout << "[ seed     ] IMPVND_KILL_SEED=" << seed << std::endl;
  Scratch scratch;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(scratch.Import(scratch.WriteSheet("first.csv", SheetOf(0)), "first").status, 0);
  const auto span_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  int repairs = 0, marked_rounds = 0;
  for (int round = 1; round <= rounds && !::testing::Test::HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::set<std::string> expected = StoredCodes(scratch.Company());
    const std::vector<SheetRow> rows = SheetOf(round);
    const fs::path sheet = scratch.WriteSheet("sheet.csv", rows);
    const pid_t pid = scratch.StartImport(sheet, "killed");
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<unsigned>(span_us + 1)));
    ::kill(pid, SIGKILL);
    scratch.Wait(pid, "killed");

    // A vendor file left marked stops the next import, which names the
    // command; the repair also runs on every other round where nothing was
    // left marked (it must keep a sound file as it is, every record indexed).
    const bool marked = InUseMark(scratch.Company(), "APFILE01").value_or(false);
    if (marked) {
      const Outcome stopped = scratch.Import(sheet, "stopped");
      EXPECT_EQ(stopped.status, 3) << stopped.out << stopped.err;
      EXPECT_NE(stopped.err.find(std::to_string(kFileDefect)), std::string::npos) << stopped.err;
      EXPECT_NE(stopped.err.find("impvnd-cli repair " + scratch.Company().string()), std::string::npos)
          << stopped.err;
    }
    if (marked || round % 2 == 0) {
      const Outcome repaired = Repair(scratch, "repair");
      ASSERT_EQ(repaired.status, 0) << repaired.out << repaired.err;
      EXPECT_NE(repaired.out.find("repair done"), std::string::npos) << repaired.out;
      ++repairs;
      marked_rounds += marked;
    }
    const Outcome next = scratch.Import(sheet, "next");
    ASSERT_EQ(next.status, 0) << next.out << next.err;
    for (const std::string& code : CodesOf(rows)) expected.insert(code);
    const std::vector<std::pair<std::string, std::int32_t>> stored = VendorCodes(scratch.Company());
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_EQ(StoredCodes(scratch.Company()), expected);
    for (const auto& [base, why] : UnsoundFileBlocks(scratch.Company())) ADD_FAILURE() << base << ": " << why;
    EXPECT_TRUE(MarkedFileBlocks(scratch.Company()).empty());
    for (const std::string& fault : VendorFileFaults(scratch.Company())) ADD_FAILURE() << fault;
  }
  std::cout << "[ figures  ] " << rounds << " kills, " << marked_rounds << " left the vendor file marked, "
            << repairs << " repairs" << std::endl;
}

// A program of the suite holds the vendor file open (a forked process with
// the engine, as every program opens it): the repair says so, exits 3 and
// changes nothing; once it has closed, the repair goes through.
TEST(RepairRefusedTest, WhileAnotherProcessHoldsTheVendorFile) {
  Scratch scratch;
  ASSERT_EQ(scratch.Import(scratch.WriteSheet("first.csv", SheetOf(0)), "first").status, 0);
  int opened[2], release[2];
  ASSERT_EQ(::pipe(opened), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::alarm(120);
    char byte = 0;
    FileBlock* fb = nullptr;
    if (IsamInit(2, 64) > 0) IsamOpenFileBlock(fb, (scratch.Company() / "APFILE01").string(), false, false, false, true);
    byte = IsamSuccess ? 1 : 2;
    if (::write(opened[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) < 0) _exit(4);
    IsamCloseFileBlock(fb);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(opened[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  // The vendor file as a killed importer would leave it.
  {
    std::fstream data(scratch.Company() / "APFILE01.DAT", std::ios::in | std::ios::out | std::ios::binary);
    data.seekp(20);
    data.put('\1');
  }
  const std::string data_before = ReadBytes(scratch.Company() / "APFILE01.DAT");
  const std::string index_before = ReadBytes(scratch.Company() / "APFILE01.IX");
  const Outcome refused = Repair(scratch, "refused");
  EXPECT_EQ(refused.status, 3) << refused.out << refused.err;
  EXPECT_NE(refused.err.find("another program"), std::string::npos) << refused.err;
  EXPECT_TRUE(ReadBytes(scratch.Company() / "APFILE01.DAT") == data_before);
  EXPECT_TRUE(ReadBytes(scratch.Company() / "APFILE01.IX") == index_before);
  EXPECT_FALSE(fs::exists(scratch.Company() / "APFILE01.SAV"));

  ASSERT_EQ(::write(release[1], &byte, 1), 1);
  int status = 0;
  ::waitpid(holder, &status, 0);
  EXPECT_EQ(status, 0);
  // The import stops at the mark and names the command.
  const fs::path second = scratch.WriteSheet("second.csv", SheetOf(1));
  const Outcome stopped = scratch.Import(second, "stopped");
  EXPECT_EQ(stopped.status, 3);
  EXPECT_NE(stopped.err.find(std::to_string(kFileDefect)), std::string::npos) << stopped.err;
  EXPECT_NE(stopped.err.find("impvnd-cli repair " + scratch.Company().string()), std::string::npos) << stopped.err;
  const Outcome repaired = Repair(scratch, "repaired");
  EXPECT_EQ(repaired.status, 0) << repaired.out << repaired.err;
  EXPECT_EQ(StoredCodes(scratch.Company()), CodesOf(SheetOf(0)));
  EXPECT_TRUE(UnsoundFileBlocks(scratch.Company()).empty());
  EXPECT_NE(repaired.out.find("vendors before: 300"), std::string::npos) << repaired.out;
  EXPECT_NE(repaired.out.find("vendors after: 300"), std::string::npos) << repaired.out;
  EXPECT_EQ(scratch.Import(second, "second").status, 0);
}

}  // namespace
}  // namespace reliability

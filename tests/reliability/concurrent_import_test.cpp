// Four importers and a reader on one company at once.
//
// The four sheets overlap: most codes appear in every sheet, in other rows and
// in other letter cases (the importer stores the upper-case form, so "ab01",
// "Ab01" and "AB01" are one vendor), some twice in one sheet, a few only in one
// sheet, and each sheet has rows with an empty or an 11-byte code. Meanwhile a
// fifth process looks codes up in a loop. Afterwards every distinct upper-case
// code is stored exactly once, the importers' "vendors added" add up to the
// vendors stored, every fileblock is sound and unmarked, and nobody failed.
//
// Bounded form: three rounds. IMPVND_SOAK_SECONDS=N (tests/soak/concurrent_import.sh)
// repeats rounds on the same company, each with new codes and codes stored in
// earlier rounds, until N seconds have passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <set>

#include "tests/reliability/company_run.h"

namespace reliability {
namespace {

constexpr int kImporters = 4;
constexpr int kSharedCodes = 1500;  // per round, in (almost) every sheet
constexpr int kOwnCodes = 40;       // per round and sheet, in that sheet only
constexpr unsigned kAlarmSeconds = 600;
constexpr int kBoundedRounds = 3;  // the ctest form: some seconds

// A code in a letter case chosen by `rng`: as it is, all lower, or mixed.
std::string SomeCase(const std::string& upper, std::mt19937& rng) {
  std::string text = upper;
  const int how = static_cast<int>(rng() % 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool lower = how == 1 || (how == 2 && (rng() & 1));
    if (lower && text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
  return text;
}

std::string Code(int round, char kind, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d%c%05d", 'R', round % 100, kind, n);  // 9 bytes
  return text;
}

struct RoundPlan {
  std::vector<std::vector<SheetRow>> sheets;
  std::set<std::string> codes;  // distinct upper-case codes that can be stored
  std::vector<std::string> lookups;
};

// The sheets of one round. `earlier` are codes stored in earlier rounds; a
// share of them comes back in every sheet.
RoundPlan PlanRound(int round, const std::vector<std::string>& earlier, int shared_codes, std::mt19937& rng,
                    int importers = kImporters) {
  RoundPlan plan;
  std::vector<std::string> shared;
  for (int n = 0; n < shared_codes; ++n) shared.push_back(Code(round, 'S', n));
  for (std::size_t i = 0; i < earlier.size(); i += 7) shared.push_back(earlier[i]);
  for (int s = 0; s < importers; ++s) {
    std::vector<SheetRow> rows;
    for (const std::string& code : shared) {
      if (rng() % 10 == 0) continue;  // one in ten missing from this sheet
      rows.push_back({SomeCase(code, rng), "shared " + code});
      if (rng() % 20 == 0) rows.push_back({SomeCase(code, rng), "again " + code});  // twice in one sheet
    }
    for (int n = 0; n < kOwnCodes; ++n) {
      const std::string code = Code(round, static_cast<char>('A' + s), n);
      rows.push_back({SomeCase(code, rng), "own " + code});
      plan.codes.insert(code);
    }
    rows.push_back({"", "no code"});
    rows.push_back({"ELEVENBYTES", "code too long"});
    std::shuffle(rows.begin(), rows.end(), rng);
    for (const SheetRow& row : rows)
      if (!row.code.empty() && row.code.size() <= 10) plan.codes.insert(Upper(row.code));
    plan.sheets.push_back(std::move(rows));
  }
  // The reader asks for shared codes (found once some importer stored them)
  // and for codes nobody stores.
  for (int n = 0; n < shared_codes; n += 5) plan.lookups.push_back(Code(round, 'S', n));
  for (int n = 0; n < 20; ++n) plan.lookups.push_back(Code(round, 'Z', n));
  return plan;
}

struct Figures {
  int rounds = 0;
  std::int64_t rows = 0;
  std::int64_t added = 0;
  std::int64_t lookups = 0;
  std::int64_t reader_conflicts = 0;
};

std::vector<std::string> StoredCodes(const Scratch& scratch) {
  std::vector<std::string> codes;
  for (const auto& [code, record] : VendorCodes(scratch.Company())) codes.push_back(code);
  return codes;
}

// Every importer done, its summary adding up; exactly the distinct upper-case
// codes stored, each once; as many stored as the importers added; every
// fileblock sound and unmarked.
void CheckRound(const Scratch& scratch, const RoundPlan& plan, const std::vector<std::string>& earlier,
                const std::vector<Outcome>& outcomes, Figures& figures) {
  std::int64_t added = 0;
  for (std::size_t s = 0; s < outcomes.size(); ++s) {
    const Outcome& o = outcomes[s];
    ASSERT_EQ(o.status, 0) << "importer " << s << "\n" << o.out << o.err;
    const auto summary = ParseSummary(o.out);
    ASSERT_TRUE(summary) << o.out;
    EXPECT_EQ(summary->rows, static_cast<std::int64_t>(plan.sheets[s].size()));
    EXPECT_EQ(summary->empty_code, 1);
    EXPECT_EQ(summary->too_long, 1);
    EXPECT_EQ(summary->rows,
              summary->added + summary->empty_code + summary->too_long + summary->known + summary->refused);
    added += summary->added;
    figures.rows += summary->rows;
  }
  std::set<std::string> expected(earlier.begin(), earlier.end());
  expected.insert(plan.codes.begin(), plan.codes.end());
  const std::vector<std::string> stored = StoredCodes(scratch);
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()).size(), stored.size());
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), expected.begin(), expected.end()))
      << stored.size() << " codes stored, " << expected.size() << " expected";
  EXPECT_EQ(static_cast<std::int64_t>(stored.size()), static_cast<std::int64_t>(earlier.size()) + added);
  figures.added += added;

  for (const auto& [base, why] : UnsoundFileBlocks(scratch.Company())) ADD_FAILURE() << base << ": " << why;
  for (const std::string& base : FileBlockNames())
    EXPECT_EQ(InUseMark(scratch.Company(), base), std::optional<bool>(false)) << base;
  for (const std::string& fault : VendorFileFaults(scratch.Company())) ADD_FAILURE() << fault;
}

std::vector<fs::path> WriteSheets(const Scratch& scratch, const RoundPlan& plan) {
  std::vector<fs::path> sheets;
  for (std::size_t s = 0; s < plan.sheets.size(); ++s)
    sheets.push_back(scratch.WriteSheet("s" + std::to_string(s) + ".csv", plan.sheets[s]));
  return sheets;
}

std::vector<Outcome> RunImporters(const Scratch& scratch, const std::vector<fs::path>& sheets) {
  std::vector<pid_t> importers;
  for (std::size_t s = 0; s < sheets.size(); ++s)
    importers.push_back(scratch.StartImport(sheets[s], "imp" + std::to_string(s), kAlarmSeconds));
  std::vector<Outcome> outcomes;
  for (std::size_t s = 0; s < sheets.size(); ++s)
    outcomes.push_back(scratch.Wait(importers[s], "imp" + std::to_string(s)));
  return outcomes;
}

class ConcurrentImportTest : public ::testing::Test {
 protected:
  // One round: the reader and four importers at once, then every check.
  void RunRound(int round, Figures& figures) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<std::string> earlier = StoredCodes(scratch_);
    const RoundPlan plan = PlanRound(round, earlier, kSharedCodes, rng_);
    const std::vector<fs::path> sheets = WriteSheets(scratch_, plan);
    {
      std::ofstream codes(scratch_.Path("lookup.txt"), std::ios::binary);
      for (const std::string& code : plan.lookups) codes << code << "\n";
    }
    const fs::path stop = scratch_.Path("stop");
    fs::remove(stop);

    const pid_t reader = scratch_.Start(RELIABILITY_LOOKUP,
                                        {scratch_.Company().string(), scratch_.Path("lookup.txt").string(),
                                         stop.string()},
                                        "reader", kAlarmSeconds);
    const std::vector<Outcome> outcomes = RunImporters(scratch_, sheets);
    std::ofstream(stop) << "stop\n";
    const Outcome read = scratch_.Wait(reader, "reader");

    CheckRound(scratch_, plan, earlier, outcomes, figures);
    ASSERT_EQ(read.status, 0) << read.out << read.err;
    const auto figure = [&](const char* name) {
      const std::size_t at = read.out.find(name);
      return at == std::string::npos ? 0 : std::stoll(read.out.substr(at + std::string(name).size()));
    };
    EXPECT_GE(figure("lookups: "), static_cast<std::int64_t>(plan.lookups.size()));
    figures.lookups += figure("lookups: ");
    figures.reader_conflicts += figure("conflicts retried: ");
    ++figures.rounds;
  }

  Scratch scratch_;
  std::mt19937 rng_{20240519};
};

TEST_F(ConcurrentImportTest, FourImportersAndAReaderOnOneCompany) {
  // The company's files exist before the importers start (see the case below
  // for a company used for the first time by several at once).
  const Outcome first = scratch_.Import(scratch_.WriteSheet("header.csv", {}), "first");
  ASSERT_EQ(first.status, 0) << first.err;

  const char* soak = std::getenv("IMPVND_SOAK_SECONDS");
  const auto budget = std::chrono::seconds(soak ? std::atoi(soak) : 0);
  const auto start = std::chrono::steady_clock::now();
  Figures figures;
  do {
    RunRound(figures.rounds, figures);
    if (HasFailure()) break;
  } while (figures.rounds < kBoundedRounds || std::chrono::steady_clock::now() - start < budget);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "[ figures  ] " << figures.rounds << " round(s) of " << kImporters << " importers and a reader, "
            << figures.rows << " rows, " << figures.added << " vendors added, " << figures.lookups
            << " lookups, " << figures.reader_conflicts << " lock conflicts retried by the reader, " << seconds
            << " s" << std::endl;
}

}  // namespace
}  // namespace reliability

namespace reliability {
namespace {

// A company whose fileblocks do not exist yet, started on by six importers
// at once: each finds the files missing and sets out to create them. A create
// never removes or replaces what another has made (it waits for the
// fileblock's open guard and then opens the files it finds), and a plain file
// created by one is read, not replaced, by the others: every importer ends
// with exit status 0 and every code is stored once.
TEST(ConcurrentFirstUseTest, SixImportersOnACompanyUsedForTheFirstTime) {
  std::mt19937 rng(99);
  Figures figures;
  for (int attempt = 0; attempt < 5 && !::testing::Test::HasFailure(); ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    Scratch scratch;
    const RoundPlan plan = PlanRound(attempt, {}, 300, rng, 6);
    CheckRound(scratch, plan, {}, RunImporters(scratch, WriteSheets(scratch, plan)), figures);
  }
}

}  // namespace
}  // namespace reliability

namespace reliability {
namespace {

// Eight importers started at the same moment, twenty times, on a company
// whose files exist: start-up reads the plain tables ("APTYPE.DAT",
// "APTBUF.DAT", "GLBOOK.DAT", "ICSUBW.DAT") exclusively for a moment each;
// an importer that meets another's load must wait for it with the busy
// retry, not end with "I/O error 32".
TEST(ConcurrentStartTest, EightImportersStartingAtOnceTwentyTimes) {
  Scratch scratch;
  const fs::path sheet = scratch.WriteSheet("header.csv", {});
  ASSERT_EQ(scratch.Import(sheet, "first").status, 0);
  for (int round = 0; round < 20; ++round) {
    std::vector<fs::path> sheets(8, sheet);
    const std::vector<Outcome> outcomes = RunImporters(scratch, sheets);
    for (std::size_t i = 0; i < outcomes.size(); ++i)
      ASSERT_EQ(outcomes[i].status, 0) << "round " << round << " importer " << i << "\n" << outcomes[i].err;
  }
  EXPECT_TRUE(UnsoundFileBlocks(scratch.Company()).empty());
}

}  // namespace
}  // namespace reliability

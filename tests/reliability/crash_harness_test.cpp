// The crash harness: the states a kill or a power cut can leave in the middle
// of our own runs, rebuilt from the writes the run really made, and what our
// commands make of each.
//
// Two runs are recorded (a copy of impvnd-cli that writes every change it
// makes to a journal, crash_harness/recording_files.cpp):
//
//   import   an import into a company of a few hundred vendors, with rows the
//            engine refuses (codes already stored in other letter case);
//   repair   the repair of that company left with the in-use mark.
//
// From the company as it was before the run and the journal, the replayer
// (crash_harness/replay.h, where the model is written down) rebuilds the
// state a kill leaves after a change of the run, and states a power cut
// leaves. For each state the company goes through what its user would do:
// fbcheck, then the import (with --yes) of a further sheet, and, while it is
// refused, the command the refusal itself names (the repair when it names
// "impvnd-cli repair", the restore --restore-saved when it asks the recovery
// question or the repair sends the user to answer it), then the import again.
// Asserted for every state:
//
//   no silent damage   an import or repair that says done leaves every
//                      fileblock sound by the checker;
//   nothing lost       every vendor that existed before the run is there,
//                      once; after a state that the run had already reported
//                      done (its whole journal issued), every vendor it
//                      reported added is there too;
//   nothing doubled    no code is held by two live records; no live record
//                      holds a code that no sheet and no earlier vendor had;
//   no dead end        the chain of named commands reaches a company the
//                      import works on, without running a command twice on
//                      the same files (a circle) and without a refusal that
//                      names no next step.
//
// A state that shows a finding fails the test unless the finding is listed in
// ExpectedFindings below (faults known and not yet mended; each entry names
// its states and why). An entry that no longer matches is said, so that it
// can be taken out.
//
// Bounded by default (a sample of the states, chosen by a seed);
// bench/crash_replay.sh runs a larger company and more states with
// IMPVND_CRASH_* (see Settings) and prints the counts of states and verdicts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "datasets/VendorRecord.h"
#include "isam/checker.h"
#include "tests/reliability/company_run.h"
#include "tests/reliability/crash_harness/journal.h"
#include "tests/reliability/crash_harness/replay.h"

namespace reliability {
namespace {

using crash::CutChoice;
using crash::FolderFiles;
using crash::Replay;

int Setting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

struct Settings {
  int seed = Setting("IMPVND_CRASH_SEED", 31);
  int vendors = Setting("IMPVND_CRASH_VENDORS", 300);  // in the company before the run
  int new_rows = Setting("IMPVND_CRASH_ROWS", 60);     // new codes in the run's sheet
  int other_case_rows = Setting("IMPVND_CRASH_OTHER_CASE", 8);
  int kills = Setting("IMPVND_CRASH_KILLS", 60);  // kill states per run at most (0: every change)
  int cuts = Setting("IMPVND_CRASH_CUTS", 24);    // power-cut states per run
  bool report_only = Setting("IMPVND_CRASH_REPORT_ONLY", 0) != 0;  // findings counted, not failed
};

// ---- what a state can show ----

enum class Finding { kSilentDamage, kLost, kDoubled, kReportedLost, kFromNowhere, kDeadEnd };

const char* NameOf(Finding f) {
  switch (f) {
    case Finding::kSilentDamage: return "silent damage";
    case Finding::kLost: return "vendor lost";
    case Finding::kDoubled: return "vendor doubled";
    case Finding::kReportedLost: return "reported vendor lost";
    case Finding::kFromNowhere: return "vendor from nowhere";
    case Finding::kDeadEnd: return "dead end";
  }
  return "?";
}

// A finding known today: the run, the states it is met in (by the state's
// name as printed: how the state was made and the change it follows), the
// kind, a part of the finding's own text, and why.
struct ExpectedFinding {
  const char* run;
  std::function<bool(const std::string& state)> state;
  Finding kind;
  const char* text;
  const char* why;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::vector<ExpectedFinding>& ExpectedFindings();

// ---- one state's trip through our commands ----

struct Sheets {
  fs::path followup;                  // imported on every state
  std::set<std::string> followup_codes;
};

struct Expectation {
  std::set<std::string> before;    // codes stored before the run
  std::set<std::string> reported;  // codes the run reported added (required when the state follows its report)
  std::set<std::string> known;     // every code that may rightly be stored
};

struct Verdict {
  int fbcheck_status = -1;
  std::string path;  // the commands and their exit statuses
  bool usable = false;
  std::vector<std::pair<Finding, std::string>> findings;
};

// Live records of the vendor file by their code (key 1 as the record gives it).
std::map<std::string, int> LiveCodes(const fs::path& company) {
  std::map<std::string, int> codes;
  const isam::CheckReport report = isam::CheckFileBlock((company / "APFILE01").string());
  const std::string data = ReadBytes(company / "APFILE01.DAT");
  constexpr std::size_t kLength = datasets::VendorRecord::kLength;
  for (std::int64_t r = 1; r <= report.slots_in_use; ++r) {
    const std::size_t at = static_cast<std::size_t>(r) * kLength;
    if (at + kLength > data.size()) break;
    if (data.compare(at, 4, std::string(4, '\0')) != 0) continue;  // a freed record: its link
    const auto* record = reinterpret_cast<const std::uint8_t*>(data.data() + at);
    ++codes[datasets::BuildVendorKey(datasets::ConstBytes(record, kLength), 1)];
  }
  return codes;
}

// The vendor file's keys as the import builds them (as fbcheck checks it).
std::optional<std::string> VendorKey(std::string_view record, int key_number) {
  if (record.size() != datasets::VendorRecord::kLength) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  return datasets::BuildVendorKey(datasets::ConstBytes(bytes, record.size()), key_number);
}

// Every fileblock that the checker does not call sound, the vendor file
// checked in both directions; empty when all are sound.
std::string Unsound(const fs::path& company) {
  std::string text;
  for (const auto& [base, why] : UnsoundFileBlocks(company))
    if (base != "APFILE01") text += base + ": " + why + " ";
  const isam::CheckReport vendors = isam::CheckFileBlock((company / "APFILE01").string(), VendorKey);
  if (!vendors.Sound()) {
    text += "APFILE01: " + (vendors.readable ? std::to_string(vendors.fault_count) + " faults" : vendors.unreadable);
    if (!vendors.faults.empty()) text += ", first: " + vendors.faults.front();
  }
  return text;
}

class Trip {
 public:
  Trip(const Scratch& scratch, const Sheets& sheets) : scratch_(scratch), sheets_(sheets) {}

  // The commands a user starts: the import (which answers the recovery
  // question No), the repair, and the import with --restore-saved (a Yes).
  enum class Command { kImport, kRepair, kRestore };

  Verdict Run(const Expectation& expect, bool after_report, Command first = Command::kImport) {
    Verdict v;
    v.fbcheck_status = scratch_.Run(BinProgram("fbcheck"), {"co/APFILE01"}, "fbcheck").status;
    FollowNamedSteps(v, first);
    if (v.usable) CheckVendors(expect, after_report, v);
    return v;
  }

 private:

  static const char* Word(Command c) {
    return c == Command::kImport ? "import" : c == Command::kRepair ? "repair" : "restore";
  }

  Outcome Start(Command c) {
    const std::string sheet = sheets_.followup.string();
    switch (c) {
      case Command::kImport:
        return scratch_.Run(BinProgram("impvnd-cli"), {"import", "co", sheet, "--yes"}, "import");
      case Command::kRepair:
        return scratch_.Run(BinProgram("impvnd-cli"), {"repair", "co"}, "repair");
      case Command::kRestore:
        return scratch_.Run(BinProgram("impvnd-cli"), {"import", "co", sheet, "--yes", "--restore-saved"}, "restore");
    }
    return {};
  }

  // The step the refusal names, or nothing when it names none.
  static std::optional<Command> NamedStep(Command ran, const Outcome& o) {
    const std::string text = o.out + o.err;
    if (ran == Command::kRepair && o.status == 0) return Command::kImport;
    if (Contains(text, "impvnd-cli repair ")) return Command::kRepair;
    if (Contains(text, "answer the question about")) return Command::kRestore;
    if (ran == Command::kImport && Contains(text, "a file left by an interrupted repair was found"))
      return Command::kRestore;
    return std::nullopt;
  }

  static std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const std::size_t nl = t.find_last_of('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
  }

  void FollowNamedSteps(Verdict& v, Command first) {
    std::set<std::pair<int, std::string>> seen;  // a command on files it met before: a circle
    Command next = first;
    for (int step = 0; step < 8; ++step) {
      const std::string files = Digest(crash::ReadFolder(scratch_.Company()));
      if (!seen.insert({static_cast<int>(next), files}).second) {
        v.findings.push_back({Finding::kDeadEnd, "a circle: " + v.path + " and " + Word(next) +
                                                     " again on the same files"});
        return;
      }
      const Outcome o = Start(next);
      v.path += (v.path.empty() ? "" : " > ") + std::string(Word(next)) + " " + std::to_string(o.status);
      const bool done = (next == Command::kRepair) ? Contains(o.out, "repair done") : o.status == 0;
      if (o.status == 0 && done) {
        if (const std::string bad = Unsound(scratch_.Company()); !bad.empty())
          v.findings.push_back({Finding::kSilentDamage, std::string(Word(next)) + " said done, but " + bad});
      }
      if (next != Command::kRepair && o.status == 0) {
        v.usable = true;
        return;
      }
      const std::optional<Command> named = NamedStep(next, o);
      if (!named) {
        v.findings.push_back({Finding::kDeadEnd, v.path + ": no next step named: " + LastLine(o.err)});
        return;
      }
      next = *named;
    }
    v.findings.push_back({Finding::kDeadEnd, v.path + ": no usable company after 8 commands"});
  }

  void CheckVendors(const Expectation& expect, bool after_report, Verdict& v) {
    const std::map<std::string, int> live = LiveCodes(scratch_.Company());
    const auto count = [&live](const std::string& code) {
      const auto found = live.find(code);
      return found == live.end() ? 0 : found->second;
    };
    for (const std::string& code : expect.before)
      if (count(code) == 0) v.findings.push_back({Finding::kLost, code + " existed before and is gone"});
    if (after_report)
      for (const std::string& code : expect.reported)
        if (count(code) == 0)
          v.findings.push_back({Finding::kReportedLost, code + " was reported added and is gone"});
    for (const std::string& code : sheets_.followup_codes)
      if (count(code) == 0) v.findings.push_back({Finding::kLost, code + " of the import that said done is missing"});
    for (const auto& [code, n] : live) {
      if (n > 1) v.findings.push_back({Finding::kDoubled, "\"" + code + "\" is held by " + std::to_string(n) + " live records"});
      if (!expect.known.count(code) && !sheets_.followup_codes.count(code))
        v.findings.push_back({Finding::kFromNowhere, "a live record holds \"" + code + "\""});
    }
  }

  static std::string Digest(const FolderFiles& files) {
    std::string d;
    for (const auto& [name, bytes] : files)
      d += name + ":" + std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes)) + ";";
    return d;
  }

  const Scratch& scratch_;
  const Sheets& sheets_;
};

// One finding of each kind per state: the count and the first few texts.
std::vector<std::pair<Finding, std::string>> Grouped(const std::vector<std::pair<Finding, std::string>>& findings) {
  std::map<Finding, std::pair<int, std::string>> by_kind;
  for (const auto& [kind, text] : findings) {
    auto& [n, texts] = by_kind[kind];
    if (++n <= 3) texts += (n > 1 ? "; " : "") + text;
  }
  std::vector<std::pair<Finding, std::string>> out;
  for (const auto& [kind, entry] : by_kind)
    out.push_back({kind, entry.first > 3 ? std::to_string(entry.first) + " times: " + entry.second + "; ..."
                                         : entry.second});
  return out;
}

// ---- the runs and their states ----

struct State {
  std::string name;
  FolderFiles files;
  bool after_report = false;  // the whole run was issued: its report was made
};

std::vector<std::size_t> Sample(std::size_t changes, int most, std::mt19937& rng) {
  std::vector<std::size_t> all;
  for (std::size_t k = 1; k <= changes; ++k) all.push_back(k);
  if (most <= 0 || all.size() <= static_cast<std::size_t>(most)) return all;
  std::shuffle(all.begin(), all.end() - 1, rng);  // the last change (the whole run) always stays
  std::vector<std::size_t> chosen(all.begin(), all.begin() + most - 1);
  chosen.push_back(changes);
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

std::vector<State> StatesOf(const std::string& run, const Replay& replay, const Settings& settings) {
  std::mt19937 rng(static_cast<unsigned>(settings.seed));
  std::vector<State> states;
  const std::size_t n = replay.ChangeCount();
  for (const std::size_t k : Sample(n, settings.kills, rng)) {
    states.push_back({run + " kill after change " + std::to_string(k) + "/" + std::to_string(n) + " (" +
                          replay.Describe(k) + ")",
                      replay.KillState(k), k == n});
  }
  // Power cuts: half of them at the end of the run (after its report), the
  // rest after changes drawn at random; the choices take turns.
  const CutChoice kinds[] = {{0, false, false, true}, {0, false, false, false}, {0, true, false, false},
                             {0, false, true, false}, {0, true, true, false}};
  const char* kind_names[] = {"flushed only", "in order", "any order", "in order, zeros", "any order, zeros"};
  for (int c = 0; c < settings.cuts; ++c) {
    const std::size_t k = c % 2 == 0 ? n : 1 + rng() % n;
    CutChoice choice = kinds[c % 5];
    choice.seed = static_cast<std::uint32_t>(rng());
    states.push_back({run + " power cut after change " + std::to_string(k) + "/" + std::to_string(n) + ", " +
                          kind_names[c % 5] + " #" + std::to_string(c) + " (" +
                          std::to_string(replay.UnflushedChanges(k)) + " unflushed)",
                      replay.PowerCutState(k, choice), k == n});
  }
  return states;
}

std::vector<SheetRow> Rows(const char* prefix, int from, int count) {
  std::vector<SheetRow> rows;
  char code[16];
  for (int i = from; i < from + count; ++i) {
    std::snprintf(code, sizeof code, "%s%05d", prefix, i);
    rows.push_back({code, std::string("vendor ") + code});
  }
  return rows;
}

struct RecordedImport;

struct Tally {
  std::map<std::string, int> counts;  // verdict lines
  int states = 0, duplicates = 0, expected = 0, unexpected = 0;
};

class CrashHarnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The programs' own lines in English, whatever the machine's locale.
    ::setenv("LC_ALL", "C", 1);
    ::setenv("LANG", "C", 1);
    ::unsetenv("LC_MESSAGES");
    std::cout << "[ settings ] IMPVND_CRASH_SEED=" << settings_.seed << " VENDORS=" << settings_.vendors
              << " ROWS=" << settings_.new_rows << " KILLS=" << settings_.kills << " CUTS=" << settings_.cuts
              << std::endl;
    Scratch& s = scratch_;
    ASSERT_EQ(s.Import(s.WriteSheet("base.csv", Rows("V", 0, settings_.vendors)), "base").status, 0);
    sheets_.followup = s.WriteSheet("followup.csv", Rows("F", 0, 12));
    for (const SheetRow& r : Rows("F", 0, 12)) sheets_.followup_codes.insert(Upper(r.code));
  }

  // Records `args` of the recording importer on the company as `before`
  // holds it; returns the journal.
  std::vector<crash::JournalEntry> Record(const FolderFiles& before, const std::vector<std::string>& args,
                                          Outcome& outcome) {
    crash::WriteFolder(scratch_.Company(), before);
    const fs::path journal = scratch_.Path("run.journal");
    fs::remove(journal);
    ::setenv("IMPVND_CRASH_JOURNAL", journal.c_str(), 1);
    outcome = scratch_.Run(RECORDING_IMPORTER, args, "recorded");
    ::unsetenv("IMPVND_CRASH_JOURNAL");
    std::vector<crash::JournalEntry> entries;
    std::string error;
    EXPECT_TRUE(crash::ReadJournal(journal.string(), entries, error)) << error;
    return entries;
  }

  RecordedImport RecordImport();

  void ReplayRun(const std::string& run, const FolderFiles& before, const std::vector<crash::JournalEntry>& journal,
              const Expectation& expect) {
    const crash::Replay replay(fs::canonical(scratch_.Company()).string(), before, journal);
    std::cout << "[ journal  ] " << run << ": " << journal.size() << " entries, " << replay.ChangeCount()
              << " changes of the company's files" << std::endl;
    ASSERT_GT(replay.ChangeCount(), 0u);
    Tally tally;
    std::map<std::string, std::string> seen;  // state digest -> first state's name
    std::set<const ExpectedFinding*> matched;
    for (const State& state : StatesOf(run, replay, settings_)) {
      ++tally.states;
      std::string digest;
      for (const auto& [name, bytes] : state.files)
        digest += name + std::to_string(std::hash<std::string>{}(bytes)) + ";";
      if (!seen.emplace(digest + (state.after_report ? "r" : ""), state.name).second) {
        ++tally.duplicates;
        continue;
      }
      crash::WriteFolder(scratch_.Company(), state.files);
      const Verdict v = Trip(scratch_, sheets_).Run(expect, state.after_report);
      ++tally.counts["fbcheck " + std::to_string(v.fbcheck_status) + ", " + v.path];
      for (const auto& [kind, text] : Grouped(v.findings)) Judge(run, state.name, kind, text, tally, matched);
      if (!v.findings.empty()) Keep(run, tally.states, state);
    }
    std::cout << "[ figures  ] " << run << ": " << tally.states << " states (" << tally.duplicates
              << " the same as an earlier one), " << tally.expected << " expected findings, " << tally.unexpected
              << " unexpected" << std::endl;
    for (const auto& [line, n] : tally.counts) std::cout << "[ verdict  ]   " << n << " x " << line << std::endl;
    for (const ExpectedFinding& e : ExpectedFindings())
      if (e.run == run && !matched.count(&e))
        std::cout << "[ stale    ] expected finding no longer met (" << NameOf(e.kind) << "): " << e.why << std::endl;
  }

  // With IMPVND_CRASH_KEEP=DIR, a state with a finding is kept for a person
  // to look at: DIR/<run>-<number>/ holds its files and STATE its name.
  static void Keep(const std::string& run, int number, const State& state) {
    const char* dir = std::getenv("IMPVND_CRASH_KEEP");
    if (dir == nullptr || *dir == '\0') return;
    const fs::path folder = fs::path(dir) / (run + "-" + std::to_string(number));
    crash::WriteFolder(folder, state.files);
    std::ofstream(folder / "STATE") << state.name << "\n";
  }

  void Judge(const std::string& run, const std::string& state, Finding kind, const std::string& text, Tally& tally,
             std::set<const ExpectedFinding*>& matched) {
    for (const ExpectedFinding& e : ExpectedFindings()) {
      if (e.run != run || e.kind != kind || !Contains(text, e.text) || !e.state(state)) continue;
      matched.insert(&e);
      ++tally.expected;
      std::cout << "[ expected ] " << state << ": " << NameOf(kind) << ": " << text << std::endl;
      return;
    }
    ++tally.unexpected;
    if (settings_.report_only)
      std::cout << "[ finding  ] " << state << ": " << NameOf(kind) << ": " << text << std::endl;
    else
      ADD_FAILURE() << state << ": " << NameOf(kind) << ": " << text;
  }

  Settings settings_;
  Scratch scratch_;
  Sheets sheets_;
};

// The import of the run: new codes, and codes the company holds in upper
// case given in lower case (refused by key 1, their records withdrawn).
struct RecordedImport {
  FolderFiles before;
  std::vector<crash::JournalEntry> journal;
  Expectation expect;
};

RecordedImport CrashHarnessTest::RecordImport() {
  RecordedImport run;
  run.before = crash::ReadFolder(scratch_.Company());
  run.expect.before = StoredCodes(scratch_.Company());
  std::vector<SheetRow> rows = Rows("N", 0, settings_.new_rows);
  for (int i = 0; i < settings_.other_case_rows; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * rows.size() / settings_.other_case_rows + i;
    char code[16];
    std::snprintf(code, sizeof code, "v%05d", (i * 37) % settings_.vendors);
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(std::min(at, rows.size())), {code, "other case"});
  }
  const fs::path sheet = scratch_.WriteSheet("run.csv", rows);
  Outcome recorded;
  run.journal = Record(run.before, {"import", "co", sheet.string(), "--yes"}, recorded);
  EXPECT_EQ(recorded.status, 0) << recorded.out << recorded.err;
  const std::optional<Summary> summary = ParseSummary(recorded.out);
  EXPECT_TRUE(summary.has_value()) << recorded.out;
  if (!summary) return run;
  EXPECT_EQ(summary->refused, settings_.other_case_rows) << recorded.out;
  for (const std::string& code : StoredCodes(scratch_.Company()))
    if (!run.expect.before.count(code)) run.expect.reported.insert(code);
  EXPECT_EQ(static_cast<std::int64_t>(run.expect.reported.size()), summary->added);
  run.expect.known = run.expect.before;
  run.expect.known.insert(run.expect.reported.begin(), run.expect.reported.end());
  return run;
}

TEST_F(CrashHarnessTest, ImportIntoAnExistingCompany) {
  const RecordedImport run = RecordImport();
  ASSERT_FALSE(HasFailure());
  ReplayRun("import", run.before, run.journal, run.expect);
}

// The company as an import killed in the middle of its writes leaves it (the
// first state from the middle of the recorded import on whose vendor file
// the in-use mark is set), repaired; the repair's own states.
TEST_F(CrashHarnessTest, RepairOfACompanyLeftMarked) {
  const RecordedImport run = RecordImport();
  ASSERT_FALSE(HasFailure());
  const crash::Replay import(fs::canonical(scratch_.Company()).string(), run.before, run.journal);
  FolderFiles marked;
  std::size_t k = import.ChangeCount() / 2;
  for (; k <= import.ChangeCount(); ++k) {
    marked = import.KillState(k);
    if (marked["APFILE01.DAT"].size() > 20 && marked["APFILE01.DAT"][20] != 0) break;
  }
  ASSERT_LE(k, import.ChangeCount()) << "no state of the import's second half carries the in-use mark";
  std::cout << "[ start    ] the import killed after change " << k << " (" << import.Describe(k) << ")" << std::endl;
  Expectation expect = run.expect;
  expect.reported.clear();  // the repair adds no vendor; the killed import reported none
  Outcome recorded;
  const auto journal = Record(marked, {"repair", "co"}, recorded);
  ASSERT_EQ(recorded.status, 0) << recorded.out << recorded.err;
  ASSERT_TRUE(Contains(recorded.out, "repair done")) << recorded.out;
  ReplayRun("repair", marked, journal, expect);
}

// The undo of an import just made: its own kill and power-cut states. Each
// leaves the vendors of before the import or those of after it (the repair
// brings a marked state to one of the two), never one lost or doubled.
TEST_F(CrashHarnessTest, UndoOfAnImport) {
  Expectation expect;
  expect.before = StoredCodes(scratch_.Company());
  const fs::path sheet = scratch_.WriteSheet("undone.csv", Rows("U", 0, 40));
  const fs::path report = scratch_.Path("undone-report.csv");
  const Outcome imported =
      scratch_.Run(BinProgram("impvnd-cli"), {"import", "co", sheet.string(), "--yes", "--report", report.string()},
                   "undone");
  ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
  expect.known = StoredCodes(scratch_.Company());
  ASSERT_EQ(expect.known.size(), expect.before.size() + 40);
  const fs::path record = report.string() + ".undo";
  ASSERT_TRUE(fs::exists(record)) << imported.err;
  const std::string record_bytes = ReadBytes(record);
  const FolderFiles before = crash::ReadFolder(scratch_.Company());
  Outcome recorded;
  const auto journal = Record(before, {"undo", "co", record.string(), "--yes"}, recorded);
  ASSERT_EQ(recorded.status, 0) << recorded.out << recorded.err;
  ASSERT_EQ(StoredCodes(scratch_.Company()), expect.before);
  std::ofstream(record, std::ios::binary | std::ios::trunc) << record_bytes;  // unused again for the states
  ReplayRun("undo", before, journal, expect);
}

// Every leftover of a repair and every in-use mark, alone and together,
// with each command a user may start from: the import (a No to the recovery
// question), the import with --restore-saved (a Yes; the window's Yes takes
// the same path) and the repair. Each refusal names a next step, and
// following the steps always reaches a company the import works on, no
// vendor lost or doubled, no command run twice on the same files.
TEST_F(CrashHarnessTest, EveryLeftoverWithEveryFirstCommandLeadsToAUsableCompany) {
  using Command = Trip::Command;
  const FolderFiles older = crash::ReadFolder(scratch_.Company());
  Expectation expect;
  expect.before = StoredCodes(scratch_.Company());
  ASSERT_EQ(scratch_.Import(scratch_.WriteSheet("more.csv", Rows("M", 0, 10)), "more").status, 0);
  const FolderFiles sound = crash::ReadFolder(scratch_.Company());
  expect.known = StoredCodes(scratch_.Company());
  const std::string& dat = sound.at("APFILE01.DAT");
  const std::string& ix = sound.at("APFILE01.IX");
  std::string marked = dat;
  marked[20] = 1;
  const std::string sheet_text = "code,name\r\nA1,not a fileblock\r\n";
  struct State {
    const char* what;
    std::map<std::string, std::string> files;  // put over the sound company; "" removes
  };
  const std::vector<State> states = {
      {"the in-use mark", {{"APFILE01.DAT", marked}}},
      {"a finished repair's lone .SAV", {{"APFILE01.SAV", dat}}},
      {"a finished repair's lone .IX~", {{"APFILE01.IX~", ix}}},
      {"an older pair that fits", {{"APFILE01.SAV", older.at("APFILE01.DAT")}, {"APFILE01.IX~", older.at("APFILE01.IX")}}},
      {"an older pair beside the mark",
       {{"APFILE01.DAT", marked}, {"APFILE01.SAV", older.at("APFILE01.DAT")}, {"APFILE01.IX~", older.at("APFILE01.IX")}}},
      {"a .SAV that is no fileblock", {{"APFILE01.SAV", sheet_text}}},
      {"a copy the repair did not rename", {{"APFILE01.SAV$", dat}}},
      {"the mark and a lone .SAV", {{"APFILE01.DAT", marked}, {"APFILE01.SAV", dat}}},
      {"the mark and a .SAV cut short", {{"APFILE01.DAT", marked}, {"APFILE01.SAV", dat.substr(0, dat.size() / 2)}}},
  };
  for (const State& state : states) {
    for (const Command first : {Command::kImport, Command::kRestore, Command::kRepair}) {
      SCOPED_TRACE(std::string(state.what) + ", first " +
                   (first == Command::kImport ? "import" : first == Command::kRepair ? "repair" : "restore"));
      FolderFiles files = sound;
      for (const auto& [name, bytes] : state.files) files[name] = bytes;
      crash::WriteFolder(scratch_.Company(), files);
      const Verdict v = Trip(scratch_, sheets_).Run(expect, false, first);
      EXPECT_TRUE(v.usable) << v.path;
      for (const auto& [kind, text] : v.findings) ADD_FAILURE() << NameOf(kind) << ": " << text << " (" << v.path << ")";
      std::cout << "[ path     ] " << state.what << ": " << v.path << std::endl;
    }
  }
}

// ---- faults known today ----

// Findings known and being mended: none. A finding that a change brings back
// fails the case; one that cannot be mended at once is listed here with
// the states it is met in and why, until it is.
const std::vector<ExpectedFinding>& ExpectedFindings() {
  static const std::vector<ExpectedFinding> none;
  return none;
}

}  // namespace
}  // namespace reliability

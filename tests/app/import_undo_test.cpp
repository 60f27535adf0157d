// Taking an import back: the company's files come back byte for byte; every
// change since the import, and every record that is not the right one,
// refuses it with nothing changed; another workstation holding the vendor
// file open is told of the change; a failed write at any write of the undo
// leaves the company as before the undo, as before the import, or carrying
// the in-use mark that the repair mends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "../datasets/company_folder.h"
#include "../isam/fault_files.h"
#include "app/CompanySession.h"
#include "app/ImportUndo.h"
#include "app/SheetGrid.h"
#include "app/VendorImport.h"
#include "app/VendorRepair.h"
#include "datasets/VendorRecord.h"
#include "filer/FileBlockRepair.h"
#include "isam/checker.h"
#include "isam/isam.h"
#include "platform/files.h"
#include "ui/ScriptedUi.h"

namespace {

using datasets_test::ByteString;
using datasets_test::CompanyFolder;
using datasets_test::Thai;
namespace fs = std::filesystem;
using Snapshot = std::map<std::string, ByteString>;

std::string Code(char kind, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%05d", kind, n);
  return text;
}

std::vector<std::string> Codes(char kind, int count, int step = 1) {
  std::vector<std::string> codes;
  for (int n = 0; n < count; ++n) codes.push_back(Code(kind, (n * step) % count));
  return codes;
}

std::string SheetText(const std::vector<std::string>& codes) {
  std::string text = Thai("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,c2,c3,c4,c5,c6,ประเภทเจ้าหนี้,c8,c9,c10,c11,c12\r\n");
  int n = 0;
  for (const std::string& code : codes)
    text += code + ",name " + std::to_string((n++ * 37) % 53) + ",a,b,c,d,e,1,f,1,05/01/67,2,3\r\n";
  return text;
}

const std::vector<std::string> kVendorFiles = {"APFILE01.DAT", "APFILE01.IX", "APFILE01.DIA"};

class ImportUndoTest : public CompanyFolder {
 public:
  using CompanyFolder::Path;
  using CompanyFolder::Read;
  using CompanyFolder::Write;

  fs::path MakeCompany(const std::string& name) {
    fs::create_directories(Path(name));
    Write(name + "/APINFO.DAT", ByteString(1487, 0));
    return Path(name);
  }

  // One import of `codes` into `company`; returns the undo record's path
  // (empty when none was written).
  std::string Import(const fs::path& company, const std::vector<std::string>& codes, bool keep_undo = true) {
    const std::string sheet = Path("sheet.csv").string();
    std::ofstream(sheet, std::ios::binary) << SheetText(codes);
    app::SheetGrid grid;
    grid.LoadFromFile(sheet);
    ui::ScriptedUi ui;
    ui::ScopedUi installed(ui);
    EXPECT_EQ(app::OpenCompanySession(company.string()), app::SessionStart::kReady);
    std::string written, problem;
    {
      app::UndoCapture capture;
      app::VendorFileStore store;
      app::ImportLog log;
      app::ImportAllRows(grid, store, log);
      EXPECT_TRUE(app::CloseCompanySession());
      const std::string path = Path("undo-" + std::to_string(++imports_) + ".undo").string();
      if (keep_undo) written = capture.WriteRecord({path}, company.string(), sheet, grid, log, problem);
    }
    for (const auto& m : ui.messages()) EXPECT_NE(m.kind, ui::kError) << m.text;
    if (keep_undo) EXPECT_FALSE(written.empty()) << problem;
    return written;
  }

  app::UndoOutcome Undo(const fs::path& company, const std::string& record, bool dry_run = false,
                        bool answer = true) {
    ui::ScriptedUi ui;
    ui::ScopedUi installed(ui);
    asked_ = 0;
    return app::TakeBackImport(company.string(), record, dry_run, [&](const app::UndoRecord&) {
      ++asked_;
      return answer;
    });
  }

  Snapshot Files(const fs::path& company) {
    Snapshot out;
    for (const auto& entry : fs::directory_iterator(company))
      out[entry.path().filename().string()] = Read(company.filename().string() + "/" + entry.path().filename().string());
    return out;
  }

  // Deletes every vendor whose record number is not a multiple of `keep`, with
  // both keys, as another program of the suite would.
  void DeleteMost(const fs::path& company, int keep) {
    ASSERT_EQ(platform::ChangeDirectory(company.string()), platform::kOk);
    const isam::KeyListing key1 = isam::ListKeys("APFILE01", 1);
    const isam::KeyListing key2 = isam::ListKeys("APFILE01", 2);
    ASSERT_GT(IsamInit(2, 64), 0);
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, "APFILE01", false, false, false, true);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    IsamLockFileBlock(fb);
    std::set<std::int32_t> deleted;
    for (const isam::KeyEntry& e : key1.entries) {
      if (e.record % keep == 0) continue;
      IsamDeleteKey(fb, 1, e.record, e.key);
      deleted.insert(e.record);
    }
    for (const isam::KeyEntry& e : key2.entries) {
      if (!deleted.count(e.record)) continue;
      IsamDeleteKey(fb, 2, e.record, e.key);
      IsamDeleteRecord(fb, e.record);
      EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    IsamUnlockFileBlock(fb);
    IsamCloseFileBlock(fb);
    IsamExit();
  }

  // The vendor codes key 1 holds.
  std::set<std::string> StoredCodes(const fs::path& company) {
    EXPECT_EQ(platform::ChangeDirectory(company.string()), platform::kOk);
    std::set<std::string> codes;
    for (const isam::KeyEntry& e : isam::ListKeys("APFILE01", 1).entries) codes.insert(e.key);
    return codes;
  }

  void ExpectSound(const fs::path& company) {
    const isam::CheckReport report = isam::CheckFileBlock((company / "APFILE01").string());
    EXPECT_TRUE(report.Sound()) << (report.faults.empty() ? "" : report.faults[0]);
  }

  // Equal but for the dialog file, whose own slot every lock may clear.
  static bool SameData(Snapshot a, Snapshot b) {
    a.erase("APFILE01.DIA");
    b.erase("APFILE01.DIA");
    return a == b;
  }

  int imports_ = 0;
  int asked_ = 0;
};

// The company before the import and after its undo, in every byte of every file.
TEST_F(ImportUndoTest, TheUndoGivesBackTheCompanyByteForByte) {
  struct Case {
    const char* name;
    std::function<void(ImportUndoTest&, const fs::path&)> history;
    std::vector<std::string> sheet;
  };
  const std::vector<Case> cases = {
      {"a company whose files the open has just made", [](ImportUndoTest& t, const fs::path& c) { t.Import(c, {}, false); },
       Codes('A', 40)},
      // Deleted vendors: the import reuses freed record slots and index pages.
      {"a company with history: deleted vendors, both free chains",
       [](ImportUndoTest& t, const fs::path& c) {
         t.Import(c, Codes('H', 900, 61), false);
         t.DeleteMost(c, 5);
       },
       Codes('N', 700, 13)},
      {"a batched import of 30000 rows", [](ImportUndoTest& t, const fs::path& c) { t.Import(c, Codes('O', 500), false); },
       Codes('B', 30000, 7)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path company = MakeCompany("co" + std::to_string(++n));
    c.history(*this, company);
    const Snapshot before = Files(company);
    const std::set<std::string> codes_before = StoredCodes(company);
    const std::string record = Import(company, c.sheet);
    ASSERT_NE(Files(company), before);
    const app::UndoOutcome undone = Undo(company, record);
    EXPECT_EQ(undone.result, app::UndoResult::kDone);
    EXPECT_EQ(undone.record.vendors.size(), c.sheet.size());
    EXPECT_EQ(asked_, 1);
    const Snapshot after = Files(company);
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(StoredCodes(company), codes_before);
    ExpectSound(company);
  }
}

// Each refusal leaves every file of the company as it was, and the record
// usable again once the cause is gone where it can go.
TEST_F(ImportUndoTest, EveryChangeSinceTheImportAndEveryWrongRecordIsRefused) {
  struct Case {
    const char* name;
    // Makes the change; returns the record to use.
    std::function<std::string(ImportUndoTest&, const fs::path& company, const std::string& record)> change;
    app::UndoResult result;
  };
  auto flip = [](ImportUndoTest& t, const std::string& file, std::size_t at) {
    ByteString bytes = t.Read(file);
    bytes[at < bytes.size() ? at : bytes.size() - 1] ^= 0x5A;
    t.Write(file, bytes);
  };
  const std::vector<Case> cases = {
      {"another fileblock changed",
       [&](ImportUndoTest& t, const fs::path& c, const std::string& r) {
         flip(t, c.filename().string() + "/GLFILE01.DAT", 0);
         return r;
       },
       app::UndoResult::kFileChanged},
      {"a plain file changed",
       [&](ImportUndoTest& t, const fs::path& c, const std::string& r) {
         flip(t, c.filename().string() + "/APTYPE.DAT", 10);
         return r;
       },
       app::UndoResult::kFileChanged},
      {"a vendor the import added edited since",
       [&](ImportUndoTest& t, const fs::path& c, const std::string& r) {
         flip(t, c.filename().string() + "/APFILE01.DAT", 3 * datasets::VendorRecord::kLength + 20);
         return r;
       },
       app::UndoResult::kVendorChanged},
      {"a vendor added since by another program",
       [&](ImportUndoTest& t, const fs::path& c, const std::string& r) {
         t.Import(c, {"LATER"}, false);
         return r;
       },
       app::UndoResult::kVendorChanged},
      {"the undo used twice",
       [&](ImportUndoTest& t, const fs::path& c, const std::string& r) {
         EXPECT_EQ(t.Undo(c, r).result, app::UndoResult::kDone);
         return r;
       },
       app::UndoResult::kUsed},
      {"a copy of a used record",
       [&](ImportUndoTest& t, const fs::path& c, const std::string& r) {
         const std::string copy = r + ".copy";
         fs::copy_file(r, copy);
         EXPECT_EQ(t.Undo(c, r).result, app::UndoResult::kDone);
         return copy;
       },
       app::UndoResult::kVendorChanged},
      {"another company's record",
       [&](ImportUndoTest& t, const fs::path&, const std::string&) {
         const fs::path other = t.MakeCompany("other" + std::to_string(t.imports_));
         return t.Import(other, {"ELSEWHERE"});
       },
       app::UndoResult::kOtherCompany},
      {"a damaged record",
       [&](ImportUndoTest& t, const fs::path&, const std::string& r) {
         flip(t, fs::path(r).filename().string(), 200);
         return r;
       },
       app::UndoResult::kDamaged},
      {"a record cut short",
       [&](ImportUndoTest& t, const fs::path&, const std::string& r) {
         ByteString bytes = t.Read(fs::path(r).filename().string());
         bytes.resize(bytes.size() - 9);
         t.Write(fs::path(r).filename().string(), bytes);
         return r;
       },
       app::UndoResult::kDamaged},
      {"a file that is no undo record",
       [&](ImportUndoTest& t, const fs::path&, const std::string&) { return t.Path("sheet.csv").string(); },
       app::UndoResult::kNotAnUndoRecord},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path company = MakeCompany("r" + std::to_string(++n));
    Import(company, {}, false);
    const std::string record = Import(company, Codes('R', 30));
    const std::string used = c.change(*this, company, record);
    const Snapshot changed = Files(company);
    for (const bool dry_run : {true, false}) {
      const app::UndoOutcome outcome = Undo(company, used, dry_run);
      EXPECT_EQ(outcome.result, c.result) << (outcome.arguments.empty() ? "" : outcome.arguments[0]);
      EXPECT_EQ(asked_, 0);
      EXPECT_EQ(Files(company), changed);
    }
  }
}

TEST_F(ImportUndoTest, ADryRunAndANoChangeNothing) {
  const fs::path company = MakeCompany("co");
  Import(company, {}, false);
  const std::string record = Import(company, Codes('D', 25));
  const Snapshot imported = Files(company);
  const ByteString record_bytes = Read(fs::path(record).filename().string());
  EXPECT_EQ(Undo(company, record, true).result, app::UndoResult::kWouldDo);
  EXPECT_EQ(asked_, 0);
  EXPECT_EQ(Undo(company, record, false, false).result, app::UndoResult::kDeclined);
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(Files(company), imported);
  EXPECT_EQ(Read(fs::path(record).filename().string()), record_bytes);
  EXPECT_EQ(Undo(company, record).result, app::UndoResult::kDone);
}

// Another workstation holds the vendor file open the whole time: the undo
// takes the fileblock lock, and at its next lock that workstation reads the
// headers again and finds the vendors gone.
TEST_F(ImportUndoTest, AnotherWorkstationHoldingTheFileSeesTheUndo) {
  const fs::path company = MakeCompany("co");
  Import(company, {}, false);
  Import(company, Codes('E', 50), false);
  const Snapshot before = Files(company);
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other workstation: open, learn the count, wait, lock again, report.
    char go = 0;
    bool ok = platform::ChangeDirectory(company.string()) == platform::kOk && IsamInit(2, 64) > 0;
    FileBlock* fb = nullptr;
    if (ok) IsamOpenFileBlock(fb, "APFILE01", false, false, false, true);
    ok = ok && IsamSuccess;
    ok = ok && write(to_parent[1], "o", 1) == 1 && read(to_child[0], &go, 1) == 1;  // after the import
    if (ok) IsamLockFileBlock(fb);
    std::int32_t after_import = ok && IsamSuccess ? IsamKeysStored(fb, 1) : -1;
    if (ok) IsamUnlockFileBlock(fb);
    ok = ok && write(to_parent[1], "i", 1) == 1 && read(to_child[0], &go, 1) == 1;  // after the undo
    if (ok) IsamLockFileBlock(fb);
    std::int32_t after_undo = ok && IsamSuccess ? IsamKeysStored(fb, 1) : -1;
    std::int32_t found = 0;
    if (ok) IsamFindKey(fb, 1, found, Code('U', 3));
    const bool gone = ok && !IsamSuccess;
    if (ok) IsamUnlockFileBlock(fb);
    if (fb) IsamCloseFileBlock(fb);
    IsamExit();
    char answer[64];
    const int length = std::snprintf(answer, sizeof answer, "%d %d %d", after_import, after_undo, gone ? 1 : 0);
    _exit(write(to_parent[1], answer, static_cast<std::size_t>(length)) == length ? 0 : 1);  // NOLINT
  }
  char step = 0;
  ASSERT_EQ(read(to_parent[0], &step, 1), 1);
  const std::string record = Import(company, Codes('U', 20));
  ASSERT_EQ(write(to_child[1], "g", 1), 1);
  ASSERT_EQ(read(to_parent[0], &step, 1), 1);
  const app::UndoOutcome undone = Undo(company, record);
  EXPECT_EQ(undone.result, app::UndoResult::kDone);
  ASSERT_EQ(write(to_child[1], "g", 1), 1);
  char answer[64] = {};
  const ssize_t got = read(to_parent[0], answer, sizeof answer - 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(answer), "70 50 1");
  // The data and index files as before; the dialog file tells the change.
  const Snapshot after = Files(company);
  EXPECT_TRUE(after.at("APFILE01.DAT") == before.at("APFILE01.DAT"));
  EXPECT_TRUE(after.at("APFILE01.IX") == before.at("APFILE01.IX"));
  ExpectSound(company);
}

// A failed write at every write, truncation and flush the undo makes: the
// company as before the undo (nothing written), as before the import, or
// carrying the in-use mark, which the repair mends to one of the two.
TEST_F(ImportUndoTest, AFailedWriteAtAnyPointLeavesAnAllowedState) {
  struct Case {
    const char* name;
    std::function<void(ImportUndoTest&, const fs::path&)> history;
  };
  const std::vector<Case> cases = {
      {"appended vendors only", [](ImportUndoTest& t, const fs::path& c) { t.Import(c, Codes('F', 10), false); }},
      {"reused slots and pages",
       [](ImportUndoTest& t, const fs::path& c) {
         t.Import(c, Codes('H', 400, 61), false);
         t.DeleteMost(c, 3);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path company = MakeCompany("f" + std::to_string(++n));
    c.history(*this, company);
    const Snapshot before = Files(company);
    const std::set<std::string> codes_before = StoredCodes(company);
    const std::string record = Import(company, Codes('X', 120, 7));
    const Snapshot imported = Files(company);
    const std::set<std::string> codes_imported = StoredCodes(company);
    const ByteString record_bytes = Read(fs::path(record).filename().string());
    bool reached_the_end = false;
    for (int k = 1; !reached_the_end && k < 200; ++k) {
      SCOPED_TRACE("failing change " + std::to_string(k));
      int changes = 0;
      app::UndoOutcome outcome;
      {
        isam_test::FaultFiles faults;
        faults.before = [&](const isam_test::FileCall& call) -> std::uint32_t {
          const bool change = call.op == isam_test::Op::kWrite || call.op == isam_test::Op::kTruncate ||
                              call.op == isam_test::Op::kFlush;
          if (!change || call.file.empty() || call.file == "undo") return 0;
          return ++changes == k ? platform::kDiskFull : 0;
        };
        outcome = Undo(company, record);
      }
      reached_the_end = changes < k;
      const Snapshot now = Files(company);
      // A failure the engine rides out (its own slot of the dialog file not
      // cleared: the next lock reloads everything) may still end done.
      if (reached_the_end) EXPECT_EQ(outcome.result, app::UndoResult::kDone);
      if (outcome.result == app::UndoResult::kDone) {
        for (const auto& [name, bytes] : before) EXPECT_TRUE(now.at(name) == bytes) << name;
      } else if (SameData(now, imported)) {
        // Nothing of the undo reached the files: it may run again.
        EXPECT_EQ(Undo(company, record).result, app::UndoResult::kDone);
        EXPECT_TRUE(SameData(Files(company), before));
      } else if (!SameData(now, before)) {
        // The mark is set: the repair brings one of the two back.
        const ByteString data = now.at("APFILE01.DAT");
        ASSERT_GT(data.size(), 20u);
        EXPECT_EQ(data[20], 1);
        EXPECT_EQ(Undo(company, record).result, app::UndoResult::kCutShort);
        EXPECT_TRUE(Files(company) == now);
        ASSERT_EQ(platform::ChangeDirectory(company.string()), platform::kOk);
        ASSERT_GT(IsamInit(0, 500), 0);
        const RepairReport repaired = RepairFileBlock(app::VendorRepairTarget());
        IsamExit();
        EXPECT_EQ(repaired.result, RepairResult::kDone) << repaired.problem;
        const std::set<std::string> codes = StoredCodes(company);
        EXPECT_TRUE(codes == codes_before || codes == codes_imported) << codes.size();
      }
      // Back to the imported company and its unused record for the next k.
      for (const auto& [name, bytes] : imported) Write(company.filename().string() + "/" + name, bytes);
      Write(fs::path(record).filename().string(), record_bytes);
    }
    EXPECT_TRUE(reached_the_end);
  }
}

// The undo killed before each of its writes to the vendor file (a copy of
// impvnd-cli that stops itself there): the company as before the undo, as
// before the import, or carrying the in-use mark that the repair mends to one
// of the two.
TEST_F(ImportUndoTest, AKillAtAnyWriteLeavesAnAllowedState) {
  const fs::path company = MakeCompany("k");
  Import(company, Codes('H', 300, 61), false);
  DeleteMost(company, 3);
  const Snapshot before = Files(company);
  const std::set<std::string> codes_before = StoredCodes(company);
  const std::string record = Import(company, Codes('K', 150, 7));
  const Snapshot imported = Files(company);
  const std::set<std::string> codes_imported = StoredCodes(company);
  const ByteString record_bytes = Read(fs::path(record).filename().string());
  bool finished = false;
  for (int n = 0; !finished && n < 100; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n + 1));
    const std::string command = "IMPVND_STOP_AFTER_WRITES=" + std::to_string(n) + " APPDATA='" +
                                Path("").string() + "' TEMP='" + Path("").string() + "' '" STOPPING_CLI
                                "' undo --yes '" + company.string() + "' '" + record + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const Snapshot now = Files(company);
    if (finished) {
      for (const auto& [name, bytes] : before) EXPECT_TRUE(now.at(name) == bytes) << name;
    } else if (SameData(now, imported)) {
      // Killed before anything of the undo reached the files: it may run again.
      EXPECT_EQ(Undo(company, record).result, app::UndoResult::kDone);
      EXPECT_TRUE(SameData(Files(company), before));
    } else if (!SameData(now, before)) {
      ASSERT_EQ(now.at("APFILE01.DAT")[20], 1);
      ASSERT_EQ(platform::ChangeDirectory(company.string()), platform::kOk);
      ASSERT_GT(IsamInit(0, 500), 0);
      const RepairReport repaired = RepairFileBlock(app::VendorRepairTarget());
      IsamExit();
      EXPECT_EQ(repaired.result, RepairResult::kDone) << repaired.problem;
      const std::set<std::string> codes = StoredCodes(company);
      EXPECT_TRUE(codes == codes_before || codes == codes_imported) << codes.size();
    }
    for (const auto& [name, bytes] : imported) Write(company.filename().string() + "/" + name, bytes);
    Write(fs::path(record).filename().string(), record_bytes);
  }
  EXPECT_TRUE(finished);
}

}  // namespace

// The import run against a disk that fills up or writes that fail: at every
// write of a small import, the run stops at the row in hand with the failure
// report instead of going on and ending as if it had done its work; the rows
// before it stay; and the files are left no worse than a killed program
// would leave them, so that the next run adds the rows that were missing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>

#include "../datasets/company_folder.h"
#include "app/CompanySession.h"
#include "app/ImportJob.h"
#include "app/SheetGrid.h"
#include "app/VendorImport.h"
#include "filer/MyFiler.h"
#include "isam/checker.h"
#include "platform/files.h"
#include "ui/ScriptedUi.h"

namespace {

using datasets_test::ByteString;
using datasets_test::CompanyFolder;
using datasets_test::Thai;

constexpr int kRows = 4;
const std::vector<std::string> kFileBlocks = {"APFILE01", "APFILE02", "APFILE03", "APFILE04",
                                              "APFILE05", "POFILE01", "GLFILE01"};

enum class Fault { kDiskFull, kIoError, kShortWrite };

// Forwards to the real files; counts the writes to fileblock files and makes
// them fail from the n-th on (a full disk, an I/O error) or writes only half
// of the n-th one. Plain files are left alone: their rewrite is a matter of
// its own.
class FailingWrites : public platform::Files {
 public:
  FailingWrites() : real_(platform::RealFiles()) { previous_ = platform::SetFiles(this); }
  ~FailingWrites() override { platform::SetFiles(previous_ == &real_ ? nullptr : previous_); }

  void Arm(Fault fault, int n) {
    fault_ = fault;
    fail_at_ = n;
    writes_ = 0;
  }
  void Disarm() { fail_at_ = 0; }
  int writes() const { return writes_; }

  std::uint32_t Open(const std::string& name, platform::Access a, platform::Share s,
                     platform::FileHandle& out) override {
    const std::uint32_t e = real_.Open(name, a, s, out);
    if (e == 0) fileblock_[out] = name.find("FILE0") != std::string::npos;
    return e;
  }
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override {
    const std::uint32_t e = real_.Create(name, out);
    if (e == 0) fileblock_[out] = name.find("FILE0") != std::string::npos;
    return e;
  }
  std::uint32_t Close(platform::FileHandle h) override {
    fileblock_.erase(h);
    return real_.Close(h);
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override {
    done = 0;
    if (!fileblock_[h]) return real_.WriteAt(h, offset, data, n, done);
    ++writes_;
    if (fail_at_ == 0 || writes_ < fail_at_) return real_.WriteAt(h, offset, data, n, done);
    switch (fault_) {
      case Fault::kDiskFull: return platform::kDiskFull;
      case Fault::kIoError: return platform::kGeneralFailure;
      case Fault::kShortWrite:
        if (writes_ > fail_at_) break;
        return real_.WriteAt(h, offset, data, n / 2, done);
    }
    return real_.WriteAt(h, offset, data, n, done);
  }
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t o, void* b, std::size_t n, std::size_t& d) override {
    return real_.ReadAt(h, o, b, n, d);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override { return real_.Truncate(h, size); }
  std::uint32_t Size(platform::FileHandle h, std::int64_t& size) override { return real_.Size(h, size); }
  std::uint32_t Flush(platform::FileHandle h) override { return real_.Flush(h); }
  std::uint32_t Lock(platform::FileHandle h, std::int64_t o, std::int64_t l) override { return real_.Lock(h, o, l); }
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t o, std::int64_t l) override {
    return real_.Unlock(h, o, l);
  }
  std::uint32_t Delete(const std::string& name) override { return real_.Delete(name); }
  std::uint32_t Rename(const std::string& from, const std::string& to) override { return real_.Rename(from, to); }
  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) override {
    return real_.Copy(from, to, fail_if_exists);
  }

 private:
  platform::Files& real_;
  platform::Files* previous_ = nullptr;
  std::map<platform::FileHandle, bool> fileblock_;
  Fault fault_ = Fault::kDiskFull;
  int fail_at_ = 0;
  int writes_ = 0;
};

struct RunResult {
  app::SessionStart start = app::SessionStart::kReady;
  app::ImportCounts counts;
  bool ended = false;  // the failure report ended the run
  std::vector<std::string> errors;
  int writes = 0;  // writes to fileblock files the fault layer saw
};

class ImportFaultTest : public CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Write("APINFO.DAT", ByteString(1487, 0));
    std::string text = Thai("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,c2,c3,c4,c5,c6,ประเภทเจ้าหนี้,c8,c9,c10,c11,c12\r\n");
    for (int r = 1; r <= kRows; ++r) text += "V0" + std::to_string(r) + ",vendor,a,b,c,d,e,1,f,1,05/01/67,2,3\r\n";
    std::ofstream(Path("SHEET.CSV"), std::ios::binary) << text;
    grid_.LoadFromFile(Path("SHEET.CSV").string());
  }

  // One session in a child process, as a run of the program: open, import
  // the sheet, close; what the user was told. The process ends after it, so
  // whatever a failed close left open goes with it, never written later.
  RunResult Run(FailingWrites* faults = nullptr, Fault fault = Fault::kDiskFull, int n = 0) {
    return RunSheet(grid_, faults, fault, n);
  }
  RunResult RunSheet(const app::SheetGrid& grid, FailingWrites* faults, Fault fault, int n) {
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(channel[0]);
      const std::string text = Serialise(RunHere(grid, faults, fault, n));
      const bool written = write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
      _exit(written ? 0 : 1);  // NOLINT: no clean-up in the forked child
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return Deserialise(text);
  }
  RunResult RunHere(const app::SheetGrid& grid, FailingWrites* faults, Fault fault, int n) {
    ui::ScriptedUi ui;
    ui::ScopedUi installed(ui);
    RunResult result;
    result.start = app::OpenCompanySession(Path("").string());
    if (result.start == app::SessionStart::kReady) {
      if (faults != nullptr) faults->Arm(fault, n);
      try {
        app::ImportAllRows(grid, result.counts);
      } catch (const ui::OperationEnded&) {
        result.ended = true;
      }
      app::CloseCompanySession();
    }
    for (const auto& m : ui.messages())
      if (m.kind == ui::kError) result.errors.push_back(m.text);
    if (faults != nullptr) result.writes = faults->writes();
    return result;
  }
  static std::string Serialise(const RunResult& r) {
    const app::ImportCounts& c = r.counts;
    std::string text = std::to_string(static_cast<int>(r.start)) + " " + std::to_string(r.ended) + " " +
                       std::to_string(c.added) + " " + std::to_string(c.refused) + " " +
                       std::to_string(c.not_reached) + " " + std::to_string(static_cast<int>(c.stop.reason)) + " " +
                       std::to_string(c.stop.row) + " " + std::to_string(c.stop.engine_code) + " " +
                       std::to_string(r.writes) + "\n";
    for (const std::string& e : r.errors) text += e + "\n";
    return text;
  }
  static RunResult Deserialise(const std::string& text) {
    RunResult r;
    std::istringstream in(text);
    int start = 0, ended = 0, reason = 0;
    app::ImportCounts& c = r.counts;
    in >> start >> ended >> c.added >> c.refused >> c.not_reached >> reason >> c.stop.row >> c.stop.engine_code >>
        r.writes;
    r.start = static_cast<app::SessionStart>(start);
    r.ended = ended != 0;
    c.stop.reason = static_cast<app::ImportStopReason>(reason);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) r.errors.push_back(line);
    return r;
  }

  std::set<std::string> StoredCodes() {
    std::set<std::string> codes;
    for (const isam::KeyEntry& e : isam::ListKeys("APFILE01", 1).entries) codes.insert(e.key);
    return codes;
  }
  bool Marked(const std::string& base) {
    const ByteString data = Read(base + ".DAT");
    return data.size() > 20 && data[20] != 0;
  }

  app::SheetGrid grid_;
};

// Every write of the import fails in turn. Each run must stop at a row with
// the failure report, and the next run (after the fileblocks the failure
// left marked in use are put back as the last good run left them, which is
// what the suite's repair gives) must add every missing row.
TEST_F(ImportFaultTest, EveryFailingWriteStopsTheRunAndTheNextRunCompletesIt) {
  FailingWrites faults;
  const app::SheetGrid no_rows;
  ASSERT_EQ(RunSheet(no_rows, nullptr, Fault::kDiskFull, 0).start, app::SessionStart::kReady);  // creates the files
  std::map<std::string, ByteString> created;
  for (const std::string& base : kFileBlocks)
    for (const char* ext : {".DAT", ".IX", ".DIA"}) created[base + ext] = Read(base + ext);
  const auto restore = [&] {
    for (const auto& [name, bytes] : created) Write(name, bytes);
  };

  const RunResult clean = Run(&faults);
  ASSERT_EQ(clean.counts.added, kRows);
  const int writes_of_a_run = clean.writes;
  ASSERT_GT(writes_of_a_run, 0);

  for (const Fault fault : {Fault::kDiskFull, Fault::kIoError, Fault::kShortWrite}) {
    for (int n = 1; n <= writes_of_a_run; ++n) {
      SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " at write " + std::to_string(n));
      restore();
      const RunResult failed = Run(&faults, fault, n);
      ASSERT_EQ(failed.start, app::SessionStart::kReady);
      const app::ImportCounts& c = failed.counts;
      if (!failed.ended) {
        // A write the engine could do again later (the clear of its own slot
        // in the dialog file is retried at the next lock): nothing was lost.
        EXPECT_TRUE(failed.errors.empty()) << failed.errors[0];
        EXPECT_EQ(c.added, kRows) << "a failed write went unreported";
        EXPECT_EQ(StoredCodes().size(), static_cast<std::size_t>(kRows));
        for (const std::string& base : kFileBlocks) EXPECT_TRUE(isam::CheckFileBlock(base).Sound()) << base;
        continue;
      }
      EXPECT_EQ(c.stop.reason, app::ImportStopReason::kEngineFailure);
      EXPECT_NE(c.stop.engine_code, 0);
      EXPECT_EQ(c.added, c.stop.row - 1);
      EXPECT_EQ(c.not_reached, kRows - c.stop.row);
      ASSERT_FALSE(failed.errors.empty());
      EXPECT_EQ(failed.errors[0].rfind(std::to_string(c.stop.engine_code) + ": ", 0), 0u) << failed.errors[0];

      // What the failure left: a fileblock without the in-use mark is sound.
      // (A short write that extends a file leaves a piece of a slot or page
      // at its end, which the checker reports and the next run writes over;
      // its cut-back is the engine's, so it is not held against the run.)
      std::set<std::string> marked;
      for (const std::string& base : kFileBlocks) {
        if (Marked(base)) {
          marked.insert(base);
          continue;
        }
        if (fault == Fault::kShortWrite) continue;
        const isam::CheckReport report = isam::CheckFileBlock(base);
        EXPECT_TRUE(report.Sound()) << base << ": " << report.unreadable << (report.faults.empty() ? "" : report.faults[0]);
      }
      if (!marked.empty()) {
        // The next run refuses the marked fileblock truthfully, changing nothing.
        const ByteString before = Read("APFILE01.DAT");
        const RunResult refused = Run();
        EXPECT_EQ(refused.start, app::SessionStart::kEnded);
        ASSERT_FALSE(refused.errors.empty());
        EXPECT_EQ(refused.errors[0].rfind("10010: ", 0), 0u) << refused.errors[0];
        EXPECT_EQ(Read("APFILE01.DAT"), before);
        for (const std::string& base : marked)
          for (const char* ext : {".DAT", ".IX", ".DIA"}) Write(base + ext, created[base + ext]);
      }
      const RunResult next = Run();
      ASSERT_EQ(next.start, app::SessionStart::kReady) << (next.errors.empty() ? "" : next.errors[0])
                                                       << " after " << (failed.errors.empty() ? "" : failed.errors[0]);
      EXPECT_FALSE(next.ended);
      EXPECT_EQ(StoredCodes(), (std::set<std::string>{"V01", "V02", "V03", "V04"}));
    }
  }
}

// ---- every write of a run, plain files included ----

// Forwards to the real files and fails exactly the n-th write of any file
// (a write, a flush, a cut, a create, a move into place) with an I/O error;
// counts them all.
class FailingWrite : public platform::Files {
 public:
  FailingWrite() : real_(platform::RealFiles()) { previous_ = platform::SetFiles(this); }
  ~FailingWrite() override { platform::SetFiles(previous_ == &real_ ? nullptr : previous_); }
  void Arm(int n) {
    fail_at_ = n;
    writes_ = 0;
  }
  int writes() const { return writes_; }

  std::uint32_t Open(const std::string& name, platform::Access a, platform::Share s,
                     platform::FileHandle& out) override {
    return real_.Open(name, a, s, out);
  }
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override {
    return Fails() ? platform::kGeneralFailure : real_.Create(name, out);
  }
  std::uint32_t CreateNew(const std::string& name, platform::FileHandle& out) override {
    return Fails() ? platform::kGeneralFailure : real_.CreateNew(name, out);
  }
  std::uint32_t Close(platform::FileHandle h) override { return real_.Close(h); }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                        std::size_t& done) override {
    done = 0;
    return Fails() ? platform::kGeneralFailure : real_.WriteAt(h, offset, data, n, done);
  }
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t o, void* b, std::size_t n, std::size_t& d) override {
    return real_.ReadAt(h, o, b, n, d);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override {
    return Fails() ? platform::kGeneralFailure : real_.Truncate(h, size);
  }
  std::uint32_t Size(platform::FileHandle h, std::int64_t& size) override { return real_.Size(h, size); }
  std::uint32_t Flush(platform::FileHandle h) override {
    return Fails() ? platform::kGeneralFailure : real_.Flush(h);
  }
  std::uint32_t Lock(platform::FileHandle h, std::int64_t o, std::int64_t l) override { return real_.Lock(h, o, l); }
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t o, std::int64_t l) override {
    return real_.Unlock(h, o, l);
  }
  std::uint32_t Delete(const std::string& name) override { return real_.Delete(name); }
  std::uint32_t Rename(const std::string& from, const std::string& to) override {
    return Fails() ? platform::kGeneralFailure : real_.Rename(from, to);
  }
  std::uint32_t Replace(const std::string& from, const std::string& to) override {
    return Fails() ? platform::kGeneralFailure : real_.Replace(from, to);
  }
  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) override {
    return Fails() ? platform::kGeneralFailure : real_.Copy(from, to, fail_if_exists);
  }

 private:
  bool Fails() { return ++writes_ == fail_at_; }

  platform::Files& real_;
  platform::Files* previous_ = nullptr;
  int fail_at_ = 0;
  int writes_ = 0;
};

// What the window program's run ended with, in a child process as a run of
// the program: open (the fault armed before it), the import job, the close.
struct JobRun {
  int start = -1;
  int end = -1;  // ImportJobResult::End, -1 when the start failed
  int writes = 0;
  std::vector<std::string> errors;
};

class EndOfRunWriteTest : public ImportFaultTest {
 protected:
  JobRun RunJob(int fail_at) {
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(channel[0]);
      const std::string text = RunJobHere(fail_at);
      const bool written = write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
      _exit(written ? 0 : 1);  // NOLINT: no clean-up in the forked child
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    JobRun run;
    std::istringstream in(text);
    in >> run.start >> run.end >> run.writes;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) run.errors.push_back(line);
    return run;
  }
  std::string RunJobHere(int fail_at) {
    ui::ScriptedUi ui;
    ui::ScopedUi installed(ui);
    FailingWrite faults;
    faults.Arm(fail_at);
    JobRun run;
    run.start = static_cast<int>(app::OpenCompanySession(Path("").string()));
    if (run.start == static_cast<int>(app::SessionStart::kReady)) {
      app::ImportJobSetup setup;
      setup.sheet_path = Path("SHEET.CSV").string();
      setup.clock = [] { return platform::LocalClock{2024, 1, 5, 10, 0, 0}; };
      run.end = static_cast<int>(app::RunImportJob(grid_, setup).end);
      app::CloseCompanySession();
    }
    std::string text = std::to_string(run.start) + " " + std::to_string(run.end) + " " +
                       std::to_string(faults.writes()) + "\n";
    for (const auto& m : ui.messages())
      if (m.kind == ui::kError) text += m.text + "\n";
    return text;
  }
  std::map<std::string, ByteString> Files() const {
    std::map<std::string, ByteString> files;
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
      files[entry.path().filename().string()] = Read(entry.path().filename().string());
    return files;
  }
  void Restore(const std::map<std::string, ByteString>& files) const {
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
      if (!files.count(entry.path().filename().string())) std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : files) Write(name, bytes);
  }
};

// The plain files and their records: none may ever be left holding part of
// what a complete run leaves in it.
const std::map<std::string, std::size_t> kPlainFiles = {
    {"APINFO.DAT", 1487}, {"APTYPE.DAT", 60 * 52}, {"APTBUF.DAT", 0}, {"GLINFO.DAT", 0},
    {"GLBOOK.DAT", 30 * 270}, {"ICINFO.DAT", 0}, {"ICSUBW.DAT", 150 * 141}};

// Each write of a first run (the company holds only "APINFO.DAT") and of a
// later run fails in turn. A run that says "done" must have lost nothing (its
// files are those of a clean run); any other end must have told the failure;
// and no plain file is ever shorter than a complete run leaves it.
TEST_F(EndOfRunWriteTest, EveryFailedWriteIsToldAndNoPlainFileIsLeftShort) {
  const std::map<std::string, ByteString> empty_company = Files();
  const JobRun clean_first = RunJob(0);
  ASSERT_EQ(clean_first.end, static_cast<int>(app::ImportJobResult::End::kDone));
  const std::map<std::string, ByteString> after_first = Files();
  const JobRun clean_later = RunJob(0);
  ASSERT_EQ(clean_later.end, static_cast<int>(app::ImportJobResult::End::kDone));
  const std::map<std::string, ByteString> after_later = Files();
  for (const auto& [name, size] : kPlainFiles) ASSERT_EQ(after_first.at(name).size(), size) << name;

  struct Pass {
    const char* what;
    const std::map<std::string, ByteString>& before;
    const std::map<std::string, ByteString>& clean;
    int writes;
  };
  for (const Pass& pass : {Pass{"first run", empty_company, after_first, clean_first.writes},
                           Pass{"later run", after_first, after_later, clean_later.writes}}) {
    ASSERT_GT(pass.writes, 10);
    for (int n = 1; n <= pass.writes; ++n) {
      SCOPED_TRACE(std::string(pass.what) + ", write " + std::to_string(n) + " fails");
      Restore(pass.before);
      const JobRun run = RunJob(n);
      const std::map<std::string, ByteString> files = Files();
      if (run.end == static_cast<int>(app::ImportJobResult::End::kDone)) {
        // Done: the failed write was made again, or did not matter.
        for (const auto& [name, size] : kPlainFiles)
          EXPECT_TRUE(files.count(name) && files.at(name) == pass.clean.at(name)) << name;
        EXPECT_EQ(StoredCodes(), (std::set<std::string>{"V01", "V02", "V03", "V04"}));
      } else {
        EXPECT_FALSE(run.errors.empty()) << "a failure nobody was told of";
      }
      for (const auto& [name, size] : kPlainFiles) {
        if (files.count(name)) EXPECT_EQ(files.at(name).size(), size) << name << " left short";
      }
    }
  }
}

// An input/output error writing a dialog file (a device or network that
// fails, not another program's lock) is an engine failure that names the
// file: the CLI's exit 3, never the lock question and its exit 4. At the open
// (the workstation table is written there) and during the import (each add
// publishes its changes there).
TEST_F(ImportFaultTest, AnIoErrorOnTheDialogFileIsAFailureNamingItNotALock) {
  ASSERT_EQ(Run().counts.added, kRows);  // the files exist; the next open writes their tables
  const std::map<std::string, ByteString> company = [this] {
    std::map<std::string, ByteString> files;
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
      files[entry.path().filename().string()] = Read(entry.path().filename().string());
    return files;
  }();
  for (const bool at_open : {true, false}) {
    SCOPED_TRACE(at_open ? "at the open" : "during the import");
    for (const auto& [name, bytes] : company) Write(name, bytes);
    std::string sheet = Thai("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,c2,c3,c4,c5,c6,ประเภทเจ้าหนี้,c8,c9,c10,c11,c12\r\n");
    sheet += "N1,new,a,b,c,d,e,1,f,1,05/01/67,2,3\r\n";
    std::ofstream(Path("NEW.CSV"), std::ios::binary) << sheet;
    app::SheetGrid grid;
    grid.LoadFromFile(Path("NEW.CSV").string());
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(channel[0]);
      ui::ScriptedUi ui;
      ui::ScopedUi installed(ui);
      std::string text;
      {
        datasets_test::FaultyFiles files;
        if (at_open) files.FailWrites("APFILE01.DIA", platform::kGeneralFailure);
        const app::SessionStart start = app::OpenCompanySession(Path("").string());
        if (!at_open) files.FailWrites("APFILE01.DIA", platform::kGeneralFailure);
        if (start == app::SessionStart::kReady) {
          app::ImportCounts counts;
          try {
            app::ImportAllRows(grid, counts);
          } catch (const ui::OperationEnded&) {
          }
          app::CloseCompanySession();
        }
      }
      text = std::to_string(static_cast<int>(LastFilerStop())) + " " + std::to_string(ui.questions().size()) + "\n";
      for (const auto& m : ui.messages())
        if (m.kind == ui::kError) text += m.text + "\n";
      const bool written = write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
      _exit(written ? 0 : 1);  // NOLINT: no clean-up in the forked child
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(text.rfind(std::to_string(static_cast<int>(FilerStop::kFailure)) + " 0\n", 0), 0u) << text;
    EXPECT_NE(text.find("10075: "), std::string::npos) << text;
    EXPECT_NE(text.find("APFILE01.DIA"), std::string::npos) << text;
    EXPECT_EQ(text.find("10355"), std::string::npos) << text;
  }
}

}  // namespace

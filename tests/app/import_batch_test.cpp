// The import in batches (several rows under one fileblock lock) against the
// same import row by row: the vendor file must come out the same in every
// byte, the unused tails of the index page slots included, whatever the
// sheet holds (codes twice, codes in other letter case, a column-12 stop, a
// file with many records deleted before) and however the batches are cut;
// and a batch must end at its row limit or its time limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../datasets/company_folder.h"
#include "app/CompanySession.h"
#include "app/SheetGrid.h"
#include "app/VendorImport.h"
#include "datasets/VendorRecord.h"
#include "isam/checker.h"
#include "isam/isam.h"
#include "isam/page_pool.h"
#include "platform/files.h"
#include "ui/ScriptedUi.h"

namespace {

using datasets_test::ByteString;
using datasets_test::CompanyFolder;
using datasets_test::Thai;
namespace fs = std::filesystem;

struct Row {
  std::string code;
  std::string column12 = "3";
};

std::string SheetText(const std::vector<Row>& rows) {
  std::string text = Thai("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,c2,c3,c4,c5,c6,ประเภทเจ้าหนี้,c8,c9,c10,c11,c12\r\n");
  int n = 0;
  for (const Row& r : rows) {
    // Names spread over key 2 and repeat, so that it holds duplicates too.
    text += r.code + ",name " + std::to_string((n++ * 37) % 53) + ",a,b,c,d,e,1,f,1,05/01/67,2," + r.column12 +
            "\r\n";
  }
  return text;
}

std::string Code(char kind, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%04d", kind, n);
  return text;
}

// Codes out of key order, each sheet with codes twice, in other letter case,
// empty and too long.
std::vector<Row> MixedRows(char kind, int count) {
  std::vector<Row> rows;
  for (int n = 0; n < count; ++n) {
    const std::string code = Code(kind, (n * 61) % count);
    rows.push_back({code});
    if (n % 9 == 0) rows.push_back({code});  // twice
    if (n % 7 == 0) {
      std::string lower = code;
      lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
      rows.push_back({lower});  // other case: key 1 refused, the record withdrawn
    }
    if (n % 40 == 0) rows.push_back({""});
    if (n % 41 == 0) rows.push_back({"ELEVENBYTES"});
  }
  return rows;
}

// Limits alone on the vendor file: fixed batches of 200 and of 40 rows.
const app::ImportBatching kAlone200{200, 1000, 1000, 200, nullptr, nullptr};
const app::ImportBatching kAlone40{40, 1000, 1000, 40, nullptr, nullptr};

std::int64_t fake_now = 0;
std::int64_t TickingClock() { return fake_now++; }

// Counts the fileblock lock of the vendor file (the whole table of its
// dialog file) and forwards everything.
class LockCounter : public platform::Files {
 public:
  LockCounter() : real_(platform::RealFiles()) { previous_ = platform::SetFiles(this); }
  ~LockCounter() override { platform::SetFiles(previous_ == &real_ ? nullptr : previous_); }
  int vendor_file_locks = 0;

  std::uint32_t Open(const std::string& name, platform::Access a, platform::Share s,
                     platform::FileHandle& out) override {
    const std::uint32_t e = real_.Open(name, a, s, out);
    if (e == 0) vendor_dialog_[out] = name.find("APFILE01.DIA") != std::string::npos;
    return e;
  }
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override { return real_.Create(name, out); }
  std::uint32_t Close(platform::FileHandle h) override {
    vendor_dialog_.erase(h);
    return real_.Close(h);
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t o, const void* d, std::size_t n, std::size_t& done) override {
    return real_.WriteAt(h, o, d, n, done);
  }
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t o, void* b, std::size_t n, std::size_t& d) override {
    return real_.ReadAt(h, o, b, n, d);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t size) override { return real_.Truncate(h, size); }
  std::uint32_t Size(platform::FileHandle h, std::int64_t& size) override { return real_.Size(h, size); }
  std::uint32_t Flush(platform::FileHandle h) override { return real_.Flush(h); }
  std::uint32_t Lock(platform::FileHandle h, std::int64_t o, std::int64_t l) override {
    if (vendor_dialog_[h] && o == 3 && l > 1) ++vendor_file_locks;
    return real_.Lock(h, o, l);
  }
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
  std::map<platform::FileHandle, bool> vendor_dialog_;
};

struct Way {
  const char* name;
  app::VendorFileStore::Mode mode;
  app::ImportBatching batching;
  int page_buffers = -1;  // the engine's page pool cut to this many (-1: as the program makes it)
};

class ImportBatchTest : public CompanyFolder {
 protected:
  fs::path MakeCompany(const std::string& name) {
    fs::create_directories(Path(name));
    Write(name + "/APINFO.DAT", ByteString(1487, 0));
    return Path(name);
  }

  // One session of the program on `company`: the sheet imported the given
  // way; the outcome words of every row.
  std::vector<std::string> Import(const fs::path& company, const std::vector<Row>& rows, const Way& way) {
    std::ofstream(Path("sheet.csv"), std::ios::binary) << SheetText(rows);
    app::SheetGrid grid;
    grid.LoadFromFile(Path("sheet.csv").string());
    ui::ScriptedUi ui;
    ui::ScopedUi installed(ui);
    isam::SetPageBufferLimit(way.page_buffers);
    EXPECT_EQ(app::OpenCompanySession(company.string()), app::SessionStart::kReady);
    app::VendorFileStore store(way.mode);
    app::ImportLog log;
    try {
      app::ImportAllRows(grid, store, log, nullptr, way.batching);
    } catch (const app::SheetNumberError&) {
    }
    app::CloseCompanySession();
    isam::SetPageBufferLimit(-1);
    for (const auto& m : ui.messages()) EXPECT_NE(m.kind, ui::kError) << m.text;
    std::vector<std::string> words;
    for (const app::RowResult& r : log.rows())
      words.push_back(std::to_string(r.row) + " " + app::RowOutcomeWord(r.outcome) + " " + std::to_string(r.record));
    return words;
  }

  // Deletes every vendor whose record number is not a multiple of `keep`,
  // with both keys, through the engine as another program of the suite would.
  void DeleteMost(const fs::path& company, int keep) {
    const std::string here = platform::CurrentDirectory();
    ASSERT_EQ(platform::ChangeDirectory(company.string()), platform::kOk);
    const isam::KeyListing key1 = isam::ListKeys("APFILE01", 1);
    const isam::KeyListing key2 = isam::ListKeys("APFILE01", 2);
    ASSERT_TRUE(key1.readable && key2.readable);
    ASSERT_GT(IsamInit(2, 64), 0);
    FileBlock* fb = nullptr;
    IsamOpenFileBlock(fb, "APFILE01", false, false, false, true);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    IsamLockFileBlock(fb);
    ASSERT_TRUE(IsamSuccess) << IsamErrorCode;
    std::map<std::int32_t, bool> deleted;
    for (const isam::KeyEntry& e : key1.entries) {
      if (e.record % keep == 0) continue;
      IsamDeleteKey(fb, 1, e.record, e.key);
      EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
      deleted[e.record] = true;
    }
    for (const isam::KeyEntry& e : key2.entries) {
      if (!deleted.count(e.record)) continue;
      IsamDeleteKey(fb, 2, e.record, e.key);
      EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
      IsamDeleteRecord(fb, e.record);
      EXPECT_TRUE(IsamSuccess) << IsamErrorCode;
    }
    IsamUnlockFileBlock(fb);
    IsamCloseFileBlock(fb);
    IsamExit();
    platform::ChangeDirectory(here);
  }

  void ExpectSameFiles(const std::string& a, const std::string& b) {
    ASSERT_GT(Read(a + "/APFILE01.DAT").size(), 100u * datasets::VendorRecord::kLength);
    EXPECT_EQ(Read(a + "/APFILE01.DAT"), Read(b + "/APFILE01.DAT"));
    // Every byte, the unused tails of the page slots included.
    EXPECT_EQ(Read(a + "/APFILE01.IX"), Read(b + "/APFILE01.IX"));
    for (const std::string& company : {a, b}) {
      const isam::CheckReport report = isam::CheckFileBlock(Path(company + "/APFILE01").string());
      EXPECT_TRUE(report.Sound()) << company << ": " << (report.faults.empty() ? "" : report.faults[0]);
    }
  }
};

const app::VendorFileStore::Mode kRowByRow = app::VendorFileStore::Mode::kRowByRow;
const app::VendorFileStore::Mode kBatched = app::VendorFileStore::Mode::kBatched;

TEST_F(ImportBatchTest, BatchesWriteTheSameFilesAsRowByRow) {
  std::vector<Row> with_stop = MixedRows('S', 80);
  with_stop[60].column12 = "abc";
  const std::vector<std::vector<Row>> sheets = {MixedRows('A', 700), MixedRows('B', 300), with_stop,
                                                MixedRows('A', 900)};
  const Way reference{"row by row", kRowByRow, {}};
  const std::vector<Way> ways = {
      {"batches as the program makes them", kBatched, {}},
      {"batches of 3 rows", kBatched, {3, 1000, 1000, 3, TickingClock, nullptr}},
      {"batches of 4 ms on a clock ticking at every reading", kBatched, {1000, 4, 1000, 1000, TickingClock, nullptr}},
      {"batch sizes learned from the hold: 1, 2, 4, then 5 and 6 in turn", kBatched, {256, 1000, 6, 1, TickingClock, nullptr}},
      // Dirty pages of the batch are then written as their buffers are
      // taken for other pages, long before the batch ends.
      {"batches of 256 rows in 10 page buffers", kBatched, {256, 1000, 1000, 256, TickingClock, nullptr}, 10},
      // Alone on the file: the long batches' limits, whose many dirty pages
      // go out in runs of neighbouring slots.
      {"alone, batches of 200 rows", kBatched, {1, 1000, 1000, 1, TickingClock, &kAlone200}},
      {"alone, batches of 200 rows in 10 page buffers", kBatched, {1, 1000, 1000, 1, TickingClock, &kAlone200}, 10},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::string a = std::string("rows-") + way.name, b = std::string("batch-") + way.name;
    const fs::path rows = MakeCompany(a), batch = MakeCompany(b);
    for (std::size_t s = 0; s < sheets.size(); ++s) {
      SCOPED_TRACE("sheet " + std::to_string(s));
      EXPECT_EQ(Import(rows, sheets[s], reference), Import(batch, sheets[s], way));
      ExpectSameFiles(a, b);
      // Before the last sheet: most vendors deleted, so that pages merge and
      // both free chains grow, and the next adds reuse them.
      if (s == 2) {
        DeleteMost(rows, 5);
        DeleteMost(batch, 5);
        ExpectSameFiles(a, b);
      }
    }
  }
}

TEST_F(ImportBatchTest, ABatchEndsAtItsRowLimitOrItsTimeLimit) {
  std::vector<Row> rows;
  for (int n = 0; n < 120; ++n) rows.push_back({Code('L', n)});
  struct Case {
    app::ImportBatching batching;
    int locks;  // of the vendor file, for 120 new codes
  };
  // The clock moves one millisecond at each reading: before and after a
  // batch takes its lock, after each row that leaves the batch below its row
  // limit, and after the batch was written back (a batch that reaches its
  // row limit of r rows has held the lock r + 1 ms; one cut by its time
  // limit of t ms, t - 1 rows and t + 1 ms).
  const std::vector<Case> cases = {
      {{10, 1000, 1000, 10, TickingClock, nullptr}, 12},
      {{1000, 6, 1000, 1000, TickingClock, nullptr}, 24},
      {{7, 12, 1000, 7, TickingClock, nullptr}, 18},
      {{1, 1000, 1000, 1, TickingClock, nullptr}, 120},
      // Aiming at 8 ms: 1, 2, 4, 6 and 7 rows, then 8 and 7 in turn (held 9
      // and 8 ms): 5 + 14 batches for 120 rows.
      {{256, 1000, 8, 1, TickingClock, nullptr}, 19},
      // Alone on the vendor file the alone limits hold.
      {{1, 1000, 1000, 1, TickingClock, &kAlone40}, 3},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(c.batching.rows) + " rows, " + std::to_string(c.batching.ms) + " ms, aiming at " +
                 std::to_string(c.batching.hold_ms) + " ms");
    const fs::path company = MakeCompany("limits" + std::to_string(i));
    Import(company, {}, {"create", kRowByRow, {}});
    LockCounter counter;
    const std::vector<std::string> words = Import(company, rows, {"batched", kBatched, c.batching});
    EXPECT_EQ(counter.vendor_file_locks, c.locks);
    ASSERT_EQ(words.size(), rows.size());
    for (const std::string& w : words) EXPECT_NE(w.find(" added "), std::string::npos) << w;
  }
}

}  // namespace

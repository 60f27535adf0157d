// The decisions around the import that need no window and no company: the
// pacing of progress, the main window's Enter key and typed paths, the
// report's fields and name, the counts told to the user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/ImportOutcome.h"
#include "app/ImportReport.h"
#include "app/MainWindowRules.h"
#include "app/ProgressPace.h"
#include "app/VendorImport.h"
#include "filer/MyFiler.h"
#include "ui/ScriptedUi.h"
#include "platform/text.h"
#include "tests/support/native_path.h"

namespace {

namespace fs = std::filesystem;
using app::EnterAction;
using app::MainWindowFocus;

// The clock is a lambda that reads the local now, so the test moves time by hand and never waits.
// With a 200 interval, row 3 at 1199 is 199 after the report at 1000 and is held back. Row 4 at
// 1200 is due and restarts the interval, which is why 1300 is too early. Row 10 of 10 is due at
// 1310, 110 after the last report, and again at 1320: the last row ignores the interval.
TEST(ProgressPaceTest, FirstRowThenAtMostOncePerIntervalAndTheLastRow) {
  std::uint64_t now = 1000;
  app::ProgressPace pace(200, [&] { return now; });
  struct Step {
    std::uint64_t at;
    int row;
    bool due;
  };
  const Step steps[] = {{1000, 1, true},  {1100, 2, false}, {1199, 3, false}, {1200, 4, true},
                        {1300, 5, false}, {1310, 10, true}, {1320, 10, true}};
  for (const Step& s : steps) {
    now = s.at;
    EXPECT_EQ(pace.Due(s.row, 10), s.due) << "row " << s.row << " at " << s.at;
  }
}

TEST(MainWindowRulesTest, EnterByTheFocusedControl) {
  struct Case {
    MainWindowFocus focus;
    bool edited, enabled, ctrl;
    EnterAction action;
  };
  // In the file field an edited path goes first: Enter loads it whether or not the import is
  // enabled. With no edit, Enter imports if that is enabled and otherwise does nothing. Ctrl in
  // the file field leads to choosing a sheet even though the import is enabled. An enabled import
  // is not enough by itself: with the focus on kOther, Enter stays without effect.
  const Case cases[] = {
      {MainWindowFocus::kFileField, false, false, false, EnterAction::kNothing},
      {MainWindowFocus::kFileField, false, true, false, EnterAction::kImport},
      {MainWindowFocus::kFileField, true, false, false, EnterAction::kLoadTypedPath},
      {MainWindowFocus::kFileField, true, true, false, EnterAction::kLoadTypedPath},
      {MainWindowFocus::kFileField, false, true, true, EnterAction::kChooseSheet},
      {MainWindowFocus::kEllipsisButton, false, false, false, EnterAction::kChooseSheet},
      {MainWindowFocus::kImportButton, false, true, false, EnterAction::kImport},
      {MainWindowFocus::kImportButton, false, false, false, EnterAction::kNothing},
      {MainWindowFocus::kExitButton, false, true, false, EnterAction::kExit},
      {MainWindowFocus::kOther, false, true, false, EnterAction::kNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::EnterKeyAction({c.focus, c.edited, c.enabled}, c.ctrl), c.action)
        << static_cast<int>(c.focus) << c.edited << c.enabled << c.ctrl;
  }
}

TEST(MainWindowRulesTest, TypedPaths) {
  using testing_support::NativePath;
  struct Case {
    std::string typed, current, path;
  };
  // Outer blanks and one pair of quotes are taken off, while the blank inside "a b.csv" stays. A
  // bare name is joined to the current folder, and when that folder is the root the join must not
  // double the separator. Blanks alone give an empty path, not the current folder.
  std::vector<Case> cases = {
      {"  \"" + NativePath("/data/a b.csv") + "\" ", NativePath("/co"), NativePath("/data/a b.csv")},
      {"sheet.csv", NativePath("/co"), NativePath("/co/sheet.csv")},
      {"sheet.csv", NativePath("/"), NativePath("/sheet.csv")},
      {"   ", NativePath("/co"), ""},
  };
#if defined(_WIN32)
  // A drive path and a shared folder are full paths too; "C:/x" is what a
  // user may type as well.
  cases.push_back({"C:\\data\\v.csv", "D:\\co", "C:\\data\\v.csv"});
  // The forward slashes are expected back as typed; the path is recognised as full but not
  // rewritten.
  cases.push_back({"c:/data/v.csv", "D:\\co", "c:/data/v.csv"});
  cases.push_back({"\\\\server\\share\\v.csv", "D:\\co", "\\\\server\\share\\v.csv"});
  cases.push_back({"sheet.csv", "D:\\", "D:\\sheet.csv"});
#endif
  for (const Case& c : cases) EXPECT_EQ(app::TypedSheetPath(c.typed, c.current), c.path) << c.typed;
  // A true result means the path cannot be loaded. Three kinds are covered: nothing typed, a name
  // that does not exist, and a name that exists but is a folder.
  EXPECT_TRUE(app::TypedPathProblem(""));
  EXPECT_TRUE(app::TypedPathProblem("/no/such/file.csv"));
  EXPECT_TRUE(app::TypedPathProblem(fs::temp_directory_path().string())) << "a folder";
}

TEST(MainWindowRulesTest, ShownPathsHaveNoDotParts) {
  using testing_support::NativePath;
  const struct {
    const char* path;
    const char* normal;
  } cases[] = {
      {"/co/demo/../../../sheets/x.csv", "/sheets/x.csv"},
      {"/co/./a//b/", "/co/a/b"},
      {"/../x.csv", "/x.csv"},
      {"/", "/"},
      {"a/../../b", "../b"},
  };
  // In a full path a ".." that would climb above the root is dropped: in the first case two of
  // them use up demo and co, and the third has nothing left to remove. In a relative path such a
  // part must stay, so "a/../../b" becomes "../b", since the folder it starts from is not known.
  for (const auto& c : cases) EXPECT_EQ(app::NormalisedPath(NativePath(c.path)), NativePath(c.normal)) << c.path;
  EXPECT_EQ(app::TypedSheetPath("../sheets/x.csv", NativePath("/co/demo")), NativePath("/co/sheets/x.csv"));
  EXPECT_EQ(app::SheetDialogFolder(NativePath("/data/v.csv")), NativePath("/data"));
  // The folder of a file in the root keeps its separator. On Windows this matters for "C:\",
  // because "C:" alone means the current folder of that drive.
  EXPECT_EQ(app::SheetDialogFolder(NativePath("/v.csv")), NativePath("/"));
  EXPECT_EQ(app::SheetDialogFolder(""), "");
#if defined(_WIN32)
  EXPECT_EQ(app::NormalisedPath("C:\\co\\..\\x.csv"), "C:\\x.csv");
  EXPECT_EQ(app::NormalisedPath("C:/co/../x.csv"), "C:/x.csv");
  EXPECT_EQ(app::SheetDialogFolder("C:\\v.csv"), "C:\\");
  // Server and share together act as the root of the path, so ".." cannot remove the share name.
  EXPECT_EQ(app::NormalisedPath("\\\\server\\share\\..\\x.csv"), "\\\\server\\share\\x.csv");
#endif
}

TEST(ImportOutcomeTest, CountsAndRowsAreShownAsPeopleReadThem) {
  const struct {
    std::int64_t n;
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {42978, "42,978"}, {1234567, "1,234,567"}, {-1500, "-1,500"}};
  for (const auto& c : cases) EXPECT_EQ(app::GroupedCount(c.n), c.text);
  // Grid rows count from 0 and the user's rows from 1, with the header line included in both.
  EXPECT_EQ(app::UserRowNumber(0), 1) << "the header line";
  app::ImportCounts many;
  many.rows = 42978;
  many.added = 12345;
  // The text is built in code page 874, so it is converted before it is compared with the UTF-8
  // literal. A search is enough here, as this test is about the digit groups in the first two
  // lines.
  EXPECT_NE(platform::Cp874ToUtf8(app::ImportCountsText(many, false)).find("แถวข้อมูลในแฟ้ม 42,978 แถว\nเพิ่มเจ้าหนี้ 12,345 ราย"),
            std::string::npos);
}

TEST(ImportReportTest, FieldsAreQuotedOnlyWhereNeeded) {
  EXPECT_EQ(app::CsvField("plain"), "plain");
  EXPECT_EQ(app::CsvField(""), "");
  EXPECT_EQ(app::CsvField("a,b"), "\"a,b\"");
  // A quote inside the field forces the enclosing quotes and is doubled as well, so say "hi" is
  // written as "say ""hi""". This is the form that the sheet loader turns back into single quotes.
  EXPECT_EQ(app::CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(app::CsvField("two\r\nlines"), "\"two\r\nlines\"");
}

TEST(ImportReportTest, NameBesideTheSheet) {
  // The single-digit values show the zero padding: month 3, day 4 and 05:06:07 become
  // 20260304-050607, so names for the same sheet sort by time.
  const platform::LocalClock at{2026, 3, 4, 5, 6, 7};
  using testing_support::NativePath;
  // Only the last extension is replaced, so "v.1.txt" keeps its ".1". A name that starts with its
  // only dot has no extension, and a dot in a folder name, as in "/da.ta/vendors", must not be
  // taken for one.
  const struct {
    const char* sheet;
    const char* report;
  } cases[] = {
      {"/data/vendors.csv", "/data/vendors-result-20260304-050607.csv"},
      {"/data/v.1.txt", "/data/v.1-result-20260304-050607.csv"},
      {"/data/.hidden", "/data/.hidden-result-20260304-050607.csv"},
      {"/da.ta/vendors", "/da.ta/vendors-result-20260304-050607.csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::ReportPathBeside(NativePath(c.sheet), at), NativePath(c.report)) << c.sheet;
#if defined(_WIN32)
  // Windows takes "/" as a separator too: the report goes beside the sheet.
  EXPECT_EQ(app::ReportPathBeside("C:/da.ta/vendors", at), "C:/da.ta/vendors-result-20260304-050607.csv");
  EXPECT_EQ(app::ReportPathBeside("C:\\d.x/v", at), "C:\\d.x/v-result-20260304-050607.csv");
#endif
}

TEST(ImportOutcomeTest, EveryOutcomeHasItsWordAndIsCountedOnce) {
  app::ImportLog log;
  const app::RowOutcome all[] = {app::RowOutcome::kAdded,          app::RowOutcome::kEmptyCode,
                                 app::RowOutcome::kCodeTooLong,    app::RowOutcome::kAlreadyStored,
                                 app::RowOutcome::kOtherCaseStored, app::RowOutcome::kRefused,
                                 app::RowOutcome::kNotANumber};
  int row = 1;
  for (const app::RowOutcome o : all) log.Record({row++, o, 0, 0});
  // After the loop row is 8, and the end of the range is exclusive: rows 8, 9 and 10 are logged as
  // not reached. They are kept out of counts().rows, which stays 7, and SheetRows() adds both to
  // get 10.
  log.RecordNotReached(row, row + 3);
  const app::ImportCounts& c = log.counts();
  EXPECT_EQ(c.rows, 7);
  EXPECT_EQ(c.not_reached, 3);
  EXPECT_EQ(c.SheetRows(), 10);
  EXPECT_EQ(c.added + c.empty_code + c.code_too_long + c.known_code + c.other_case + c.refused + c.not_a_number, 7);
  std::vector<std::string> words;
  for (const app::RowResult& r : log.rows()) words.push_back(app::RowOutcomeWord(r.outcome));
  EXPECT_EQ(words, (std::vector<std::string>{"added", "empty-code", "code-too-long", "already-stored",
                                              "other-case-stored", "refused", "not-a-number", "not-reached",
                                              "not-reached", "not-reached"}));
  // The last field of the result is the engine's code; the detail text is expected to carry it as
  // "10010: " ahead of its explanation.
  const std::string refused = platform::Cp874ToUtf8(app::RowOutcomeDetail({1, app::RowOutcome::kRefused, 0, 10010}, false));
  EXPECT_NE(refused.find("10010: "), std::string::npos) << refused;
}

TEST(ImportOutcomeTest, CountsTextSaysPlainlyWhenNothingWasAdded) {
  app::ImportCounts none;
  none.rows = 2;
  none.known_code = 2;
  const std::string text = platform::Cp874ToUtf8(app::ImportCountsText(none, false));
  // The whole text is compared, so it also fixes what is left out. The four skip reasons are
  // listed even at 0, while there is no line for rows not reached, refused or not a number when
  // their counts are 0.
  EXPECT_EQ(text,
            "แถวข้อมูลในแฟ้ม 2 แถว\n"
            "ไม่ได้เพิ่มเจ้าหนี้เลย\n"
            "ข้าม เพราะไม่มีรหัสเจ้าหนี้ 0 แถว\n"
            "ข้าม เพราะรหัสยาวเกิน 10 ไบต์ 0 แถว\n"
            "ข้าม เพราะมีรหัสนี้อยู่แล้ว 2 แถว\n"
            "ข้าม เพราะมีรหัสเดียวกันในตัวพิมพ์ใหญ่/เล็กต่างกันอยู่แล้ว 0 แถว");
  app::ImportCounts stopped = none;
  stopped.not_reached = 5;
  EXPECT_NE(platform::Cp874ToUtf8(app::ImportCountsText(stopped, false)).find("ไม่ได้นำเข้า เพราะหยุดก่อนถึง 5 แถว"),
            std::string::npos);
}

// A store that adds everything and fails with the failure report at one row.
class FailingStore : public app::VendorStore {
 public:
  explicit FailingStore(int failing_row) : failing_row_(failing_row) {}
  // No code is ever reported as stored, so no row is skipped as a duplicate and each row with a
  // usable code goes on to Add.
  bool Contains(std::string_view) override { return false; }
  void Add(std::string_view, app::RowResult& result) override {
    // The test below expects this call to leave the import as ui::OperationEnded, so the
    // assignments after it do not run for the failing row. The row must still end up in the log as
    // refused.
    if (result.row == failing_row_) FilerFailure(10070, "");
    result.outcome = app::RowOutcome::kAdded;
    // Using the row as the record number makes the report predictable: data row 1 gets record 1,
    // which is looked for in its line.
    result.record = result.row;
  }

 private:
  int failing_row_;
};

TEST(ImportRunTest, AnEngineFailureStopsAtTheRowInHandAndTheReportSaysSo) {
  const fs::path folder = fs::temp_directory_path() / ("impvnd_outcome_" + std::to_string(std::random_device()()));
  fs::create_directories(folder);
  const std::string sheet = (folder / "sheet.csv").string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the grid opens the file. The sheet has a header and four data rows; data row 2, the one that
  // fails, is B2.
  std::ofstream(sheet, std::ios::binary) << "h\r\nA1,one\r\nB2,two\r\nC3,three\r\nD4,four\r\n";
  app::SheetGrid grid;
  grid.LoadFromFile(sheet);
  ui::ScriptedUi ui;
  // The failure message goes to the scripted ui while this object lives. As ui is declared first,
  // it is destroyed after installed.
  ui::ScopedUi installed(ui);
  FailingStore store(2);
  app::ImportLog log;
  // The log belongs to the test and must be complete although the import ends by an exception: one
  // row added, the failing one refused, and the two after it marked as not reached.
  EXPECT_THROW(app::ImportAllRows(grid, store, log), ui::OperationEnded);
  std::vector<std::string> words;
  for (const app::RowResult& r : log.rows()) words.push_back(app::RowOutcomeWord(r.outcome));
  EXPECT_EQ(words, (std::vector<std::string>{"added", "refused", "not-reached", "not-reached"}));
  EXPECT_EQ(log.counts().stop.reason, app::ImportStopReason::kEngineFailure);
  EXPECT_EQ(log.counts().stop.row, 2);
  EXPECT_EQ(log.counts().stop.engine_code, 10070);

  const std::string report = (folder / "report.csv").string();
  ASSERT_TRUE(app::WriteImportReport(report, grid, log, false));
  std::string text;
  {
    std::ifstream in(report, std::ios::binary);  // closed before the removal: Windows keeps open files
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(text.find("\r\n3,B2,two,refused,,"), std::string::npos) << text;
  EXPECT_NE(text.find("10070: "), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n2,A1,one,added,1,"), std::string::npos) << text;
  fs::remove_all(folder);
}

}  // namespace

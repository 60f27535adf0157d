// What every main window decides without a toolkit: the state after a sheet
// load, and the import job behind "Import" from the rows to the final words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CompanySession.h"
#include "app/ImportJob.h"
#include "app/ImportQuestion.h"
#include "app/RecoveryDeclined.h"
#include "app/MainWindowRules.h"
#include "app/SheetLoading.h"
#include "isam/status.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/LineWrap.h"
#include "ui/Messages.h"
#include "ui/ScriptedUi.h"

namespace {

namespace fs = std::filesystem;
using app::AfterSheetLoad;
using app::ImportJobResult;
using app::SheetLoadResult;

// Lines of a box wrapped within the screen: at spaces, else between the
// folders of a path, else between characters (never before a Thai mark).
TEST(LineWrapTest, LongLinesBreakAtSpacesThenSeparatorsThenCharacters) {
  // Ten units a byte; Thai marks over or under a letter take no room.
  const ui::TextMeasure measure = [](const std::string& line) {
    // Each byte that is no combining mark counts 10 units, so a limit of 100 holds ten such bytes.
    // In TIS-620 style single-byte Thai, "กิ" is two bytes but 10 units wide.
    int width = 0;
    for (unsigned char c : line) width += ui::IsThaiCombiningMark(c) ? 0 : 10;
    return width;
  };
  struct Case {
    const char* name;
    std::string text;
    int max_width;
    std::string wrapped;
  };
  // The limit itself still fits: "short line" measures exactly 100 and stays whole. A separator
  // stays at the end of its line, so "C:\ACCOUNT\" takes 110 of 120 and "DATA\" moves down. In the
  // last case "report: /" would fit in 100, yet the break comes at the space, because a space is
  // preferred to a separator.
  const Case cases[] = {
      {"a line that fits is kept", "short line\nnext", 100, "short line\nnext"},
      {"at the last space that fits, the space dropped", "one two three four", 90, "one two\nthree\nfour"},
      {"a path between its folders", "C:\\ACCOUNT\\DATA\\COMPANY01\\APFILE01", 120,
       "C:\\ACCOUNT\\\nDATA\\\nCOMPANY01\\\nAPFILE01"},
      {"a forward-slash path", "/home/support/sheets/vendors.csv", 150, "/home/support/\nsheets/\nvendors.csv"},
      {"a word wider than the line is cut", "abcdefghij", 40, "abcd\nefgh\nij"},
      {"a Thai mark stays with its letter", platform::Utf8ToCp874("กิกิกิกิ"), 30, platform::Utf8ToCp874("กิกิกิ\nกิ")},
      {"words and a path in one line", "report: /tmp/a/b", 100, "report:\n/tmp/a/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ui::WrapToWidth(c.text, c.max_width, measure), c.wrapped);
  }
  // A 282-character folder never gives a line wider than the room.
  std::string folder = "D:";
  while (folder.size() < 282) folder += "\\COMPANY_DATA_FOLDER";
  // The folder has no spaces, and each added piece is 20 bytes, or 200 units. 800 units hold 80
  // bytes, so the 2,820 units must be broken several times.
  const std::string wrapped = ui::WrapToWidth(folder, 800, measure);
  std::size_t start = 0;
  // The loop has no condition, so that the last line, which has no '\n' after it, is measured too
  // before the break. For that line end is npos and substr takes the rest of the text.
  for (std::size_t end = wrapped.find('\n');; end = wrapped.find('\n', start)) {
    EXPECT_LE(measure(wrapped.substr(start, end == std::string::npos ? end : end - start)), 800);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// Failures are named in the user's words first, the numbers after.
TEST(FailureWordsTest, EachFailureIsNamedInWordsWithItsCodeAfter) {
  struct Case {
    const char* name;
    std::int32_t code;
    std::uint32_t os_error;
    const char* named;  // UTF-8
  };
  // The OS error decides the words before the engine's code does: 10075 reads as disk full with
  // 112 and as no access with 5, and as a plain write failure with 0. Code 9612 comes with an
  // os_error of 0 and still reads as disk full, since the code itself carries the 112.
  const Case cases[] = {
      {"disk full", 10075, 112, "ดิสก์เต็ม (10075: File write error, I/O error 112)"},
      {"access denied", 10075, 5, "ไม่มีสิทธิ์เข้าถึงแฟ้ม (10075: File write error, I/O error 5)"},
      {"network gone", 10070, 64,
       "การเชื่อมต่อเครือข่ายกับเครื่องที่เก็บแฟ้มขาดหาย (10070: File read error, I/O error 64)"},
      {"file in use", 10070, 32, "แฟ้มถูกโปรแกรมอื่นใช้อยู่ (10070: File read error, I/O error 32)"},
      {"a write with no OS error", 10075, 0, "เขียนแฟ้มไม่ได้ (10075: File write error)"},
      {"an OS error carried in the code", 9612, 0, "ดิสก์เต็ม (9612: DOS error code <112>)"},
      {"a lock held", 10330, 0, "แฟ้มถูกโปรแกรมอื่นล็อคอยู่ (10330: Fileblock lock attempt failed)"},
      {"no better words: as before", 10010, 0, "10010: text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case passes a made-up text in place of the engine's, which shows that FailureNamed
    // hands the caller's text through when it has no better words.
    const std::string text = c.code == 10010 ? "text" : IsamErrorText(c.code);
    EXPECT_EQ(platform::Cp874ToUtf8(ui::FailureNamed(c.code, text, c.os_error)), c.named);
  }
}

TEST(AfterLoadingTest, EachOutcomeSetsImportFieldAndFocus) {
  struct Case {
    SheetLoadResult::Kind kind;
    bool import_enabled, clear_field;
    AfterSheetLoad::Focus focus;
  };
  // A refused sheet clears the field, while an unreadable one keeps its path, so that Enter can
  // load the same path again once the other program has let go.
  const Case cases[] = {
      {SheetLoadResult::Kind::kAccepted, true, false, AfterSheetLoad::Focus::kImportButton},
      {SheetLoadResult::Kind::kRefused, false, true, AfterSheetLoad::Focus::kFileField},
      {SheetLoadResult::Kind::kUnreadable, false, false, AfterSheetLoad::Focus::kFileField},
  };
  for (const Case& c : cases) {
    const AfterSheetLoad after = app::AfterLoading(c.kind);
    EXPECT_EQ(after.import_enabled, c.import_enabled);
    EXPECT_EQ(after.clear_field, c.clear_field);
    EXPECT_EQ(after.focus, c.focus);
    // Only an unreadable sheet (held by another program) is loaded again by Enter.
    EXPECT_EQ(after.reload_by_enter, c.kind == SheetLoadResult::Kind::kUnreadable);
  }
}

// Runs the import job on a real company folder with scripted boxes. A test calls Load first, which
// fills grid_, then Run, which imports from that same grid_ in the session SetUp opened. The hook
// given to the job leaves its observations in waits_ended_ and report_existed_when_waiting_ended_.
class ImportJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of the case's own: ctest runs the cases side by side, each in a process of its own.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The hash of the working directory keeps two build folders on one machine apart. The name is
    // the same on each run from the same folder, so leftovers of a run that ended early are
    // removed before the folder is made.
    root_ = fs::temp_directory_path() / ("ivjob-" + name + "-" +
                                         std::to_string(std::hash<std::string>{}(fs::current_path().string())));
    fs::remove_all(root_);
    fs::create_directories(root_ / "co");
    std::ofstream(root_ / "co" / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    config::paths().UserSettingsPath = (root_ / "KTLGR.CFG").string();
    // Taken before the session opens, because the current directory is the company folder once a
    // job has run; TearDown needs the earlier one to go back to.
    start_dir_ = platform::CurrentDirectory();
    ASSERT_EQ(app::OpenCompanySession((root_ / "co").string()), app::SessionStart::kReady);
  }
  // The order matters: the session is closed and the current directory moved out first, since
  // Windows does not delete a folder that holds open files or is a process's current directory.
  void TearDown() override {
    app::CloseCompanySession();
    platform::ChangeDirectory(start_dir_);
    fs::remove_all(root_);
  }
  // Loads a sheet of the given data rows after the usual header.
  std::string Load(const std::vector<std::string>& rows) {
    const fs::path path = root_ / "v.csv";
    std::ofstream out(path, std::ios::binary);
    // The headings number the columns from 0, so the column headed 12 is the spreadsheet's column
    // M, the one read as a number.
    out << platform::Utf8ToCp874("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,2,3,4,5,6,ประเภทเจ้าหนี้,8,9,10,11,12,13,14\r\n");
    for (const std::string& row : rows) out << row << "\r\n";
    // Closed here so that the buffered rows are on disk before LoadVendorSheet opens the file.
    out.close();
    EXPECT_EQ(app::LoadVendorSheet(grid_, path.string()).kind, SheetLoadResult::Kind::kAccepted);
    return path.string();
  }
  ImportJobResult Run(const std::string& sheet) {
    app::ImportJobSetup setup;
    setup.sheet_path = sheet;
    setup.temp_dir = root_.string() + "/";
    // The fixed clock makes the report's name predictable: v.csv gives
    // v-result-20261215-093005.csv.
    setup.clock = [] { return platform::LocalClock{2026, 12, 15, 9, 30, 5}; };
    // Looks for the report at the moment the job ends the waiting, which is how a test can tell
    // that the report is written afterwards.
    setup.end_waiting = [this] {
      ++waits_ended_;
      report_existed_when_waiting_ended_ = fs::exists(root_ / "v-result-20261215-093005.csv");
    };
    return app::RunImportJob(grid_, setup);
  }

  fs::path root_;
  std::string start_dir_;
  app::SheetGrid grid_;
  ui::ScriptedUi ui_;
  // Declared after ui_, so it is destroyed before the object it refers to.
  ui::ScopedUi installed_{ui_};
  int waits_ended_ = 0;
  // Starts as true, so a job that never calls the hook fails the check for false.
  bool report_existed_when_waiting_ended_ = true;
};

TEST_F(ImportJobTest, DoneRunEndsWaitingThenWritesTheReportAndTellsTheCounts) {
  const std::string sheet = Load({"A1,One,,,,,,1,,,,,0,,", "A1,Again,,,,,,1,,,,,0,,"});
  const ImportJobResult result = Run(sheet);
  EXPECT_EQ(result.end, ImportJobResult::End::kDone);
  EXPECT_EQ(waits_ended_, 1);
  // Waiting must end before the report is written.
  EXPECT_FALSE(report_existed_when_waiting_ended_);
  EXPECT_EQ(result.message.rfind(platform::Utf8ToCp874("การทำงานเสร็จเรียบร้อยแล้ว") + "\n", 0), 0u);
  EXPECT_NE(result.message.find((root_ / "v-result-20261215-093005.csv").string()), std::string::npos);
  EXPECT_EQ(platform::CurrentDirectory(), (root_ / "co").string());
  // The job returns its final words in result.message and shows no box itself; that is left to the
  // caller.
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(ImportJobTest, NumberErrorStopsWithTheRowAndStillWritesTheReport) {
  // "abc" stands in column 12 of the second row, after a good first row, so the stop comes in the
  // middle of the sheet.
  const std::string sheet = Load({"A1,One,,,,,,1,,,,,0,,", "A2,Two,,,,,,1,,,,,abc,,"});
  const ImportJobResult result = Run(sheet);
  EXPECT_EQ(result.end, ImportJobResult::End::kNumberError);
  EXPECT_EQ(waits_ended_, 1);
  EXPECT_NE(result.message.find("abc"), std::string::npos) << result.message;
  EXPECT_NE(result.message.find(app::ReportLine((root_ / "v-result-20261215-093005.csv").string())),
            std::string::npos);
  EXPECT_TRUE(fs::exists(root_ / "v-result-20261215-093005.csv"));
}

// The report beside the sheet takes a name nobody uses: a file already there
// keeps its bytes and the report gets "-2"; a sheet kept in the company's data
// folder has its report in the temporary folder, never among the company's files.
TEST_F(ImportJobTest, TheReportNeverReplacesAFileNorGoesIntoTheCompanyFolder) {
  // Exactly the name the fixed clock would give the report, so the first run has to find another
  // one.
  const fs::path taken = root_ / "v-result-20261215-093005.csv";
  std::ofstream(taken, std::ios::binary) << "the user's own file";
  const std::string sheet = Load({"A1,One,,,,,,1,,,,,0,,"});
  const ImportJobResult first = Run(sheet);
  EXPECT_EQ(first.end, ImportJobResult::End::kDone);
  std::ifstream in(taken, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own file");
  EXPECT_NE(first.message.find((root_ / "v-result-20261215-093005-2.csv").string()), std::string::npos)
      << first.message;

  ASSERT_EQ(app::OpenCompanySession((root_ / "co").string()), app::SessionStart::kReady);
  fs::copy_file(sheet, root_ / "co" / "w.csv");
  // grid_ still holds the rows loaded from v.csv; the path passed here changes the report's name
  // to "w-result" and, being in the company folder, sends the report to temp_dir, which Run sets
  // to root_.
  const ImportJobResult second = Run((root_ / "co" / "w.csv").string());
  EXPECT_EQ(second.end, ImportJobResult::End::kDone);
  EXPECT_FALSE(fs::exists(root_ / "co" / "w-result-20261215-093005.csv"));
  EXPECT_TRUE(fs::exists(root_ / "w-result-20261215-093005.csv")) << second.message;
}

TEST_F(ImportJobTest, TheSheetSummaryCountsWhatTheSheetAloneTells) {
  // One row for each count. The unquoted "1,000" splits at its comma, so column M holds just "1".
  // The "-" in the sixth row is not reported as a bad number either. The 11-byte code is over the
  // limit of 10, and "a1" repeats "A1" because case is ignored.
  Load({"A1,one", ",none", "ABCDEFGHIJK,long", "a1,repeat", "B2,two,,,,,,,,,,,1,000", "B2,again,,,,,,,,,,,-",
        "C3,bad,,,,,,,,,,,12x", "D4,later bad,,,,,,,,,,,y"});
  const app::SheetSummary s = app::SummariseSheet(grid_);
  EXPECT_EQ(s.rows, 8);
  EXPECT_EQ(s.empty_code, 1);
  EXPECT_EQ(s.code_too_long, 1);
  EXPECT_EQ(s.repeated_code, 2) << "a1 after A1 and B2 after B2";
  EXPECT_EQ(s.first_not_a_number, 8) << "the first row whose column M is no number (\"12x\" reads 12)";
  EXPECT_EQ(s.not_a_number_text, "y");
  const std::string text = platform::Cp874ToUtf8(
      app::ImportQuestionText({"/s/v.csv", platform::Utf8ToCp874("บริษัท ก"), "/co", 1234}, s));
  // The counted vendors get a thousands separator: 1234 is shown as 1,234.
  EXPECT_NE(text.find("ขณะนี้บริษัทนี้มีเจ้าหนี้ 1,234 ราย"), std::string::npos) << text;
  // The summary counts data rows from 1 and the question counts as the spreadsheet does, with the
  // header as row 1, so data row 8 is named as row 9.
  EXPECT_NE(text.find("คอลัมน์ M ของแถว 9 \"y\""), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "ต้องการนำเข้าหรือไม่?");
}

TEST(RecoveryDeclinedTest, NoIsFollowedByABoxSayingTheFilesWereLeftAndTheNextStartAsksAgain) {
  ui::ScriptedUi ui;
  ui::ScopedUi installed(ui);
  bool answer = false;
  // The inner dialog captures answer by reference, so one wrapped dialog can be asked twice with
  // different replies. TellingNo passes the reply through unchanged and adds a box after a No.
  const app::RecoveryDialog dialog = app::TellingNo([&answer](const ui::RecoveryOffer&) { return answer; });
  const ui::RecoveryOffer offer{"APFILE01.SAV", "3,000 byte(s)", "2,000 byte(s)"};
  answer = true;
  EXPECT_TRUE(dialog(offer));
  EXPECT_TRUE(ui.messages().empty()) << "Yes: no box";
  answer = false;
  EXPECT_FALSE(dialog(offer));
  ASSERT_EQ(ui.messages().size(), 1u);
  const std::string text = platform::Cp874ToUtf8(ui.messages()[0].text);
  EXPECT_NE(text.find("APFILE01.SAV"), std::string::npos) << text;
  EXPECT_NE(text.find("ถูกปล่อยไว้ตามเดิม"), std::string::npos) << text;
  EXPECT_NE(text.find("โปรแกรมจะถามเรื่องแฟ้มนี้อีกครั้ง"), std::string::npos) << text;
}

}  // namespace

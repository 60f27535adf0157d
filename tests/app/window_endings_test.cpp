// The main window's endings other than "done", as a user meets them: the
// question before writing, a column-12 stop and the mended sheet imported
// with "Import", the lock question answered No while another workstation
// holds the vendor file, a sheet held by another program.
//
// Real main window and real files; the boxes are the scripted Ui (the real
// boxes are driven in window_end_to_end_test.cpp).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/VendorRepair.h"
#include "app/qt/impvndmain.h"
#include "config/StartupFolders.h"
#include "isam/checker.h"
#include "isam/isam.h"
#include "isam/locking.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/support/process.h"
#include "tests/support/vendor_index_damage.h"
#include "ui/ScriptedUi.h"

namespace {

namespace fs = std::filesystem;

std::string Cp(const char* utf8) { return platform::Utf8ToCp874(utf8); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Has(const std::string& text, const char* utf8) { return text.find(Cp(utf8)) != std::string::npos; }

// HoldVendorLock: another workstation opens "APFILE01" in the company folder
// (args[0]), takes the fileblock lock and says 'L'; it lets go and ends
// when the test closes the pipe.
TEST_CHILD(HoldVendorLock) {
  if (platform::ChangeDirectory(args.at(0)) != platform::kOk || IsamInit(2, 64) <= 0) return 2;
  FileBlock* file = nullptr;
  IsamOpenFileBlock(file, "APFILE01", false, false, false, true);
  if (IsamSuccess) IsamLockFileBlock(file);
  test_support::SendToParent(IsamSuccess ? 'L' : 'F');
  test_support::ReceiveFromParent();
  IsamUnlockFileBlock(file);
  IsamCloseFileBlock(file);
  IsamExit();
  return 0;
}

// HoldSheet: another program holds the file args[0] open without sharing
// (as a spreadsheet program does) and says 'H'; it lets go and ends when the
// test closes the pipe.
TEST_CHILD(HoldSheet) {
  platform::FileHandle handle = platform::kNoHandle;
  const std::uint32_t rc =
      platform::files().Open(args.at(0), platform::Access::kReadWrite, platform::Share::kExclusive, handle);
  test_support::SendToParent(rc == platform::kOk ? 'H' : 'F');
  test_support::ReceiveFromParent();
  platform::files().Close(handle);
  return 0;
}

// The scripted boxes, and the end of an operation as the window program's
// Ui makes it: the main window closed once (its close steps), until it is
// opened again.
class ClosingUi : public ui::ScriptedUi {
 public:
  void SetCloser(std::function<void()> closer) {
    closer_ = std::move(closer);
    closed_ = false;
  }
  void EndOperation() override {
    if (!closed_ && closer_) {
      closed_ = true;
      closer_();
    }
    ScriptedUi::EndOperation();
  }
  void MainWindowOpenedAgain() override { closed_ = false; }
  // Forgets what was shown and asked so far.
  void Forget() { static_cast<ui::ScriptedUi&>(*this) = ui::ScriptedUi(); }

 private:
  std::function<void()> closer_;
  bool closed_ = false;
};

class WindowEndingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    root_ = fs::temp_directory_path() / ("ivn" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(root_ / "co");
    std::ofstream(root_ / "co" / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    config::paths().UserSettingsPath = (root_ / "KTLGR.CFG").string();
    start_dir_ = platform::CurrentDirectory();
    installed_ = std::make_unique<ui::ScopedUi>(ui_);
    form_ = std::make_unique<app::TForm1>();
    ui_.SetCloser([this] { form_->close(); });
    ASSERT_EQ(form_->FormCreate([this] { return std::optional<std::string>((root_ / "co").string()); }),
              app::TForm1::Start::kReady);
    form_->SetCompanyName(Cp("บริษัททดสอบ"));
    form_->SetClock([] { return platform::LocalClock{2026, 12, 15, 9, 5, 7}; });
    form_->show();
  }
  void TearDown() override {
    form_->close();
    form_.reset();
    installed_.reset();
    platform::ChangeDirectory(start_dir_);
    fs::remove_all(root_);
  }
  void WriteSheet(const std::vector<std::string>& lines) {
    std::ofstream out(root_ / "sheet.csv", std::ios::binary | std::ios::trunc);
    out << Cp("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,2,3,4,5,6,ประเภทเจ้าหนี้,8,9,10,11,12,13,14") << "\r\n";
    for (const std::string& line : lines) out << line << "\r\n";
  }
  void Load() {
    const std::string path = Sheet();
    form_->SetSheetChooser([path](QWidget&) { return std::optional<std::string>(path); });
    form_->cxButtonEdit1PropertiesButtonClick();
    ASSERT_TRUE(form_->cxButton1->isEnabled());
  }
  void Import(bool yes) {
    ui_.QueueAnswer(yes);
    form_->cxButton1Click();
  }
  std::string Sheet() const { return (root_ / "sheet.csv").string(); }
  fs::path Report() const { return root_ / "sheet-result-20261215-090507.csv"; }
  std::uintmax_t Vendors() const { return fs::file_size(root_ / "co" / "APFILE01.DAT") / 2322 - 1; }

  fs::path root_;
  std::string start_dir_;
  ClosingUi ui_;
  std::unique_ptr<ui::ScopedUi> installed_;
  std::unique_ptr<app::TForm1> form_;
};

TEST_F(WindowEndingsTest, TheQuestionBeforeWritingSaysWhatAndWhereAndNoWritesNothing) {
  WriteSheet({"A1,one", ",no code", "ABCDEFGHIJK,long", "a1,again", "B2,two,,,,,,,,,,,\"1,500\"", "C3,three,,,,,,,,,,,x"});
  Load();
  Import(false);
  ASSERT_EQ(ui_.questions().size(), 1u);
  const std::string question = ui_.questions()[0].text;
  for (const char* line : {"นำเข้าเจ้าหนี้จากแฟ้ม ", "เข้าบริษัท บริษัททดสอบ (", "ขณะนี้บริษัทนี้มีเจ้าหนี้ 0 ราย",
                           "แฟ้มมีแถวข้อมูล 6 แถว", "ไม่มีรหัสเจ้าหนี้ 1 แถว", "รหัสยาวเกิน 10 ไบต์ 1 แถว",
                           "รหัสซ้ำกับแถวก่อนหน้าในแฟ้ม 1 แถว", "คอลัมน์ M ของแถว 7 \"x\" ไม่ใช่ตัวเลข",
                           "Yes: เริ่มนำเข้า", "No: กลับไปหน้าต่างหลักโดยไม่บันทึกอะไรเลย"}) {
    EXPECT_TRUE(Has(question, line)) << line << "\n" << platform::Cp874ToUtf8(question);
  }
  EXPECT_NE(question.find(Sheet()), std::string::npos);
  // No: nothing written, the window as it was.
  EXPECT_TRUE(ui_.messages().empty());
  EXPECT_EQ(Vendors(), 0u);
  EXPECT_FALSE(fs::exists(Report()));
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(form_->cxButton1->isEnabled());
  EXPECT_EQ(form_->ExitCode(), 0);

  // Yes imports; the next question counts the vendors stored now.
  WriteSheet({"A1,one", "B2,two"});
  Import(true);
  EXPECT_EQ(Vendors(), 2u);
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(WindowEndingsTest, AfterAColumnTwelveStopImportReadsTheMendedSheetAndAddsOnlyTheMissingRows) {
  WriteSheet({"A1,one,,,,,,,,,,,1", "A2,two,,,,,,,,,,,abc", "A3,three"});
  Load();
  Import(true);
  ASSERT_EQ(ui_.messages().size(), 1u);
  const std::string stop = ui_.messages()[0].text;
  EXPECT_TRUE(Has(stop, "การนำเข้าหยุดที่แถว 3")) << platform::Cp874ToUtf8(stop);
  EXPECT_TRUE(Has(stop, "เพิ่มเจ้าหนี้ 1 ราย"));
  EXPECT_TRUE(Has(stop, "ไม่ได้นำเข้า เพราะหยุดก่อนถึง 1 แถว"));
  EXPECT_TRUE(Has(stop, "ทำต่อ: แก้ไขแถว 3 ของแฟ้มแล้วกด Import อีกครั้ง"));
  // The report names rows as the spreadsheet does: the header line is row 1.
  const std::string report = ReadFile(Report());
  EXPECT_NE(report.find("\r\n2,A1,one,added,1,"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\n3,A2,two,not-a-number,,"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\n4,A3,three,not-reached,,"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\n4,A3,three,not-reached,,ไม่ได้นำเข้า เพราะการนำเข้าหยุดที่แถว 3\r\n"), std::string::npos) << report;
  EXPECT_TRUE(form_->isVisible());
  ASSERT_TRUE(form_->cxButton1->isEnabled());
  EXPECT_EQ(Vendors(), 1u);

  // The user mends row 3 in the sheet and presses Import again: the sheet is
  // read as it is now.
  WriteSheet({"A1,one,,,,,,,,,,,1", "A2,two,,,,,,,,,,,2", "A3,three"});
  Import(true);
  ASSERT_EQ(ui_.messages().size(), 2u);
  const std::string done = ui_.messages()[1].text;
  EXPECT_TRUE(Has(done, "การทำงานเสร็จเรียบร้อยแล้ว")) << platform::Cp874ToUtf8(done);
  EXPECT_TRUE(Has(done, "เพิ่มเจ้าหนี้ 2 ราย"));
  EXPECT_TRUE(Has(done, "ข้าม เพราะมีรหัสนี้อยู่แล้ว 1 แถว"));
  EXPECT_EQ(Vendors(), 3u);
  EXPECT_TRUE(Has(ui_.questions()[1].text, "ขณะนี้บริษัทนี้มีเจ้าหนี้ 1 ราย"));
  // The codes the company holds already are counted before the question.
  EXPECT_TRUE(Has(ui_.questions()[1].text, "รหัสที่บริษัทนี้มีอยู่แล้ว 1 รหัส (จะข้าม เช่น แถว 2 คอลัมน์ A \"A1\")"))
      << platform::Cp874ToUtf8(ui_.questions()[1].text);
  EXPECT_EQ(ui_.questions()[1].kind, ui::kQuestion);
}

TEST_F(WindowEndingsTest, ASheetChangedToAWrongHeaderIsRefusedBeforeTheQuestion) {
  WriteSheet({"A1,one"});
  Load();
  std::ofstream(Sheet(), std::ios::binary | std::ios::trunc) << "code,name\r\nA1,one\r\n";
  form_->cxButton1Click();
  EXPECT_TRUE(ui_.questions().empty());
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text.rfind("Can not load file.", 0), 0u);
  EXPECT_FALSE(form_->cxButton1->isEnabled());
  EXPECT_EQ(Vendors(), 0u);
}

TEST_F(WindowEndingsTest, AHeldSheetSaysWhyAndWhatToDo) {
  WriteSheet({"A1,one"});
  auto holder = test_support::StartChild("HoldSheet", {Sheet()});
  ASSERT_TRUE(holder->started());
  ASSERT_EQ(holder->Receive(), 'H');
  form_->SetSheetChooser([this](QWidget&) { return std::optional<std::string>(Sheet()); });
  form_->cxButtonEdit1PropertiesButtonClick();
  holder->CloseInput();
  EXPECT_EQ(holder->Wait(), 0);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text,
            "Cannot open file " + Sheet() + "\n" +
                Cp("แฟ้มนี้เปิดอยู่ในโปรแกรมอื่น (เช่น โปรแกรมตารางคำนวณ): ปิดแฟ้มในโปรแกรมนั้นแล้วลองใหม่อีกครั้ง"));
  EXPECT_FALSE(form_->cxButton1->isEnabled());
  // The path stays in the field with the focus, never on "Exit"; closed
  // there, Enter in the field loads it again.
  EXPECT_EQ(form_->Inp_2->text().toStdString(), Sheet());
  EXPECT_TRUE(form_->Inp_2->hasFocus() || QApplication::focusWidget() == nullptr);
  EXPECT_NE(QApplication::focusWidget(), form_->cxButton2);
  form_->Inp_2->setFocus();
  QTest::keyClick(form_->Inp_2, Qt::Key_Return);
  EXPECT_TRUE(form_->cxButton1->isEnabled());
  EXPECT_EQ(ui_.messages().size(), 1u) << "no second error";
}

TEST_F(WindowEndingsTest, AMarkedVendorFileIsRepairedFromTheBoxAndThenImported) {
  form_->close();
  form_.reset();
  {
    std::fstream data(root_ / "co" / "APFILE01.DAT", std::ios::in | std::ios::out | std::ios::binary);
    data.seekp(20);
    data.put('\x01');  // the in-use mark of a program that died in the middle of a change
  }
  ui_.QueueAnswer(true);  // repair now
  form_ = std::make_unique<app::TForm1>();
  ASSERT_EQ(form_->FormCreate([this] { return std::optional<std::string>((root_ / "co").string()); }),
            app::TForm1::Start::kReady);
  ASSERT_EQ(ui_.questions().size(), 1u);
  const std::string& question = ui_.questions()[0].text;
  EXPECT_TRUE(Has(question, "แฟ้มเจ้าหนี้ APFILE01 ของบริษัท (")) << platform::Cp874ToUtf8(question);
  EXPECT_TRUE(Has(question, "Yes: ซ่อมตอนนี้"));
  ASSERT_FALSE(ui_.messages().empty());
  const std::string& told = ui_.messages().back().text;
  EXPECT_EQ(ui_.messages().back().kind, 1);
  EXPECT_TRUE(Has(told, "ซ่อมแฟ้มเจ้าหนี้ APFILE01 เรียบร้อยแล้ว")) << platform::Cp874ToUtf8(told);
  EXPECT_TRUE(Has(told, "ทำต่อ: เลือกแฟ้มแล้วกด Import ได้ตามปกติ"));
  EXPECT_FALSE(fs::exists(root_ / "co" / "APFILE01.SAV")) << "the repair's copies are gone when it is done";
  // Ready to import.
  form_->SetClock([] { return platform::LocalClock{2026, 12, 15, 9, 5, 7}; });
  form_->show();
  WriteSheet({"A1,one"});
  Load();
  Import(true);
  EXPECT_EQ(Vendors(), 1u);
  EXPECT_TRUE(Has(ui_.messages().back().text, "การทำงานเสร็จเรียบร้อยแล้ว"));
}

// HoldVendorFile: another program of the suite has "APFILE01" in the
// company folder (args[0]) open as a workstation, says 'O', and closes it and
// ends when the test closes the pipe.
TEST_CHILD(HoldVendorFile) {
  if (platform::ChangeDirectory(args.at(0)) != platform::kOk || IsamInit(2, 64) <= 0) return 2;
  FileBlock* file = nullptr;
  IsamOpenFileBlock(file, "APFILE01", false, false, false, true);
  test_support::SendToParent(IsamSuccess ? 'O' : 'F');
  test_support::ReceiveFromParent();
  IsamCloseFileBlock(file);
  IsamExit();
  return 0;
}

class ImportMeetsDamageTest : public WindowEndingsTest {
 protected:
  // 300 vendors D1000 .. D1299 (key 1 of two levels), then the rightmost
  // leaf emptied, and the window started again on the company.
  void SetUp() override {
    WindowEndingsTest::SetUp();
    std::vector<std::string> rows;
    for (int n = 1000; n < 1300; ++n) rows.push_back("D" + std::to_string(n) + ",vendor");
    WriteSheet(rows);
    Load();
    Import(true);
    ASSERT_EQ(Vendors(), 300u);
    ASSERT_TRUE(Has(ui_.messages().back().text, "การทำงานเสร็จเรียบร้อยแล้ว"));
    form_.reset();
    fs::remove(Report());  // the next run's report takes its name
    ASSERT_TRUE(test_support::EmptyLastLeafOfKey1(root_ / "co" / "APFILE01.IX"));
    ui_.Forget();
    form_ = std::make_unique<app::TForm1>();
    ui_.SetCloser([this] { form_->close(); });
    ASSERT_EQ(form_->FormCreate([this] { return std::optional<std::string>((root_ / "co").string()); }),
              app::TForm1::Start::kReady) << "the start-up does not read the leaf";
    form_->SetClock([] { return platform::LocalClock{2026, 12, 15, 9, 5, 7}; });
    form_->show();
    // A001 .. A003 go to the first leaf; Z001 to the emptied one.
    WriteSheet({"A001,one", "A002,two", "A003,three", "Z001,four", "Z002,five"});
    Load();
  }
  // The ending of the import that met the damage, and what was asked after it.
  void ExpectTheEndingThenTheRepairQuestion() {
    const auto ending = std::find_if(ui_.messages().begin(), ui_.messages().end(), [](const auto& m) {
      return Has(m.text, "การนำเข้าหยุดที่แถว 5 เพราะเกิดข้อผิดพลาด 10010");
    });
    ASSERT_NE(ending, ui_.messages().end());
    const std::string& text = ending->text;
    EXPECT_EQ(ending->kind, 2);
    EXPECT_TRUE(Has(text, "เพิ่มเจ้าหนี้ 3 ราย")) << platform::Cp874ToUtf8(text);
    EXPECT_TRUE(Has(text, "ไม่ได้นำเข้า เพราะหยุดก่อนถึง 1 แถว"));
    EXPECT_NE(text.find(Report().string()), std::string::npos);
    EXPECT_TRUE(Has(text, "ทำต่อ: ซ่อมแฟ้มเจ้าหนี้ APFILE01 (คำถามถัดไป) แล้วกด Import อีกครั้ง"));
    ASSERT_EQ(ui_.questions().size(), 2u);
    EXPECT_TRUE(Has(ui_.questions()[1].text, "Yes: ซ่อมตอนนี้")) << platform::Cp874ToUtf8(ui_.questions()[1].text);
    // The ending is told before the question.
    const auto told = std::find(ui_.transcript.begin(), ui_.transcript.end(), "message 2: " + text);
    const auto asked = std::find(ui_.transcript.begin(), ui_.transcript.end(), "question 1: " + ui_.questions()[1].text);
    EXPECT_LT(told, asked);
    EXPECT_NE(ReadFile(Report()).find("\r\n5,Z001,four,refused,"), std::string::npos) << ReadFile(Report());
  }
};

TEST_F(ImportMeetsDamageTest, TheRepairFromTheBoxMendsTheVendorFileAndTheWindowImportsTheRest) {
  ui_.SetOffersRepair(true);  // as the window programs' Ui
  ui_.QueueAnswer(true);  // the question before writing
  ui_.QueueAnswer(true);  // repair now
  form_->cxButton1Click();
  ExpectTheEndingThenTheRepairQuestion();
  // The window offers the repair: no box sends the user to the command line.
  for (const auto& message : ui_.messages()) EXPECT_EQ(message.text.find("impvnd-cli"), std::string::npos);
  EXPECT_TRUE(std::any_of(ui_.messages().begin(), ui_.messages().end(), [](const auto& m) {
    return Has(m.text, "แฟ้มเจ้าหนี้ APFILE01 ต้องซ่อมแซมก่อนใช้งาน: โปรแกรมจะถามว่าจะซ่อมหรือไม่ในขั้นถัดไป");
  }));
  const std::string& told = ui_.messages().back().text;
  EXPECT_EQ(ui_.messages().back().kind, 1);
  EXPECT_TRUE(Has(told, "ซ่อมแฟ้มเจ้าหนี้ APFILE01 เรียบร้อยแล้ว")) << platform::Cp874ToUtf8(told);
  EXPECT_TRUE(Has(told, "เจ้าหนี้ในแฟ้มหลังซ่อม 303 ราย"));
  // The repair's own lines in Thai.
  EXPECT_TRUE(Has(told, "พบ: การตรวจแฟ้มพบข้อผิดพลาด 2 ข้อ"));
  EXPECT_TRUE(Has(told, "ทำแล้ว: สร้างแฟ้มดัชนี APFILE01.IX ใหม่จากระเบียนที่ใช้อยู่ 303 ระเบียน"));
  EXPECT_EQ(told.find("rebuilt"), std::string::npos);
  // Back to the window, ready to import; the exit code is that of a window
  // that goes on.
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(form_->cxButton1->isEnabled());
  EXPECT_EQ(form_->ExitCode(), 0);
  EXPECT_FALSE(fs::exists(root_ / "co" / "APFILE01.SAV"));
  EXPECT_TRUE(isam::CheckFileBlock((root_ / "co" / "APFILE01").string()).Sound());

  // Import again: the rows stored before the stop are skipped, the rest added.
  std::error_code ignored;
  fs::remove(Report(), ignored);
  Import(true);
  const std::string& done = ui_.messages().back().text;
  EXPECT_TRUE(Has(done, "การทำงานเสร็จเรียบร้อยแล้ว")) << platform::Cp874ToUtf8(done);
  EXPECT_TRUE(Has(done, "เพิ่มเจ้าหนี้ 2 ราย"));
  EXPECT_TRUE(Has(done, "ข้าม เพราะมีรหัสนี้อยู่แล้ว 3 แถว"));
  EXPECT_EQ(Vendors(), 305u);
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(ImportMeetsDamageTest, ARepairRefusedWhileAnotherProgramHasTheVendorFileOpenEndsAsAFailure) {
  auto holder = test_support::StartChild("HoldVendorFile", {(root_ / "co").string()});
  ASSERT_TRUE(holder->started());
  ASSERT_EQ(holder->Receive(), 'O');
  ui_.QueueAnswer(true);  // the question before writing
  ui_.QueueAnswer(true);  // repair now
  form_->cxButton1Click();
  holder->CloseInput();
  EXPECT_EQ(holder->Wait(), 0);
  ExpectTheEndingThenTheRepairQuestion();
  const std::string& told = ui_.messages().back().text;
  EXPECT_EQ(ui_.messages().back().kind, 2);
  EXPECT_TRUE(Has(told, "โปรแกรมอื่นเปิดแฟ้มนี้อยู่ ไม่มีการเปลี่ยนแปลงแฟ้มใด")) << platform::Cp874ToUtf8(told);
  EXPECT_EQ(form_->ExitCode(), 3);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(Vendors(), 303u);
}

TEST_F(ImportMeetsDamageTest, NoToTheRepairEndsAsAFailureWithNothingChanged) {
  const std::string index = ReadFile(root_ / "co" / "APFILE01.IX");
  ui_.QueueAnswer(true);   // the question before writing
  ui_.QueueAnswer(false);  // no repair
  form_->cxButton1Click();
  ExpectTheEndingThenTheRepairQuestion();
  EXPECT_TRUE(Has(ui_.messages().back().text, "การนำเข้าหยุดที่แถว 5")) << "no box after the No";
  EXPECT_EQ(form_->ExitCode(), 3);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_FALSE(fs::exists(root_ / "co" / "APFILE01.SAV"));
}

TEST(VendorRepairTest, AVendorFileHeldByAnotherProgramSaysTheOthersMustCloseItFirst) {
  RepairReport held;
  held.result = RepairResult::kInUse;
  const std::string text = platform::Cp874ToUtf8(app::RepairOutcomeText(held));
  EXPECT_NE(text.find("โปรแกรมอื่นเปิดแฟ้มนี้อยู่"), std::string::npos) << text;
  EXPECT_NE(text.find("ให้ปิดทุกโปรแกรมที่ใช้แฟ้มนี้ (ทุกเครื่อง) ก่อน"), std::string::npos) << text;

  // A repair that refused: the cause in the box is the Thai wording.
  RepairReport damaged;
  damaged.result = RepairResult::kDamaged;
  damaged.problem = "APFILE01.DAT: header cut short";
  damaged.problem_thai = Cp("หัวแฟ้ม APFILE01.DAT ขาดหาย");
  const std::string refused = platform::Cp874ToUtf8(app::RepairOutcomeText(damaged));
  EXPECT_NE(refused.find("สาเหตุ: หัวแฟ้ม APFILE01.DAT ขาดหาย"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("header cut short"), std::string::npos) << refused;
}

// No isam pauses: the engine's waits between lock attempts take no time.
void NoPause(unsigned) {}

TEST_F(WindowEndingsTest, TheLockQuestionAnsweredNoEndsWithTheCountsTheReportAndExitCodeFour) {
  WriteSheet({"A1,one", "B2,two", "C3,three"});
  Load();
  auto holder = test_support::StartChild("HoldVendorLock", {(root_ / "co").string()});
  ASSERT_TRUE(holder->started());
  ASSERT_EQ(holder->Receive(), 'L');
  const isam::SleepFunction previous = isam::SetLockSleep(NoPause);
  ui_.QueueAnswer(true);   // the question before writing
  ui_.QueueAnswer(false);  // the lock question
  form_->cxButton1Click();
  isam::SetLockSleep(previous);
  holder->CloseInput();
  EXPECT_EQ(holder->Wait(), 0);

  ASSERT_EQ(ui_.questions().size(), 2u);
  const std::string lock = ui_.questions()[1].text;
  // The engine's code of the conflict first (the close of the window since
  // has reset the engine's status).
  const std::string first_line = lock.substr(0, lock.find('\n'));
  EXPECT_EQ(first_line.rfind("(103", 0), 0u) << platform::Cp874ToUtf8(first_line);
  EXPECT_EQ(first_line.substr(6), Cp(") มีการล็อคข้อมูลซ้อนกัน. โปรดลองใหม่อีกครั้ง?"));
  EXPECT_TRUE(Has(lock, "แฟ้ม APFILE01 ของบริษัท ")) << platform::Cp874ToUtf8(lock);
  EXPECT_TRUE(Has(lock, "Yes: รอให้โปรแกรมอื่นปลดล็อคอีกไม่เกิน 20 วินาที"));
  EXPECT_TRUE(Has(lock, "No: หยุดที่นี่"));

  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].kind, 3);
  const std::string ending = ui_.messages()[0].text;
  EXPECT_TRUE(Has(ending, "หยุดการนำเข้าที่แถว 2 ตามที่ตอบ No: แฟ้ม APFILE01")) << platform::Cp874ToUtf8(ending);
  EXPECT_TRUE(Has(ending, "ไม่ได้เพิ่มเจ้าหนี้เลย"));
  EXPECT_TRUE(Has(ending, "ไม่ได้นำเข้า เพราะหยุดก่อนถึง 3 แถว"));
  EXPECT_NE(ending.find(Report().string()), std::string::npos);
  EXPECT_TRUE(Has(ending, "ทำต่อ: "));
  EXPECT_TRUE(fs::exists(Report()));
  EXPECT_EQ(form_->ExitCode(), 4);
  EXPECT_EQ(Vendors(), 0u);
  // The wait window named the file waited for.
  ASSERT_FALSE(ui_.lock_waits.empty());
  EXPECT_EQ(ui_.lock_waits.front(), "APFILE01");
}

}  // namespace

namespace {

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "Take back this import" in the done box: the question names the company
// and the count, the vendor file comes back as it was before the import, and
// the box after it names every vendor taken back.
TEST_F(WindowEndingsTest, TakeBackThisImportInTheDoneBoxGivesTheVendorFileBack) {
  const fs::path co = root_ / "co";
  const std::string data = FileText(co / "APFILE01.DAT"), index = FileText(co / "APFILE01.IX");
  WriteSheet({"A1,one", "B2,two"});
  Load();
  ui_.QueueAnswer(true);        // the import's question
  ui_.QueueAnswer(true);        // the undo's question
  ui_.QueueActionAnswer(true);  // "Take back this import"
  form_->cxButton1Click();
  EXPECT_EQ(ui_.offered(), std::vector<std::string>{"Take back this import"});
  ASSERT_EQ(ui_.questions().size(), 2u);
  EXPECT_TRUE(Has(ui_.questions()[1].text, "ยกเลิกการนำเข้าของกิจการ ")) << platform::Cp874ToUtf8(ui_.questions()[1].text);
  EXPECT_NE(ui_.questions()[1].text.find(co.string()), std::string::npos);
  EXPECT_TRUE(Has(ui_.questions()[1].text, "ลบเจ้าหนี้ 2 ราย"));
  ASSERT_EQ(ui_.messages().size(), 2u);
  EXPECT_TRUE(Has(ui_.messages()[0].text, "แฟ้มสำหรับยกเลิกการนำเข้า: "));
  const std::string told = ui_.messages()[1].text;
  EXPECT_EQ(ui_.messages()[1].kind, ui::kInformation) << platform::Cp874ToUtf8(told);
  EXPECT_TRUE(Has(told, "ยกเลิกแล้ว: ระเบียน 1 เจ้าหนี้ A1\n")) << platform::Cp874ToUtf8(told);
  EXPECT_TRUE(Has(told, "ยกเลิกแล้ว: ระเบียน 2 เจ้าหนี้ B2\n"));
  EXPECT_EQ(FileText(co / "APFILE01.DAT"), data);
  EXPECT_EQ(FileText(co / "APFILE01.IX"), index);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(form_->ExitCode(), 0);
}

}  // namespace

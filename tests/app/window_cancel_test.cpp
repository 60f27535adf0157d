// Stopping a long import from the window: the wait window's "Cancel", Esc,
// and the main window closed during the run (asked first). Each stops at a
// row boundary, writes every file back (no in-use mark), and tells the
// counts, the report and the rows not reached; keys typed during the run
// answer nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "app/ImportCancel.h"
#include "app/qt/impvndmain.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/ScriptedUi.h"
#include "ui/qt/QX_Wait.h"

namespace {

namespace fs = std::filesystem;

std::string Cp(const char* utf8) { return platform::Utf8ToCp874(utf8); }

constexpr int kRows = 3000;
// The row at whose progress the user acts.
constexpr int kActAt = 1000;

class WindowCancelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    root_ = fs::temp_directory_path() / ("ivc" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(root_ / "co");
    std::ofstream(root_ / "co" / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    config::paths().UserSettingsPath = (root_ / "KTLGR.CFG").string();
    start_dir_ = platform::CurrentDirectory();
    installed_ = std::make_unique<ui::ScopedUi>(ui_);
    form_ = std::make_unique<app::TForm1>();
    ASSERT_EQ(form_->FormCreate([this] { return std::optional<std::string>((root_ / "co").string()); }),
              app::TForm1::Start::kReady);
    form_->SetClock([] { return platform::LocalClock{2026, 12, 15, 9, 5, 7}; });
    form_->show();
    std::ofstream out(root_ / "big.csv", std::ios::binary);
    out << Cp("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,2,3,4,5,6,ประเภทเจ้าหนี้,8,9,10,11,12,13,14") << "\r\n";
    for (int i = 1; i <= kRows; ++i) out << "V" << i << ",vendor " << i << "\r\n";
    out.close();
    const std::string path = (root_ / "big.csv").string();
    form_->SetSheetChooser([path](QWidget&) { return std::optional<std::string>(path); });
    form_->cxButtonEdit1PropertiesButtonClick();
    ASSERT_TRUE(form_->cxButton1->isEnabled());
  }
  void TearDown() override {
    form_.reset();
    installed_.reset();
    platform::ChangeDirectory(start_dir_);
    fs::remove_all(root_);
  }
  // Runs the import (Yes to the question before writing); `act` runs once,
  // queued from the progress of row kActAt, in the wait window's event pass.
  void ImportActingAt(std::function<void()> act) {
    int readings = 0;
    std::uint64_t now = 0;
    form_->SetProgressClock([&] {
      if (++readings == kActAt) QTimer::singleShot(0, qApp, act);
      return now += 1000;  // every row is due
    });
    ui_.QueueAnswer(true);
    form_->cxButton1Click();
  }
  std::uint8_t InUseMark() {
    std::ifstream in(root_ / "co" / "APFILE01.DAT", std::ios::binary);
    in.seekg(20);
    return static_cast<std::uint8_t>(in.get());
  }
  std::uintmax_t Vendors() const { return fs::file_size(root_ / "co" / "APFILE01.DAT") / 2322 - 1; }
  fs::path Report() const { return root_ / "big-result-20261215-090507.csv"; }
  // The number (with its separators) between two texts of `text`, or -1.
  static long Count(const std::string& text, const char* utf8_before, const char* utf8_after) {
    std::smatch found;
    const std::string utf8 = platform::Cp874ToUtf8(text);
    if (!std::regex_search(utf8, found, std::regex(std::string(utf8_before) + "([0-9,]+)" + utf8_after))) return -1;
    std::string digits = found[1].str();
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return std::stol(digits);
  }
  // The ending after a stop by the user: one warning box with the counts,
  // the report and the rows not reached; every file written back; the window
  // closed.
  void ExpectStoppedByTheUser() {
    ASSERT_EQ(ui_.messages().size(), 1u) << [this] {
      std::string all;
      for (const std::string& line : ui_.transcript) all += platform::Cp874ToUtf8(line) + "\n";
      return all;
    }();
    EXPECT_EQ(ui_.messages()[0].kind, ui::kWarning);
    const std::string& ending = ui_.messages()[0].text;
    const long added = Count(ending, "เพิ่มเจ้าหนี้ ", " ราย");
    const long not_reached = Count(ending, "ไม่ได้นำเข้า เพราะหยุดก่อนถึง ", " แถว");
    EXPECT_GE(added, kActAt - 1) << platform::Cp874ToUtf8(ending);
    EXPECT_GT(not_reached, 0) << platform::Cp874ToUtf8(ending);
    EXPECT_EQ(added + not_reached, kRows);
    EXPECT_NE(ending.find(Cp("หยุดการนำเข้าก่อนแถว ")), std::string::npos);
    EXPECT_NE(ending.find(Cp("ตามที่สั่งยกเลิก")), std::string::npos);
    EXPECT_NE(ending.find(Cp("แถวข้อมูลในแฟ้ม 3,000 แถว")), std::string::npos);
    EXPECT_NE(ending.find(Report().string()), std::string::npos);
    EXPECT_EQ(static_cast<long>(Vendors()), added);
    EXPECT_EQ(InUseMark(), 0);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->ExitCode(), 0);
    EXPECT_TRUE(ui::CurrentWaitWindow() == nullptr || !ui::CurrentWaitWindow()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    std::ifstream report(Report(), std::ios::binary);
    std::stringstream lines;
    lines << report.rdbuf();
    const std::string text = lines.str();
    long reported_not_reached = 0;
    for (std::size_t at = text.find("not-reached"); at != std::string::npos; at = text.find("not-reached", at + 1)) {
      ++reported_not_reached;
    }
    EXPECT_EQ(reported_not_reached, not_reached);
  }

  // The window manager's close (Alt+F4, the close box): a spontaneous close.
  void CloseAsTheWindowManagerDoes() {
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(form_.get(), &close);  // as the toolkit delivers it: sendEvent would clear the flag
  }

  fs::path root_;
  std::string start_dir_;
  ui::ScriptedUi ui_;
  std::unique_ptr<ui::ScopedUi> installed_;
  std::unique_ptr<app::TForm1> form_;
};

TEST_F(WindowCancelTest, TheWaitWindowOffersCancelAndItsClickStopsTheRun) {
  ImportActingAt([] {
    ui::TForm_Wait* wait = ui::CurrentWaitWindow();
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(wait->CancelButton(), nullptr);
    EXPECT_TRUE(wait->CancelButton()->isVisible());
    QTest::mouseClick(wait->CancelButton(), Qt::LeftButton);
  });
  ExpectStoppedByTheUser();
}

TEST_F(WindowCancelTest, EscTypedDuringTheRunPressesCancelAndOtherKeysAnswerNothing) {
  ImportActingAt([this] {
    // Enter and a letter first: discarded, they neither import nor leave.
    for (int key : {Qt::Key_Return, Qt::Key_N, Qt::Key_Escape}) {
      QCoreApplication::postEvent(form_->cxButton1, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
      QCoreApplication::postEvent(form_->cxButton1, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }
  });
  ExpectStoppedByTheUser();
  // Only the question before writing was asked.
  EXPECT_EQ(ui_.questions().size(), 1u);
}

TEST_F(WindowCancelTest, ClosingTheWindowDuringTheRunAsksAndYesStops) {
  ui_.QueueAnswer(true);  // with the one ImportActingAt queues: both questions Yes
  ImportActingAt([this] { CloseAsTheWindowManagerDoes(); });
  ExpectStoppedByTheUser();
  ASSERT_EQ(ui_.questions().size(), 2u);
  EXPECT_EQ(ui_.questions()[1].kind, ui::kQuestionWarning);
  EXPECT_EQ(ui_.questions()[1].text, app::CloseDuringImportQuestion());
}

TEST_F(WindowCancelTest, ClosingTheWindowDuringTheRunAndNoGoesOnToTheEnd) {
  ui_.QueueAnswer(true);   // the question before writing
  ui_.QueueAnswer(false);  // the close question
  int readings = 0;
  std::uint64_t now = 0;
  form_->SetProgressClock([&] {
    if (++readings == kActAt) QTimer::singleShot(0, qApp, [this] { CloseAsTheWindowManagerDoes(); });
    return now += 1000;
  });
  form_->cxButton1Click();
  ASSERT_EQ(ui_.questions().size(), 2u);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].kind, ui::kInformation);
  EXPECT_EQ(ui_.messages()[0].text.rfind(Cp("การทำงานเสร็จเรียบร้อยแล้ว"), 0), 0u);
  EXPECT_EQ(Vendors(), static_cast<std::uintmax_t>(kRows));
  EXPECT_EQ(InUseMark(), 0);
}

}  // namespace

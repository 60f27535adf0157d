// The main window: start-up outcomes, the hidden marker key, loading a
// sheet, the import run and the close that runs once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/impvndmain.h"
#include "config/StartupFolders.h"
#include "isam/isam.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/ScriptedUi.h"

namespace {

namespace fs = std::filesystem;

std::string Cp(const char* utf8) { return platform::Utf8ToCp874(utf8); }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    root_ = fs::temp_directory_path() / ("ivw" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(root_ / "co");
    std::ofstream(root_ / "co" / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    config::paths().UserSettingsPath = (root_ / "KTLGR.CFG").string();
    start_dir_ = platform::CurrentDirectory();
    installed_ = std::make_unique<ui::ScopedUi>(ui_);
  }
  void TearDown() override {
    form_.reset();
    installed_.reset();
    platform::SetCurrentDirectory(start_dir_);
    fs::remove_all(root_);
  }
  std::string Company() const { return (root_ / "co").string(); }
  app::TForm1::Start Create(std::optional<std::string> directory) {
    form_ = std::make_unique<app::TForm1>();
    return form_->FormCreate([directory] { return directory; });
  }
  void WriteSheet(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(root_ / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  void Load(const std::string& name) {
    const std::string path = (root_ / name).string();
    form_->SetSheetChooser([path](QWidget&) { return std::optional<std::string>(path); });
    form_->cxButtonEdit1PropertiesButtonClick();
  }
  std::uint8_t InUseMark() {
    std::ifstream in(root_ / "co" / "APFILE01.DAT", std::ios::binary);
    in.seekg(20);
    return static_cast<std::uint8_t>(in.get());
  }
  static std::string Header() {
    return Cp("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,2,3,4,5,6,ประเภทเจ้าหนี้,8,9,10,11,12,13,14");
  }

  fs::path root_;
  std::string start_dir_;
  ui::ScriptedUi ui_;
  std::unique_ptr<ui::ScopedUi> installed_;
  std::unique_ptr<app::TForm1> form_;
};

TEST_F(WindowTest, NoCompanyChosenEndsSilently) {
  EXPECT_EQ(Create(std::nullopt), app::TForm1::Start::kExit);
  EXPECT_TRUE(ui_.transcript.empty());
  EXPECT_EQ(platform::CurrentDirectory(), start_dir_);
}

TEST_F(WindowTest, CompanyWithoutApInfoIsRefusedAndLeftAsItWas) {
  fs::remove(root_ / "co" / "APINFO.DAT");
  EXPECT_EQ(Create(Company()), app::TForm1::Start::kExit);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text, Cp("ไม่พบแฟ้มข้อมูลของโปรแกรมเจ้าหนี้และค่าใช้จ่าย"));
  EXPECT_TRUE(fs::is_empty(root_ / "co"));
}

TEST_F(WindowTest, ReadyWindowShowsTheDirectoryAndWaitsForASheet) {
  ASSERT_EQ(Create(Company() + "/"), app::TForm1::Start::kReady);
  EXPECT_EQ(form_->windowTitle().toStdString(), Company() + "/");
  EXPECT_TRUE(form_->Label2->text().isEmpty());
  EXPECT_FALSE(form_->cxButton1->isEnabled());
  EXPECT_TRUE(form_->cxButton1->isDefault());
  EXPECT_EQ(form_->size(), QSize(459, 118));
  EXPECT_TRUE(fs::exists(root_ / "co" / "APFILE01.DAT"));
  form_->close();
  EXPECT_EQ(InUseMark(), 0);
}

TEST_F(WindowTest, CtrlAltF12AloneTogglesTheMarker) {
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  form_->show();
  QApplication::setActiveWindow(form_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  struct Case {
    Qt::KeyboardModifiers modifiers;
    const char* after;
  };
  const Case cases[] = {{Qt::ControlModifier | Qt::AltModifier, "**INCLUDE FIX**"},
                        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, "**INCLUDE FIX**"},
                        {Qt::NoModifier, "**INCLUDE FIX**"},
                        {Qt::ControlModifier | Qt::AltModifier, ""}};
  for (const Case& c : cases) {
    QTest::keyClick(form_->Inp_2, Qt::Key_F12, c.modifiers);
    EXPECT_EQ(form_->Label2->text().toStdString(), c.after) << c.modifiers;
  }
  form_->close();
}

TEST_F(WindowTest, SheetLoadingEnablesImportOnlyForTheRightHeader) {
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  WriteSheet("good.csv", {Header(), "A1,one"});
  Load("good.csv");
  EXPECT_TRUE(form_->cxButton1->isEnabled());
  EXPECT_EQ(form_->Inp_2->text().toStdString(), (root_ / "good.csv").string());
  EXPECT_TRUE(ui_.transcript.empty());

  // A cancelled choice keeps the accepted sheet.
  form_->SetSheetChooser([](QWidget&) { return std::optional<std::string>(); });
  form_->cxButtonEdit1PropertiesButtonClick();
  EXPECT_TRUE(form_->cxButton1->isEnabled());
  EXPECT_FALSE(form_->Inp_2->text().isEmpty());

  WriteSheet("bad.csv", {"code,name,2,3,4,5,6,7,8,9,10,11", "A1,one"});
  Load("bad.csv");
  EXPECT_FALSE(form_->cxButton1->isEnabled());
  EXPECT_TRUE(form_->Inp_2->text().isEmpty());
  EXPECT_EQ(ui_.transcript, std::vector<std::string>{"message 2: Can not load file."});

  // A cancelled choice changes nothing.
  form_->SetSheetChooser([](QWidget&) { return std::optional<std::string>(); });
  form_->cxButtonEdit1PropertiesButtonClick();
  EXPECT_TRUE(form_->Inp_2->text().isEmpty());
  form_->close();
}

TEST_F(WindowTest, EnterOnAFreshWindowDoesNothing) {
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  form_->show();
  QApplication::setActiveWindow(form_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  EXPECT_TRUE(form_->Inp_2->hasFocus());
  QTest::keyClick(form_->Inp_2, Qt::Key_Return);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(ui_.transcript.empty());
  form_->close();
}

TEST_F(WindowTest, ImportAddsTheRowsSaysSoAndCloses) {
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  form_->show();
  WriteSheet("good.csv", {Header(), "A1,one", "B2,two"});
  Load("good.csv");
  form_->cxButton1Click();
  EXPECT_EQ(ui_.transcript, std::vector<std::string>{"message 1: " + Cp("การทำงานเสร็จเรียบร้อยแล้ว")});
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(platform::CurrentDirectory(), Company());
  EXPECT_EQ(InUseMark(), 0);
  // The close ran once: the engine is stopped, a second close does nothing.
  form_->close();
  EXPECT_EQ(fs::file_size(root_ / "co" / "APFILE01.DAT"), 3u * 2322u);
}

TEST_F(WindowTest, NonNumberInColumnTwelveStopsTheRunAndKeepsTheWindow) {
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  form_->show();
  WriteSheet("sheet.csv", {Header(), "A1,one,,,,,,,,,,,1", "A2,two,,,,,,,,,,,abc", "A3,three"});
  Load("sheet.csv");
  form_->cxButton1Click();
  EXPECT_EQ(ui_.transcript, std::vector<std::string>{"message 2: Cell does not contain a float value"});
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != form_.get()) {
      EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    }
  }
  form_->close();
  EXPECT_EQ(InUseMark(), 0);
  EXPECT_EQ(fs::file_size(root_ / "co" / "APFILE01.DAT"), 2u * 2322u);
}

}  // namespace

// The main window: start-up outcomes, the hidden marker key, loading a
// sheet, the import run and the close that runs once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/qt/impvndmain.h"
#include "impvnd_version.h"
#include "config/LastSheetFolder.h"
#include "config/StartupFolders.h"
#include "isam/isam.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/ScriptedUi.h"

namespace {

namespace fs = std::filesystem;

// The literals in this source are UTF-8 while the window's messages are CP874 bytes, so expected
// texts and sheet headers go through this conversion before they are compared or written.
std::string Cp(const char* utf8) { return platform::Utf8ToCp874(utf8); }

// Gives each test a company folder of its own and a scripted Ui that records messages and answers
// questions. A test first calls Create, then usually WriteSheet, Load and Import. The handlers run
// synchronously on the test's thread, so the results can be checked as soon as a call returns.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id keeps parallel runs apart and the counter keeps the tests of one run apart,
    // so no test finds another's data files.
    root_ = fs::temp_directory_path() / ("ivw" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(root_ / "co");
    // FormCreate refuses a company folder without this file. Zero bytes are enough for it to reach
    // kReady.
    std::ofstream(root_ / "co" / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    config::paths().UserSettingsPath = (root_ / "KTLGR.CFG").string();
    saved_profile_ = config::paths().ProfileDir;
    config::paths().ProfileDir = root_.string();
    // Taken before any window exists, because an import leaves the process in the company's
    // folder.
    start_dir_ = platform::CurrentDirectory();
    installed_ = std::make_unique<ui::ScopedUi>(ui_);
  }
  void TearDown() override {
    // The window goes first, while the scripted Ui is still installed, so anything it says while
    // being destroyed is still recorded by ui_.
    form_.reset();
    installed_.reset();
    // Leaves the scratch folder before it is deleted; some systems refuse to remove a directory
    // that is a process's current one.
    platform::ChangeDirectory(start_dir_);
    config::paths().ProfileDir = saved_profile_;
    fs::remove_all(root_);
  }
  std::string Company() const { return (root_ / "co").string(); }
  // Makes a new window, replacing an earlier one, and starts it with a directory chooser that
  // returns the given value. std::nullopt stands for a user who chose no company.
  app::TForm1::Start Create(std::optional<std::string> directory) {
    form_ = std::make_unique<app::TForm1>();
    return form_->FormCreate([directory] { return directory; });
  }
  // Binary mode keeps the "\r\n" endings exact on every platform. The name may hold a subfolder,
  // as in "readonly/sheet.csv", but that folder must exist already, since the stream does not
  // create it.
  void WriteSheet(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(root_ / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  // Calls the "..." button's handler directly, with a chooser that answers with this path. The
  // chooser stays set, so a later press of the button would pick the same sheet again until
  // another one is installed.
  void Load(const std::string& name) {
    const std::string path = (root_ / name).string();
    form_->SetSheetChooser([path](QWidget&) { return std::optional<std::string>(path); });
    form_->cxButtonEdit1PropertiesButtonClick();
  }
  // "Import", answering the question before writing with `yes`.
  void Import(bool yes = true) {
    // The answer has to be queued first: the question comes up inside cxButton1Click, which
    // returns only after the run has ended.
    ui_.QueueAnswer(yes);
    form_->cxButton1Click();
  }
  // Reads the byte at offset 20 of the vendor file, expected to be 0 once the window has closed.
  // With the file missing or too short, get() yields end-of-file, which the cast turns into 255,
  // so the check against 0 fails rather than passes by accident.
  std::uint8_t InUseMark() {
    std::ifstream in(root_ / "co" / "APFILE01.DAT", std::ios::binary);
    in.seekg(20);
    return static_cast<std::uint8_t>(in.get());
  }
  // Fifteen columns: 0, 1 and 7 carry their Thai titles and the others just their own zero-based
  // index.
  static std::string Header() {
    return Cp("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,2,3,4,5,6,ประเภทเจ้าหนี้,8,9,10,11,12,13,14");
  }

  fs::path root_;
  std::string start_dir_;
  std::string saved_profile_;
  // Declared before installed_ and form_, so it is destroyed after both; they work with it for as
  // long as they live.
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
  // The refusal must come before any data file is created, so the folder, emptied by the removal
  // above, is still empty.
  EXPECT_TRUE(fs::is_empty(root_ / "co"));
}

TEST_F(WindowTest, ReadyWindowShowsTheDirectoryAndWaitsForASheet) {
  // The trailing slash is deliberate: the title has to show the directory exactly as it was
  // chosen.
  ASSERT_EQ(Create(Company() + "/"), app::TForm1::Start::kReady);
  EXPECT_EQ(form_->windowTitle().toStdString(), Company() + "/");
  EXPECT_TRUE(form_->Label2->text().isEmpty());
  EXPECT_FALSE(form_->cxButton1->isEnabled());
  // "Import" is the default button even while disabled, which is why Enter on a fresh window has
  // nothing to press.
  EXPECT_TRUE(form_->cxButton1->isDefault());
  EXPECT_EQ(form_->size(), QSize(459, 118));
  // One version: the one the window shows is the one --version prints.
  EXPECT_EQ(form_->Label3->text().toStdString(), "V " IMPVND_VERSION);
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
  // The cases run in order on one window and each starts from the text the last one left. The
  // first turns the marker on, the two with wrong modifiers must leave it on, and the last turns
  // it off. Reordering them changes the expected texts.
  const Case cases[] = {{Qt::ControlModifier | Qt::AltModifier, "**INCLUDE FIX**"},
                        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, "**INCLUDE FIX**"},
                        {Qt::NoModifier, "**INCLUDE FIX**"},
                        {Qt::ControlModifier | Qt::AltModifier, ""}};
  for (const Case& c : cases) {
    // The key is sent to the file field, not the window, so this also shows that the shortcut
    // works while a child control has the focus.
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
  // Its folder is kept for the next start's open dialog.
  EXPECT_EQ(config::RememberedSheetFolder(), root_.string());

  // A cancelled choice keeps the accepted sheet.
  form_->SetSheetChooser([](QWidget&) { return std::optional<std::string>(); });
  form_->cxButtonEdit1PropertiesButtonClick();
  EXPECT_TRUE(form_->cxButton1->isEnabled());
  EXPECT_FALSE(form_->Inp_2->text().isEmpty());

  // The first title is already wrong, so the message names column A and quotes "code" against the
  // title expected there.
  WriteSheet("bad.csv", {"code,name,2,3,4,5,6,7,8,9,10,11", "A1,one"});
  Load("bad.csv");
  EXPECT_FALSE(form_->cxButton1->isEnabled());
  EXPECT_TRUE(form_->Inp_2->text().isEmpty());
  EXPECT_EQ(ui_.transcript,
            std::vector<std::string>{"message 2: Can not load file.\n" +
                                     Cp("แถวหัวตาราง คอลัมน์ A มี \"code\" แทนที่จะเป็น \"รหัสเจ้าหนี้\"")});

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

TEST_F(WindowTest, ImportAddsTheRowsSaysSoWithTheCountsAndTheReportAndCloses) {
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  // The fixed time makes the report's name predictable: 2026-12-15 09:05:07 becomes
  // "20261215-090507", each part padded with zeros.
  form_->SetClock([] { return platform::LocalClock{2026, 12, 15, 9, 5, 7}; });
  form_->show();
  // Four data rows for three outcomes: A1 and B2 are added, the row with an empty first cell is
  // skipped for having no code, and "a1" is skipped because it differs from A1 only in case.
  WriteSheet("good.csv", {Header(), "A1,one", "B2,two", ",no code", "a1,lower"});
  Load("good.csv");
  Import();
  const std::string report = (root_ / "good-result-20261215-090507.csv").string();
  ASSERT_EQ(ui_.questions().size(), 1u);
  // Drops the question asked before writing, which is the first entry, so that what remains must
  // be the final message alone.
  ui_.transcript.erase(ui_.transcript.begin());
  EXPECT_EQ(ui_.transcript,
            std::vector<std::string>{"message 1: " + Cp("การทำงานเสร็จเรียบร้อยแล้ว\n"
                                                         "แถวข้อมูลในแฟ้ม 4 แถว\n"
                                                         "เพิ่มเจ้าหนี้ 2 ราย\n"
                                                         "ข้าม เพราะไม่มีรหัสเจ้าหนี้ 1 แถว\n"
                                                         "ข้าม เพราะรหัสยาวเกิน 10 ไบต์ 0 แถว\n"
                                                         "ข้าม เพราะมีรหัสนี้อยู่แล้ว 0 แถว\n"
                                                         "ข้าม เพราะมีรหัสเดียวกันในตัวพิมพ์ใหญ่/เล็กต่างกันอยู่แล้ว 1 แถว\n"
                                                         "รายงานผลการนำเข้าแต่ละแถว: ") +
                                     report + Cp("\nแฟ้มสำหรับยกเลิกการนำเข้า: ") + report + ".undo"});
  EXPECT_TRUE(fs::exists(report));
  EXPECT_TRUE(fs::exists(report + ".undo"));
  EXPECT_FALSE(form_->isVisible());
  // No override cursor may be left on the application's stack after the run, or the whole program
  // would keep showing it.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(platform::CurrentDirectory(), Company());
  EXPECT_EQ(InUseMark(), 0);
  // The close ran once: the engine is stopped, a second close does nothing.
  form_->close();
  // The refused "a1" took a record for a moment and gave it back.
  EXPECT_EQ(fs::file_size(root_ / "co" / "APFILE01.DAT"), 4u * 2322u);
}

TEST_F(WindowTest, ARunThatAddsNothingSaysSo) {
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  // A sheet with a header and no data rows is still accepted, so the run starts and ends with a
  // count of 0 rows.
  WriteSheet("empty.csv", {Header()});
  Load("empty.csv");
  Import();
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_NE(ui_.messages()[0].text.find(Cp("แถวข้อมูลในแฟ้ม 0 แถว\nไม่ได้เพิ่มเจ้าหนี้เลย\n")), std::string::npos);
}

// Files whose name begins with `prefix` cannot be created: a folder that
// takes no new files.
class NoCreateIn : public platform::Files {
 public:
  // Keeps a reference to the real files, to which every call that is not refused is passed on.
  explicit NoCreateIn(std::string prefix) : prefix_(std::move(prefix)), real_(platform::RealFiles()) {}
  std::uint32_t Open(const std::string& n, platform::Access a, platform::Share s, platform::FileHandle& h) override {
    return real_.Open(n, a, s, h);
  }
  std::uint32_t Create(const std::string& name, platform::FileHandle& out) override {
    // rfind with position 0 matches only at the start of the name. The prefix is plain text, not a
    // path, so a sibling whose name begins with the same characters is refused as well.
    if (name.rfind(prefix_, 0) == 0) return 5;
    return real_.Create(name, out);
  }
  std::uint32_t CreateNew(const std::string& name, platform::FileHandle& out) override {
    // Refused in the same way as Create, so neither way of making a file gets through. Opening,
    // renaming and copying are not intercepted.
    if (name.rfind(prefix_, 0) == 0) return 5;
    return real_.CreateNew(name, out);
  }
  std::uint32_t Close(platform::FileHandle h) override { return real_.Close(h); }
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t o, void* b, std::size_t n, std::size_t& d) override {
    return real_.ReadAt(h, o, b, n, d);
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t o, const void* b, std::size_t n,
                        std::size_t& d) override {
    return real_.WriteAt(h, o, b, n, d);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t s) override { return real_.Truncate(h, s); }
  std::uint32_t Size(platform::FileHandle h, std::int64_t& s) override { return real_.Size(h, s); }
  std::uint32_t Flush(platform::FileHandle h) override { return real_.Flush(h); }
  std::uint32_t Lock(platform::FileHandle h, std::int64_t o, std::int64_t l) override { return real_.Lock(h, o, l); }
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t o, std::int64_t l) override {
    return real_.Unlock(h, o, l);
  }
  std::uint32_t Delete(const std::string& n) override { return real_.Delete(n); }
  std::uint32_t Rename(const std::string& f, const std::string& t) override { return real_.Rename(f, t); }
  std::uint32_t Copy(const std::string& f, const std::string& t, bool e) override { return real_.Copy(f, t, e); }

 private:
  std::string prefix_;
  platform::Files& real_;
};

TEST_F(WindowTest, ReportGoesToTheTemporaryFolderWhenTheSheetsFolderTakesNoFiles) {
  fs::create_directories(root_ / "temp");
  // Saved here because TearDown puts back only the profile folder and the current directory.
  const std::string temp_dir = config::paths().TempDir;
  config::paths().TempDir = (root_ / "temp").string() + "/";
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  form_->SetClock([] { return platform::LocalClock{2027, 1, 2, 3, 4, 5}; });
  fs::create_directories(root_ / "readonly");
  WriteSheet("readonly/sheet.csv", {Header(), "A1,one"});
  Load("readonly/sheet.csv");
  NoCreateIn refuse((root_ / "readonly").string());
  // Installed after Load, so only the import meets the refusal. The former object must be put back
  // before `refuse` goes out of scope, or the program would keep a pointer to a destroyed local.
  platform::Files* previous = platform::SetFiles(&refuse);
  Import();
  platform::SetFiles(previous);
  config::paths().TempDir = temp_dir;
  const fs::path report = root_ / "temp" / "sheet-result-20270102-030405.csv";
  EXPECT_TRUE(fs::exists(report));
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_NE(ui_.messages()[0].text.find(report.string()), std::string::npos) << ui_.messages()[0].text;
}

TEST_F(WindowTest, NonNumberInColumnTwelveStopsTheRunAndKeepsTheWindow) {
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  form_->SetClock([] { return platform::LocalClock{2026, 1, 2, 3, 4, 5}; });
  form_->show();
  // The value after "one" and "two" sits in zero-based column 12, which is spreadsheet column M.
  // The header is row 1, so "abc" is in row 3: A1 is already added, A2 stops the run, and A3 is
  // the one row counted as not reached.
  WriteSheet("sheet.csv", {Header(), "A1,one,,,,,,,,,,,1", "A2,two,,,,,,,,,,,abc", "A3,three"});
  Load("sheet.csv");
  Import();
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].kind, 2);
  EXPECT_EQ(ui_.messages()[0].text,
            "Cell does not contain a float value\n" +
                Cp("แถว 3 คอลัมน์ M: \"abc\" ไม่ใช่ตัวเลข\n"
                   "การนำเข้าหยุดที่แถว 3\n"
                   "แถวข้อมูลในแฟ้ม 3 แถว\n"
                   "เพิ่มเจ้าหนี้ 1 ราย\n"
                   "ข้าม เพราะไม่มีรหัสเจ้าหนี้ 0 แถว\n"
                   "ข้าม เพราะรหัสยาวเกิน 10 ไบต์ 0 แถว\n"
                   "ข้าม เพราะมีรหัสนี้อยู่แล้ว 0 แถว\n"
                   "ข้าม เพราะมีรหัสเดียวกันในตัวพิมพ์ใหญ่/เล็กต่างกันอยู่แล้ว 0 แถว\n"
                   "หยุด เพราะคอลัมน์ M ไม่ใช่ตัวเลข 1 แถว\n"
                   "ไม่ได้นำเข้า เพราะหยุดก่อนถึง 1 แถว\n"
                   "รายงานผลการนำเข้าแต่ละแถว: ") +
                (root_ / "sheet-result-20260102-030405.csv").string() +
                Cp("\nทำต่อ: แก้ไขแถว 3 ของแฟ้มแล้วกด Import อีกครั้ง แถวที่เพิ่มไปแล้วจะถูกข้ามเพราะมีรหัสนี้อยู่แล้ว"));
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The wait window must be gone as well after a stopped run; the main window is the only
  // top-level widget that may still be visible.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != form_.get()) {
      EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    }
  }
  form_->close();
  EXPECT_EQ(InUseMark(), 0);
  // The file holds one block of 2322 bytes besides one for each vendor, so two blocks mean that A1
  // was kept and nothing of A2 was left behind.
  EXPECT_EQ(fs::file_size(root_ / "co" / "APFILE01.DAT"), 2u * 2322u);
}

// A sheet that cannot be read after an accepted one leaves nothing to import.
TEST_F(WindowTest, UnreadableSheetDisablesImport) {
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  WriteSheet("good.csv", {Header(), "A1,one"});
  Load("good.csv");
  ASSERT_TRUE(form_->cxButton1->isEnabled());
  // A folder with a sheet's name exists but cannot be read as a file, so it takes a different path
  // from a missing file and gives a message that begins with "Cannot ".
  fs::create_directories(root_ / "folder.csv");
  Load("folder.csv");
  EXPECT_FALSE(form_->cxButton1->isEnabled());
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text.rfind("Cannot ", 0), 0u) << ui_.messages()[0].text;
  form_->close();
}

// Counts paint events of the wait window (and of what it holds).
class WaitPaints : public QObject {
 public:
  int count = 0;

 protected:
  // Climbs from the painted widget through its parents, so a label inside the wait window counts
  // too; the break limits each event to one count. A receiver that is not a widget casts to null
  // and skips the loop. Returning false lets every event go on to its target.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      for (auto* w = qobject_cast<QWidget*>(watched); w != nullptr; w = w->parentWidget()) {
        if (w->objectName() == "Form_Wait") {
          ++count;
          break;
        }
      }
    }
    return false;
  }
};

TEST_F(WindowTest, WaitWindowIsPaintedBeforeTheFirstRowAndAgainDuringTheRun) {
  ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
  form_->show();
  std::vector<std::string> lines{Header()};
  for (int i = 0; i < 50; ++i) lines.push_back("V" + std::to_string(i) + ",vendor");
  WriteSheet("rows.csv", lines);
  Load("rows.csv");
  WaitPaints paints;
  // A filter on the application object sees the events of all objects, so it catches the wait
  // window, which does not exist yet at this point.
  qApp->installEventFilter(&paints);
  // Each reading of the pacing clock is a second later: every row is due.
  std::uint64_t now = 0;
  // -1 means that the clock has not been read yet. The first reading stores the paint count of
  // that moment, and later readings leave it alone.
  int paints_at_first_row = -1;
  form_->SetProgressClock([&] {
    if (paints_at_first_row < 0) paints_at_first_row = paints.count;
    // Returns the value after the addition: 1000, 2000, 3000 and so on.
    return now += 1000;
  });
  Import();
  qApp->removeEventFilter(&paints);
  EXPECT_GE(paints_at_first_row, 1) << "painted before the first row";
  // Fifty rows, each due for a repaint, must add at least fifty paints to those seen at the first
  // reading.
  EXPECT_GE(paints.count, paints_at_first_row + 50) << "repainted during the run";
}

// ---- keys and typed paths ----

class WindowKeysTest : public WindowTest {
 protected:
  // Shows an active window, which the focus and key tests need, with a chooser that counts its
  // calls and then cancels. Opening it therefore shows up in choices_ without changing the loaded
  // sheet.
  void ShowActive() {
    ASSERT_EQ(Create(Company()), app::TForm1::Start::kReady);
    form_->show();
    QApplication::setActiveWindow(form_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    form_->SetSheetChooser([this](QWidget&) {
      ++choices_;
      return std::optional<std::string>();
    });
  }
  // Selecting everything first makes the typed characters replace the old path instead of being
  // added to it. They arrive as single key events, so the field reacts as it does to a user.
  void Type(const std::string& text) {
    form_->Inp_2->setFocus();
    form_->Inp_2->selectAll();
    QTest::keyClicks(form_->Inp_2, QString::fromStdString(text));
  }
  int choices_ = 0;
};

TEST_F(WindowKeysTest, TheEllipsisButtonIsReachedByTabAndByCtrlEnter) {
  ShowActive();
  QTest::keyClick(form_->Inp_2, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(choices_, 1);
  // With the focus on the "..." button, both Enter and Space must press it, each adding one to
  // choices_.
  QTest::keyClick(form_->Inp_2, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), form_->Inp_2Button);
  QTest::keyClick(form_->Inp_2Button, Qt::Key_Return);
  EXPECT_EQ(choices_, 2);
  QTest::keyClick(form_->Inp_2Button, Qt::Key_Space);
  EXPECT_EQ(choices_, 3);
  form_->close();
}

TEST_F(WindowKeysTest, ATypedPathIsImportedOnlyOnceLoaded) {
  ShowActive();
  WriteSheet("first.csv", {Header(), "A1,first"});
  WriteSheet("second.csv", {Header(), "B2,second"});
  // Load also replaces the counting chooser from ShowActive, so choices_ plays no part in this
  // test.
  Load("first.csv");
  ASSERT_TRUE(form_->cxButton1->isEnabled());

  Type((root_ / "second.csv").string());
  EXPECT_FALSE(form_->cxButton1->isEnabled()) << "the typed path is not the sheet loaded";
  QTest::keyClick(form_->Inp_2, Qt::Key_Return);  // loads it
  ASSERT_TRUE(form_->cxButton1->isEnabled());
  // Cell takes the column first and then the row: row 0 is the header, so this is the code in the
  // first data row. "B2" shows that the second sheet has replaced the first in the grid.
  EXPECT_EQ(form_->Grid().Cell(0, 1), "B2");
  EXPECT_TRUE(ui_.transcript.empty());

  Type((root_ / "missing.csv").string());
  QTest::keyClick(form_->Inp_2, Qt::Key_Return);
  EXPECT_FALSE(form_->cxButton1->isEnabled());
  EXPECT_EQ(ui_.transcript, std::vector<std::string>{"message 2: Can not load file.\n" + Cp("ไม่พบแฟ้ม ") +
                                                     (root_ / "missing.csv").string()});

  // A relative path is taken from the current directory (the company's).
  Type("\"../second.csv\"");
  QTest::keyClick(form_->Inp_2, Qt::Key_Return);
  ASSERT_TRUE(form_->cxButton1->isEnabled());
  // Shown without "..": the path as the user would write it.
  EXPECT_EQ(form_->Inp_2->text().toStdString(), (root_ / "second.csv").string());
  // Enter again in the field, now loaded, presses "Import".
  ui_.QueueAnswer(true);
  form_->Inp_2->setFocus();
  QTest::keyClick(form_->Inp_2, Qt::Key_Return);
  EXPECT_FALSE(form_->isVisible());
  // Two blocks are one vendor plus the extra block. A1 from first.csv was loaded but never
  // imported, so it must not appear in the file.
  EXPECT_EQ(fs::file_size(root_ / "co" / "APFILE01.DAT"), 2u * 2322u) << "B2 alone";
}

TEST_F(WindowKeysTest, EnterOnAFocusedButtonPressesIt) {
  ShowActive();
  // cxButton2 is not the default button, so the window closing shows that Enter goes to the
  // focused button and not to "Import".
  form_->cxButton2->setFocus();
  QTest::keyClick(form_->cxButton2, Qt::Key_Return);
  EXPECT_FALSE(form_->isVisible());
}

}  // namespace

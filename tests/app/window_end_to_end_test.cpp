// The window program from the company dialog to the closed window, as a
// user goes through it: pick the company, pick the sheet in the file dialog,
// Enter (Import has the focus), confirm the final message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/qt/impvndmain.h"
#include "company/CompanySelectionRules.h"
#include "company/StartupSequence.h"
#include "company/qt/QX_OpenCompany.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "filer/qt/QX_FixRecov.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/qt/QtUi.h"

namespace {

namespace fs = std::filesystem;

// Acts on the modal dialogs as they come up, one step per dialog, in order.
class ModalSteps {
 public:
  using Step = std::function<void(QWidget& dialog)>;
  // A timer of 0 ms fires whenever an event loop is idle, also in the nested loop of a modal
  // dialog. That is how a step runs while the test itself is blocked in the call that opened the
  // dialog.
  explicit ModalSteps(std::deque<std::pair<const char*, Step>> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(0);
  }
  // Object name and class of every dialog acted on, as "name:class".
  std::vector<std::string> seen;
  bool done() const { return steps_.empty(); }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // A dialog stays the active one over many ticks; comparing with last_ gives it one step, and
    // one not yet shown is left for a later tick.
    if (modal == nullptr || modal == last_ || steps_.empty() || !modal->isVisible()) return;
    last_ = modal;
    seen.push_back(modal->objectName().toStdString() + ":" + modal->metaObject()->className());
    // The step is copied and removed before it runs: it may start a nested event loop that polls
    // again, and that poll must find the next step in front.
    auto [name, act] = steps_.front();
    steps_.pop_front();
    // A prefix match on "name:class"; the empty name therefore accepts whichever dialog comes up.
    if (seen.back().rfind(name, 0) != 0) {
      ADD_FAILURE() << "expected " << name << ", got " << seen.back();
      // Closing the unexpected dialog lets the blocked call return, so the test fails instead of
      // hanging.
      modal->close();
      return;
    }
    act(*modal);
  }
  std::deque<std::pair<const char*, Step>> steps_;
  // Compared by address and not dereferenced, since the dialog may be gone by the next tick.
  QWidget* last_ = nullptr;
  QTimer timer_;
};

// Reads the bytes unchanged; a file that can't be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The calls that open dialogs return after the matching step has acted, so the order of the steps
// below must be the order in which FormCreate, the sheet button and the Enter key open them.
TEST(WindowEndToEndTest, CompanyDialogFileDialogEnterAndTheFinalMessage) {
  static int counter = 0;
  const fs::path root =
      fs::temp_directory_path() / ("ive" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  fs::create_directories(root / "install");
  fs::create_directories(root / "co");
  fs::create_directories(root / "appdata");
  fs::create_directories(root / "temp");
  std::ofstream(root / "co" / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
  // One company per line: name, semicolon, data folder.
  std::ofstream(root / "install" / "USERDRV.INI", std::ios::binary)
      << platform::Utf8ToCp874("บริษัททดสอบ จำกัด;") << (root / "co").string() << "\r\n";
  // The first code is in lower case on purpose of the key check at the end, which expects V01.
  std::ofstream(root / "sheet.csv", std::ios::binary)
      << platform::Utf8ToCp874("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,2,3,4,5,6,ประเภทเจ้าหนี้,8,9,10,11,12,13,14\r\n")
      << "v01,first\r\nV02," << platform::Utf8ToCp874("ใจดี ซัพพลาย") << "\r\n";

  // The current folder belongs to the whole process and is moved twice, here and by the company
  // selection, so it is saved for the end.
  const std::string start_dir = platform::CurrentDirectory();
  ASSERT_EQ(platform::ChangeDirectory((root / "install").string()), platform::kOk);
  config::ResolveStartupFolders({(root / "install").string(), false, (root / "appdata").string(),
                                 (root / "temp").string() + "/"});
  ASSERT_TRUE(company::RunUtilitiesStartup());

  ui::QtUi qt_ui(filer::ShowRecoveryDialog);
  ui::ScopedUi installed(qt_ui);
  app::TForm1 form;
  qt_ui.SetMainWindowCloser([&form] { form.close(); });
  const std::string sheet = (root / "sheet.csv").string();
  std::string question;
  ModalSteps steps({
      {"Form_OpenCompany", [](QWidget& d) { d.findChild<QPushButton*>("Btn_Select")->click(); }},
      {"", [&sheet](QWidget& d) {
         // The cast to a reference throws if another kind of dialog came up, which the empty name
         // above would have let through.
         auto& dialog = dynamic_cast<QFileDialog&>(d);
         dialog.selectFile(QString::fromStdString(sheet));
         // accept is protected in QFileDialog; calling it by name through the meta-object reaches
         // it.
         QMetaObject::invokeMethod(&dialog, "accept");
       }},
      // The question before writing: where, how many now, what the sheet holds.
      {"Form_AskForYesNo", [&question](QWidget& d) {
         // Copied now, because the label goes with the dialog while the text is checked after the
         // run.
         question = d.findChild<QLabel*>("Label1")->text().toStdString();
         QTest::keyClick(&d, Qt::Key_Return);  // "Yes" is the default
       }},
      {"Form_DisplayMessage", [](QWidget& d) { QTest::keyClick(&d, Qt::Key_Return); }},
  });
  // The callback runs the company dialog, answered by the first step; nullopt would mean that no
  // company was chosen.
  ASSERT_EQ(form.FormCreate([]() -> std::optional<std::string> {
              if (!company::RunCompanySelection()) return std::nullopt;
              return company::SelectedDir();
            }),
            app::TForm1::Start::kReady);
  form.SetCompanyName(company::SelectedName());
  EXPECT_EQ(platform::CurrentDirectory(), (root / "co").string());
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.cxButtonEdit1PropertiesButtonClick();
  ASSERT_EQ(form.Inp_2->text().toStdString(), sheet);
  ASSERT_TRUE(form.cxButton1->isEnabled());
  // No window manager here gives the window back its activation.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_TRUE(form.cxButton1->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  const std::time_t before = std::time(nullptr);
  // Returns after the whole import: the question and the final message are both handled by their
  // steps inside this call.
  QTest::keyClick(form.cxButton1, Qt::Key_Return);
  EXPECT_TRUE(steps.done()) << steps.seen.size();
  EXPECT_FALSE(form.isVisible());
  for (const char* line : {"นำเข้าเจ้าหนี้จากแฟ้ม ", "เข้าบริษัท บริษัททดสอบ จำกัด (", "ขณะนี้บริษัทนี้มีเจ้าหนี้ 0 ราย",
                           "แฟ้มมีแถวข้อมูล 2 แถว", "Yes: เริ่มนำเข้า"}) {
    EXPECT_NE(question.find(line), std::string::npos) << line << " in " << question;
  }

  const std::string fbcheck = IMPVND_BIN_DIR "/fbcheck";
  EXPECT_EQ(std::system((fbcheck + " " + (root / "co" / "APFILE01").string() + " >/dev/null").c_str()), 0);
  const std::string keys = root.string() + "/keys.txt";
  std::system((fbcheck + " --keys " + (root / "co" / "APFILE01").string() + " 1 >" + keys).c_str());
  // Record number, tab, key, in key order.
  EXPECT_EQ(ReadText(keys), "1\tV01\n2\tV02\n");
  const std::string info = ReadText(root / "co" / "APINFO.DAT");
  char today[32];
  const std::tm local = *std::localtime(&before);
  // Day, month and Buddhist year in two digits: 2025 + 543 = 2568 gives 68.
  std::snprintf(today, sizeof today, "%02d/%02d/%02d", local.tm_mday, local.tm_mon + 1,
                (local.tm_year + 1900 + 543) % 100);
  // Nine bytes from offset 446: a length byte of 8, then the eight characters of the date.
  EXPECT_EQ(info.substr(446, 9), "\x08" + std::string(today));

  // Leaves the company folder before the tree that holds it is removed.
  platform::ChangeDirectory(start_dir);
  fs::remove_all(root);
}

}  // namespace

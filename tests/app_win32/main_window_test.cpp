// The Win32 main window on a real company folder: start-up, the file field
// and its keys, a refused sheet, the import run to its final message, and
// the hidden marker key. The window runs on the test's thread; keys are
// posted to it as the keyboard would send them and the queue is then pumped.
// Messages and questions go to a scripted Ui that records them.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/win32/impvndmain.h"
#include "impvnd_version.h"
#include "config/StartupFolders.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/ScriptedUi.h"
#include "ui/win32/Form.h"
#include "ui/win32/WinText.h"
#include "ui/win32/WindowPoll.h"

namespace {

namespace fs = std::filesystem;
using app::win32::TForm1;

// Runs TForm1 inside the test process and judges it by what can be seen from outside: window
// texts, enabled state, focus, the calls the scripted Ui recorded and the files in a temporary
// company folder. Create builds the form with a fixed clock and a given directory; Type and Press
// change its controls and Pump lets it react. Pump handles a click to its end, questions included,
// so answers must be queued and the sheet chooser set before the click is pumped.
std::string Cp(const char* utf8) { return platform::Utf8ToCp874(utf8); }

// Delivers every message waiting in this thread's queue.
void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW hands out WM_QUIT like any other message; dropping it lets the loop go on and
    // keeps it from a later Pump.
    if (message.message == WM_QUIT) continue;  // the end of the window program's loop
    ui::win32::DispatchThreadMessage(message);
  }
}

// The control with the keyboard focus once it is `expected`, pumping the
// thread's messages meanwhile (bounded): under X the window manager may take
// the new window's activation away and give it back a moment later, and the
// focus is nowhere in between.
HWND FocusOnceOn(HWND expected) {
  // The wait's own result is dropped: the focus is read again below, so after a timeout the
  // caller's EXPECT_EQ shows where it really is.
  ui::win32::WaitUntil([expected] {
    Pump();
    return ::GetFocus() == expected;
  });
  return ::GetFocus();
}

// Holds the given modifier keys down in this thread's keyboard state for
// the life of the object.
class HeldKeys {
 public:
  explicit HeldKeys(std::initializer_list<int> keys) {
    ::GetKeyboardState(saved_);
    BYTE state[256];
    ::GetKeyboardState(state);
    for (int key : keys) state[key] = 0x80;
    ::SetKeyboardState(state);
  }
  ~HeldKeys() { ::SetKeyboardState(saved_); }

 private:
  BYTE saved_[256];
};

// Posted instead of sent, so the key passes through DispatchThreadMessage in Pump. Only the
// key-down is posted; Alt combinations need WM_SYSKEYDOWN as `message`.
void Press(HWND target, UINT key, UINT message = WM_KEYDOWN) {
  ::PostMessageW(target, message, key, 0);
  Pump();
}

class Win32MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    root_ = fs::temp_directory_path() /
            ("ivw32-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter));
    fs::create_directories(root_ / "co");
    // Start-up is refused without this file. The temporary stream closes with the statement, so
    // the file is complete before a form looks for it.
    std::ofstream(root_ / "co" / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    config::paths().UserSettingsPath = ui::win32::Narrow((root_ / "KTLGR.CFG").wstring());
    config::paths().TempDir = ui::win32::Narrow(root_.wstring()) + "\\";
    // An import leaves the process in the company folder, and Windows does not delete a process's
    // current directory, so TearDown must go back here before remove_all.
    start_dir_ = platform::CurrentDirectory();
  }
  void TearDown() override {
    // The form goes first, while ui_ is still installed and its files still exist; Pump then
    // empties the queue.
    if (form_ != nullptr) form_->Close();
    form_.reset();
    Pump();
    platform::ChangeDirectory(start_dir_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string Company() const { return ui::win32::Narrow((root_ / "co").wstring()); }
  std::string SheetPath(const std::string& name) const { return ui::win32::Narrow((root_ / name).wstring()); }
  // Passes on FormCreate's verdict; an empty `directory` gives kExit. A second call in one test
  // builds the new form before the old one is destroyed.
  TForm1::Start Create(std::optional<std::string> directory) {
    form_ = std::make_unique<TForm1>();
    form_->SetClock([] { return platform::LocalClock{2026, 12, 15, 9, 30, 5}; });
    return form_->FormCreate([directory] { return directory; });
  }
  void WriteSheet(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(root_ / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  // Fifteen columns counted from 0: the code is column 0, the name 1, the type 7. In
  // "A1,Name,,,,,,1,,,,,0,," the 1 lands in column 7 and the 0 in column 12.
  static std::string Header() {
    return Cp("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,2,3,4,5,6,ประเภทเจ้าหนี้,8,9,10,11,12,13,14");
  }
  // Types `text` into the file field as the user would (the field changes).
  void Type(const std::string& text) {
    ::SetFocus(form_->Inp_2);
    ::SetWindowTextW(form_->Inp_2, ui::win32::Widen(text).c_str());
    Pump();
  }
  bool ImportEnabled() const { return ::IsWindowEnabled(form_->cxButton1) != FALSE; }
  // Reads the byte at offset 20 of the vendor file. If the file is missing or shorter, get() gives
  // EOF and the cast 255, so a check for 0 fails instead of passing by accident.
  std::uint8_t InUseMark() {
    std::ifstream in(root_ / "co" / "APFILE01.DAT", std::ios::binary);
    in.seekg(20);
    return static_cast<std::uint8_t>(in.get());
  }

  void StopALongImportBy(UINT message, WPARAM key, bool asked);

  fs::path root_;
  std::string start_dir_;
  ui::ScriptedUi ui_;
  // Declared after ui_ and before form_: members are destroyed in reverse, so the form goes before
  // the Ui it reports to.
  ui::ScopedUi installed_{ui_};
  std::unique_ptr<TForm1> form_;
};

TEST_F(Win32MainWindowTest, StartUpOutcomes) {
  EXPECT_EQ(Create(std::nullopt), TForm1::Start::kExit);
  EXPECT_TRUE(ui_.messages().empty());

  fs::remove(root_ / "co" / "APINFO.DAT");
  EXPECT_EQ(Create(Company()), TForm1::Start::kExit);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text, Cp("ไม่พบแฟ้มข้อมูลของโปรแกรมเจ้าหนี้และค่าใช้จ่าย"));
  EXPECT_TRUE(fs::is_empty(root_ / "co"));
}

TEST_F(Win32MainWindowTest, ReadyWindowShowsTheDirectoryAndWaitsForASheet) {
  ASSERT_EQ(Create(Company() + "\\"), TForm1::Start::kReady);
  form_->Show();
  Pump();
  EXPECT_EQ(ui::win32::ReadText(form_->Handle()), Company() + "\\");
  EXPECT_EQ(ui::win32::ReadText(form_->Label2), "");
  // One version: the one the window shows is the one --version prints.
  EXPECT_EQ(ui::win32::ReadText(form_->Label3), "V " IMPVND_VERSION);
  EXPECT_FALSE(ImportEnabled());
  EXPECT_EQ(form_->DefaultButton(), TForm1::kImportId);
  EXPECT_EQ(FocusOnceOn(form_->Inp_2), form_->Inp_2);
  RECT client{};
  ::GetClientRect(form_->Handle(), &client);
  EXPECT_EQ(client.right, 459);
  EXPECT_EQ(client.bottom, 118);
  EXPECT_TRUE(fs::exists(root_ / "co" / "APFILE01.DAT"));
  // Enter with nothing loaded does nothing.
  Press(form_->Inp_2, VK_RETURN);
  EXPECT_TRUE(ui_.messages().empty());
  form_->Close();
  EXPECT_EQ(InUseMark(), 0);
}

TEST_F(Win32MainWindowTest, CtrlAltF12AloneTogglesTheMarker) {
  ASSERT_EQ(Create(Company()), TForm1::Start::kReady);
  form_->Show();
  struct Case {
    std::initializer_list<int> held;
    const char* after;
  };
  // One window takes all four presses, so their order counts: the first sets the marker, Shift and
  // then no modifiers leave it alone, and the fourth clears it.
  const Case cases[] = {{{VK_CONTROL, VK_MENU}, "**INCLUDE FIX**"},
                        {{VK_CONTROL, VK_MENU, VK_SHIFT}, "**INCLUDE FIX**"},
                        {{}, "**INCLUDE FIX**"},
                        {{VK_CONTROL, VK_MENU}, ""}};
  for (const Case& c : cases) {
    HeldKeys held(c.held);
    Press(form_->Inp_2, VK_F12, WM_SYSKEYDOWN);
    EXPECT_EQ(ui::win32::ReadText(form_->Label2), c.after);
  }
}

TEST_F(Win32MainWindowTest, TypedPathIsLoadedByEnterBeforeImportIsEnabled) {
  WriteSheet("v.csv", {Header(), "A1,Name,,,,,,1,,,,,0,,"});
  ASSERT_EQ(Create(Company()), TForm1::Start::kReady);
  form_->Show();

  Type(SheetPath("missing.csv"));
  EXPECT_FALSE(ImportEnabled());
  Press(form_->Inp_2, VK_RETURN);
  ASSERT_EQ(ui_.messages().size(), 1u);
  // rfind from position 0 can match only at the start, so a result of 0 means "begins with".
  EXPECT_EQ(ui_.messages()[0].text.rfind("Can not load file.\n", 0), 0u) << ui_.messages()[0].text;
  EXPECT_FALSE(ImportEnabled());

  Type("  \"" + SheetPath("v.csv") + "\"  ");
  Press(form_->Inp_2, VK_RETURN);
  EXPECT_EQ(ui_.messages().size(), 1u);
  EXPECT_TRUE(ImportEnabled());
  EXPECT_EQ(ui::win32::ReadText(form_->Inp_2), SheetPath("v.csv"));
  EXPECT_EQ(FocusOnceOn(form_->cxButton1), form_->cxButton1);
  // The header line counts as a row: 1 + 1 vendor.
  EXPECT_EQ(form_->Grid().RowCount(), 2);

  // Editing again: the sheet shown is no longer the sheet loaded.
  Type(SheetPath("v.cs"));
  EXPECT_FALSE(ImportEnabled());
}

TEST_F(Win32MainWindowTest, RefusedSheetSaysWhyAndLeavesImportDisabled) {
  WriteSheet("wide.csv", {Header(), "A1,Name,,,,,,1,,,,,0,,"});
  WriteSheet("narrow.csv", {"a,b,c,d,e,f,g,h,i,j,k", "1,2,3,4,5,6,7,8,9,10,11"});
  ASSERT_EQ(Create(Company()), TForm1::Start::kReady);
  form_->Show();
  std::string next = SheetPath("wide.csv");
  // Captures `next` by reference, so assigning it below changes the following choice without a new
  // chooser.
  form_->SetSheetChooser([&next](HWND) { return std::optional<std::string>(next); });
  ::SetFocus(form_->Inp_2Button);
  Press(form_->Inp_2Button, VK_RETURN);  // Enter on the "..." button chooses a sheet
  EXPECT_TRUE(ImportEnabled());

  next = SheetPath("narrow.csv");
  ::SetFocus(form_->Inp_2);
  HeldKeys ctrl({VK_CONTROL});
  Press(form_->Inp_2, VK_RETURN);  // Ctrl+Enter in the field chooses a sheet
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].kind, ui::kError);
  EXPECT_EQ(ui_.messages()[0].text.rfind("Can not load file.\n", 0), 0u);
  EXPECT_FALSE(ImportEnabled());
  EXPECT_EQ(ui::win32::ReadText(form_->Inp_2), "");
  EXPECT_EQ(FocusOnceOn(form_->Inp_2), form_->Inp_2);
}

TEST_F(Win32MainWindowTest, ImportRunsToItsFinalMessageAndClosesTheWindow) {
  WriteSheet("v.csv", {Header(), "A1,Name one,,,,,,1,,,,,0,,", "A1,Again,,,,,,1,,,,,0,,", ",No code,,,,,,1,,,,,0,,"});
  ASSERT_EQ(Create(Company()), TForm1::Start::kReady);
  form_->Show();
  const std::string sheet = SheetPath("v.csv");
  form_->SetSheetChooser([sheet](HWND) { return std::optional<std::string>(sheet); });
  ::PostMessageW(form_->Inp_2Button, BM_CLICK, 0, 0);
  Pump();
  ASSERT_TRUE(ImportEnabled());
  // Kept now because the import destroys the window, and the IsWindow check needs the old handle.
  HWND window = form_->Handle();
  ui_.QueueAnswer(true);  // the question before writing
  ::PostMessageW(form_->cxButton1, BM_CLICK, 0, 0);
  Pump();

  ASSERT_EQ(ui_.questions().size(), 1u);
  ASSERT_EQ(ui_.messages().size(), 1u);
  const std::string& final_text = ui_.messages()[0].text;
  EXPECT_EQ(ui_.messages()[0].kind, ui::kInformation);
  EXPECT_EQ(final_text.rfind(Cp("การทำงานเสร็จเรียบร้อยแล้ว") + "\n", 0), 0u);
  // Built from the sheet's name and the clock set in Create: 2026-12-15 09:30:05 gives
  // 20261215-093005.
  const std::string report = SheetPath("v-result-20261215-093005.csv");
  EXPECT_NE(final_text.find(report), std::string::npos) << final_text;
  EXPECT_TRUE(fs::exists(root_ / "v-result-20261215-093005.csv"));
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(InUseMark(), 0);
  EXPECT_EQ(platform::CurrentDirectory(), Company());
}

TEST_F(Win32MainWindowTest, AfterAColumnTwelveStopImportReadsTheMendedSheet) {
  // The header is row 1, so the abc in column 12 of A2 is in row 3. The first run stores A1 and
  // stops there, before A3.
  WriteSheet("v.csv", {Header(), "A1,one,,,,,,1,,,,,1,,", "A2,two,,,,,,1,,,,,abc,,", "A3,three"});
  ASSERT_EQ(Create(Company()), TForm1::Start::kReady);
  form_->Show();
  const std::string sheet = SheetPath("v.csv");
  form_->SetSheetChooser([sheet](HWND) { return std::optional<std::string>(sheet); });
  ::PostMessageW(form_->Inp_2Button, BM_CLICK, 0, 0);
  Pump();
  ui_.QueueAnswer(true);
  ::PostMessageW(form_->cxButton1, BM_CLICK, 0, 0);
  Pump();
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_NE(ui_.messages()[0].text.find(Cp("ทำต่อ: แก้ไขแถว 3 ของแฟ้มแล้วกด Import อีกครั้ง")), std::string::npos)
      << ui_.messages()[0].text;
  ASSERT_TRUE(ImportEnabled());
  EXPECT_EQ(FocusOnceOn(form_->cxButton1), form_->cxButton1);

  // Rewritten under the same path and not loaded again by hand: Import itself must pick up the
  // change. A1 is then skipped, and A2 and A3 are added.
  WriteSheet("v.csv", {Header(), "A1,one,,,,,,1,,,,,1,,", "A2,two,,,,,,1,,,,,2,,", "A3,three"});
  ui_.QueueAnswer(true);
  ::PostMessageW(form_->cxButton1, BM_CLICK, 0, 0);
  Pump();
  ASSERT_EQ(ui_.messages().size(), 2u);
  EXPECT_NE(ui_.messages()[1].text.find(Cp("เพิ่มเจ้าหนี้ 2 ราย")), std::string::npos) << ui_.messages()[1].text;
  EXPECT_NE(ui_.messages()[1].text.find(Cp("ข้าม เพราะมีรหัสนี้อยู่แล้ว 1 แถว")), std::string::npos);
  // One leading record plus three vendors, 2322 bytes each.
  EXPECT_EQ(fs::file_size(root_ / "co" / "APFILE01.DAT"), 4u * 2322u);
}

// A long import stopped by the user: Esc (the wait window's "Cancel"), or
// Alt+F4 and Yes to the question. The run stops before a row, every file is
// written back (no in-use mark), and the ending tells the counts, the report
// and the rows not reached.
void Win32MainWindowTest::StopALongImportBy(UINT message, WPARAM key, bool asked) {
  constexpr int kRows = 2000;
  constexpr int kActAt = 500;
  std::vector<std::string> lines{Header()};
  for (int i = 1; i <= kRows; ++i) lines.push_back("V" + std::to_string(i) + ",vendor");
  WriteSheet("big.csv", lines);
  ASSERT_EQ(Create(Company()), TForm1::Start::kReady);
  form_->Show();
  const std::string sheet = SheetPath("big.csv");
  form_->SetSheetChooser([sheet](HWND) { return std::optional<std::string>(sheet); });
  ::PostMessageW(form_->Inp_2Button, BM_CLICK, 0, 0);
  Pump();
  ASSERT_TRUE(ImportEnabled());
  int readings = 0;
  std::uint64_t now = 0;
  HWND main = form_->Handle();
  form_->SetProgressClock([&] {
    // Typed as the keyboard sends it, to the control with the focus in the
    // main window (under X the window manager may not have given the focus
    // back yet after the wait window appeared: the main window then).
    if (++readings == kActAt) {
      HWND focus = ::GetFocus();
      const bool in_main = focus != nullptr && (focus == main || ::IsChild(main, focus));
      ::PostMessageW(in_main ? focus : main, message, key, 0);
    }
    return now += 1000;  // every row is due
  });
  ui_.QueueAnswer(true);  // the question before writing
  if (asked) ui_.QueueAnswer(true);  // the close question
  ::PostMessageW(form_->cxButton1, BM_CLICK, 0, 0);
  Pump();

  ASSERT_EQ(ui_.questions().size(), asked ? 2u : 1u);
  ASSERT_EQ(ui_.messages().size(), 1u);
  const ui::ScriptedUi::Message& ending = ui_.messages().back();
  EXPECT_EQ(ending.kind, ui::kWarning);
  EXPECT_NE(ending.text.find(Cp("ตามที่สั่งยกเลิก")), std::string::npos) << platform::Cp874ToUtf8(ending.text);
  EXPECT_NE(ending.text.find(Cp("แถวข้อมูลในแฟ้ม 2,000 แถว")), std::string::npos);
  EXPECT_NE(ending.text.find(Cp("ไม่ได้นำเข้า เพราะหยุดก่อนถึง ")), std::string::npos);
  EXPECT_NE(ending.text.find(SheetPath("big-result-20261215-093005.csv")), std::string::npos);
  EXPECT_FALSE(::IsWindow(main));
  EXPECT_EQ(InUseMark(), 0);
  const std::uintmax_t vendors = fs::file_size(root_ / "co" / "APFILE01.DAT") / 2322 - 1;
  EXPECT_GE(vendors, static_cast<std::uintmax_t>(kActAt - 1));
  EXPECT_LT(vendors, static_cast<std::uintmax_t>(kRows));
}

TEST_F(Win32MainWindowTest, ALongImportStopsByEsc) { StopALongImportBy(WM_KEYDOWN, VK_ESCAPE, false); }

TEST_F(Win32MainWindowTest, ALongImportStopsByAltF4AndYesToTheQuestion) {
  StopALongImportBy(WM_SYSKEYDOWN, VK_F4, true);
}

}  // namespace

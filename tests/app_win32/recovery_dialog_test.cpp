// The Win32 recovery dialog: what it shows and how it answers, driven from a
// watcher thread by window messages; and the recovery question as start-up
// meets it, on real left-over repair files.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <thread>

#include "filer/SavedFileRecovery.h"
#include "isam/isam.h"
#include "filer/win32/QX_FixRecov.h"
#include "platform/files.h"
#include "ui/Messages.h"
#include "ui/win32/QX_DisplayMessage.h"
#include "ui/win32/Win32Ui.h"
#include "ui/win32/WinText.h"
#include "ui/win32/WindowPoll.h"
#include "tests/support/sound_fileblock.h"

namespace {

namespace fs = std::filesystem;
using namespace ui::win32;

struct Seen {
  bool found = false;
  std::wstring caption, focused;
  bool shows_name = false, shows_saved = false, shows_regular = false;
};

// Runs `ask` on this thread while a watcher finds the dialog, looks at it and
// runs `act` on it.
Seen Drive(const ui::RecoveryOffer& offer, const std::function<void()>& ask, const std::function<void(HWND)>& act) {
  Seen seen;
  std::thread watcher([&] {
    HWND dialog = WaitForWindow(filer::win32::kRecoveryDialogClass, nullptr, ::GetCurrentProcessId());
    if (dialog == nullptr) return;
    seen.found = true;
    seen.caption = ReadWideText(dialog);
    seen.focused = ReadWideText(WaitForFocusInside(dialog));
    seen.shows_name = FindControl(dialog, L"Static", Widen(offer.file_name)) != nullptr;
    seen.shows_saved = FindControl(dialog, L"Static", Widen(offer.saved_size)) != nullptr;
    seen.shows_regular = FindControl(dialog, L"Static", Widen(offer.regular_size)) != nullptr;
    act(dialog);
  });
  ask();
  watcher.join();
  return seen;
}

void Key(HWND dialog, WPARAM key) { ::PostMessageW(WaitForFocusInside(dialog), WM_KEYDOWN, key, 0); }

// A key or a close that the window manager's late activation of a new window
// took (the message went to a window that was not yet the one with the
// focus) is sent again, a bounded number of times, until the window is gone.
void KeyUntilGone(HWND dialog, WPARAM key) {
  for (int attempt = 0; attempt < 5 && ::IsWindow(dialog) && ::IsWindowVisible(dialog); ++attempt) {
    Key(dialog, key);
    if (WaitForWindowGone(dialog, 2000)) return;
  }
}
void CloseUntilGone(HWND box) {
  for (int attempt = 0; attempt < 5 && ::IsWindow(box) && ::IsWindowVisible(box); ++attempt) {
    ::PostMessageW(box, WM_CLOSE, 0, 0);
    if (WaitForWindowGone(box, 2000)) return;
  }
}

TEST(Win32RecoveryDialogTest, ShowsTheOfferAndAnswersOnlyYesWithOne) {
  const ui::RecoveryOffer offer{"APFILE01.SAV", "100,000 byte(s)", "50,000 byte(s)"};
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    bool answer;
  };
  const Case cases[] = {
      {"Enter", [](HWND d) { Key(d, VK_RETURN); }, true},
      {"No", [](HWND d) { ::PostMessageW(FindControl(d, L"Button", L"&No"), BM_CLICK, 0, 0); }, false},
      {"the close box", [](HWND d) { ::PostMessageW(d, WM_CLOSE, 0, 0); }, false},
      // Esc is no answer: the Enter after it still finds the dialog.
      {"Esc then Enter",
       [](HWND d) {
         Key(d, VK_ESCAPE);
         Key(d, VK_RETURN);
       },
       true},
      {"Alt+N", [](HWND d) { ::PostMessageW(WaitForFocusInside(d), WM_SYSCHAR, L'n', 1 << 29); }, false},
  };
  for (const Case& c : cases) {
    bool answer = !c.answer;
    const Seen seen = Drive(offer, [&] { answer = filer::win32::ShowRecoveryDialog(offer); }, c.act);
    ASSERT_TRUE(seen.found) << c.name;
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(seen.caption, L"Attention!");
    EXPECT_EQ(seen.focused, L"&Yes");
    EXPECT_TRUE(seen.shows_name && seen.shows_saved && seen.shows_regular) << c.name;
  }
}

// The data and index file of a sound fileblock of `records` records (length
// 40, one unique key: the record number), made by the engine in the current
// folder: a restore puts back only a pair that fits together.
std::pair<std::string, std::string> SoundFileBlock(int records) {
  test_support::MakeSoundFileBlock(records);
  auto read = [](const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::pair<std::string, std::string> files{read("MADE.DAT"), read("MADE.IX")};
  for (const char* name : {"MADE.DAT", "MADE.IX", "MADE.DIA"}) fs::remove(name);
  return files;
}

class Win32RecoveryQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("ivrec-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(folder_);
    start_dir_ = platform::CurrentDirectory();
    platform::ChangeDirectory(Narrow(folder_.wstring()));
    // 2,500 saved records (100,040 bytes) and 1,250 in use (50,040 bytes).
    const auto saved = SoundFileBlock(2500);
    const auto in_use = SoundFileBlock(1250);
    std::ofstream(folder_ / "APFILE01.SAV", std::ios::binary) << saved.first;
    std::ofstream(folder_ / "APFILE01.IX~", std::ios::binary) << saved.second;
    std::ofstream(folder_ / "APFILE01.DAT", std::ios::binary) << in_use.first;
    std::ofstream(folder_ / "APFILE01.IX", std::ios::binary) << in_use.second;
    // The saved copy is the newer one: Yes is the default.
    for (const char* name : {"APFILE01.DAT", "APFILE01.IX"})
      fs::last_write_time(folder_ / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  void TearDown() override {
    platform::ChangeDirectory(start_dir_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
  std::string start_dir_;
  Win32Ui ui_{filer::win32::ShowRecoveryDialog};
  ui::ScopedUi installed_{ui_};
};

// Yes puts the pair back, keeps the files it replaced beside and says so in
// a message box after the question.
TEST_F(Win32RecoveryQuestionTest, YesPutsTheSavedFileBackAndTellsWhereTheReplacedFilesAre) {
  const ui::RecoveryOffer offer{"APFILE01.SAV", "100,040 byte(s)", "50,040 byte(s)"};
  bool told = false;
  const Seen seen = Drive(offer, [] { ::CheckSavedDataFile("APFILE01"); }, [&told](HWND d) {
    KeyUntilGone(d, VK_RETURN);
    HWND box = WaitForWindow(kMessageBoxClass, nullptr, ::GetCurrentProcessId());
    told = box != nullptr;
    if (box != nullptr) CloseUntilGone(box);
  });
  EXPECT_TRUE(seen.shows_name && seen.shows_saved && seen.shows_regular);
  EXPECT_EQ(seen.focused, L"&Yes");
  EXPECT_TRUE(told);
  EXPECT_FALSE(fs::exists(folder_ / "APFILE01.SAV"));
  EXPECT_EQ(fs::file_size(folder_ / "APFILE01.DAT"), 100040u);
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(folder_))
    if (entry.path().filename().string().find(".before-restore-") != std::string::npos) ++kept;
  EXPECT_EQ(kept, 2);
  EXPECT_FALSE(ui::ApplicationEndRequested());
}

// A saved copy that holds fewer records than the file in use: No has the
// focus and answers Enter; nothing changes.
TEST_F(Win32RecoveryQuestionTest, NoIsTheDefaultWhenTheSavedCopyHoldsFewerRecords) {
  const auto saved = SoundFileBlock(10);
  std::ofstream(folder_ / "APFILE01.SAV", std::ios::binary) << saved.first;
  std::ofstream(folder_ / "APFILE01.IX~", std::ios::binary) << saved.second;
  const ui::RecoveryOffer offer{"APFILE01.SAV", "440 byte(s)", "50,040 byte(s)"};
  const Seen seen = Drive(offer, [] { ::CheckSavedDataFile("APFILE01"); }, [](HWND d) { Key(d, VK_RETURN); });
  EXPECT_TRUE(seen.found);
  EXPECT_EQ(seen.focused, L"&No");
  EXPECT_TRUE(fs::exists(folder_ / "APFILE01.SAV"));
  EXPECT_EQ(fs::file_size(folder_ / "APFILE01.DAT"), 50040u);
  EXPECT_TRUE(ui::ApplicationEndRequested());
}

TEST_F(Win32RecoveryQuestionTest, NoKeepsTheFilesAndEndsTheApplication) {
  const ui::RecoveryOffer offer{"APFILE01.SAV", "100,040 byte(s)", "50,040 byte(s)"};
  Drive(offer, [] { ::CheckSavedDataFile("APFILE01"); },
        [](HWND d) { ::PostMessageW(FindControl(d, L"Button", L"&No"), BM_CLICK, 0, 0); });
  EXPECT_TRUE(fs::exists(folder_ / "APFILE01.SAV"));
  EXPECT_EQ(fs::file_size(folder_ / "APFILE01.DAT"), 50040u);
  EXPECT_TRUE(ui::ApplicationEndRequested());
  // The index check that follows is answered No at once, without a dialog.
  std::ofstream(folder_ / "APFILE01.IX~", std::ios::binary) << "x";
  ::CheckSavedIndexFile("APFILE01");
  EXPECT_TRUE(fs::exists(folder_ / "APFILE01.IX~"));
}

}  // namespace

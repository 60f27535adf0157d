// The Win32 recovery dialog: what it shows and how it answers, driven from a
// watcher thread by window messages; and the recovery question as start-up
// meets it, on real left-over repair files.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "filer/SavedFileRecovery.h"
#include "filer/win32/QX_FixRecov.h"
#include "platform/files.h"
#include "ui/Messages.h"
#include "ui/win32/Win32Ui.h"
#include "ui/win32/WinText.h"
#include "ui/win32/WindowPoll.h"

namespace {

namespace fs = std::filesystem;
using namespace ui::win32;

HWND FocusOf(HWND form) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(form, nullptr), &info);
  return info.hwndFocus;
}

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
    seen.focused = ReadWideText(FocusOf(dialog));
    seen.shows_name = FindControl(dialog, L"Static", Widen(offer.file_name)) != nullptr;
    seen.shows_saved = FindControl(dialog, L"Static", Widen(offer.saved_size)) != nullptr;
    seen.shows_regular = FindControl(dialog, L"Static", Widen(offer.regular_size)) != nullptr;
    act(dialog);
  });
  ask();
  watcher.join();
  return seen;
}

void Key(HWND dialog, WPARAM key) { ::PostMessageW(FocusOf(dialog), WM_KEYDOWN, key, 0); }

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
      {"Alt+N", [](HWND d) { ::PostMessageW(FocusOf(d), WM_SYSCHAR, L'n', 1 << 29); }, false},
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

class Win32RecoveryQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("ivrec-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(folder_);
    start_dir_ = platform::CurrentDirectory();
    platform::ChangeDirectory(Narrow(folder_.wstring()));
    std::ofstream(folder_ / "APFILE01.SAV", std::ios::binary) << std::string(100000, 'S');
    std::ofstream(folder_ / "APFILE01.DAT", std::ios::binary) << std::string(50000, 'D');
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

TEST_F(Win32RecoveryQuestionTest, YesPutsTheSavedFileBack) {
  const ui::RecoveryOffer offer{"APFILE01.SAV", "100,000 byte(s)", "50,000 byte(s)"};
  const Seen seen = Drive(offer, [] { ::CheckSavedDataFile("APFILE01"); }, [](HWND d) { Key(d, VK_RETURN); });
  EXPECT_TRUE(seen.shows_name && seen.shows_saved && seen.shows_regular);
  EXPECT_FALSE(fs::exists(folder_ / "APFILE01.SAV"));
  EXPECT_EQ(fs::file_size(folder_ / "APFILE01.DAT"), 100000u);
  EXPECT_FALSE(ui::ApplicationEndRequested());
}

TEST_F(Win32RecoveryQuestionTest, NoKeepsTheFilesAndEndsTheApplication) {
  const ui::RecoveryOffer offer{"APFILE01.SAV", "100,000 byte(s)", "50,000 byte(s)"};
  Drive(offer, [] { ::CheckSavedDataFile("APFILE01"); },
        [](HWND d) { ::PostMessageW(FindControl(d, L"Button", L"&No"), BM_CLICK, 0, 0); });
  EXPECT_TRUE(fs::exists(folder_ / "APFILE01.SAV"));
  EXPECT_EQ(fs::file_size(folder_ / "APFILE01.DAT"), 50000u);
  EXPECT_TRUE(ui::ApplicationEndRequested());
  // The index check that follows is answered No at once, without a dialog.
  std::ofstream(folder_ / "APFILE01.IX~", std::ios::binary) << "x";
  ::CheckSavedIndexFile("APFILE01");
  EXPECT_TRUE(fs::exists(folder_ / "APFILE01.IX~"));
}

}  // namespace

// The Win32 message box, question box and wait window, driven as a user
// would: a watcher thread waits for the box to appear (a bounded poll), reads
// what it shows and presses keys or buttons with window messages, while the
// box runs its modal loop on the test's thread.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/text.h"
#include "ui/Messages.h"
#include "ui/win32/QX_AnswerYes.h"
#include "ui/win32/QX_DisplayMessage.h"
#include "ui/win32/QX_Wait.h"
#include "ui/win32/Win32Ui.h"
#include "ui/win32/WinText.h"
#include "ui/win32/WindowPoll.h"

namespace ui::win32 {
namespace {

// Takes a literal through code page 874 to wide characters, the encoding the boxes get their text
// in, so that it can be compared with text read from a window.
std::wstring Thai(const char* utf8) { return Widen(platform::Utf8ToCp874(utf8)); }

// What the watcher saw of the box before it acted.
struct Seen {
  std::wstring caption;
  std::wstring text;          // the label's text
  std::wstring focused;       // the caption of the control with the focus
  std::wstring default_button;
  std::vector<bool> icons;    // visibility of the icons, in creation order
  RECT client{};
};

// Runs on the watcher thread and must finish before the box is acted on, because acting may
// destroy it. What is not found stays empty in the result.
Seen Look(HWND box) {
  Seen seen;
  seen.caption = ReadWideText(box);
  for (HWND label : ChildrenOfClass(box, L"Static")) {
    // The kind of a static control is a number in the low style bits and not a flag, so the bits
    // are masked out and compared as a whole.
    if ((::GetWindowLongPtrW(label, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      seen.icons.push_back(::IsWindowVisible(label) != FALSE);
    } else {
      // The boxes are expected to have one text label; with several, the last one would be kept.
      seen.text = ReadWideText(label);
    }
  }
  for (HWND button : ChildrenOfClass(box, L"Button")) {
    // Button kinds are numbers within the style too, hence the mask before the comparison.
    if ((::GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      seen.default_button = ReadWideText(button);
    }
  }
  if (HWND focus = WaitForFocusInside(box)) seen.focused = ReadWideText(focus);
  ::GetClientRect(box, &seen.client);
  return seen;
}

// Runs `show` on this thread while a watcher waits for a window of `box_class`,
// records what it shows and then runs `act` on it.
Seen Drive(const wchar_t* box_class, const std::function<void()>& show, const std::function<void(HWND)>& act) {
  // The watcher has to start first, because show() blocks until the box is answered. Both locals
  // are written by the watcher and read only after join(), which makes its writes visible here
  // without a lock.
  Seen seen;
  bool found = false;
  std::thread watcher([&] {
    HWND box = WaitForWindow(box_class, nullptr, ::GetCurrentProcessId());
    // Leaves `found` false, so the failure is reported on the test's thread after the join.
    if (box == nullptr) return;
    found = true;
    seen = Look(box);
    act(box);
  });
  show();
  watcher.join();
  // An EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
  EXPECT_TRUE(found) << "no window appeared";
  return seen;
}

// The key is posted, not sent, so it passes through the box's message loop, where dialog keys such
// as Tab, Enter and Esc are handled. It goes to the focused control, as a real key would, or to
// the box when there is none.
void PressKey(HWND box, WPARAM key) {
  HWND target = WaitForFocusInside(box);
  ::PostMessageW(target != nullptr ? target : box, WM_KEYDOWN, key, 0);
}

void TypeChar(HWND box, wchar_t letter) {
  HWND target = WaitForFocusInside(box);
  ::PostMessageW(target != nullptr ? target : box, WM_CHAR, letter, 0);
}

// Posting returns at once, so the watcher does not wait for the click to be handled. The caption
// has to include the ampersand, as in "&Yes".
void Click(HWND box, const wchar_t* caption) {
  ::PostMessageW(FindControl(box, L"Button", caption), BM_CLICK, 0, 0);
}

// The order of the members matters: installed_ refers to ui_, so ui_ is constructed before it and
// destroyed after it.
class Win32DialogsTest : public ::testing::Test {
 protected:
  Win32Ui ui_;
  ScopedUi installed_{ui_};
};

// The icons were created in the order information, error, warning, and at most one is visible.
// Kind 5 is none of the three: it gets the Information caption and no icon.
TEST_F(Win32DialogsTest, MessageBoxShowsCaptionIconAndTextByKind) {
  struct Case {
    std::int32_t kind;
    const wchar_t* caption;
    std::vector<bool> icons;
  };
  const Case cases[] = {
      {kInformation, L"Information", {true, false, false}},
      {kError, L"Error", {false, true, false}},
      {kWarning, L"Warning", {false, false, true}},
      {5, L"Information", {false, false, false}},
  };
  for (const Case& c : cases) {
    const std::string text = platform::Utf8ToCp874("ไม่พบแฟ้มข้อมูล\nบรรทัดที่สอง");
    const Seen seen = Drive(kMessageBoxClass, [&] { ShowMessageBox(c.kind, text); },
                            [](HWND box) { PressKey(box, VK_RETURN); });
    EXPECT_EQ(seen.caption, c.caption) << c.kind;
    EXPECT_EQ(seen.icons, c.icons) << c.kind;
    // The single \n passed in comes back from the label as \r\n.
    EXPECT_EQ(seen.text, Thai("ไม่พบแฟ้มข้อมูล\r\nบรรทัดที่สอง"));
    EXPECT_EQ(seen.focused, L"OK");
    EXPECT_EQ(seen.default_button, L"OK");
  }
}

TEST_F(Win32DialogsTest, MessageBoxClosesByOkEscOrEnterAndWidensForLongText) {
  const std::string long_text(120, 'W');
  Seen wide = Drive(kMessageBoxClass, [&] { ShowInformation(long_text); }, [](HWND box) { Click(box, L"OK"); });
  Seen narrow = Drive(kMessageBoxClass, [&] { ShowInformation("x"); }, [](HWND box) { PressKey(box, VK_ESCAPE); });
  // A client rectangle starts at 0, so `right` is the width; 120 wide letters must take it beyond
  // 442 pixels.
  EXPECT_GT(wide.client.right, 221 * 2);
  // Never narrower than the design's minimum outer width of 198.
  EXPECT_GE(narrow.client.right, 198 - 2 * ::GetSystemMetrics(SM_CXDLGFRAME) - 2);
  EXPECT_EQ(narrow.client.bottom, 88);
}

// The kind decides which button has the focus and answers Enter: Yes for kQuestion, No for
// kQuestionWarning. Esc and the close box answer No.
TEST_F(Win32DialogsTest, QuestionBoxAnswersByButtonKeyAndKind) {
  struct Case {
    const char* name;
    std::int32_t kind;
    std::function<void(HWND)> act;
    bool answer;
    const wchar_t* focused;
  };
  const Case cases[] = {
      {"Enter on kind 1 is Yes", kQuestion, [](HWND b) { PressKey(b, VK_RETURN); }, true, L"&Yes"},
      {"Enter on kind 2 is No", kQuestionWarning, [](HWND b) { PressKey(b, VK_RETURN); }, false, L"&No"},
      {"Esc is No", kQuestion, [](HWND b) { PressKey(b, VK_ESCAPE); }, false, L"&Yes"},
      {"the close box is No", kQuestion, [](HWND b) { ::PostMessageW(b, WM_CLOSE, 0, 0); }, false, L"&Yes"},
      {"Y on a button is Yes", kQuestionWarning, [](HWND b) { TypeChar(b, L'y'); }, true, L"&No"},
      {"N on a button is No", kQuestion, [](HWND b) { TypeChar(b, L'n'); }, false, L"&Yes"},
      {"clicking Yes", kQuestionWarning, [](HWND b) { Click(b, L"&Yes"); }, true, L"&No"},
      {"Tab then Enter presses No", kQuestion,
       [](HWND b) {
         PressKey(b, VK_TAB);
         // The box handles Tab on its own thread. PressKey picks its target when it posts, so
         // without this wait Enter could still go to Yes.
         WaitUntil([b] { return ReadWideText(FocusInThreadOf(b)) == L"&No"; });
         PressKey(b, VK_RETURN);
       },
       false, L"&Yes"},
  };
  for (const Case& c : cases) {
    // Starts as the wrong answer, so the check fails if the call leaves it unset.
    bool answer = !c.answer;
    const Seen seen = Drive(kQuestionBoxClass, [&] { answer = AskQuestion(c.kind, "Delete"); }, c.act);
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(seen.caption, L"Confirm") << c.name;
    EXPECT_EQ(seen.text, L"Delete?") << c.name;
    // The focus was recorded before the row's action, which is why the Tab row still expects Yes
    // here.
    EXPECT_EQ(seen.focused, c.focused) << c.name;
    EXPECT_EQ(seen.default_button, c.focused) << c.name;
  }
}

// No watcher runs here: each call must return by itself, and the questions count as refused.
TEST_F(Win32DialogsTest, AfterTheEndIsRequestedBoxesAnswerAtOnceWithoutShowing) {
  RequestApplicationEnd();
  ShowError("not shown");
  EXPECT_FALSE(AskYesNo("not shown"));
  EXPECT_EQ(TForm_AskForYesNo(kQuestion, "x").ShowModal(), kCancelResult);
  // A WM_QUIT left in this thread's queue would end the next message loop that runs on it.
  MSG quit;
  // The quit message is for the main loop, which has not been reached here.
  while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

TEST_F(Win32DialogsTest, WaitWindowIsShownPaintedAndGoneWithItsBar) {
  ShowWaitWindow();
  TForm_Wait* wait = CurrentWaitWindow();
  ASSERT_NE(wait, nullptr);
  // Kept apart because the wait object must not be used after CloseWaitWindow, while IsWindow
  // accepts a handle whose window is gone.
  HWND window = wait->Handle();
  EXPECT_TRUE(::IsWindowVisible(window));
  RECT outer{};
  ::GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, 185);
  EXPECT_EQ(outer.bottom - outer.top, 40);
  EXPECT_EQ(ReadWideText(wait->Panel()), Thai("รอสักครู่..."));
  EXPECT_FALSE(::IsWindowVisible(wait->ProgressBar()));
  // Painted before the caller's work begins: nothing is left to paint.
  EXPECT_FALSE(::GetUpdateRect(window, nullptr, FALSE));

  SetWaitProgress(3, 10);
  EXPECT_TRUE(::IsWindowVisible(wait->ProgressBar()));
  EXPECT_EQ(::SendMessageW(wait->ProgressBar(), PBM_GETPOS, 0, 0), 3);
  EXPECT_NE(ReadWideText(wait->Panel()).find(L"3"), std::wstring::npos);
  // The test pumps no messages, so an empty update region means that SetWaitProgress painted the
  // panel itself.
  EXPECT_FALSE(::GetUpdateRect(wait->Panel(), nullptr, FALSE));

  CloseWaitWindow();
  EXPECT_EQ(CurrentWaitWindow(), nullptr);
  EXPECT_FALSE(::IsWindow(window));
  SetWaitProgress(4, 10);  // nothing to paint: no effect
}

TEST_F(Win32DialogsTest, ALineWiderThanTheScreenIsWrappedWithinIt) {
  // Starts with 13 characters and grows by 20 each time: 14 rounds give 293, which is then cut to
  // exactly 282.
  std::string folder = "C:\\ACCOUNTING";
  while (folder.size() < 282) folder += "\\COMPANY DATA FOLDER";
  folder.resize(282);
  const std::string text = platform::Utf8ToCp874("เข้าบริษัท (") + folder + ")";
  RECT outer{};
  Drive(kQuestionBoxClass, [&] { AskYesNo(text); },
        [&outer](HWND box) {
          ::GetWindowRect(box, &outer);
          Click(box, L"&No");
        });
  // The work area leaves out the taskbar, so the box has to fit a little less than the full
  // screen.
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_LE(outer.right - outer.left, work.right - work.left);
  EXPECT_GT(outer.bottom - outer.top, 92 + 20) << "more than one line";
}

// Keys answer only what the user saw.
TEST_F(Win32DialogsTest, AKeyTypedBeforeTheBoxAppearedDoesNotAnswerIt) {
  // Constructed before the key is posted, since the key needs a window handle; the message then
  // waits in the queue until ShowModal runs.
  TForm_AskForYesNo box(kQuestion, "Import");
  // Esc, typed while the program took no input (a long run, a lock wait).
  ::PostMessageW(box.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  int result = -1;
  const Seen seen = Drive(kQuestionBoxClass, [&] { result = box.ShowModal(); }, [](HWND b) { Click(b, L"&Yes"); });
  EXPECT_EQ(result, TForm_AskForYesNo::kYesResult);
  EXPECT_EQ(seen.focused, L"&Yes");
}

TEST_F(Win32DialogsTest, TheRepeatsOfAKeyHeldFromBeforeDoNotAnswerAndAFreshPressDoes) {
  bool answer = false;
  // Both keys go to the same control in this order. If the repeated Esc counted, the answer would
  // be No before Enter was reached, so true shows that it was ignored.
  Drive(kQuestionBoxClass, [&] { answer = AskYesNo("Import"); },
        [](HWND b) {
          HWND target = WaitForFocusInside(b);
          // Bit 30: the key was already down (an auto-repeat).
          ::PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1 << 30);
          ::PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0);
        });
  EXPECT_TRUE(answer);
}

// The wait window has no modal loop. Posted keys stay in the queue until the next SetWaitProgress,
// which handles them on this thread, so each key below is followed by such a call.
TEST_F(Win32DialogsTest, TheWaitWindowsCancelIsPressedByEscOnceAndOtherKeysAreDiscarded) {
  ShowWaitWindow();
  int cancels = 0;
  OfferWaitCancel([&cancels] { ++cancels; });
  TForm_Wait* wait = CurrentWaitWindow();
  ASSERT_NE(wait, nullptr);
  ASSERT_NE(wait->CancelButton(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(wait->CancelButton()));
  EXPECT_EQ(ReadWideText(wait->CancelButton()), L"Cancel");
  RECT outer{};
  ::GetWindowRect(wait->Handle(), &outer);
  EXPECT_EQ(outer.right - outer.left, 380);
  EXPECT_EQ(outer.bottom - outer.top, 74);

  ::PostMessageW(wait->Handle(), WM_KEYDOWN, VK_RETURN, 0);
  SetWaitProgress(1000, 300000);
  EXPECT_EQ(cancels, 0);
  EXPECT_NE(ReadWideText(wait->Panel()).find(L"1,000/300,000"), std::wstring::npos) << ReadWideText(wait->Panel());
  MSG left;
  // PM_NOREMOVE only looks, and the range covers the keyboard messages, so false means that none
  // is left for a later window.
  EXPECT_FALSE(::PeekMessageW(&left, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) << "the Enter was discarded";

  ::PostMessageW(wait->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  SetWaitProgress(1001, 300000);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(::IsWindowEnabled(wait->CancelButton()));
  ::PostMessageW(wait->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  // Takes the second Esc from the queue; the button is already disabled, so the count stays at 1.
  SetWaitProgress(1002, 300000);
  EXPECT_EQ(cancels, 1) << "pressed once";
  CloseWaitWindow();
}

}  // namespace
}  // namespace ui::win32

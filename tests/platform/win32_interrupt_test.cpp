// The console control handler on Windows (run under Wine by the Windows leg
// of the tests). Wine delivers no console close, log-off or shutdown event to
// a test, so the cases call the handler as the system would, on a thread of
// its own, and end the process the way the system does once it returns.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/win32/console_events.h"
#include "tests/support/process.h"

namespace {

// What the system's exit code is for a process it ends after a console event.
constexpr DWORD kEndedBySystem = 0xC000013A;

// SessionEndsDuringRun FOLDER EVENT: a run writing rows into a file of FOLDER
// until a request to end it is seen, while the system delivers EVENT and, once
// the handler returns, ends the process as it would. A run that ends cleanly
// closes its file, says 'c' and ends with 128 + 1.
TEST_CHILD(SessionEndsDuringRun) {
  if (args.size() != 2) return 2;
  platform::InstallInterruptHandler();
  platform::win32::SetSessionEndWaitMs(120000);  // long: the order of events decides, not the speed
  const DWORD event = static_cast<DWORD>(std::stoul(args[1]));
  platform::FileHandle h = platform::kNoHandle;
  if (platform::files().Create(args[0] + "\\rows.dat", h) != platform::kOk) return 3;
  std::thread system([event] {
    platform::win32::HandleConsoleEvent(event);
    ::ExitProcess(kEndedBySystem);
  });
  system.detach();
  std::int64_t row = 0;
  while (platform::InterruptRequested() == platform::InterruptKind::kNone) {
    std::size_t done = 0;
    const char record[16] = "row";
    if (platform::files().WriteAt(h, row++ * 16, record, sizeof record, done) != platform::kOk) return 4;
  }
  if (platform::files().Flush(h) != platform::kOk || platform::files().Close(h) != platform::kOk) return 5;
  test_support::SendToParent('c');
  return platform::InterruptExitStatus(platform::InterruptRequested());
}

class ConsoleEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() / ("impvnd-ctrl-" + std::to_string(std::random_device{}())))
               .string();
    ASSERT_EQ(platform::MakeDirectory(dir_), 0u);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string dir_;
};

// Closing the console window, logging off and shutting down: the handler
// holds the system back until the run has closed its file and ended the
// process with 129 itself.
TEST_F(ConsoleEventTest, TheRunEndsCleanlyBeforeTheSystemEndsTheProcess) {
  for (const DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    auto child = test_support::StartChild("SessionEndsDuringRun", {dir_, std::to_string(event)});
    EXPECT_EQ(child->Receive(), 'c') << "event " << event;
    EXPECT_EQ(child->Wait(), 129) << "event " << event;
  }
}

// Ctrl+C and Ctrl+Break are recorded as the keyboard and the handler returns
// at once: the process goes on and ends its run itself.
TEST(ConsoleHandlerTest, KeyboardEventsReturnAtOnceAndSessionEventsAfterTheWait) {
  platform::win32::SetSessionEndWaitMs(120000);
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    platform::ClearInterruptRequest();
    EXPECT_TRUE(platform::win32::HandleConsoleEvent(event));
    EXPECT_EQ(platform::InterruptRequested(), platform::InterruptKind::kKeyboard);
  }
  // With no program left to end the process, the wait ends and the handler
  // returns: the first request stays the one recorded.
  platform::win32::SetSessionEndWaitMs(0);
  EXPECT_TRUE(platform::win32::HandleConsoleEvent(CTRL_CLOSE_EVENT));
  EXPECT_EQ(platform::InterruptRequested(), platform::InterruptKind::kKeyboard);
  platform::ClearInterruptRequest();
  EXPECT_TRUE(platform::win32::HandleConsoleEvent(CTRL_SHUTDOWN_EVENT));
  EXPECT_EQ(platform::InterruptRequested(), platform::InterruptKind::kHangUp);
  platform::ClearInterruptRequest();
  platform::win32::SetSessionEndWaitMs(platform::win32::kSessionEndWaitMs);
}

}  // namespace

// The Windows implementation: Ctrl+C and Ctrl+Break count as the keyboard,
// closing the console, logging off and shutting down as a hang-up. The
// handler runs on a thread of its own.
//
// For Ctrl+C and Ctrl+Break it returns TRUE at once: the process goes on and
// the program ends its run itself, as on Linux. For a close, a log-off or a
// shutdown the system ends the process as soon as the handler returns (and
// on its own after about five seconds), so the handler does not return
// until its wait (console_events.h) is over: by then the program's run has
// stopped between two rows, its files are closed and the program has ended
// the process itself with 128 + 1, which ends the waiting thread with it. A
// program that is not done by then is ended by the system as before.
#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/console_events.h"

namespace platform {
namespace {

std::atomic<int> requested{0};
std::atomic<unsigned> session_end_wait_ms{win32::kSessionEndWaitMs};

bool EndsTheSession(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

}  // namespace

namespace win32 {

BOOL WINAPI HandleConsoleEvent(DWORD event) {
  int none = 0;
  const int kind = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? static_cast<int>(InterruptKind::kKeyboard)
                                                                      : static_cast<int>(InterruptKind::kHangUp);
  requested.compare_exchange_strong(none, kind);
  if (EndsTheSession(event)) ::Sleep(session_end_wait_ms.load());
  return TRUE;
}

void SetSessionEndWaitMs(unsigned ms) { session_end_wait_ms.store(ms); }

}  // namespace win32

void InstallInterruptHandler() {
  static const bool installed = ::SetConsoleCtrlHandler(win32::HandleConsoleEvent, TRUE) != 0;
  (void)installed;
}

InterruptKind InterruptRequested() { return static_cast<InterruptKind>(requested.load()); }

void ClearInterruptRequest() { requested.store(0); }

}  // namespace platform

// The Windows implementation: Ctrl+C and Ctrl+Break count as the keyboard,
// closing the console, logging off and shutting down as a hang-up. The
// handler runs on a thread of its own and returns TRUE, so the program ends
// its run itself, as on Linux.
#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<int> requested{0};

BOOL WINAPI RecordRequest(DWORD event) {
  int none = 0;
  const int kind = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? static_cast<int>(InterruptKind::kKeyboard)
                                                                      : static_cast<int>(InterruptKind::kHangUp);
  requested.compare_exchange_strong(none, kind);
  return TRUE;
}

}  // namespace

void InstallInterruptHandler() {
  static const bool installed = ::SetConsoleCtrlHandler(RecordRequest, TRUE) != 0;
  (void)installed;
}

InterruptKind InterruptRequested() { return static_cast<InterruptKind>(requested.load()); }

void ClearInterruptRequest() { requested.store(0); }

}  // namespace platform

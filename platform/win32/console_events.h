// The console control handler of interrupt.h on Windows, named for the tests,
// which call it as the system would.
//
// A console close, log-off or shutdown: the system ends the process as soon
// as the handler returns, and on its own about five seconds after the event.
// The handler records the request, then waits kSessionEndWaitMs before it
// returns, so that the program can stop its run at a row boundary, close its
// files and end the process itself with 128 + 1 first (which ends the wait
// with the process). Ctrl+C and Ctrl+Break: recorded, and TRUE at once.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Within the five seconds the system gives.
inline constexpr unsigned kSessionEndWaitMs = 4000;

// What the system calls, on a thread of its own.
BOOL WINAPI HandleConsoleEvent(DWORD event);

// Replaces kSessionEndWaitMs (tests: a long wait, so that the order of events
// and not the machine's speed decides).
void SetSessionEndWaitMs(unsigned ms);

}  // namespace platform::win32

// Requests from outside to end the program: an interrupt from the keyboard
// (Ctrl+C), a request to terminate, and the end of the session the program
// runs in (a hang-up, a log-off).
//
// The handler does nothing but record the request, so that the program can
// finish or withdraw the row in hand and close its files the way a normal end
// does: a fileblock left open in the middle of a change keeps its in-use mark
// and stops the next run. Requests that arrive after the first are recorded
// no further and do not end the program either; the close goes on.
//
// One implementation per operating system.
#pragma once

namespace platform {

// The requests the handler recognises. The numbers are the conventional ones,
// so that 128 + the number is the exit status that tells a caller the program
// was ended by that request.
enum class InterruptKind : int { kNone = 0, kHangUp = 1, kKeyboard = 2, kTerminate = 15 };

// Installs the handler for all three requests; calling it again does nothing.
void InstallInterruptHandler();

// The first request received since the handler was installed, kNone when none.
InterruptKind InterruptRequested();

// The exit status for a program ended by `kind`: 128 + its number.
inline int InterruptExitStatus(InterruptKind kind) { return 128 + static_cast<int>(kind); }

// Forgets a recorded request (tests).
void ClearInterruptRequest();

}  // namespace platform

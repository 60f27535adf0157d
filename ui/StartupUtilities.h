// Start-up utilities without windows: the single-run guard, the utilities'
// initialisation, the arithmetic of dialog placement and the newer-Windows
// flag.
//
// Single-run guard: while another process holds "scpbat32.dat" (in the start
// directory) open without sharing, this program must not start; it then ends
// with exit code 0 after saying why (GuardHeldText), before any window of its
// own is created.
#pragma once

#include <string>

namespace ui {

// False when `name` does not exist. Otherwise tries to open it for reading
// and writing without sharing: true when that fails for any reason (held by
// another process, read-only, no access); the file is closed again at once.
bool IsFileHeldByOther(const std::string& name);

inline constexpr const char* kSingleRunGuardFile = "scpbat32.dat";

// The utilities' initialisation, in this order (after the start-up folders
// are resolved, before the report folder and the main window):
//   1. the single-run guard on "scpbat32.dat" in the current directory;
//   2. the company list folder := the current directory;
//   3. the company list redirect ("USERDRV.DIR");
//   4. the newer-Windows flag.
// Returns false when the guard file is held: the program must end at once
// with exit code 0, and steps 2 to 4 have not run.
bool RunUtilitiesStartup();

// RunUtilitiesStartup for the program's initialisation: ends the process with
// exit code 0, silently, when the guard file is held.
void InitialiseUtilities();

// Why the program does not start while the guard file is held (code page
// 874, two lines): shown in an error box by the window program.
std::string GuardHeldText();

// True on a platform of the newer generation (on the suite's home platform:
// the NT family above major version 5). This platform reports a current system.
bool NewerWindows();

struct DialogPlacement {
  int left;
  int top;
};

// The position of a dialog of outer size `width` × `height` centred on a
// screen of `screen_width` × `screen_height`: left = SW div 2 - W div 2,
// top = SH div 2 - H div 2 - 3, 2 less with the newer-Windows flag. Not
// clipped to the screen.
DialogPlacement PlaceDialog(int screen_width, int screen_height, int width, int height, bool newer_windows);

}  // namespace ui

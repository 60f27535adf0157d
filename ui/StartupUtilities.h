// Start-up utilities without windows: the single-run guard, the arithmetic of
// dialog placement and the newer-Windows flag. The utilities' initialisation,
// which also settles the company list folder, is company/StartupSequence.h.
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

// Why the program does not start while the guard file is held (code page
// 874, two lines): shown in an error box by the window program.
std::string GuardHeldText();

// True on a platform of the newer generation (on the suite's home platform:
// the NT family above major version 5). This platform reports a current system
// once the utilities' initialisation (company/StartupSequence.h) has set it.
bool NewerWindows();
void SetNewerWindows(bool newer);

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

// The start-up sequence: the utilities' initialisation at program start
// (ui/StartupUtilities.h holds the utilities themselves), in this order
// (after the start-up folders are resolved, before the report folder and the
// main window):
//   1. the single-run guard on "scpbat32.dat" in the current directory
//      (ui/StartupUtilities.h);
//   2. the company list folder := the current directory;
//   3. the company list redirect ("USERDRV.DIR");
//   4. the newer-Windows flag.
// It lives here, above both the start-up utilities and the company list, so
// that neither has to reach the other.
#pragma once

namespace company {

// Runs the four steps. Returns false when the guard file is held: the program
// must end at once with exit code 0, and steps 2 to 4 have not run.
bool RunUtilitiesStartup();

// RunUtilitiesStartup for the program's initialisation: ends the process with
// exit code 0, silently, when the guard file is held.
void InitialiseUtilities();

}  // namespace company

// The company's files from the change into its directory to the close: the
// start-up steps after the company is chosen and the close steps, shared by
// the window program and the command-line importer.
//
// Open, in this order:
//   1. make the company directory current;
//   2. refuse a directory without "APINFO.DAT" (nothing is started, opened
//      or created);
//   3. read the settings again (an unredirected installation settings file
//      is now read from the company directory);
//   4. start the engine in network mode with 500 page buffers (a failure is
//      the wrapper's failure report);
//   5. switch the wrapper's save mode and its flush after each add off;
//   6. open every accounting file, with the recovery checks before each.
// Close: every fileblock closed, the information files written back, the
// engine stopped; once, whatever ended the session. A close or write that
// fails is told and remembered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

enum class SessionStart {
  kReady,           // every file open
  kCannotEnter,     // the directory cannot be made current (nothing shown)
  kNoApInfo,        // "APINFO.DAT" missing: the error box was shown
  kEnded,           // a failure report or a No ended the program (LastFilerStop tells which)
  kRecoveryDeclined // a No to a recovery question: the program ends without the close steps
};

// Runs the open steps. After kEnded the close steps have run; after
// kRecoveryDeclined only the engine has been stopped.
SessionStart OpenCompanySession(const std::string& directory);

// The close steps; does nothing when they ran already or nothing was opened.
// False when a file was not closed or written back (each was shown in an
// error box naming it; FilesNotWrittenBack tells which): the run must then
// not end as done.
bool CloseCompanySession();

// The files the last close steps could not close or write back, whoever ran
// them (the end of the run, or the failure report's close of the window).
const std::vector<std::string>& FilesNotWrittenBack();

inline constexpr std::int32_t kPageBuffers = 500;

}  // namespace app

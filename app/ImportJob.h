// The import behind the main window's "Import", the same for every window
// program of the suite: the rows of the loaded sheet into the vendor file,
// the report beside the sheet, and the words of the box that ends the run.
// The windows only show the wait window before it and the box after it.
//
// In this order:
//   1. every data row through ImportAllRows into "APFILE01", the progress
//      told to `show_progress` a few times a second (ProgressPace);
//   2. the directory current before the run made current again (a failure
//      is reported in an error box: "I/O error: cannot change back to the
//      directory ...");
//   3. `end_waiting` (the window closes the wait window, the hourglass goes);
//   4. the per-row report written beside the sheet (or in the temporary
//      folder), also after a stop;
//   5. after a run that went through: the company's files closed and written
//      back (app/CompanySession.h), so that the final box is "done" only
//      when every file was saved;
//   6. after a run that went through and added vendors: the undo record
//      (app/ImportUndo.h) written beside the report, named in the box;
//   7. the outcome and the text of the final box.
//
// Every ending is told in one box (the interrupt on standard error: the
// program is being ended and no one may be there to close a box), with the
// counts of ImportCountsText, the report's name and one line saying what to
// do next. Rows are named as a spreadsheet program shows the sheet (the
// header line is row 1):
//   done         "การทำงานเสร็จเรียบร้อยแล้ว", the counts, the report
//   column 12    the grid's error, the row, column and text, the counts, the
//                report, and: mend that row and press Import again (the rows
//                added are then skipped as already stored)
//   No to a lock the row it stopped at and the file, the counts, the report,
//                and: import the same sheet again once the other program is
//                done with the file
//   failure      after the wrapper's failure report: the row it stopped at and
//                the engine's code, the counts, the report, and: mend the
//                cause told before, then import the same sheet again (when
//                the vendor file needs a rebuild: repair it in the question
//                that follows, app/ImportEnding.h, then press Import again)
//   not saved    a file could not be written back at the end: the files, the
//                counts, the report, and: mend the cause, import again
//   interrupt    the row it stopped at, the counts, the report, and: import
//                the same sheet again
//   cancelled    the user's "Cancel" on the wait window (or Yes to the
//                question after closing the main window, app/ImportCancel.h):
//                the files written back and closed first, then the row it
//                stopped before, the counts (the rows not reached among them),
//                the report, and: import the same sheet again for the rest
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/SheetGrid.h"
#include "platform/environment.h"

namespace app {

struct ImportJobSetup {
  std::string sheet_path;                            // the sheet accepted last (code page 874)
  std::string temp_dir;                              // where the report goes when the sheet's folder cannot take it
  std::function<platform::LocalClock()> clock;       // stamps the report's name
  std::function<std::uint64_t()> progress_clock;     // milliseconds; empty: the system's
  std::function<void(int row, int rows)> show_progress;
  std::function<void()> end_waiting;
};

struct ImportJobResult {
  enum class End {
    kDone,         // show `message` in an information box, then close the window
    kNumberError,  // a column-12 error stopped the run: show `message` in an error box; the window stays
    kDeclined,     // a No to the lock question ended the program; the window is closed
                   // already: show `message` in a warning box
    kFailure,      // a failure report ended the program; the window is closed already:
                   // show `message` in an error box
    kInterrupted,  // a request to end the program stopped the run: `message` goes to
                   // standard error, then close the window
    kCancelled,    // the user stopped the run (app/ImportCancel.h); the files are written
                   // back and closed: show `message` in a warning box, then close the window
    kNotSaved,     // the files are closed, but some could not be written back (each was
                   // shown): show `message` in an error box, then close the window
  };
  End end = End::kDone;
  std::string message;  // code page 874
  // The program's exit code after this ending: 0, or 3 after a failure
  // report and 4 after a No (the command-line importer's codes).
  int exit_code = 0;
  // Done and vendors added: the undo record written for the import
  // (app/ImportUndo.h), named in `message`; empty when none was.
  std::string undo_record;
};

// How often the wait window's bar is repainted during the import.
inline constexpr std::uint64_t kProgressIntervalMs = 200;

ImportJobResult RunImportJob(const SheetGrid& grid, const ImportJobSetup& setup);

// The line of the final box that names the report (or says it could not be
// written), for `written` as WriteReportBesideSheet returned it.
std::string ReportLine(const std::string& written);

// The exit codes of a window program ended by an import.
inline constexpr int kExitEngineFailure = 3;
inline constexpr int kExitDeclined = 4;

}  // namespace app

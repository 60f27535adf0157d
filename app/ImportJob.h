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
//   6. the outcome and the text of the final box.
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
    kEnded,        // a failure report or a No ended the program; the window is closed already
    kInterrupted,  // a request to end the program stopped the run: close the window, no box
    kNotSaved,     // the files are closed, but some could not be written back (each was
                   // shown): show `message` in an error box, then close the window
  };
  End end = End::kDone;
  std::string message;  // code page 874
};

// How often the wait window's bar is repainted during the import.
inline constexpr std::uint64_t kProgressIntervalMs = 200;

ImportJobResult RunImportJob(const SheetGrid& grid, const ImportJobSetup& setup);

// The line of the final box that names the report (or says it could not be
// written), for `written` as WriteReportBesideSheet returned it.
std::string ReportLine(const std::string& written);

}  // namespace app

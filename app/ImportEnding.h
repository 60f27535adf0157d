// How a window program tells the ending of an import (app/ImportJob.h) and
// what its main window does next: the same decisions for every toolkit, which
// only shows the window again, puts the focus or closes it.
//
// The box by the ending:
//   done          information box                    then the window closes
//   column 12     error box                          the window stays, focus on "Import"
//   No to a lock  warning box                        the window was closed by the ending
//   failure       error box, then the repair offer   (below)
//   cancelled     warning box                        then the window closes
//   not saved     error box                          then the window closes
//   interrupt     the text on standard error (no one may be there to close a
//                 box: the program is being ended)   then the window closes
//
// The box of an import that was done and left an undo record
// (app/ImportUndo.h) has "Take back this import" beside "OK". Pressed: the
// question (the company and the number of vendors), then the undo, and its
// outcome in a box (every vendor taken back, or why nothing was changed);
// the window then closes as after any done import.
//
// A failure that left the vendor file needing a rebuild (10010 met during the
// import: the in-use mark of a program that stopped in the middle of a
// change, or an index found not to fit its records) is followed, after the
// ending box has told what was stored, by the repair's question. "Yes": the
// company's files are closed (if the failure's close has not done it yet),
// the vendor file is rebuilt (the window's wait window while it runs, see
// app/VendorRepair.h), the outcome is told and the company opened again; the
// window is then shown again ready to import (the next "Import" reads the
// sheet again), and the program's exit code goes back to 0. "No", or a repair
// that could not be made: the program ends as after any failure (exit code 3).
#pragma once

#include <functional>
#include <string>

#include "app/ImportJob.h"

namespace app {

enum class AfterImport {
  kStay,      // the window stays as it is; the focus goes to "Import"
  kClose,     // the window closes now (its close steps, then the program ends)
  kClosed,    // the ending closed the window already: the program ends
  kReopened,  // the vendor file was repaired and the company is open again:
              // the window is shown again, ready to import, focus on "Import"
};

// The window's part in the repair: its wait window up and down.
struct RepairWaiting {
  std::function<void()> show;
  std::function<void()> end;
};

// The caption of the done box's second button.
inline constexpr const char* kTakeBackCaption = "Take back this import";

// The undo offered by the done box: asks, takes the import back, tells.
void TakeBackFromFinalBox(const std::string& company_dir, const std::string& undo_record);

// Tells `result` (ui::ShowMessageBox and the others), offers the repair after
// a failure that calls for it, and says what the window does. `exit_code`
// becomes the program's exit code after this ending.
AfterImport TellImportEnding(const ImportJobResult& result, const std::string& company_dir,
                             const RepairWaiting& waiting, int& exit_code);

}  // namespace app

// The user's request to stop the import in progress, from the window: the
// wait window's "Cancel" (or Esc), or the main window asked to close (Alt+F4,
// the close box, "End task") and the question that follows answered Yes.
//
// The row loop looks for the request before every row, where it looks for an
// interrupt (platform/interrupt.h), and stops there in the same way: the row
// in hand is finished, its batch stored and the fileblock lock given back,
// every later row recorded as not reached. The window then tells the ending
// with the counts and the report (app/ImportJob.h).
//
// A close asked for during the run is put to the user at the next row: the
// batch in hand is stored first and its lock given back (`settle`), so that
// no other workstation waits for the vendor file while the question is open.
// Yes stops the run there; No lets it go on with the next row.
//
// Window thread only; the state lasts from one ClearImportStop to the next.
#pragma once

#include <functional>
#include <string>

namespace app {

// Forgets every request: called as a run begins.
void ClearImportStop();
// "Cancel" or Esc on the wait window: the run stops before its next row.
void RequestImportCancel();
// The main window asked to close during the run: asked at the next row.
void RequestImportClose();
// True once the user chose to stop the run (by "Cancel", or Yes to the
// question after a close).
bool ImportCancelled();

// At a row boundary: true when the run is to stop here (see above).
bool ImportStopWanted(const std::function<void()>& settle);

// The question after a close asked for during the run (code page 874).
std::string CloseDuringImportQuestion();

}  // namespace app

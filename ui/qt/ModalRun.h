// Running a dialog modally, unless the end of the application was requested.
//
// After the request (ui::RequestApplicationEnd, the "quit message") every
// modal dialog closes at once with a cancel result: here it is not shown at
// all and answers QDialog::Rejected.
//
// Keys answer only what the user saw: the keys and clicks typed before the
// dialog appears (during a long run or a lock wait, when the program took no
// input) are discarded before it is shown, and a key held down from before
// (its repeats) does not answer it: only a key pressed while it is on the
// screen does.
#pragma once

class QDialog;

namespace ui {

// QDialog::exec(), or QDialog::Rejected without showing the dialog once the
// end of the application has been requested.
int RunModal(QDialog& dialog);

// Reads the window system's queue now and discards the keys and clicks in it.
void DiscardTypedInput();

}  // namespace ui

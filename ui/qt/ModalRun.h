// Running a dialog modally, unless the end of the application was requested.
//
// After the request (ui::RequestApplicationEnd, the "quit message") every
// modal dialog closes at once with a cancel result: here it is not shown at
// all and answers QDialog::Rejected.
#pragma once

class QDialog;

namespace ui {

// QDialog::exec(), or QDialog::Rejected without showing the dialog once the
// end of the application has been requested.
int RunModal(QDialog& dialog);

}  // namespace ui

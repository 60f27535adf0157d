// The company selection dialog of the Windows program, with its edit, search
// and report-template dialogs, in Win32 windows. They show the state of a
// company::CompanySelectionModel and forward the user's actions to it; the
// Qt dialogs of the Linux program do the same with the same model.
#pragma once

#include <windows.h>

namespace company::win32 {

// Runs the selection as this program does (the list always shown): the
// dialog, modal to `owner` (may be null), and its sub-dialogs. True when a
// company was chosen; read company::SelectedDir() (and SelectedName(),
// SelectedTemplateDir(), company/CompanySelectionRules.h) then. The current
// directory is the same afterwards. A list redirect that cannot be read is
// reported and gives false.
bool RunCompanySelection(HWND owner);

}  // namespace company::win32

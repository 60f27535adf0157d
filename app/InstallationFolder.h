// Whether the window program was started where the suite is installed.
//
// The company list is the installation's: the suite keeps it in the list
// folder, which is the folder the program starts in, or the one named by the
// redirect file "USERDRV.DIR" there (company/CompanyList.h). With no list
// there, the company dialog would write a new one-line list into that folder
// and open "Edit Company" on it, which is right for the suite's first start
// and wrong anywhere else: started from the folder that Windows' "Extract
// All..." makes of the zip, the program would leave a USERDRV.INI there and
// ask for a company that no other program of the suite knows.
//
// THE RULE
//
// The list folder is an installation folder when it holds any of
//   USERDRV.INI   the company list;
//   USERDRV.DEF   the suite's default list, from which a first start makes
//                 the company list;
//   KTLGR.INI     the installation settings (also the file that names a
//                 numbered list, USERDRV2.INI ...);
//   DATAFILE      the folder of the suite's own company, which the list of a
//                 first start names.
// A real first start of the suite's installation has at least one of them,
// and then goes on as before (the list made from USERDRV.DEF, or naming
// DATAFILE). Anywhere else the program says where it was started, what is
// missing and how to start it right, and ends before anything is written.
#pragma once

#include <string>

namespace app {

// True when `list_folder` holds any of the files above.
bool IsInstallationFolder(const std::string& list_folder);

// The error box's text (code page 874) for a program started in
// `start_dir`, whose list folder is `list_folder` (the same folder unless
// redirected).
std::string NotAnInstallationText(const std::string& start_dir, const std::string& list_folder);

// For the program's start, after the utilities' initialisation: true in an
// installation folder; otherwise shows the error box and returns false (the
// program then ends with exit code 0, nothing written).
bool CheckInstallationFolder();

}  // namespace app

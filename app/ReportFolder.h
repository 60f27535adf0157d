// The report work folder and the base names of report work files.
//
// The suite's report engine writes its work files under the temporary
// folder, in the sub-folder "ktlgr_report_temp". The program creates that
// folder at start; when it cannot be created the sub-folder is left out of
// the names. The base name is
//   TempDir + "ktlgr_report_temp/" + "~" + ddmmyyyyhhnnss
// (day, month, four-digit year, hours, minutes, seconds, zero-padded), and a
// second name appends ".col". The import itself never writes report files.
#pragma once

#include <string>

namespace app {

struct ReportNames {
  std::string base;     // e.g. "/tmp/ktlgr_report_temp/~15122026093005"
  std::string columns;  // base + ".col"
};

// Clock fields of the moment the names are made.
struct ReportMoment {
  int year, month, day, hour, minute, second;
};

// Creates the folder under `temp_dir` (which ends in a separator) and forms
// the names for `moment`.
ReportNames PrepareReportFolder(const std::string& temp_dir, const ReportMoment& moment);

// The same for the process's temporary folder and the current local time;
// the names are kept for the life of the process.
const ReportNames& PrepareReportFolder();

}  // namespace app

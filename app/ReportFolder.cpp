/*
 * Creates the report work folder and derives the file names from a time stamp, once per process
 * through the overload without arguments.
 */
#include "app/ReportFolder.h"

#include <cstdio>

#include "config/StartupFolders.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace app {
namespace {

constexpr const char* kReportFolder = "ktlgr_report_temp";

ReportMoment Now() {
  const platform::LocalClock now = platform::LocalTimeNow();
  return {now.year, now.month, now.day, now.hour, now.minute, now.second};
}

}  // namespace

ReportNames PrepareReportFolder(const std::string& temp_dir, const ReportMoment& m) {
  std::string folder = temp_dir + kReportFolder + platform::kSeparator;
  const std::uint32_t made = platform::MakeDirectory(temp_dir + kReportFolder);
  // A folder left by an earlier run counts as success; after any other failure the names sit
  // directly in temp_dir.
  if (made != platform::kOk && made != platform::kAlreadyExists) folder = temp_dir;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "~%02d%02d%04d%02d%02d%02d", m.day, m.month, m.year, m.hour, m.minute,
                m.second);
  ReportNames names;
  names.base = folder + stamp;
  names.columns = names.base + ".col";
  return names;
}

const ReportNames& PrepareReportFolder() {
  // Initialised at the first call only, so later calls neither touch the disk nor change the
  // stamp.
  static const ReportNames names = PrepareReportFolder(config::paths().TempDir, Now());
  return names;
}

}  // namespace app

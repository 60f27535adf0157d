// The folders settled at program initialisation, before any window: where the
// per-user settings live, the temporary folder, and the derived paths.
//
// On this platform a drive root is "/", the application-data folder is
// $APPDATA, else $XDG_CONFIG_HOME, else $HOME/.config, and the temporary folder
// is $TEMP, else $TMPDIR, else /tmp.
#pragma once

#include <string>

namespace config {

struct StartupPaths {
  // Current directory of the process at start, no trailing separator except at the root.
  std::string StartDir;
  std::string DriveRoot;
  bool OnRemovableDrive = false;
  // Folder of the user settings file.
  std::string ProfileDir;
  // Temporary folder, full path ending in a separator, or empty.
  std::string TempDir;
  // ProfileDir + "/KTLGR.CFG".
  std::string UserSettingsPath;
  // The installation settings file: the bare name, looked up in the current
  // directory when read, until the company list redirect names its folder.
  std::string InstallSettingsPath = "KTLGR.INI";
  // TempDir + "ktlgr_data/", or TempDir when that folder cannot be made.
  std::string WorkDataDir;
  // The suite's temporary copies of the company list and of the user log.
  std::string TempUserDrvName;
  std::string TempUserLogName;
};

// The process-wide paths.
StartupPaths& paths();

// What the start-up folders are resolved from; read from the system by
// ReadStartupEnvironment, given directly by tests.
struct StartupEnvironment {
  std::string current_directory;
  bool removable_drive = false;
  std::string application_data;  // empty when nothing is set
  std::string temporary;         // empty when nothing is set
};

StartupEnvironment ReadStartupEnvironment();

// Resolves every path of StartupPaths (creating the profile, temporary and
// work folders that are missing), sets COMPANYBARWIDTH to 6 and the default
// wallpaper of every module. The current directory is the same afterwards.
void ResolveStartupFolders(const StartupEnvironment& environment);
void ResolveStartupFolders();

// The user's number format. There is no per-thread locale to switch here, and
// the program's own parsers never depend on a locale: SetUserLocale only
// records the user's decimal and thousands separators for the one reader that
// is defined on "the system's decimal separator" (a sheet cell read as a
// number). No global locale of the C or C++ library is changed.
struct UserNumberFormat {
  char decimal_separator = '.';
  char thousands_separator = ',';
};

void SetUserLocale();
const UserNumberFormat& UserLocale();

}  // namespace config

/*
 * Settles at start-up where the program keeps its per-user and temporary files, and records the
 * user's number separators. ReadStartupEnvironment gathers the facts and ResolveStartupFolders
 * turns them into the shared paths(), falling back to another folder when one cannot be made. The
 * steps build on each other: names derived from a folder come after that folder is final. It also
 * presets two settings, so it has to run before saved values are applied to them.
 */
#include "config/StartupFolders.h"

#include <locale>

#include "config/MyConfig.h"
#include "config/PathText.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace config {

// Built on the first call, so it can be used during static initialisation as well.
StartupPaths& paths() {
  static StartupPaths instance;
  return instance;
}

namespace {

// A variable that is set but empty counts as not set, and the next name is tried.
std::string FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const auto value = platform::GetEnvironment(name);
    if (value && !value->empty()) return *value;
  }
  return {};
}

std::string ApplicationDataFolder() {
  std::string folder = FirstSet({"APPDATA", "XDG_CONFIG_HOME"});
  if (folder.empty()) {
    const std::string home = FirstSet({"HOME"});
    if (!home.empty()) folder = JoinPath(home, ".config");
  }
  return folder;
}

// True when `folder` exists or could be made (one level).
bool EnsureFolder(const std::string& folder) {
  if (platform::DirectoryExists(folder)) return true;
  return platform::MakeDirectory(folder) == platform::kOk;
}

// The temporary folder as the system reports it once entered, ending in a
// separator; empty when it cannot be entered. Leaves the current directory at
// `start_dir`.
std::string EnterableFolder(const std::string& folder, const std::string& start_dir) {
  std::string result;
  if (platform::ChangeDirectory(folder) == platform::kOk) {
    const std::string entered = platform::CurrentDirectory();
    if (!entered.empty()) result = WithTrailingSeparator(entered);
  }
  // Done on failure too, because bare names such as "KTLGR.INI" are looked up in the current
  // directory.
  platform::ChangeDirectory(start_dir);
  return result;
}

}  // namespace

StartupEnvironment ReadStartupEnvironment() {
  StartupEnvironment env;
  env.current_directory = platform::CurrentDirectory();
  env.removable_drive = platform::IsRemovableDrive(env.current_directory);
  env.application_data = ApplicationDataFolder();
  env.temporary = FirstSet({"TEMP", "TMPDIR"});
  if (env.temporary.empty()) env.temporary = platform::TemporaryFolderFallback();
  return env;
}

void ResolveStartupFolders(const StartupEnvironment& environment) {
  StartupPaths& p = paths();
  p.StartDir = environment.current_directory;
  p.DriveRoot = platform::RootOfPath(p.StartDir);
  if (p.DriveRoot.empty()) p.DriveRoot = std::string(1, platform::kSeparator);
  p.OnRemovableDrive = environment.removable_drive;

  if (p.OnRemovableDrive) {
    // Everything stays beside the program on the stick.
    p.ProfileDir = p.StartDir;
    p.TempDir = JoinPath(p.StartDir, "TEMP");
    if (!EnsureFolder(p.TempDir)) p.TempDir = p.StartDir;
  } else {
    // With no application-data folder this gives "/Kestrel Data", since JoinPath takes an empty
    // folder as the root; if that cannot be made, the start folder is used.
    p.ProfileDir = JoinPath(environment.application_data, "Kestrel Data");
    if (!EnsureFolder(p.ProfileDir)) p.ProfileDir = p.StartDir;
    p.TempDir = environment.temporary;
  }
  // Must come before the names below, which are appended without a separator. "/tmp" becomes
  // "/tmp/", giving "/tmp/~USERDRV"; an empty result leaves the bare name "~USERDRV".
  if (!p.TempDir.empty()) p.TempDir = EnterableFolder(p.TempDir, p.StartDir);

  p.UserSettingsPath = JoinPath(p.ProfileDir, "KTLGR.CFG");
  p.TempUserDrvName = p.TempDir + "~USERDRV";
  p.TempUserLogName = p.TempDir + "~USERLOG";

  Settings& s = settings();
  s.COMPANYBARWIDTH = 6;
  const std::string wallpaper = JoinPath(JoinPath(p.StartDir, "Wallpaper"), "Wallpaper_011.jpg");
  s.BACKGROUND_IMG.fill(wallpaper);

  const std::string work = p.TempDir + "ktlgr_data" + platform::kSeparator;
  p.WorkDataDir = EnsureFolder(work) ? work : p.TempDir;
}

void ResolveStartupFolders() { ResolveStartupFolders(ReadStartupEnvironment()); }

namespace {

UserNumberFormat& MutableUserLocale() {
  static UserNumberFormat format;
  return format;
}

}  // namespace

void SetUserLocale() {
  UserNumberFormat format;
  try {
    // The user's locale as named by the environment, read without installing it.
    const std::locale user("");
    const auto& punct = std::use_facet<std::numpunct<char>>(user);
    format.decimal_separator = punct.decimal_point();
    // A zero character cannot serve as a separator, so the default comma stays.
    if (punct.thousands_sep() != '\0') format.thousands_separator = punct.thousands_sep();
  } catch (const std::exception&) {
    // An unknown locale name: keep the plain format.
  }
  // Assigned as a whole, so after a failed lookup the plain format also replaces what an earlier
  // call recorded.
  MutableUserLocale() = format;
}

const UserNumberFormat& UserLocale() { return MutableUserLocale(); }

}  // namespace config

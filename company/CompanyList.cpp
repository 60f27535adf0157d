/*
 * Turns the company list file into a vector of entries and back, and settles which folder and file
 * that is. The folder and the "just created" flag sit in one process-wide state object, while the
 * file name and capacity are asked from the settings on each call. ApplyListRedirect looks in the
 * current directory, so it belongs before EnsureListFile, which moves the process into the list
 * folder. LoadList and SaveList then pass lines through ParseListLine and FormatListLine, the
 * line's index being the position.
 */
#include "company/CompanyList.h"

#include <algorithm>

#include "config/MyConfig.h"
#include "config/PathText.h"
#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace company {

namespace {

constexpr const char* kPlainListName = "USERDRV.INI";
constexpr const char* kDefaultListName = "USERDRV.DEF";
constexpr const char* kRedirectName = "USERDRV.DIR";
constexpr const char* kDesktopOpener = "xdg-open";

struct ListState {
  std::string folder;
  bool created = false;
};

ListState& state() {
  static ListState instance;
  return instance;
}

std::string ListPath() { return config::JoinPath(ListFolder(), ListFileName()); }

}  // namespace

const std::string& ListFolder() { return state().folder; }
void SetListFolder(const std::string& folder) { state().folder = folder; }
const std::string& ListFileName() { return config::settings().ListFileName; }
std::int32_t ListCapacity() { return config::settings().ListCapacity; }
bool ListCreated() { return state().created; }
void ClearListCreated() { state().created = false; }

// A line without ";" returns before `entry` is touched, which LoadList relies on to leave such a
// position alone.
bool ParseListLine(const std::string& line, CompanyEntry& entry) {
  const std::size_t semicolon = line.find(';');
  if (semicolon == std::string::npos) return false;
  // The search starts behind the semicolon, so a "|" inside the name stays part of the name.
  const std::size_t bar = line.find('|', semicolon + 1);
  entry.Name = line.substr(0, semicolon);
  if (bar == std::string::npos) {
    entry.Directory = line.substr(semicolon + 1);
    entry.TemplateDir.clear();
  } else {
    // For "AB;dir|t" the semicolon is at 2 and the bar at 6, so 6 - 2 - 1 = 3 characters give
    // "dir" and the rest "t".
    entry.Directory = line.substr(semicolon + 1, bar - semicolon - 1);
    entry.TemplateDir = line.substr(bar + 1);
  }
  return true;
}

std::string FormatListLine(const CompanyEntry& entry) {
  // The template folder does not count here: an entry that has nothing else becomes an empty line.
  // A name without a directory is still written, as "Name;".
  if (entry.IsEmpty()) return {};
  std::string line = entry.Name + ";" + entry.Directory;
  if (!entry.TemplateDir.empty()) line += "|" + entry.TemplateDir;
  return line;
}

void ApplyListRedirect() {
  if (!platform::FileExists(kRedirectName)) return;
  std::vector<std::string> lines;
  bool opened = false;
  const std::uint32_t rc = config::ReadTextLines(kRedirectName, lines, 1, &opened);
  // `opened` tells the two failures apart: a file that could not be opened falls through to the
  // quiet return below, while one that broke off during reading throws.
  if (rc != platform::kOk && opened) throw config::FileError(rc, kRedirectName);
  if (rc != platform::kOk || lines.empty()) return;
  const std::string& folder = lines.front();
  if (folder.empty() || !platform::DirectoryExists(folder)) return;
  SetListFolder(folder);
  config::paths().InstallSettingsPath = config::JoinPath(folder, "KTLGR.INI");
}

void OfferNumberedListCopy() {
  // The plain list is the source of the copy, so it is never offered as a copy of itself.
  if (ListFileName() == kPlainListName || platform::FileExists(ListPath())) return;
  static const std::string kNotFound = platform::Utf8ToCp874("ไม่พบ ");
  static const std::string kCopyFrom = platform::Utf8ToCp874(". ต้องการคัดลอกจาก ");
  if (!ui::AskYesNo(kNotFound + ListFileName() + kCopyFrom + kPlainListName + "?")) return;
  platform::files().Copy(config::JoinPath(ListFolder(), kPlainListName), ListPath(), false);
}

namespace {

// Writes the list from the default list, one entry without a name for each
// directory; true when the list file exists afterwards.
bool CreateListFromDefault() {
  std::vector<std::string> directories;
  // An unreadable default list leaves no list file, which the caller reports.
  if (config::ReadTextLines(kDefaultListName, directories) != platform::kOk) return false;
  std::vector<std::string> lines;
  // The leading ";" stands for an empty name. Without it ParseListLine would find no separator and
  // take the line for no entry.
  for (const std::string& directory : directories)
    if (!directory.empty()) lines.push_back(";" + directory);
  config::WriteTextLines(ListFileName(), lines);
  // The result of the write is not looked at; whether the file is there decides.
  return platform::FileExists(ListFileName());
}

}  // namespace

bool EnsureListFile() {
  // Everything below uses bare file names, which mean the list folder only after this change of
  // directory.
  platform::ChangeDirectory(ListFolder());
  if (platform::FileExists(ListFileName())) return true;
  if (platform::FileExists(kDefaultListName)) return CreateListFromDefault();
  const std::string fresh = ";" + config::JoinPath(platform::CurrentDirectory(), "DATAFILE");
  config::WriteTextLines(ListFileName(), {fresh});
  // Set on this path only, not for a list built from the default one. EditWhenShown needs the flag
  // because the fresh line already names a directory and so would count as a usable row.
  state().created = true;
  return platform::FileExists(ListFileName());
}

void LoadList(std::vector<CompanyEntry>& positions,
              const std::function<void(std::int32_t, const CompanyEntry&)>& on_entry) {
  const std::string name = ListPath();
  std::vector<std::string> lines;
  const std::uint32_t rc = config::ReadTextLines(name, lines);
  if (rc != platform::kOk) throw config::FileError(rc, name);
  // A negative capacity would become a huge size in the cast, so it is raised to 0 first.
  const auto capacity = static_cast<std::size_t>(std::max(ListCapacity(), 0));
  // Resizing keeps the entries already present, and this runs only after a successful read, so a
  // failed read leaves `positions` as it was.
  positions.resize(capacity);
  for (std::size_t k = 0; k < lines.size() && k < capacity; ++k) {
    if (!ParseListLine(lines[k], positions[k])) continue;
    if (on_entry) on_entry(static_cast<std::int32_t>(k + 1), positions[k]);
  }
}

void SaveList(const std::vector<CompanyEntry>& positions) {
  const auto capacity = static_cast<std::size_t>(std::max(ListCapacity(), 0));
  std::vector<std::string> lines(capacity);
  for (std::size_t k = 0; k < capacity && k < positions.size(); ++k) lines[k] = FormatListLine(positions[k]);
  const std::string name = ListPath();
  const std::uint32_t rc = config::WriteTextLines(name, lines);
  if (rc != platform::kOk) throw config::FileError(rc, name);
}

std::uint32_t OpenListInEditor() {
  std::string path = ListPath();
  // A relative path starting with "-" would read as an option of the opener.
  if (path.starts_with("-")) path = std::string(".") + platform::kSeparator + path;
  return platform::StartDetached(kDesktopOpener, {path});
}

}  // namespace company

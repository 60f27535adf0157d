/*
 * Keeps one folder as a keyed line in a small text file; reading and remembering both load the
 * lines and take the value through StoredFolder, and remembering then rewrites the file.
 */
#include "config/LastSheetFolder.h"

#include <vector>

#include "config/PathText.h"
#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "platform/files.h"

namespace config {
namespace {

constexpr std::string_view kKey = "SHEET_DIR=";

// Matches only at the start of the line and in exact case, so an indented or lower-case key counts
// as foreign and is kept.
bool IsOurLine(const std::string& line) { return line.rfind(kKey, 0) == 0; }

std::string StoredFolder(const std::vector<std::string>& lines) {
  std::string folder;
  for (const std::string& line : lines)
    if (IsOurLine(line)) folder = line.substr(kKey.size());  // the last one wins
  return folder;
}

}  // namespace

std::string LastSheetFolderFile() { return JoinPath(paths().ProfileDir, "IMPVND.CFG"); }

std::string RememberedSheetFolder() {
  if (paths().ProfileDir.empty()) return {};  // not resolved: no user settings
  std::vector<std::string> lines;
  if (ReadTextLines(LastSheetFolderFile(), lines) != platform::kOk) return {};
  const std::string folder = StoredFolder(lines);
  return !folder.empty() && platform::DirectoryExists(folder) ? folder : std::string();
}

std::uint32_t RememberSheetFolder(const std::string& folder) {
  if (folder.empty() || paths().ProfileDir.empty()) return platform::kOk;
  std::vector<std::string> lines;
  ReadTextLines(LastSheetFolderFile(), lines);  // a missing file: no lines
  if (StoredFolder(lines) == folder) return platform::kOk;
  std::vector<std::string> kept;
  // Dropping all old entries also clears duplicates: SHEET_DIR=A, X=1, SHEET_DIR=B with folder C
  // becomes X=1, SHEET_DIR=C.
  for (const std::string& line : lines)
    if (!IsOurLine(line)) kept.push_back(line);
  kept.push_back(std::string(kKey) + folder);
  return WriteTextLines(LastSheetFolderFile(), kept);
}

}  // namespace config

/*
 * Holds the result of the last selection and supplies the decisions behind the selection dialog:
 * comparing a row with the settings, proposing and checking folders, searching names and shifting
 * rows. The row functions work on the caller's vector and adjust the caller's remembered row in
 * the same call, so the two stay in step. The folder checks build on each other: the template
 * check runs the data directory check first, and that one may ask the user and create the folder.
 * Resolving a folder changes the current directory of the whole process for a moment, which
 * matters to code using relative names.
 */
#include "company/CompanySelectionRules.h"

#include <algorithm>
#include <utility>

#include "config/PathText.h"
#include "config/SettingsParse.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace company {

namespace {

struct Selection {
  std::string dir;
  std::string name;
  std::string template_dir;
};

Selection& selection() {
  static Selection instance;
  return instance;
}

// The ten characters a folder name of the suite's home platform cannot hold.
constexpr std::string_view kNotInFolderNames = "\"*/:;<>?\\|";

const std::string& InvalidDirectoryText() {
  static const std::string text = platform::Utf8ToCp874("กำหนดไดเร็คทอรี่ไม่ถูกต้อง");
  return text;
}

// Row 0 would wrap to the largest size_t value, so callers make sure that the row is at least 1.
std::size_t Index(std::int32_t row) { return static_cast<std::size_t>(row - 1); }

}  // namespace

// The references returned here point into the one shared object, so the next SetSelection or
// ClearSelection changes what they show.
const std::string& SelectedDir() { return selection().dir; }
const std::string& SelectedName() { return selection().name; }
const std::string& SelectedTemplateDir() { return selection().template_dir; }

void SetSelection(const CompanyEntry& row) {
  // The values follow the field order of Selection, directory first, while CompanyEntry starts
  // with the name. All are strings, so a mix-up would still compile.
  selection() = {row.Directory, row.Name, row.TemplateDir};
}

void ClearSelection() { selection() = {}; }

bool IsRememberedCompany(const CompanyEntry& row, const config::Settings& s) {
  return config::UpperAscii(row.Name) == config::UpperAscii(s.OPENCOMPANY_COMPANY) &&
         config::UpperAscii(row.Directory) == config::UpperAscii(s.OPENCOMPANY_DIR);
}

bool ChoiceChanged(const CompanyEntry& row, std::int32_t column_width, bool auto_select,
                   const config::Settings& s) {
  return !IsRememberedCompany(row, s) || column_width != s.OPENCOMPANY_COLPOSITION ||
         auto_select != s.OPENCOMPANY_SELECT;
}

std::string FolderNameFromCompany(std::string_view name) {
  std::string folder;
  for (char c : name)
    if (kNotInFolderNames.find(c) == std::string_view::npos) folder += c;
  return folder;
}

std::string ProposedDirectory(const std::string& base, std::string_view name) {
  return config::JoinPath(base, FolderNameFromCompany(name));
}

std::int32_t CountDirectories(const std::vector<CompanyEntry>& positions) {
  return static_cast<std::int32_t>(std::count_if(positions.begin(), positions.end(),
                                                 [](const CompanyEntry& e) { return !e.Directory.empty(); }));
}

std::string EditStartDirectory(const std::vector<CompanyEntry>& positions, std::int32_t row,
                               const std::string& current_directory) {
  // The test for row >= 1 comes first because Index wraps below it. A row outside the list is
  // treated like one without a directory.
  if (row >= 1 && Index(row) < positions.size() && !positions[Index(row)].Directory.empty())
    return positions[Index(row)].Directory;
  const std::int32_t directories = CountDirectories(positions);
  bool only_demo = false;
  if (directories == 1) {
    const auto demo = std::find_if(positions.begin(), positions.end(),
                                   [](const CompanyEntry& e) { return !e.Directory.empty(); });
    // The iterator needs no check against end(): the count of 1 guarantees a match.
    only_demo = demo->Directory.find("DATADEMO") != std::string::npos;
  }
  if (directories == 0 || only_demo) return config::JoinPath(current_directory, "DATAFILE");
  return current_directory;
}

std::string FullPathOf(const std::string& folder) {
  // Read before the change of directory, since it is the only record of where to return to.
  const std::string back = platform::CurrentDirectory();
  if (platform::ChangeDirectory(folder) != platform::kOk) return folder;
  std::string full = platform::CurrentDirectory();
  if (!back.empty()) platform::ChangeDirectory(back);
  return full.empty() ? folder : full;
}

std::string DriveRootOf(const std::string& path) { return platform::RootOfPath(path); }

std::string LastPathComponent(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == platform::kSeparator) --end;
  // The search starts at the last character kept, so trailing separators are not found. For
  // "/data/tpl//" `end` is 9, the separator is found at 5, and 3 characters from 6 give "tpl". A
  // path of separators alone has `end` 0 and gives an empty text.
  const std::size_t separator = path.rfind(platform::kSeparator, end == 0 ? 0 : end - 1);
  const std::size_t start = separator == std::string::npos || end == 0 ? 0 : separator + 1;
  return path.substr(start, end - start);
}

std::uint32_t CreateDirectoryPath(const std::string& path) {
  if (path.empty()) return platform::kPathNotFound;
  // Each prefix ending before a separator is a parent folder; the root of a
  // full path ("/", "C:\", "\\server\share\") always exists.
  const std::size_t root = std::max<std::size_t>(platform::RootOfPath(path).size(), 1);
  // For "/a/b/c" the root has length 1, so the search starts at 1 and visits "/a" and "/a/b"; the
  // full path is left to the step after the loop.
  for (std::size_t at = path.find(platform::kSeparator, root); at != std::string::npos;
       at = path.find(platform::kSeparator, at + 1)) {
    const std::string parent = path.substr(0, at);
    // A failure here is not returned at once: if a parent is really missing, creating the last
    // folder fails and supplies the error number.
    if (!platform::DirectoryExists(parent)) platform::MakeDirectory(parent);
  }
  if (!platform::DirectoryExists(path)) {
    const std::uint32_t rc = platform::MakeDirectory(path);
    if (rc != platform::kOk) return rc;
  }
  // Asks once more, so that success means the folder is really there.
  return platform::DirectoryExists(path) ? platform::kOk : platform::kPathNotFound;
}

bool ValidateDataDirectory(const std::string& folder, const std::string& base_dir) {
  if (folder.empty()) {
    ui::ShowError(InvalidDirectoryText());
    return false;
  }
  if (platform::DirectoryExists(folder)) {
    const std::string full = FullPathOf(folder);
    // The full path catches other spellings: with base "/srv/list" as the current directory, "."
    // resolves to the base and is refused, as is "/", while "/srv/list/DATAFILE" passes.
    if (full == base_dir || full == DriveRootOf(base_dir)) {
      ui::ShowError(InvalidDirectoryText());
      return false;
    }
    return true;
  }
  static const std::string kCreate = platform::Utf8ToCp874("ไม่พบไดเร็คทอรี่ที่กำหนด. ต้องการสร้างใหม่?");
  // Declining is the user's own answer, so no error box follows.
  if (!ui::AskYesNo(kCreate)) return false;
  if (CreateDirectoryPath(folder) != platform::kOk) {
    ui::ShowError(platform::Utf8ToCp874("ไม่สามารถสร้างไดเร็คทอรี่ที่กำหนดได้"));
    return false;
  }
  return true;
}

bool ValidateTemplateFolder(const std::string& folder, const std::string& base_dir) {
  // Has to come first: it creates a missing folder, and FullPathOf can resolve only a folder it
  // can enter.
  if (!ValidateDataDirectory(folder, base_dir)) return false;
  // Both the text and the folder it resolves to: a link named otherwise
  // must not lead into the suite's own template folder either.
  const auto is_default = [](const std::string& path) {
    return config::UpperAscii(LastPathComponent(path)) == "_DEFAULT";
  };
  if (is_default(folder) || is_default(FullPathOf(folder))) {
    ui::ShowError(platform::Utf8ToCp874("ไม่อนุญาตให้กำหนดชื่อ _Default"));
    return false;
  }
  return true;
}

// A ";" does no harm in a directory, because ParseListLine splits at the first one, which
// FormatListLine puts right after the name.
bool DirectoryFitsList(std::string_view directory) { return directory.find('|') == std::string_view::npos; }

std::optional<std::int32_t> FindCompanyRow(const std::vector<CompanyEntry>& positions, std::string_view text) {
  // An empty text is a prefix of every name and would otherwise find the first named row.
  if (text.empty()) return std::nullopt;
  const auto find = [&](bool at_start) -> std::optional<std::int32_t> {
    for (std::size_t k = 0; k < positions.size(); ++k) {
      if (positions[k].Name.empty()) continue;
      const std::string name = config::UpperAscii(positions[k].Name);
      // Only the name is made upper case here, so `text` must arrive in upper case; "abc" would
      // never match "ABC Co".
      const bool match = at_start ? name.starts_with(text) : name.find(text) != std::string::npos;
      if (match) return static_cast<std::int32_t>(k + 1);
    }
    return std::nullopt;
  };
  // Two full passes let a later beginning win over an earlier match inside a name: with "Big ABC"
  // in row 1 and "ABC Co" in row 2, "ABC" finds row 2.
  if (auto row = find(true)) return row;
  return find(false);
}

void InsertEmptyRow(std::vector<CompanyEntry>& positions, std::int32_t row, std::int32_t& remembered) {
  const std::size_t at = Index(row);
  // Moving from the back keeps the overlapping ranges from overwriting each other. With 4 rows and
  // `row` 2, row 3 goes to 4, then 2 to 3, and the old row 4 is lost.
  std::move_backward(positions.begin() + at, positions.end() - 1, positions.end());
  positions[at] = CompanyEntry{};
  // A remembered row of 0 is below every valid row and stays 0. Inserting at row 2 of 4 turns 3
  // into 4, and 4 into 0.
  if (remembered >= row) {
    // The remembered company on the last row falls off the list.
    remembered = remembered < static_cast<std::int32_t>(positions.size()) ? remembered + 1 : 0;
  }
}

void DeleteRow(std::vector<CompanyEntry>& positions, std::int32_t row, std::int32_t& remembered) {
  const std::size_t at = Index(row);
  std::move(positions.begin() + at + 1, positions.end(), positions.begin() + at);
  // After the shift the last element has been moved from, or is the deleted row itself, so it is
  // reset explicitly.
  positions.back() = CompanyEntry{};
  if (remembered == row) {
    remembered = 0;
  } else if (remembered > row) {
    // The company moved up with its row: deleting row 2 turns a remembered 3 into 2.
    --remembered;
  }
}

std::int32_t MoveRow(std::vector<CompanyEntry>& positions, std::int32_t row, int direction,
                     std::int32_t& remembered) {
  const std::int32_t other = row + direction;
  if (other < 1 || other > static_cast<std::int32_t>(positions.size())) return row;
  std::swap(positions[Index(row)], positions[Index(other)]);
  if (remembered == row) {
    remembered = other;
  } else if (remembered == other) {
    remembered = row;
  }
  return other;
}

bool TypedCharacterStartsSearch(bool grid_has_focus) { return grid_has_focus; }

bool TemplateItemChecked(const CompanyEntry& row) { return !row.TemplateDir.empty(); }

}  // namespace company

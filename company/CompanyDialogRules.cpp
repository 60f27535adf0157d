/*
 * Supplies the selection dialog's command table and decides what the edit, search and template
 * dialogs accept. The edit rules carry state between calls: Show sets the base folder and whether
 * the directory is derived from the name, NameEntered renews that link, and DirectoryFollowsName
 * and Save read it or the base folder. Show must therefore come first.
 */
#include "company/CompanyDialogRules.h"

#include <cstring>

#include "company/CompanySelectionRules.h"
#include "config/PathText.h"
#include "config/SettingsParse.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace company {

namespace {

// A full path keeps its text; a relative one is made full against `base`.
std::string FullAgainst(const std::string& base, const std::string& path) {
  if (!platform::RootOfPath(path).empty()) return path;
  return config::JoinPath(base, path);
}

}  // namespace

const std::vector<CompanyMenuItem>& CompanyMenuItems() {
  using K = CompanyKey;
  using C = CompanyCommand;
  // Built once, on the first call, so references and item pointers stay valid afterwards. The
  // flags after a key are Ctrl, then Shift: {K::Up, true} is Ctrl+Up, while plain F5 edits and
  // Ctrl+Shift+F5 opens the list file.
  static const std::vector<CompanyMenuItem> items = {
      {"N9", "เลือก", {K::Enter}, C::Select, false, false},
      {"F101", "F10", {K::F10}, C::Select, true, false},
      {"ESC1", "ESC", {K::Escape}, C::Close, true, false},
      {"N5", "แก้ไข...", {K::F5}, C::Edit, false, true},
      {"N3", "แทรก", {K::Insert}, C::Insert, false, true},
      {"N2", "ลบ...", {K::Delete}, C::Delete, false, false},
      {"N1", "เลื่อนขึ้น", {K::Up, true}, C::MoveUp, false, true},
      {"N7", "เลื่อนลง", {K::Down, true}, C::MoveDown, false, false},
      {"N11", "ค้นหา...", {K::F8}, C::Search, false, true},
      {"ReportTemplate1", "Custom Report Template...", {K::F9}, C::ReportTemplate, false, true},
      {"USERDRVINI1", "แก้ไข USERDRV.INI", {K::F5, true, true}, C::OpenListFile, true, false},
  };
  return items;
}

const CompanyMenuItem* FindCompanyMenuItem(const char* object_name) {
  for (const CompanyMenuItem& item : CompanyMenuItems())
    if (std::strcmp(item.object_name, object_name) == 0) return &item;
  return nullptr;
}

// -- the edit dialog ------------------------------------------------------------

CompanyEditRules::Fields CompanyEditRules::Show(const std::string& base_dir, const std::string& directory) {
  base_dir_ = base_dir;
  // The comparison is textual: with base "/srv/co", the directory "/srv/co" starts an empty,
  // disabled field, while "/srv/co/a" is shown as it is and never follows the name.
  dir_from_name_ = dir_follows_name_ = (directory == base_dir_);
  if (dir_from_name_) return {std::string(), false, false};
  return {directory, true, false};
}

void CompanyEditRules::NameEntered(const std::string& name, const std::string& directory) {
  // Back in the name field: the directory follows the name only while it
  // still holds the proposal.
  if (dir_from_name_ && !name.empty()) dir_follows_name_ = (directory == ProposedDirectory(base_dir_, name));
}

// Hand edits go unnoticed here; NameEntered has to detect them beforehand. On false, `directory`
// keeps its text.
bool CompanyEditRules::DirectoryFollowsName(const std::string& name, std::string& directory) const {
  if (!dir_from_name_ || !dir_follows_name_) return false;
  directory = ProposedDirectory(base_dir_, name);
  return true;
}

CompanyEditRules::SaveOutcome CompanyEditRules::Save(const std::string& name, std::string& directory) const {
  if (name.find(';') != std::string::npos) {
    ui::ShowError(platform::Utf8ToCp874("ชื่อกิจการต้องไม่มีเครื่องหมาย \";\""));
    return SaveOutcome::FocusName;
  }
  if (!DirectoryFitsList(directory)) {
    ui::ShowError(platform::Utf8ToCp874("ไดเร็คทอรี่ต้องไม่มีเครื่องหมาย \"|\""));
    return SaveOutcome::FocusDirectory;
  }
  if (!ValidateDataDirectory(directory, base_dir_)) return SaveOutcome::FocusDirectory;
  // Made full only after the checks, which judge the text as entered.
  directory = FullAgainst(base_dir_, directory);
  return SaveOutcome::Accepted;
}

// -- the search box -------------------------------------------------------------

std::string SearchTextFromField(const std::string& field) { return config::UpperAscii(field); }

// Zero needs its own case, since std::string(1, 0) would hold one NUL character instead of being
// empty.
std::string SearchFieldStart(char first_char) { return first_char == 0 ? std::string() : std::string(1, first_char); }

// -- the report-template dialog ---------------------------------------------

bool TemplateDialogRules::Accept(bool own_folder, std::string& folder) const {
  // With the default choice `folder` is neither checked nor changed.
  if (!own_folder) return true;
  if (!ValidateTemplateFolder(folder, base_dir_)) return false;
  folder = FullAgainst(base_dir_, folder);
  return true;
}

}  // namespace company

/*
 * Carries out the actions of the company selection on a vector of rows, a current row and a
 * remembered row. Load fills these from the settings and the list file; the row actions then
 * change them through the functions of the selection rules and set a modified flag, which
 * SaveIfModified checks at closing. Select takes a second path: it copies the current row into the
 * settings and into the process-wide selection that the caller reads afterwards. The current row
 * is kept between 1 and the row count throughout, and the code indexes the rows on that basis.
 */
#include "company/CompanySelectionModel.h"

#include <algorithm>
#include <exception>

#include "company/CompanyChoice.h"
#include "company/CompanySelectionRules.h"
#include "config/MyConfig.h"
#include "config/PathText.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace company {

namespace {

// The current row is put on top only when at least this many rows follow it.
constexpr std::int32_t kRowsBelowTop = 6;

std::string Thai(const char* utf8) { return platform::Utf8ToCp874(utf8); }

const std::string& DirectoryMissingText() {
  static const std::string text = Thai("ไม่พบไดเร็คทอรี่ หรือกำหนดไม่ถูกต้อง");
  return text;
}

// Checks that `directory` exists with the hourglass shown; reports a
// missing one.
bool DirectoryThere(const std::string& directory, const std::function<void(bool)>& busy) {
  // `busy` may be an empty function, and calling one would throw. The hourglass is taken off again
  // before the error box opens.
  if (busy) busy(true);
  const bool there = platform::DirectoryExists(directory);
  if (busy) busy(false);
  if (!there) ui::ShowError(DirectoryMissingText());
  return there;
}

}  // namespace

void Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const ui::OperationEnded&) {
    // The failure was reported before the operation was ended.
  } catch (const std::exception& error) {
    // The exception text is converted because the message boxes here are given code page 874 text.
    ui::ShowError(platform::Utf8ToCp874(error.what()));
  }
}

std::string SelectionCaption() {
  std::string caption = "Select Directory";
  // Exactly 100 positions still give the short caption.
  if (ListCapacity() > 100) caption += " (" + ListFileName() + ")";
  return caption;
}

bool StartsSearch(unsigned char typed) { return typed >= 32 && typed != 127 && typed <= 254; }

std::string CleanFieldText(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return text;
}

// At least one row is made even for a capacity of 0 or less, because Row and SetCurrentRow clamp
// to 1..RowCount, which needs an upper bound of at least 1.
CompanySelectionModel::CompanySelectionModel()
    : rows_(static_cast<std::size_t>(std::max(ListCapacity(), 1))) {}

// A row outside the list gives the nearest one: with 5 rows, 0 reads row 1 and 9 reads row 5.
const CompanyEntry& CompanySelectionModel::Row(std::int32_t row) const {
  return rows_[static_cast<std::size_t>(std::clamp(row, 1, RowCount()) - 1)];
}

void CompanySelectionModel::SetCurrentRow(std::int32_t row) { current_ = std::clamp(row, 1, RowCount()); }

bool CompanySelectionModel::Load() {
  rows_with_directory_ = 0;
  if (!platform::FileExists(ListFileName())) return false;
  // The settings come before the list because LoadList takes its capacity from them and the
  // callback compares each entry with the remembered company in them.
  config::ReadSettings();
  const config::Settings& s = config::settings();
  // Both rows are gathered in locals and stored after the load, so a list that cannot be read
  // leaves the members alone.
  std::int32_t remembered = 0;
  std::int32_t current = current_;
  LoadList(rows_, [&](std::int32_t position, const CompanyEntry& entry) {
    // A later match wins.
    if (IsRememberedCompany(entry, s)) remembered = current = position;
    if (!entry.Directory.empty()) ++rows_with_directory_;
  });
  // The list size follows the settings just read.
  if (rows_.empty()) rows_.resize(1);
  remembered_ = remembered;
  // The clamp matters when the list got shorter: current row 40 becomes 20 if only 20 positions
  // are left.
  SetCurrentRow(current);
  return true;
}

bool CompanySelectionModel::AutoSelectTicked() const {
  return remembered_ != 0 && config::settings().OPENCOMPANY_SELECT;
}

bool CompanySelectionModel::EditWhenShown() const { return rows_with_directory_ == 0 || ListCreated(); }

bool CompanySelectionModel::PlaceCurrentOnTop(std::int32_t top_row) const {
  const std::int32_t row_count = RowCount() + 1;  // with the header row
  // With 20 rows `row_count` is 21: row 14 passes (14 + 6 = 20), row 15 does not (21), so six rows
  // must follow.
  return current_ != 1 && top_row != 1 && current_ + kRowsBelowTop < row_count;
}

// Sets the selection only; unlike Select it leaves the settings and the modified flag alone.
bool CompanySelectionModel::AutoSelect(const std::function<void(bool)>& busy) {
  if (!DirectoryThere(Current().Directory, busy)) return false;
  SetSelection(Current());
  return true;
}

CompanySelectionModel::SelectOutcome CompanySelectionModel::Select(std::int32_t column_width, bool auto_select,
                                                                   const std::function<void(bool)>& busy) {
  const CompanyEntry& row = Current();
  if (row.Directory.empty())
    return ui::AskYesNo(Thai("ยังไม่ได้กำหนด. ต้องการสร้างใหม่?")) ? SelectOutcome::Edit : SelectOutcome::Stay;
  if (!DirectoryThere(row.Directory, busy)) return SelectOutcome::Stay;
  if (busy) busy(true);
  config::Settings& s = config::settings();
  // Has to be worked out before the assignments below, which make the settings equal to the choice
  // and would hide any change.
  const bool changed = ChoiceChanged(row, column_width, auto_select, s);
  s.OPENCOMPANY_SELECT = auto_select;
  s.OPENCOMPANY_DIR = row.Directory;
  s.OPENCOMPANY_COMPANY = row.Name;
  s.OPENCOMPANY_COLPOSITION = column_width;
  SetSelection(row);
  // A choice that cannot be remembered is reported; the company is still chosen.
  if (changed) Guarded([] { StoreCompanyChoice(); });
  // Choosing a row other than the remembered one also marks the list for writing; with nothing
  // remembered (0) that is any row.
  if (current_ != remembered_) modified_ = true;
  if (busy) busy(false);
  return SelectOutcome::Chosen;
}

std::string CompanySelectionModel::EditDirectory(const std::string& current_directory) const {
  return EditStartDirectory(rows_, current_, current_directory);
}

void CompanySelectionModel::ApplyEdit(const std::string& name, const std::string& directory) {
  CompanyEntry& row = rows_[static_cast<std::size_t>(current_ - 1)];
  row.Name = name;
  row.Directory = directory;
  modified_ = true;
}

void CompanySelectionModel::Insert() {
  // `current_` keeps its number and so now names the new empty row, while `remembered_` is passed
  // by reference to follow its company.
  InsertEmptyRow(rows_, current_, remembered_);
  modified_ = true;
}

bool CompanySelectionModel::Delete() {
  if (!Current().IsEmpty() && !ui::AskYesNo(Thai("คุณต้องการลบ?"))) return false;
  DeleteRow(rows_, current_, remembered_);
  modified_ = true;
  return true;
}

std::int32_t CompanySelectionModel::Move(int direction) {
  const std::int32_t before = current_;
  current_ = MoveRow(rows_, current_, direction, remembered_);
  // Even when nothing moved: the list is written back at close.
  modified_ = true;
  return before;
}

std::optional<std::int32_t> CompanySelectionModel::Search(const std::string& text) {
  const std::optional<std::int32_t> found = FindCompanyRow(rows_, text);
  if (found) current_ = *found;
  return found;
}

std::string CompanySelectionModel::TemplateFolder() const {
  return TemplateOwnFolder() ? Current().TemplateDir : config::JoinPath(ListFolder(), "Template");
}

void CompanySelectionModel::ApplyTemplate(bool default_chosen, const std::string& folder) {
  // The default is stored as an empty text, which makes FormatListLine leave out the "|" part.
  rows_[static_cast<std::size_t>(current_ - 1)].TemplateDir = default_chosen ? std::string() : folder;
  modified_ = true;
}

MenuState CompanySelectionModel::Menu() const {
  const CompanyEntry& row = Current();
  return {!row.Directory.empty(), !row.Directory.empty(), TemplateItemChecked(row),
          row.IsEmpty() ? Thai("ลบ") : Thai("ลบ...")};
}

void CompanySelectionModel::SaveIfModified() const {
  // The flag stays set after writing, so a second call writes the file again unless
  // SetListModified(false) comes between.
  if (modified_) company::SaveList(rows_);
}

void CompanySelectionModel::StoreColumnWidth(std::int32_t column_width) {
  config::Settings& s = config::settings();
  // After a successful Select the width is already in the settings, so the same width at closing
  // causes no further write.
  if (column_width == s.OPENCOMPANY_COLPOSITION) return;
  s.OPENCOMPANY_COLPOSITION = column_width;
  StoreCompanyChoice();
}

}  // namespace company

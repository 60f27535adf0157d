// The rules of the company selection that need no window: the result of a
// selection, the directory proposed for a company, the checks of a data or
// report-template folder, the name search and the positional row moves of the
// list.
//
// Rows are numbered as the list positions: row k (from 1) is position k,
// element k - 1 of a positions vector. Texts are code page 874 bytes.
// Used from the window thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "company/CompanyList.h"
#include "config/MyConfig.h"

namespace company {

// -- the result of the last selection (process-wide, read by the caller) -----

const std::string& SelectedDir();
const std::string& SelectedName();
const std::string& SelectedTemplateDir();
// The three results from one row.
void SetSelection(const CompanyEntry& row);
void ClearSelection();

// -- the remembered choice -------------------------------------------------------

// The row is the company remembered in the settings: name and directory equal
// OPENCOMPANY_COMPANY and OPENCOMPANY_DIR after ASCII letters are made upper case.
bool IsRememberedCompany(const CompanyEntry& row, const config::Settings& s);

// Selecting `row` with the name column `column_width` wide and the automatic
// choice `auto_select` changes what the settings remember.
bool ChoiceChanged(const CompanyEntry& row, std::int32_t column_width, bool auto_select,
                   const config::Settings& s);

// -- directories -----------------------------------------------------------------

// The folder name made from a company name: every one of " * / : ; < > ? \ |
// removed, everything else (blanks and Thai letters included) kept in order.
std::string FolderNameFromCompany(std::string_view name);

// `base` + separator + FolderNameFromCompany(`name`).
std::string ProposedDirectory(const std::string& base, std::string_view name);

// Number of positions whose directory is not empty.
std::int32_t CountDirectories(const std::vector<CompanyEntry>& positions);

// The directory the edit dialog starts with for `row`: the row's directory
// when it has one; else `current_directory` + "/DATAFILE" when the list holds
// no directory at all, or exactly one that contains "DATADEMO" (the
// demonstration company, case-sensitive); else `current_directory` itself,
// which makes the edit dialog propose the directory from the name.
std::string EditStartDirectory(const std::vector<CompanyEntry>& positions, std::int32_t row,
                               const std::string& current_directory);

// The folder as the system resolves it: changes into it, reads the current
// directory and changes back. The text itself when it cannot be entered.
std::string FullPathOf(const std::string& folder);

// The drive root of a full path ("/" on Linux, "C:\" or "\\server\share\" on
// Windows); empty for a relative one.
std::string DriveRootOf(const std::string& path);

// The last component of a path, trailing separators ignored.
std::string LastPathComponent(const std::string& path);

// Creates `path` with every missing parent folder. Returns 0 when it exists
// as a folder afterwards, else a Windows error number.
std::uint32_t CreateDirectoryPath(const std::string& path);

// A data directory as the edit dialog accepts it, judged against `base_dir`
// (the list folder, current while the dialog is shown):
//   - an empty text, the base folder itself or its drive root (compared as
//     full paths, exact text) is refused with "กำหนดไดเร็คทอรี่ไม่ถูกต้อง";
//   - a folder that does not exist is offered for creation with its parents
//     ("ไม่พบไดเร็คทอรี่ที่กำหนด. ต้องการสร้างใหม่?"); a failed creation
//     shows "ไม่สามารถสร้างไดเร็คทอรี่ที่กำหนดได้".
// True when the folder exists (or was created) and was not refused.
bool ValidateDataDirectory(const std::string& folder, const std::string& base_dir);

// ValidateDataDirectory, and the folder's last component must not be
// "_DEFAULT" in any mix of cases (the suite's own template folder):
// "ไม่อนุญาตให้กำหนดชื่อ _Default". A folder created on the way stays.
bool ValidateTemplateFolder(const std::string& folder, const std::string& base_dir);

// A directory the list file can hold: no "|" (it would end the directory
// when the list is read back).
bool DirectoryFitsList(std::string_view directory);

// -- search ---------------------------------------------------------------------------

// The first row whose name, with ASCII letters made upper case, begins with
// `text`; else the first whose name contains it; rows with an empty name are
// skipped. nullopt when none matches or `text` is empty.
// A printable character typed in the dialog starts the name search only
// while the grid has the focus: elsewhere the focused control takes it (Space
// ticks the check box, a letter may press a button's accelerator).
bool TypedCharacterStartsSearch(bool grid_has_focus);

// The report-template item of the context menu shows a check mark when the
// row has a template folder, and no empty check square when it has none.
bool TemplateItemChecked(const CompanyEntry& row);

std::optional<std::int32_t> FindCompanyRow(const std::vector<CompanyEntry>& positions, std::string_view text);

// -- row moves --------------------------------------------------------------------
// `remembered` is the row of the remembered company (0: not in the list); it
// follows its company through every move and becomes 0 when it is deleted.

// Rows from `row` on move one down (the last row's content is lost); `row`
// becomes empty. REQUIRES: 1 <= row <= positions.size().
void InsertEmptyRow(std::vector<CompanyEntry>& positions, std::int32_t row, std::int32_t& remembered);

// Rows below `row` move one up; the last row becomes empty.
// REQUIRES: 1 <= row <= positions.size().
void DeleteRow(std::vector<CompanyEntry>& positions, std::int32_t row, std::int32_t& remembered);

// Swaps `row` with its neighbour `direction` (-1 up, +1 down) rows away.
// Returns the neighbour's row, or `row` when there is none (row 1 up, the
// last row down), in which case nothing changes.
std::int32_t MoveRow(std::vector<CompanyEntry>& positions, std::int32_t row, int direction,
                     std::int32_t& remembered);

}  // namespace company

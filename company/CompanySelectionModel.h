// What the company selection dialog decides, without any window: the list
// positions shown in the grid, the current row, the remembered company, when
// the list must be written back, and what each action (select, edit, insert,
// delete, move, search, report-template folder) does to them. The dialog of
// each window toolkit holds one model, shows its rows, forwards the user's
// actions to it and runs the sub-dialogs the model asks for.
//
// Rows are list positions, numbered from 1 (see CompanySelectionRules.h).
// The model always holds at least one row, and its current row is one of
// them. Texts are code page 874 bytes. Used from the window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "company/CompanyList.h"

namespace company {

// Runs an event handler of a company dialog. A file that cannot be written
// or read (a settings or list file) is reported as the application's general
// error and the dialog goes on; an ended operation has been reported already.
// Nothing may leave a handler into a window toolkit's event loop.
void Guarded(const std::function<void()>& handler);

// The dialog's caption: "Select Directory", naming the list file when the
// list holds more than 100 positions.
std::string SelectionCaption();

// A typed character (code page 874 byte) that may start the name search:
// 32 to 254 except DEL.
bool StartsSearch(unsigned char typed);

// The text of an entry field as program text: control characters (pasted
// line breaks) become blanks, so that a list line stays one line.
std::string CleanFieldText(std::string text);

// What the context menu shows for the current row.
struct MenuState {
  bool select_enabled;    // "เลือก"
  bool template_enabled;  // "Custom Report Template..."
  bool template_checked;  // check mark on the template item
  std::string delete_caption;  // "ลบ..." or "ลบ" (code page 874)
};

class CompanySelectionModel {
 public:
  // The list positions of a dialog just created: ListCapacity empty rows,
  // row 1 current, nothing remembered, nothing modified.
  CompanySelectionModel();

  const std::vector<CompanyEntry>& Rows() const { return rows_; }
  std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }
  const CompanyEntry& Row(std::int32_t row) const;
  const CompanyEntry& Current() const { return Row(current_); }

  std::int32_t CurrentRow() const { return current_; }
  // Clamped to the rows.
  void SetCurrentRow(std::int32_t row);
  // Row of the remembered company, 0 when it is not in the list; drawn bold.
  std::int32_t RememberedRow() const { return remembered_; }
  // Loaded positions with a directory.
  std::int32_t RowsWithDirectory() const { return rows_with_directory_; }
  // The list is saved when the dialog closes.
  bool ListModified() const { return modified_; }
  void SetListModified(bool modified) { modified_ = modified; }

  // -- loading -------------------------------------------------------------------

  // Loads the list file of the current directory (the list folder) when it
  // exists: reads the settings, lays the lines onto the rows (as many as
  // ListCapacity now says), finds the remembered company (a later match
  // wins) and makes it current. False when there is no list file: nothing
  // changes then but RowsWithDirectory, which becomes 0. Throws
  // config::FileError when the list cannot be read.
  bool Load();
  // The automatic-choice check box after a load: ticked exactly when the
  // remembered company is in the list and the settings choose it.
  bool AutoSelectTicked() const;
  // After showing loaded the list: nothing to choose from, or a list just
  // created; the dialog then opens the edit dialog on row 1 at once.
  bool EditWhenShown() const;
  // The select button (and the menu's select item) acts on the current row.
  bool SelectEnabled() const { return !Current().Directory.empty(); }
  // The current row is put on top of the grid once it is shown when it is
  // not row 1, the grid has been scrolled to make it visible, and at least
  // 6 rows follow it.
  bool PlaceCurrentOnTop(std::int32_t top_row) const;

  // -- the actions -------------------------------------------------------------

  // The automatic choice, without a dialog: true when the current row's
  // directory exists (else "ไม่พบไดเร็คทอรี่ หรือกำหนดไม่ถูกต้อง"), which
  // sets the selection. `busy` shows the hourglass while the folder is
  // checked.
  bool AutoSelect(const std::function<void(bool)>& busy);

  enum class SelectOutcome {
    Edit,    // the row has no directory and the user wants one: run the edit action
    Stay,    // nothing chosen; the dialog stays
    Chosen,  // the selection is set; close the dialog with success
  };
  // Select on the current row with the name column `column_width` wide and
  // the check box `auto_select`: checks the directory, remembers the choice
  // in the settings (writing the user settings file when it changed) and
  // sets the selection.
  SelectOutcome Select(std::int32_t column_width, bool auto_select, const std::function<void(bool)>& busy);

  // What the edit dialog starts with for the current row: its name and
  // EditStartDirectory against `current_directory`.
  std::string EditName() const { return Current().Name; }
  std::string EditDirectory(const std::string& current_directory) const;
  // The edit dialog ended with OK: the current row takes its two values (the
  // template folder stays).
  void ApplyEdit(const std::string& name, const std::string& directory);

  // The current row becomes empty, the rows from it on move down one.
  void Insert();
  // Deletes the current row, asking "คุณต้องการลบ?" first when it holds a
  // name or a directory. False when the user said no.
  bool Delete();
  // Swaps the current row with its neighbour (-1 up, +1 down), which becomes
  // current. Returns the row that was current before.
  std::int32_t Move(int direction);
  // The search box returned `text` (already upper case): the found row
  // becomes current. nullopt (nothing changes) when none matches.
  std::optional<std::int32_t> Search(const std::string& text);

  // What the template dialog starts with for the current row: its own folder
  // when it has one, else the default choice showing ListFolder + "Template".
  bool TemplateOwnFolder() const { return !Current().TemplateDir.empty(); }
  std::string TemplateFolder() const;
  // The template dialog ended with OK.
  void ApplyTemplate(bool default_chosen, const std::string& folder);

  MenuState Menu() const;

  // -- closing -----------------------------------------------------------------

  // Writes the list file back when the list was modified. Throws
  // config::FileError.
  void SaveIfModified() const;
  // Remembers the name column's width in the user settings when it differs
  // from the remembered one. Throws config::FileError.
  void StoreColumnWidth(std::int32_t column_width);

 private:
  std::vector<CompanyEntry> rows_;
  std::int32_t current_ = 1;
  std::int32_t remembered_ = 0;
  std::int32_t rows_with_directory_ = 0;
  bool modified_ = false;
};

}  // namespace company

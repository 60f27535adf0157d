// What the company selection's dialogs decide, without any window: the keys
// and context-menu items of the selection dialog, and the behaviour of the
// edit dialog, the search box and the report-template dialog. Each window
// toolkit builds its controls from these and forwards the user's actions.
//
// Texts are code page 874 bytes unless named UTF-8. Used from the window
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace company {

// At most this many characters in a company name or a search text.
constexpr int kCompanyNameLength = 50;

// -- the selection dialog's keys and context menu --------------------------------

enum class CompanyCommand {
  Select,          // the current row
  Close,           // without a selection
  Edit,            // the current row
  Insert,          // an empty row
  Delete,          // the current row
  MoveUp,
  MoveDown,
  Search,          // with an empty search text
  ReportTemplate,  // of the current row
  OpenListFile,    // in the system's editor
};

enum class CompanyKey { Enter, F10, Escape, F5, Insert, Delete, Up, Down, F8, F9 };

struct CompanyShortcut {
  CompanyKey key;
  bool ctrl = false;
  bool shift = false;
};

// One item of the grid's context menu. A hidden item is not shown, but its
// key acts while the grid has the focus. "Enter" stands for both Enter keys.
struct CompanyMenuItem {
  const char* object_name;
  const char* caption_utf8;
  CompanyShortcut shortcut;
  CompanyCommand command;
  bool hidden;
  bool separator_before;
};

// The items in menu order: select (the default item), F10, Esc, edit,
// insert, delete, move up and down, search, report template, the list file.
const std::vector<CompanyMenuItem>& CompanyMenuItems();

// The item of the menu with `object_name`, or nullptr.
const CompanyMenuItem* FindCompanyMenuItem(const char* object_name);

// -- the edit dialog ------------------------------------------------------------

// The state of one edit dialog, from its showing to its close.
//
// Opened with the base folder itself as directory (a new company), the
// dialog proposes the directory from the name: base folder + separator +
// FolderNameFromCompany(name), updated while the name is typed, until the
// user changes the directory by hand. The save button is disabled until the
// name is changed; F10 saves at once in any case.
class CompanyEditRules {
 public:
  struct Fields {
    std::string directory;  // the directory field's text
    bool directory_enabled;
    bool save_enabled;
  };
  // Showing, with the current directory `base_dir` and the prefilled
  // `directory`.
  Fields Show(const std::string& base_dir, const std::string& directory);
  // The name field gets the focus, holding `name`, with `directory` in the
  // directory field.
  void NameEntered(const std::string& name, const std::string& directory);
  // The user changed the name: the directory field's new text, when it still
  // follows the name. The directory field and the save button are enabled
  // afterwards in any case.
  bool DirectoryFollowsName(const std::string& name, std::string& directory) const;

  enum class SaveOutcome { Accepted, FocusName, FocusDirectory };
  // Save (button, F10) with the fields' texts: refuses a name with ";", a
  // directory with "|" and a directory ValidateDataDirectory refuses, each
  // reported; else Accepted, with a relative `directory` made full against
  // the base folder (the list is read by programs started elsewhere).
  SaveOutcome Save(const std::string& name, std::string& directory) const;

  const std::string& BaseDir() const { return base_dir_; }

 private:
  std::string base_dir_;
  bool dir_from_name_ = false;
  bool dir_follows_name_ = false;
};

// -- the search box -------------------------------------------------------------

// The search text the box returns after Enter: the field's text with ASCII
// letters made upper case (Esc and the close box return an empty one).
std::string SearchTextFromField(const std::string& field);

// The field's text when the box shows: the typed character, or nothing for 0.
std::string SearchFieldStart(char first_char);

// -- the report-template dialog ---------------------------------------------

class TemplateDialogRules {
 public:
  // Showing, with the current directory `base_dir`.
  void Show(const std::string& base_dir) { base_dir_ = base_dir; }
  // The folder field is editable exactly with the own-folder choice.
  static bool FolderEnabled(bool own_folder) { return own_folder; }
  // The focus when the dialog shows: the folder field with the own-folder
  // choice, else the selected radio button.
  static bool FocusOnFolder(bool own_folder) { return own_folder; }
  // OK (button, F10): always with the default choice; with the own folder
  // only when ValidateTemplateFolder passes (it reports why not), a relative
  // `folder` made full against the base folder.
  bool Accept(bool own_folder, std::string& folder) const;

 private:
  std::string base_dir_;
};

}  // namespace company

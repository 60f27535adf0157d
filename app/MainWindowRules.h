// The main window's decisions, kept apart from the toolkit so that every
// window program of the suite makes the same ones: what Enter does where the
// focus is, and how a path typed into the file field is taken.
//
// Enter (and Ctrl+Enter) by the control that has the focus:
//
//   focus             Enter                                   Ctrl+Enter
//   file field        edited since the last load: load the    choose a sheet
//                     typed path; else "Import" when enabled    ("..." button)
//   "..." button      choose a sheet                          choose a sheet
//   "Import"          import (when enabled)                   import
//   "Exit"            exit                                    exit
//   anything else     nothing                                 nothing
//
// Editing the file field disables "Import" until the typed path has been
// loaded: the sheet imported is always the sheet shown.
#pragma once

#include <optional>
#include <string>

#include "app/SheetLoading.h"

namespace app {

enum class MainWindowFocus { kFileField, kEllipsisButton, kImportButton, kExitButton, kOther };

enum class EnterAction { kNothing, kChooseSheet, kLoadTypedPath, kImport, kExit };

struct MainWindowState {
  MainWindowFocus focus = MainWindowFocus::kOther;
  bool field_edited = false;    // the file field was typed into since the last load
  bool import_enabled = false;  // "Import" is enabled
};

EnterAction EnterKeyAction(const MainWindowState& state, bool ctrl);

// The path typed into the file field, trimmed of spaces and of the double
// quotes a copied path carries, made absolute against `current_directory`
// when it is relative, and normalised (code page 874).
std::string TypedSheetPath(const std::string& typed, const std::string& current_directory);

// `path` as it is shown: its "." and ".." parts resolved by the text alone
// (a ".." above the root stays at the root), repeated separators made one.
// The root is kept as it stands: "/", "C:\" or "\\server\share\". On
// Windows "/" separates too; the parts are joined with "\", or with "/" when
// the path holds no "\". A relative path keeps its leading "..".
std::string NormalisedPath(const std::string& path);

// Why a typed path cannot be loaded (a Thai line for under "Can not load
// file."), or nothing when it names an existing file.
std::optional<std::string> TypedPathProblem(const std::string& path);

// What the window does after a sheet was loaded (or refused), by the load's
// outcome; a refused or unreadable sheet's message is shown in an error box
// first:
//   accepted    "Import" enabled, the focus on it
//   refused     "Import" disabled, the file field emptied, the focus in it
//   unreadable  "Import" disabled (the grid was cleared: nothing to import),
//               the path kept in the file field and the focus in it, where
//               Enter loads it again (a sheet held open by a spreadsheet
//               program: closed there, Enter tries again)
// The focus never stays on "Exit" after a load's error box, where the next
// Enter would end the program.
struct AfterSheetLoad {
  bool import_enabled = false;
  bool clear_field = false;
  bool reload_by_enter = false;  // Enter in the file field loads its path again
  enum class Focus { kUnchanged, kImportButton, kFileField } focus = Focus::kUnchanged;
};
AfterSheetLoad AfterLoading(SheetLoadResult::Kind kind);

// The folder the file dialog opens in: that of the sheet chosen last in this
// session (`last_sheet`, a full path), or empty (the dialog's own choice)
// before any.
std::string SheetDialogFolder(const std::string& last_sheet);

}  // namespace app

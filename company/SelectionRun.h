// How a company dialog runs one selection, whatever toolkit shows it:
//   1. the last result is cleared;
//   2. the automatic choice is tried (the list file made or read, the rows
//      shown, the remembered company picked when the user asked for that);
//      a failure there (a list that cannot be read) is shown and ends the
//      selection with nothing chosen;
//   3. the current directory is the one noted at the start again, whatever
//      step 2 did;
//   4. without an automatic choice the dialog is shown;
// and a company counts as chosen only with a data directory.
#pragma once

#include <functional>

namespace company {

struct SelectionSteps {
  std::function<bool()> try_auto_select;  // true: a company was chosen without the dialog
  std::function<bool()> run_dialog;       // true: the user chose a company in the dialog
};

// True when a company was chosen; its results are then in SelectedDir() ...
// (company/CompanySelectionRules.h).
bool RunSelection(const SelectionSteps& steps);

}  // namespace company

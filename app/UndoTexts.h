// What the undo of an import tells (app/ImportUndo.h), in Thai or English:
// the same lines for the command line and the window program's box.
#pragma once

#include <string>
#include <vector>

#include "app/ImportUndo.h"
#include "ui/CommandLineTexts.h"

namespace app {

// One line per vendor of the record (UTF-8): taken back, or (`predicted`)
// that would be taken back.
std::vector<std::string> UndoVendorLines(const UndoOutcome& outcome, bool predicted, ui::cli::Language language);

// The line that tells the outcome (UTF-8), and for a refusal because
// something changed since the import a second line: the vendors must then be
// removed in the accounting program. `company_dir` as the user named it.
std::vector<std::string> UndoResultLines(const UndoOutcome& outcome, const std::string& company_dir,
                                         ui::cli::Language language);

}  // namespace app

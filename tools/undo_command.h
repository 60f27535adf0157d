// impvnd-cli undo [--dry-run] COMPANY_DIR UNDO_FILE [--yes]: takes back the
// import that left UNDO_FILE (app/ImportUndo.h) and prints every vendor it
// removes.
#pragma once

#include <string>
#include <vector>

namespace tools {

// `args` are the command's arguments after "undo" (code page 874). Returns
// the CLI's exit code: 0 done (or, with --dry-run, it could be done), 1
// usage, 2 company directory unusable, 3 refused or failed, 4 answered No.
int RunUndoCommand(const std::vector<std::string>& args);

}  // namespace tools

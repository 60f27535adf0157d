// Loading the vendor sheet the user named and deciding whether it can be
// imported, with the words the user is shown. Toolkit-free: every window
// program of the suite (and the command-line importer) calls it.
#pragma once

#include <string>

#include "app/SheetGrid.h"

namespace app {

struct SheetLoadResult {
  enum class Kind {
    kAccepted,    // the header check passed: "Import" may run
    kRefused,     // shape or encoding wrong: message is "Can not load file."
                  // and, on a second line, why
    kUnreadable,  // the file could not be read: message is the grid's error
                  // ("Cannot open file " + name ...), for the program's
                  // standard report of unexpected errors
  };
  Kind kind = Kind::kRefused;
  std::string message;  // code page 874; empty when accepted
};

// Clears the grid, loads `path` into it and checks the header row.
SheetLoadResult LoadVendorSheet(SheetGrid& grid, const std::string& path);

// "Can not load file." and, when `reason` is not empty, a line break and it.
std::string CannotLoadMessage(const std::string& reason);

}  // namespace app

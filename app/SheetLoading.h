// Loading the vendor sheet the user named and deciding whether it can be
// imported, with the words the user is shown. Toolkit-free: every window
// program of the suite (and the command-line importer) calls it.
#pragma once

#include <cstdint>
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
                  // standard report of unexpected errors, and on a second
                  // line why in Thai and what to do (UnreadableReason)
  };
  Kind kind = Kind::kRefused;
  std::string message;  // code page 874; empty when accepted
};

// Clears the grid, loads `path` into it and checks the header row.
SheetLoadResult LoadVendorSheet(SheetGrid& grid, const std::string& path);

// Why a sheet could not be opened, by the system's error number, as a Thai
// line that says what to do (code page 874): held by another program (a
// sharing or lock violation): close it there and try again; no right to
// read it; not found; any other number: the number.
std::string UnreadableReason(std::uint32_t system_code);

// "Can not load file." and, when `reason` is not empty, a line break and it.
std::string CannotLoadMessage(const std::string& reason);

}  // namespace app

// impvnd-cli repair COMPANY_DIR: rebuilds the vendor file "APFILE01" of a
// company from its data file (filer/FileBlockRepair.h) and prints what it
// found and did.
#pragma once

#include <string>
#include <vector>

namespace tools {

// `args` are the command's arguments after "repair", code page 874 text as
// platform::CommandLineArguments gives them. Returns the CLI's exit
// code: 0 done, 1 usage, 2 company directory unusable, 3 the repair refused
// or failed (nothing changed unless the output says otherwise).
int RunRepairCommand(const std::vector<std::string>& args);

}  // namespace tools

// reliability-lookup: a second kind of user of a company's vendor file while
// importers write to it. It looks vendor codes up by key 1 in a loop, the way
// a clerk's program would, until a stop file appears (the command line, the
// opening and the checks of a lookup: vendor_file_user.h).
//
//   reliability-lookup COMPANY_DIR CODES_FILE STOP_FILE
//
// Every pass looks up every code; the stop file is tested once per pass, so
// at least one whole pass is made. Any failure but "not found" is an engine
// failure.
//
// Exit status: 0 fine, 1 a found code vanished or moved, 2 bad arguments or
// the fileblock could not be opened, 3 an engine failure during the lookups.
// On stdout: "lookups: N", "found: F", "conflicts retried: C".
#include <cstdint>
#include <iostream>

#include "tests/reliability/vendor_file_user.h"

int main(int argc, char** argv) {
  reliability::VendorFileUser user(argc, argv, "reliability-lookup");
  if (!user.opened()) return 2;
  std::int64_t lookups = 0, found_codes = 0, conflicts = user.open_conflicts();
  int status = 0;
  do {
    for (const std::string& code : user.codes()) {
      bool found = false;
      ++lookups;
      const int retried = user.Lookup(code, found);
      if (retried < 0) {
        status = 3;
        break;
      }
      conflicts += retried;
      found_codes += found;
    }
    if (status == 0 && user.moved_or_vanished()) status = 1;
  } while (status != 3 && !user.StopAsked());
  status = user.Close(status);
  std::cout << "lookups: " << lookups << "\nfound: " << found_codes << "\nconflicts retried: " << conflicts
            << std::endl;
  return status;
}

// The remembered company choice in the user settings file.
//
// The company selection remembers the last chosen company in the plain
// variants of four user settings: OPENCOMPANY_DIR, OPENCOMPANY_COMPANY,
// OPENCOMPANY_SELECT ("1" = pick it without showing the dialog, else "0") and
// OPENCOMPANY_COLPOSITION (the grid's column width, decimal).
#pragma once

namespace company {

// Writes the four settings, in that order, from the current values of
// config::settings() into the user settings file. Throws config::FileError
// when the file cannot be written.
void StoreCompanyChoice();

// Switches the automatic choice off and stores the choice: used when a data
// file of the chosen company can neither be opened nor created, so that the
// suite does not pick that company on its own again.
void DisableAutoSelect();

}  // namespace company

// The import run: every data row of the sheet whose vendor code is usable
// and not yet stored becomes a new vendor record in "APFILE01" with its two
// keys.
//
// Sheet columns by position (row 0 is the header and is not imported;
// columns past 14 are ignored; a missing cell reads as empty):
//   0  VendorCode    upper-cased ASCII; an empty code or one of more than 10
//                    bytes skips the row
//   1  VendorName    first 100 bytes      2-6  Col2Text .. Col6Text, 100 bytes
//   7  VendorType    empty: 1; else the integer, 1 outside 1..60
//   8  Col8Text      first 20 bytes       9    Col9Number, the integer
//   10 Col10Date     8 bytes: its stored form; else today's
//   11 Col11Number   the integer's low 16 bits
//   12 Col12Value    the grid's number reading (a non-number stops the run)
//   13, 14 Col13Date, Col14Date: 8 bytes: the stored form; else empty
//
// A row is looked up by its code as it stands in the cell (not upper-cased),
// so a lower-case code whose upper-case form is stored is not found; the
// add then has key 1 refused and withdraws the record. Each add is complete
// in itself; there is no undo of the rows before a stop.
#pragma once

#include <cstdint>

#include "app/SheetGrid.h"
#include "datasets/VendorRecord.h"

namespace app {

// What happened to the rows of a run (the window program shows none of it).
struct ImportCounts {
  std::int64_t rows = 0;           // data rows looked at
  std::int64_t added = 0;          // vendors stored
  std::int64_t empty_code = 0;     // skipped: no code
  std::int64_t code_too_long = 0;  // skipped: code of more than 10 bytes
  std::int64_t known_code = 0;     // skipped: the lookup found the code
  std::int64_t refused = 0;        // the add was refused (key or engine)
};

// The program-wide record buffer the rows are built in.
datasets::VendorRecord& VendorBuffer();

// Builds the record of `row` in the buffer (all bytes zero first).
// Throws SheetError when column 12 is not a number.
void FillVendorRecord(const SheetGrid& grid, int row);

// The test and add of one row.
void ImportVendorRow(const SheetGrid& grid, int row, ImportCounts& counts);

// ImportVendorRow for rows 1 .. RowCount() - 1 in order. A column-12 error
// (SheetError) or the end of the program (ui::OperationEnded) stops the run
// at that row; `counts` then tells the rows before it.
void ImportAllRows(const SheetGrid& grid, ImportCounts& counts);

}  // namespace app

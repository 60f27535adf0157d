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
// add then has key 1 refused and withdraws the record, and the run goes on.
// Any other engine failure of an add (a full disk, a failing write, a lock
// that cannot be taken) stops the run at that row with the wrapper's failure
// report: a later row would only meet the same fault, and the run must not
// end as if it had done its work. Each add is complete in itself; there is
// no undo of the rows before a stop.
#pragma once

#include <cstdint>

#include "app/SheetGrid.h"
#include "datasets/VendorRecord.h"

namespace app {

// Why a run ended before its last row.
enum class ImportStopReason {
  kNone,           // every row was looked at
  kSheetError,     // a column-12 cell that is not a number (SheetError)
  kEngineFailure,  // an engine failure: the wrapper's failure report was made
  kDeclined,       // a No to the lock-conflict question
};

// Where a run stopped: the grid row in hand (its outcome is the reason, it is
// neither added nor skipped) and the engine code of a failure.
struct ImportStop {
  ImportStopReason reason = ImportStopReason::kNone;
  int row = 0;                   // grid row number; 0 when the run did not stop
  std::int32_t engine_code = 0;  // for kEngineFailure
};

// What happened to the rows of a run (the window program shows none of it).
struct ImportCounts {
  std::int64_t rows = 0;           // data rows looked at
  std::int64_t added = 0;          // vendors stored
  std::int64_t empty_code = 0;     // skipped: no code
  std::int64_t code_too_long = 0;  // skipped: code of more than 10 bytes
  std::int64_t known_code = 0;     // skipped: the lookup found the code
  std::int64_t refused = 0;        // the add was refused: key 1 holds the code already
  std::int64_t not_reached = 0;    // data rows after the stop row
  ImportStop stop;
};

// The program-wide record buffer the rows are built in.
datasets::VendorRecord& VendorBuffer();

// Builds the record of `row` in the buffer (all bytes zero first).
// Throws SheetError when column 12 is not a number.
void FillVendorRecord(const SheetGrid& grid, int row);

// The test and add of one row.
void ImportVendorRow(const SheetGrid& grid, int row, ImportCounts& counts);

// ImportVendorRow for rows 1 .. RowCount() - 1 in order. A column-12 error
// (SheetError) or the end of the program (ui::OperationEnded: a failure
// report, a No) stops the run at that row and is passed on; `counts` then
// tells the rows before it, the stop and the rows not reached.
void ImportAllRows(const SheetGrid& grid, ImportCounts& counts);

}  // namespace app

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
//   10 Col10Date     the stored form of the date (app/SheetDates.h); a
//                    cell that gives none: today's
//   11 Col11Number   the integer's low 16 bits
//   12 Col12Value    the grid's number reading (a non-number stops the run)
//   13, 14 Col13Date, Col14Date: the stored form of the date; else empty
//
// A row is looked up by its code as it stands in the cell (not upper-cased),
// so a lower-case code whose upper-case form is stored is not found; the
// add then has key 1 refused and withdraws the record, and the run goes on.
// Any other engine failure of an add (a full disk, a failing write, a lock
// that cannot be taken) stops the run at that row with the wrapper's failure
// report: a later row would only meet the same fault, and the run must not
// end as if it had done its work. Each add is complete in itself; there is
// no undo of the rows before a stop.
//
// Batches: the vendor file's store looks rows up and adds them several at a
// time under one fileblock lock (filer/MyFiler.h), and the adds of a batch
// are stored for everyone only when the batch ends. The run decides where a
// batch ends: at its row limit or its time limit (app/BatchPace.h; the long
// ones when the batch found nobody else using the file), and before a
// stop of any kind (a column-12 error, an interrupt), so that the rows before
// the stop are stored. A row is told "added" only once its batch was written
// back; when that write-back fails (the failure report), the run stops at the
// first row of the batch that was to be added, and it and the later rows are
// not told as added.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>
#include <string_view>

#include "app/BatchPace.h"
#include "app/ImportOutcome.h"
#include "app/SheetGrid.h"
#include "datasets/VendorRecord.h"

namespace app {

// Where the rows go: the vendor file, or (in a dry run) a prediction of it.
class VendorStore {
 public:
  virtual ~VendorStore() = default;
  // The lookup: true when key 1 holds `code` exactly as it stands.
  virtual bool Contains(std::string_view code) = 0;
  // Stores the record in VendorBuffer() (built from the row whose column 0
  // is `code`) with its keys and sets the outcome: added (with the record
  // number) or other-case-stored. Any other refusal ends the run (the
  // failure report, ui::OperationEnded).
  virtual void Add(std::string_view code, RowResult& result) = 0;

  // Batches (a store that does not keep any leaves these as they are).
  // Before the lookup of row `row` whose code is `code`, when no batch is
  // open: may open one (a refusal makes the failure report).
  virtual void BeginBatch(std::string_view /*code*/, int /*row*/) {}
  virtual bool InBatch() const { return false; }
  // Whether the open batch found nobody else using the vendor file (its
  // limits are then the long ones of ImportBatching::alone).
  virtual bool BatchAlone() const { return false; }
  // Ends the open batch: its adds are then stored. A failure makes the
  // failure report, naming `code` and `row` (the batch's first add).
  virtual void EndBatch(std::string_view /*code*/, int /*row*/) {}
  // After a failure report: whether the adds of the last batch ended were
  // stored.
  virtual bool LastBatchStored() const { return true; }
  // At the end of a run, after its last batch: forces what was stored to the
  // disk, so that "done" and the counts of added vendors hold after a power
  // cut. A failure makes the failure report.
  virtual void Sync() {}
};

// The vendor file "APFILE01" of the open company, through the wrapper.
// Batched unless made row by row (each lookup and each add under its own
// lock, as other programs of the suite do it).
class VendorFileStore : public VendorStore {
 public:
  enum class Mode { kBatched, kRowByRow };
  explicit VendorFileStore(Mode mode = Mode::kBatched) : batched_(mode == Mode::kBatched) {}

  bool Contains(std::string_view code) override;
  void Add(std::string_view code, RowResult& result) override;
  void BeginBatch(std::string_view code, int row) override;
  bool InBatch() const override;
  bool BatchAlone() const override;
  void EndBatch(std::string_view code, int row) override;
  bool LastBatchStored() const override;
  void Sync() override;

 private:
  bool batched_;
};

// Told before each data row is handled: the row and the number of data rows.
using ImportProgress = std::function<void(int row, int data_rows)>;

// The program-wide record buffer the rows are built in.
datasets::VendorRecord& VendorBuffer();

// Builds the record of `row` in the buffer (all bytes zero first).
// Throws SheetNumberError when column 12 is not a number.
void FillVendorRecord(const SheetGrid& grid, int row);

// The test and add of one row.
RowResult ImportVendorRow(const SheetGrid& grid, int row, VendorStore& store);

// ImportVendorRow for rows 1 .. RowCount() - 1 in order, each outcome
// recorded in `log`. A column-12 error (SheetNumberError) or the end of the
// program (ui::OperationEnded: a failure report, a No) stops the run at that
// row and is passed on; `log` then holds the row it stopped at (not-a-number;
// refused after a failure report; not-reached after a No) and every later row
// as not-reached, and its counts tell the stop. A request to end the program
// (platform/interrupt.h) is honoured between two rows: the row in hand is
// finished, every later row is recorded as not-reached, the stop tells the
// first of them, and the run returns normally so that the caller closes the
// files as at a normal end.
void ImportAllRows(const SheetGrid& grid, VendorStore& store, ImportLog& log,
                   const ImportProgress& progress = nullptr, const ImportBatching& batching = {});

// The same into the vendor file, keeping only the counts (the stop included).
void ImportAllRows(const SheetGrid& grid, ImportCounts& counts);

}  // namespace app

// What happened to every data row of an import (or would happen, in a dry
// run): one outcome per row, the counts per outcome, and the words both are
// told in. Toolkit-free.
//
// Outcomes, in the order a row meets its tests:
//   empty-code         column 0 empty: skipped
//   code-too-long      column 0 longer than 10 bytes: skipped
//   control-character  column 0 holds a control character (a byte below
//                      0x20, NUL among them, or 0x7F): skipped; no program
//                      of the suite could show or type such a code
//   already-stored     the lookup found the code as it stands: skipped
//   not-a-number       column 12 is no number: the run stops at this row
//   other-case-stored  the vendor file refused key 1 because the code is
//                      stored in other letter case (or was added by an earlier
//                      row of the sheet in other letter case)
//   refused            any other refusal by the engine; the engine's status
//                      code is kept
//   added              stored with its record number (none in a dry run)
//   not-reached        a row after the one the run stopped at
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class RowOutcome : std::uint8_t {
  kAdded,
  kEmptyCode,
  kCodeTooLong,
  kControlCharacter,
  kAlreadyStored,
  kOtherCaseStored,
  kNotANumber,
  kNotReached,
  kRefused,
};

// The report's word: "added", "empty-code", ...
const char* RowOutcomeWord(RowOutcome outcome);

// The number the user's spreadsheet program shows for the grid row `row`
// (the header line, grid row 0, is row 1 there). Every message and the
// report name rows by it.
inline std::int64_t UserRowNumber(std::int64_t row) { return row + 1; }

// A count as people read it, with thousands separators: 42978 "42,978",
// -1500 "-1,500".
std::string GroupedCount(std::int64_t n);

struct RowResult {
  std::int32_t row = 0;  // the grid row, the header row being 0 (UserRowNumber for people)
  RowOutcome outcome = RowOutcome::kNotReached;
  std::int32_t record = 0;       // added: the record number (0 in a dry run)
  std::int32_t engine_code = 0;  // refused: the engine's status code
};

// Why a run ended before its last row.
enum class ImportStopReason {
  kNone,           // every row was looked at
  kSheetError,     // a column-12 cell that is not a number
  kEngineFailure,  // an engine failure: the wrapper's failure report was made
  kDeclined,       // a No to the lock-conflict question
  kInterrupted,    // a request to end the program (Ctrl+C, terminate, hang-up)
};

// Where a run stopped: the row in hand (not-a-number, refused, or not-reached
// after a No) and the engine code of a failure.
struct ImportStop {
  ImportStopReason reason = ImportStopReason::kNone;
  int row = 0;                   // the sheet's row; 0 when the run did not stop
  std::int32_t engine_code = 0;  // for kEngineFailure
};

struct ImportCounts {
  std::int64_t rows = 0;           // data rows the run reached
  std::int64_t added = 0;          // vendors stored (or that would be)
  std::int64_t empty_code = 0;
  std::int64_t code_too_long = 0;
  std::int64_t control_character = 0;
  std::int64_t known_code = 0;     // already-stored
  std::int64_t other_case = 0;     // other-case-stored
  std::int64_t not_a_number = 0;   // 0 or 1: the row the run stopped at
  std::int64_t refused = 0;        // other refusals by the engine (the row an
                                   // engine failure stopped the run at)
  std::int64_t not_reached = 0;    // rows after a stop (and the row in hand
                                   // when a No ended the run)
  ImportStop stop;

  std::int64_t SheetRows() const { return rows + not_reached; }
};

// The outcomes of one run, in sheet order, and their counts.
class ImportLog {
 public:
  // REQUIRES: rows are recorded in sheet order, each once.
  void Record(const RowResult& result);
  // Every row from `first` up to `end` - 1 as not reached.
  void RecordNotReached(std::int32_t first, std::int32_t end);
  void SetStop(const ImportStop& stop) { counts_.stop = stop; }

  const ImportCounts& counts() const { return counts_; }
  const std::vector<RowResult>& rows() const { return rows_; }

 private:
  ImportCounts counts_;
  std::vector<RowResult> rows_;
};

// The Thai sentence of the report's detail column (code page 874). In a dry
// run ("predicted") an added row says it would be added. `column12` is the
// row's column-12 text, quoted in the detail of not-a-number. `stop_row`, the
// grid row the run stopped at, is named in the detail of not-reached in the
// words every ending uses ("stopped at row N"); 0: not named.
std::string RowOutcomeDetail(const RowResult& result, bool predicted, std::string_view column12 = {},
                             std::int64_t stop_row = 0);

// The lines of the final message after "การทำงานเสร็จเรียบร้อยแล้ว" (code page
// 874, one line each, joined by "\n"): rows in the sheet, vendors added (or
// "no vendor was added"), each reason of skipping (control characters only
// when there were any), rows not reached; every count with thousands
// separators.
std::string ImportCountsText(const ImportCounts& counts, bool predicted);

}  // namespace app

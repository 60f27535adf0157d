// The steps between "Import" and the first write, the same for every window
// program: the sheet is loaded again from its file (the one the user mends
// while the window stays open is the one imported; the header check runs
// again), and the question before writing says what goes where.
//
// The question (a question box, "Yes" the default) holds, one per line:
//   the sheet's path; the company's name and data folder; the vendors the
//   vendor file holds now, from the data file's header as the engine last
//   read it (no lookup: the box comes at once for any sheet); what the sheet
//   alone tells: its data rows, the rows with no code, with a code of more
//   than 10 bytes, with a code that an earlier row of the sheet already has
//   (in any letter case: it is skipped or refused), and the first row whose
//   column-12 text is no number (the run stops there unless its code is
//   skipped); the sheet's first rows under the fields they fill and the
//   warnings of app/SheetPreview.h, the codes the company holds already
//   among them (one lookup per distinct code, before the question); then
//   what Yes and No do.
// "Yes" imports; "No" returns to the window with nothing written. When a
// warning concerns the sheet's layout the question is asked as a warning,
// with "No" the default answer.
#pragma once

#include <cstdint>
#include <string>

#include "app/SheetGrid.h"
#include "app/SheetLoading.h"
#include "app/SheetPreview.h"

namespace app {

// What the sheet alone tells. Rows are grid rows (the header being 0).
struct SheetSummary {
  std::int64_t rows = 0;  // data rows
  std::int64_t empty_code = 0;
  std::int64_t code_too_long = 0;
  std::int64_t repeated_code = 0;  // a usable code an earlier row already has
  int first_not_a_number = 0;      // 0: every column-12 text is a number
  std::string not_a_number_text;   // that row's column-12 text
  std::string not_a_number_reason;  // why, when more than "no number" (NumberProblemText)
};

// One pass over the rows, linear in the sheet's size.
SheetSummary SummariseSheet(const SheetGrid& grid);

// The vendors in the open company's vendor file as its data header counts
// them (0 when the file is not open).
std::int64_t VendorsHeldNow();

struct ImportTarget {
  std::string sheet_path;    // code page 874
  std::string company_name;  // may be empty
  std::string company_dir;
  std::int64_t vendors_now = 0;
};

// The parts of the question that show the sheet itself (app/SheetPreview.h).
struct SheetQuestionParts {
  std::string preview;   // PreviewRowsText
  std::string warnings;  // WarningLines
  bool layout_doubtful = false;
};

// The text of the question before writing (code page 874).
std::string ImportQuestionText(const ImportTarget& target, const SheetSummary& summary,
                               const SheetQuestionParts& parts = {});

// Whether the open company's vendor file holds `upper_code` in key 1: a
// lookup without the lock question (a lock held past the wait: kUnknown).
CodeLookup LookUpInVendorFile(std::string_view upper_code);

struct BeforeImport {
  enum class Gate {
    kGo,           // the sheet loaded again and the user said Yes
    kSheetProblem,  // the sheet cannot be imported now: `load` says why (as after a load)
    kDeclined,      // the user said No: nothing written
  };
  Gate gate = Gate::kGo;
  SheetLoadResult load;
};

// Loads `target.sheet_path` into `grid` again and, when it is accepted, asks
// the question (ui::AskQuestion). Writes nothing.
BeforeImport PrepareImport(SheetGrid& grid, const ImportTarget& target);

}  // namespace app

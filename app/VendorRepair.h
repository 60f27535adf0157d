// The repair of the vendor file offered from the window, when the company's
// start-up stopped because "APFILE01" carries the in-use mark or its index
// does not fit its records (10010): the same rebuild as
// `impvnd-cli repair` (filer/FileBlockRepair.h: the suite's repair copies
// first, every record kept: a record that cannot be a vendor goes whole to
// the side sheet in the report folder, VendorSideSheetPath), asked for in a
// question box and told in a message box. The window shows the wait window
// while it runs.
//
// After "Yes": the engine is started on its own for the rebuild and stopped
// again; the outcome says what was found and done, or why nothing changed
// (another program has the vendor file open: the others must close it
// first).
#pragma once

#include <functional>
#include <string>

#include "filer/FileBlockRepair.h"

namespace app {

// True when the failure report that ended the company's start-up was the
// vendor file needing a rebuild.
bool VendorFileNeedsRepair();

// The question (code page 874): which file of which company folder, what
// the repair does, what Yes and No do.
std::string RepairQuestionText(const std::string& company_dir);

// The vendor file "APFILE01" as the rebuild sees it: its record, its keys and
// how a record gives each key (the import's own key builder).
RepairTarget VendorRepairTarget();

// Where the repair writes the records it cannot place (its side sheet): in
// the report folder (app/ReportFolder.h) under the temporary folder,
// "<report base>-APFILE01-not-placed.csv"; empty when the temporary folder
// is unknown or not an absolute path (the repair then refuses to run when a
// record cannot be placed).
std::string VendorSideSheetPath();

// Rebuilds "APFILE01" in the current directory (the company's). The
// company's session must be closed (the engine not running).
RepairReport RepairVendorFile();

// What the repair found and did, or why it did nothing, and what comes next
// (code page 874), with the repair's own lines in their Thai wording.
std::string RepairOutcomeText(const RepairReport& report);

// The offer after a start-up that stopped on the vendor file (the window's
// part: `show_waiting` and `end_waiting` put up and take down its wait window
// around the rebuild): asks, rebuilds, tells the outcome and opens the
// company in `company_dir` again. True when the company is then open and the
// window ready to import; false when the failure was another, the answer was
// No, or the repair or the new start failed (each told).
bool OfferVendorRepair(const std::string& company_dir, const std::function<void()>& show_waiting,
                       const std::function<void()>& end_waiting);

}  // namespace app

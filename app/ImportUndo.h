// Taking back the import just made: exactly, and only while nothing in the
// company has changed since it ended.
//
// While an import that adds vendors runs, an UndoCapture keeps the first
// images of what it overwrites in the vendor file "APFILE01" (through
// app/UndoRecorder.h, the engine left as it is); at the end the undo record
// (app/UndoRecord.h) is written beside the import's report.
//
// TakeBackImport, in this order; every refusal changes nothing:
//   1. the record is read: not one of ours, damaged or edited (checksum),
//      or used before: refused (one marked started by an undo that was cut
//      short goes on only while the checks below find the files exactly as
//      the import left them, so none of that undo's writes reached them;
//      otherwise it is refused and the repair is the way back);
//   2. the company folder must be the one the record was made for (by what
//      the folder is, not how it is spelt) and hold "APINFO.DAT";
//   3. every other file of the accounting set still has its fingerprint;
//   4. the vendor file is opened as the suite opens it (network mode, shared
//      use) and every vendor-file range the import wrote, its appended part
//      and its sizes still hold what the import left; a dry run stops here
//      and tells what would be done;
//   5. the question (company and number of vendors); No changes nothing;
//   6. the fileblock lock is taken (no other workstation writes meanwhile)
//      and steps 3 and 4 are made again under it;
//   7. the record is marked started; then, each step flushed before the
//      next:
//        a. the data file's in-use mark set;
//        b. the index file's key headers written with every root 0 (an
//           index that names no record), then its first images (the key
//           headers still so) and its old size;
//        c. in one write, the record slots the import reused get their old
//           bytes and every slot it appended the link -1 (freed); then the
//           data header's first image (the mark kept set) and the old size;
//        d. the key headers' first images;
//        e. the dialog file: its content before the import put back when no
//           other program has the fileblock open, otherwise every other
//           workstation's slot told that every header changed (as an
//           unlock tells a change);
//        f. the in-use mark as it was before the import.
//      The lock is released and the record marked used.
//
// A kill or a failed write in step 7 leaves the company as before the undo
// (the first write not made), as before the import (all made), or carrying
// the in-use mark: the suite then refuses the vendor file until
// `impvnd-cli repair` rebuilds it, and the repair, which judges each record
// slot by its own bytes and by what the old index names, finds every vendor
// of the import (until step c) or none of them (from step c on): an index
// that names no record is all it can read in between. The record stays
// marked started: used again only when nothing of the undo reached the files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ImportOutcome.h"
#include "app/SheetGrid.h"
#include "app/UndoRecord.h"
#include "platform/environment.h"

namespace app {

class UndoRecorder;

// Keeps the first images for one import, from after the company's files were
// opened (so that fileblocks the open created are part of "before") to the
// close.
class UndoCapture {
 public:
  // Starts keeping them for the open vendor file. REQUIRES: the company session is open.
  UndoCapture();
  ~UndoCapture();
  UndoCapture(const UndoCapture&) = delete;
  UndoCapture& operator=(const UndoCapture&) = delete;

  // After the close: writes the record at the first of `paths` where a new
  // file can be made, or where an earlier undo record lies (it is replaced:
  // that import can no longer be taken back; any other file is never
  // written over), and returns that path, or empty
  // with `problem` (one line, English) when nothing was written.
  // `company_dir` and `sheet` are full paths; the current folder is still
  // the company's.
  std::string WriteRecord(const std::vector<std::string>& paths, const std::string& company_dir,
                          const std::string& sheet, const SheetGrid& grid, const ImportLog& log,
                          std::string& problem);

 private:
  std::unique_ptr<UndoRecorder> recorder_;
};

// Where an import's undo record may go, in the order tried: with a report,
// beside it with ".undo" added; without, the name a report beside the sheet
// would have, with ".undo" added, beside the sheet unless that is the
// company's data folder, then the same name in `temp_dir`.
std::vector<std::string> UndoRecordPaths(const std::string& report, const std::string& sheet,
                                         const std::string& company_dir, const std::string& temp_dir,
                                         const platform::LocalClock& now);

enum class UndoResult {
  kDone,
  kWouldDo,          // a dry run: nothing changed
  kDeclined,         // a No to the question: nothing changed
  kUnreadable,       // %1 the record: cannot be read
  kNotAnUndoRecord,  // %1 the record
  kDamaged,          // %1 the record: checksum or layout
  kUsed,             // %1 the record: taken back before
  kCutShort,         // %1 the record: an earlier undo was cut short
  kNotACompany,      // %1 the folder
  kOtherCompany,     // %1 the company the record was made for
  kFileChanged,      // %1 the file that changed since the import
  kVendorChanged,    // %1 the file, %2 where: the vendor file changed since
  kCannotOpen,       // %1 the engine's code: the vendor file cannot be opened
  kLocked,           // %1 the engine's code: the fileblock lock not obtained
  kWriteFailed,      // %1 the file, %2 the error: the in-use mark stays set
  kNotMarkedUsed,    // %1 the record: done, but the record could not be marked
};

struct UndoOutcome {
  UndoResult result = UndoResult::kUnreadable;
  std::vector<std::string> arguments;  // code page 874
  UndoRecord record;                   // what the record holds (when it could be read)
  bool Changed() const { return result == UndoResult::kDone || result == UndoResult::kNotMarkedUsed; }
  // A refusal because something changed since the import: the vendors must
  // then be removed in the accounting program.
  bool ChangedSince() const {
    return result == UndoResult::kFileChanged || result == UndoResult::kVendorChanged ||
           result == UndoResult::kOtherCompany;
  }
};

// Asked before anything is written: true to go on.
using UndoQuestion = std::function<bool(const UndoRecord&)>;

// `company_dir` and `record_path` as the user gave them (code page 874); the
// current folder is the company's afterwards. Starts and stops the engine.
UndoOutcome TakeBackImport(const std::string& company_dir, const std::string& record_path, bool dry_run,
                           const UndoQuestion& ask);

}  // namespace app

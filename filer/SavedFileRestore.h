// Putting an interrupted repair's copies back in place without deleting
// anything: every file a restore replaces is kept beside, under a name the
// suite never opens, so that the restore can be undone by renaming.
//
// For each pair put back, in this order (data first, then index):
//   1. the file in use ("<name>.DAT" or "<name>.IX") is copied to
//      "<file>.before-restore-YYYYMMDD-HHMMSS" (local time; "-2", "-3" ...
//      after it when that name is taken): written under that name plus
//      ".tmp", flushed, then renamed, so that a copy under the kept name is
//      always whole;
//   2. the saved file ("<name>.SAV" or "<name>.IX~") replaces the file in use
//      in one step: whoever opens the name meanwhile finds the old file or
//      the new one, never none (a file another program holds open refuses
//      the replace, and nothing of that pair changes); an index file that
//      does not exist is not copied, the saved one is renamed to its name;
// and at the end the files put back and the folder are flushed, so that a
// restore told done is on the disk.
//
// A step that fails stops the restore there and says which; what was done
// before it stays done and is told (a data file put back without its index
// leaves the ".IX~", which fits the restored data file and is asked about at
// the next start). A kill between the steps leaves either the files as they
// were plus a kept copy, or the data pair put back and the ".IX~" left over.
//
// Names are bare names in the current directory.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct SavedFileMove {
  std::string saved;    // "APFILE01.SAV"
  std::string in_use;   // "APFILE01.DAT"
  std::string kept;     // where the replaced file is kept; empty when there was none
};

struct SavedFileRestoreOutcome {
  bool done = false;
  std::vector<SavedFileMove> moved;  // the pairs put back, in order
  std::vector<std::string> kept;     // every kept copy made, also of a pair that was not put back
  std::string failed_step;           // when not done: what could not be done (file names, English)
  std::uint32_t error = 0;           // the platform's error number of that step
};

// Puts "<name>.SAV" in place of "<name>.DAT" (when `data_too` and both
// exist) and "<name>.IX~" in place of "<name>.IX" (when it exists), keeping
// the replaced files; `now` names the kept copies.
SavedFileRestoreOutcome PutSavedFilesBack(const std::string& name, bool data_too, std::time_t now);

// The name a file replaced at `now` is kept under (the first one not taken).
std::string KeptFileName(const std::string& file, std::time_t now);

// The check that opens and the step that closes every public engine operation.
// They sit above the shared-use protocol (network.h: the temporary read lock)
// and below every file of public operations.
#pragma once

#include "isam/fileblock.h"

namespace isam {

enum EntryFlags : unsigned {
  kNoFlags = 0,
  kWrite = 1,      // the fileblock must be writable
  kLocked = 2,     // with shared use, the fileblock must be locked
  kKeyNumber = 4,  // 1 <= k <= K
  kReadLock = 8,   // take a temporary read lock when shared and not locked
};

// Resets the status and checks the engine, the fileblock and the flags; false
// (status set) when the operation must not run. Pass fb = nullptr with
// `needs_fileblock` false for create and open.
bool EntryCheck(FileBlock* fb, unsigned flags, int k = 0, bool needs_fileblock = true);
// Converts lock conflicts and releases the temporary read lock; runs after
// every operation, also a failed one.
void ExitStep(FileBlock* fb);

}  // namespace isam

// Shared use of fileblocks by several workstations: the engine's side of
// the dialog-file protocol (dialog_protocol.h tells the file, the lock
// regions, who may hold what and the timings).
#pragma once

#include <cstdint>

#include "isam/fileblock.h"
#include "isam/net_state.h"
#include "isam/status.h"

namespace isam {

// The state of the dialog file found at open (see DialogState); with
// kTable, `table_size` is its size minus 3.
DialogState ExamineDialogFile(FileBlock& fb, int slot_size, bool network_use, std::int64_t& table_size);

bool ObtainWorkstationNumber(FileBlock& fb);
void ReleaseWorkstationNumber(FileBlock& fb);
// True when no workstation holds a number on this fileblock.
bool NobodyElseUses(FileBlock& fb);
// True when a workstation other than the own one holds a number (the own
// number's byte is left out: its holder cannot lock over it).
bool OtherNumbersHeld(FileBlock& fb);
// Lock and release the open guard.
bool LockOpenGuard(FileBlock& fb);
bool UnlockOpenGuard(FileBlock& fb);

// Writes a table: the marker, the own slot zero, `mask` ORed into every other
// slot (each slot read first unless the mask has all of bits 0..K set). The
// marker and all slots go out in one write; the other workstations read the
// table only under locks that this writer's own locks exclude.
void WriteDialogTable(FileBlock& fb, const ChangeSlot& mask);
// A mask with every bit 0..K + 1 set.
ChangeSlot FullMask(const FileBlock& fb);

// The temporary read lock of a lookup and its release.
void TakeTemporaryReadLock(FileBlock& fb);
bool ReleaseTemporaryReadLock(FileBlock& fb);

// Writes the changes and tells the other workstations (before unlock, and by
// flush while locked): the appended records still held, pages and key
// headers, then the dialog table, then the
// data header with the in-use mark 0 (or that byte alone), so that the mark
// is cleared only when everything else is out.
void PublishChanges(FileBlock& fb);
// Reads the data file's in-use mark; false also when it cannot be read (status set).
bool InUseMarkSet(FileBlock& fb);

// Brings the cached headers and pages up to date after a lock was taken (a
// reader: the temporary read lock; otherwise the write lock): applies the own
// slot of the dialog table, or replays a save log found in its place.
void Synchronise(FileBlock& fb, bool reader);

// Runs a clean-up step (an unlock after a failure) and leaves the status as
// the failure set it.
template <typename Step>
void KeepStatus(const Step& step) {
  const bool success = IsamSuccess;
  const std::int32_t code = IsamErrorCode;
  step();
  IsamSuccess = success;
  IsamErrorCode = code;
}

}  // namespace isam

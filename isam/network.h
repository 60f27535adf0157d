// Shared use of fileblocks by several workstations.
//
// Workstations coordinate without a server through byte-range locks on each
// fileblock's dialog file (see locking.h for the regions) and a table in it:
//
//   DialogTable (little-endian)
//   offset       width  content
//   0            1      not interpreted
//   1            2      marker 2000: the table is valid
//   3 + w * Z    Z      ChangeSlot of workstation w, w = 0 .. highest (1000)
//
// Z = (K + 1) div 8 + 1 bytes. Bit i (0..K, counted from bit 0 of the slot's
// first byte) says header i (0 the data file) was changed by another
// workstation since this one last looked; bit K + 1 says the slot holds any
// change. A new table has 1001 slots; slot 0 is unused. While a writer in save
// mode holds the write lock the table is replaced by its save log (no marker).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "isam/fileblock.h"
#include "isam/status.h"

namespace isam {

// A change slot or mask: Z bytes are used, Z = (K + 1) div 8 + 1, at most 13.
inline constexpr int kMaxSlotSize = (kMaxKeys + 1) / 8 + 1;
using ChangeSlot = std::array<std::uint8_t, kMaxSlotSize>;

struct NetState {
  bool locked = false;          // this workstation holds the write lock
  bool temp_read_lock = false;  // taken by an operation's entry check
  bool no_net_locks = false;    // opened with NoNetLocks: locking does nothing
  bool reset_pending = false;   // the own slot could not be cleared
  std::int64_t table_size = 0;  // dialog file size minus 3
  int slot_size = 0;            // Z
  int workstation = 0;          // 0 when none is held
  int highest = 0;              // table size / Z - 1

  // Working room kept between calls, so that a lock or an unlock allocates nothing:
  // bytes 0 .. 3 + w * Z + Z - 1 of the dialog file, read at every lock.
  std::vector<std::uint8_t> head;
  // Bytes 1 .. 3 + (highest + 1) * Z - 1 of a table: the marker and every slot.
  std::vector<std::uint8_t> table;
  // What `table` holds when it was built for a full mask (workstation -1: nothing).
  // Between such publishes the image does not change, so it is built once.
  int table_workstation = -1;
  int table_highest = -1;
  ChangeSlot table_mask{};
};

inline int SlotSizeFor(int keys) { return (keys + 1) / 8 + 1; }

// Dialog file state found at open: 0 a valid table, 1 a one-byte file, 2
// anything else (a save log to replay, or damage).
int ExamineDialogFile(FileBlock& fb, int slot_size, bool network_use, std::int64_t& table_size);

bool ObtainWorkstationNumber(FileBlock& fb);
void ReleaseWorkstationNumber(FileBlock& fb);
// True when no workstation holds a number on this fileblock.
bool NobodyElseUses(FileBlock& fb);
// True when a workstation other than the own one holds a number (the own
// number's byte is left out: its holder cannot lock over it).
bool OtherNumbersHeld(FileBlock& fb);
// Lock and release the open guard on byte 3.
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

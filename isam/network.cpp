#include "isam/network.h"

#include <algorithm>
#include <random>

#include "isam/headers.h"
#include "isam/isam.h"
#include "isam/locking.h"
#include "isam/page_pool.h"
#include "isam/save_log.h"
#include "isam/status.h"
#include "platform/environment.h"

namespace isam {
namespace {

NetState& Net(FileBlock& fb) { return *fb.net; }
std::int64_t SlotOffset(const NetState& n, int w) { return DialogSlotOffset(n.slot_size, w); }

bool Bit(const ChangeSlot& slot, int i) { return (slot[static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1; }
void SetBit(ChangeSlot& slot, int i) { slot[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(1 << (i % 8)); }

// Applies the changes another workstation published to this one's slot:
// re-reads only the changed headers and drops only those indexes' pages.
void ApplySlot(FileBlock& fb, const ChangeSlot& slot) {
  NetState& n = Net(fb);
  if (!Bit(slot, fb.keys + 1)) return;
  if (!fb.read_only) {
    WriteZeros(fb.dialog, SlotOffset(n, n.workstation), n.slot_size);
    if (!Ok()) {
      // Remembered so that the next lock reloads everything; the reload below
      // still runs, so nothing stale is used under this lock.
      n.reset_pending = true;
      ResetStatus();
    }
  }
  for (int i = 0; i <= fb.keys; ++i) {
    if (!Bit(slot, i)) continue;
    ReadHeader(fb, i);
    if (!Ok()) {
      n.reset_pending = true;
      return;
    }
    if (i == 0) continue;
    KeyDescriptor& d = fb.desc[i];
    d.cursor_valid = false;
    if (d.in_use > fb.sections) fb.sections = d.in_use;
    DiscardPages(fb, i);
  }
}

// Locks every slot but the own one (single attempts): a reader that must repair.
bool LockOtherSlots(FileBlock& fb) {
  NetState& n = Net(fb);
  const std::int64_t own = SlotOffset(n, n.workstation);
  const std::int64_t end = kTableOffset + n.table_size;
  if (own > kTableOffset && !LockRange(fb.dialog, kTableOffset, own - kTableOffset, 0)) return false;
  if (own + n.slot_size < end && !LockRange(fb.dialog, own + n.slot_size, end - own - n.slot_size, 0)) {
    if (own > kTableOffset) UnlockRange(fb.dialog, kTableOffset, own - kTableOffset);
    return false;
  }
  return true;
}

void UnlockOtherSlots(FileBlock& fb) {
  NetState& n = Net(fb);
  const std::int64_t own = SlotOffset(n, n.workstation);
  const std::int64_t end = kTableOffset + n.table_size;
  if (own > kTableOffset) UnlockRange(fb.dialog, kTableOffset, own - kTableOffset);
  if (own + n.slot_size < end) UnlockRange(fb.dialog, own + n.slot_size, end - own - n.slot_size);
}

// Reads the marker and the own slot; true when the table is valid. A file too
// short for the marker or the slot fails as a short read, which means "no
// valid table" too.
//
// A writer holds every slot, so it reads from offset 0 to the end of its own
// slot in one request: bytes 0..2 are nobody's, the rest is its own range. A
// reader holds only its own slot; the slots before it may be other readers'
// and byte 3 an opener's guard, so it reads bytes 0..2 and its slot in two
// requests (see locking.h).
bool ReadOwnSlot(FileBlock& fb, ChangeSlot& slot, bool reader) {
  NetState& n = Net(fb);
  const auto at = static_cast<std::size_t>(SlotOffset(n, n.workstation));
  const auto z = static_cast<std::size_t>(n.slot_size);
  n.head.resize(at + z);
  ReadAt(fb.dialog, 0, n.head.data(), reader ? static_cast<std::size_t>(kTableOffset) : n.head.size());
  if (!Ok()) return false;
  if (GetU16(n.head.data() + 1) != kTableMarker) return false;
  if (reader) {
    ReadAt(fb.dialog, static_cast<std::int64_t>(at), n.head.data() + at, z);
    if (!Ok()) return false;
  }
  slot.fill(0);
  std::copy_n(n.head.data() + at, z, slot.begin());
  return true;
}

}  // namespace

void Synchronise(FileBlock& fb, bool reader) {
  NetState& n = Net(fb);
  ChangeSlot slot{};
  const bool valid = ReadOwnSlot(fb, slot, reader);
  if (IsamErrorCode == kUndefinedAccess) return;
  if (valid) {
    if (n.reset_pending) {
      slot = FullMask(fb);
      n.reset_pending = false;
    }
    ApplySlot(fb, slot);
    return;
  }
  // No valid table: a save log left by an interrupted writer, or damage.
  ResetStatus();
  if (reader && !LockOtherSlots(fb)) return Fail(kLockFailed);
  ReplaySaveLog(fb);
  if (Ok()) ApplySlot(fb, FullMask(fb));
  if (Ok() && !(!reader && fb.save_mode)) WriteDialogTable(fb, FullMask(fb));
  if (reader) {
    const std::int32_t code = IsamErrorCode;
    const bool success = IsamSuccess;
    UnlockOtherSlots(fb);
    IsamSuccess = success;
    IsamErrorCode = code;
  }
}

DialogState ExamineDialogFile(FileBlock& fb, int slot_size, bool network_use, std::int64_t& table_size) {
  const std::int64_t size = FileSize(fb.dialog);
  if (!Ok()) return DialogState::kOther;
  std::uint8_t marker[2] = {};
  if (size >= kTableOffset) {
    ReadAt(fb.dialog, kMarkerOffset, marker, 2);
    if (!Ok()) return DialogState::kOther;
  }
  const DialogState state = DialogStateOf(size, GetU16(marker), slot_size);
  if (state != DialogState::kTable) return state;
  const std::int64_t slots = (size - kTableOffset) / slot_size;
  if (network_use ? slots <= 1 : slots != 1) return DialogState::kOther;
  if (slots > kMostSlots) return DialogState::kOther;
  table_size = size - kTableOffset;
  return DialogState::kTable;
}

bool ObtainWorkstationNumber(FileBlock& fb) {
  NetState& n = Net(fb);
  const int highest = n.highest;
  if (highest < 1) {
    Fail(kTooManyAccesses);
    return false;
  }
  std::minstd_rand random(static_cast<unsigned>(platform::MonotonicMilliseconds()));
  const int start = static_cast<int>(random() % static_cast<unsigned>(highest)) + 1;
  int w = start;
  do {
    if (LockRange(fb.dialog, WorkstationByte(w), 1, 0)) {
      n.workstation = w;
      return true;
    }
    w = w - 1 == 0 ? highest : w - 1;
  } while (w != start);
  Fail(kTooManyAccesses);
  return false;
}

void ReleaseWorkstationNumber(FileBlock& fb) {
  NetState& n = Net(fb);
  if (!UnlockRange(fb.dialog, WorkstationByte(n.workstation), 1)) Fail(kUnlockFailed1);
  n.workstation = 0;
}

bool NobodyElseUses(FileBlock& fb) {
  if (!LockRange(fb.dialog, kAllWorkstationsOffset, kAllWorkstationsLength, 0)) return false;
  UnlockRange(fb.dialog, kAllWorkstationsOffset, kAllWorkstationsLength);
  return true;
}

bool OtherNumbersHeld(FileBlock& fb) {
  const std::int64_t own = WorkstationByte(Net(fb).workstation);
  const std::int64_t below = own - kAllWorkstationsOffset;
  const std::int64_t above = kWorkstationBase - own;
  if (below > 0) {
    if (!LockRange(fb.dialog, kAllWorkstationsOffset, below, 0)) return true;
    UnlockRange(fb.dialog, kAllWorkstationsOffset, below);
  }
  if (above > 0) {
    if (!LockRange(fb.dialog, own + 1, above, 0)) return true;
    UnlockRange(fb.dialog, own + 1, above);
  }
  return false;
}

bool LockOpenGuard(FileBlock& fb) { return LockRange(fb.dialog, kOpenGuardOffset, kOpenGuardLength, kLongBudgetMs); }
bool UnlockOpenGuard(FileBlock& fb) { return UnlockRange(fb.dialog, kOpenGuardOffset, kOpenGuardLength); }

ChangeSlot FullMask(const FileBlock& fb) {
  ChangeSlot mask{};
  for (int i = 0; i <= fb.keys + 1; ++i) SetBit(mask, i);
  return mask;
}

namespace {

// The table written with a full mask: nothing of the file is read, so the
// bytes depend only on the workstation, the number of slots and the mask.
// Slot 0 is zero, the own slot zero, every other slot the mask.
const std::vector<std::uint8_t>& FullTable(NetState& n, const ChangeSlot& mask) {
  if (n.table_workstation == n.workstation && n.table_highest == n.highest && n.table_mask == mask) return n.table;
  const auto z = static_cast<std::size_t>(n.slot_size);
  n.table.assign(2 + static_cast<std::size_t>(n.highest + 1) * z, 0);
  PutU16(n.table.data(), kTableMarker);
  for (int w = 1; w <= n.highest; ++w) {
    if (w != n.workstation) std::copy_n(mask.begin(), z, n.table.begin() + 2 + static_cast<std::ptrdiff_t>(w * z));
  }
  n.table_workstation = n.workstation;
  n.table_highest = n.highest;
  n.table_mask = mask;
  return n.table;
}

// The table as on disk with the mask ORed into every slot but slot 0 and the
// own slot, which becomes zero. (A failed read leaves the file untouched; the
// marker it would have rewritten is already there, since the table was found
// valid or written when the lock was taken.)
const std::vector<std::uint8_t>* MergedTable(FileBlock& fb, const ChangeSlot& mask) {
  NetState& n = Net(fb);
  const auto z = static_cast<std::size_t>(n.slot_size);
  n.table_workstation = -1;  // the room no longer holds the full-mask image
  n.table.assign(2 + static_cast<std::size_t>(n.highest + 1) * z, 0);
  ReadAt(fb.dialog, kTableOffset, n.table.data() + 2, n.table.size() - 2);
  if (!Ok()) return nullptr;
  PutU16(n.table.data(), kTableMarker);
  for (int w = 1; w <= n.highest; ++w) {
    std::uint8_t* s = n.table.data() + 2 + static_cast<std::size_t>(w) * z;
    for (std::size_t b = 0; b < z; ++b) s[b] = w == n.workstation ? 0 : static_cast<std::uint8_t>(s[b] | mask[b]);
  }
  return &n.table;
}

}  // namespace

void WriteDialogTable(FileBlock& fb, const ChangeSlot& mask) {
  NetState& n = Net(fb);
  bool full = true;
  for (int i = 0; i <= fb.keys; ++i) full = full && Bit(mask, i);
  const std::vector<std::uint8_t>* table = full ? &FullTable(n, mask) : MergedTable(fb, mask);
  if (!table) return;
  WriteAt(fb.dialog, kMarkerOffset, table->data(), table->size());
}

void TakeTemporaryReadLock(FileBlock& fb) {
  NetState& n = Net(fb);
  if (!LockRange(fb.dialog, SlotOffset(n, n.workstation), n.slot_size, kNormalBudgetMs)) return Fail(kUndefinedAccess);
  Synchronise(fb, true);
  if (!Ok()) KeepStatus([&] { UnlockRange(fb.dialog, SlotOffset(n, n.workstation), n.slot_size); });
}

bool ReleaseTemporaryReadLock(FileBlock& fb) {
  NetState& n = Net(fb);
  return UnlockRange(fb.dialog, SlotOffset(n, n.workstation), n.slot_size);
}

void PublishChanges(FileBlock& fb) {
  ChangeSlot mask{};
  if (fb.save_mode) {
    // The save log holds the changes; the table tells everybody to read all.
    WriteDialogTable(fb, FullMask(fb));
    if (Ok()) fb.desc[0].dirty = false;
    if (Ok() && TheEngine().SingleUser()) FlushFile(fb.dialog, false);
    return;
  }
  if (!fb.modified) return;
  SetBit(mask, fb.keys + 1);
  for (int i = 0; i <= fb.keys; ++i)
    if (fb.desc[i].dirty || fb.desc[i].changed_since_lock) SetBit(mask, i);
  // Records first, then the pages and headers that name them.
  WriteHeldRecords(fb);
  if (Ok()) FlushIndexes(fb, false);
  // The table goes out before the in-use mark is cleared: the mark is the
  // last byte of a change, so a writer that dies before it leaves the mark
  // set (and the next lock refuses the fileblock), and one that dies after
  // it has told the other workstations everything it changed.
  if (Ok()) WriteDialogTable(fb, mask);
  // A batch is made durable in two steps, as a journal commits: its mark went
  // to the disk before its first change (SetInUse), and every change goes to
  // the disk here, before the header that clears the mark. Whatever subset of
  // the unflushed writes a power cut keeps, the file then either carries the
  // mark (and the repair rebuilds it from what the disk holds) or is whole.
  if (Ok() && fb.batch && fb.keys > 0) FlushFile(fb.index, Networked(fb));
  if (Ok() && fb.batch) FlushFile(fb.data, Networked(fb));
  if (!Ok()) return;
  KeyDescriptor& d0 = fb.desc[0];
  if (d0.dirty || d0.changed_since_lock) {
    WriteHeader(fb, 0, 0);
    if (Ok()) d0.dirty = false;
  } else {
    const std::uint8_t zero = 0;
    WriteAt(fb.data, 20, &zero, 1);
  }
  if (Ok() && TheEngine().SingleUser()) FlushFile(fb.dialog, false);
}

bool InUseMarkSet(FileBlock& fb) {
  std::uint8_t mark = 0;
  ReadAt(fb.data, 20, &mark, 1);
  return Ok() && mark != 0;
}

}  // namespace isam

#include "isam/network.h"

#include <random>

#include "isam/headers.h"
#include "isam/isam.h"
#include "isam/lifecycle.h"
#include "isam/locking.h"
#include "isam/page_pool.h"
#include "isam/save_log.h"
#include "isam/status.h"
#include "platform/environment.h"

namespace isam {
namespace {

constexpr std::uint16_t kTableMarker = 2000;
constexpr std::int64_t kWorkstationBase = 2147483647;
constexpr std::int64_t kAllWorkstationsOffset = 2147418113;
constexpr std::int64_t kAllWorkstationsLength = 65535;

NetState& Net(FileBlock& fb) { return *fb.net; }
std::int64_t SlotOffset(const NetState& n, int w) { return 3 + static_cast<std::int64_t>(w) * n.slot_size; }

bool Bit(const std::vector<std::uint8_t>& slot, int i) { return (slot[static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1; }
void SetBit(std::vector<std::uint8_t>& slot, int i) { slot[static_cast<std::size_t>(i / 8)] |= 1 << (i % 8); }

// Applies the changes another workstation published to this one's slot:
// re-reads only the changed headers and drops only those indexes' pages.
void ApplySlot(FileBlock& fb, const std::vector<std::uint8_t>& slot) {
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
  const std::int64_t end = 3 + n.table_size;
  if (own > 3 && !LockRange(fb.dialog, 3, own - 3, 0)) return false;
  if (own + n.slot_size < end && !LockRange(fb.dialog, own + n.slot_size, end - own - n.slot_size, 0)) {
    if (own > 3) UnlockRange(fb.dialog, 3, own - 3);
    return false;
  }
  return true;
}

void UnlockOtherSlots(FileBlock& fb) {
  NetState& n = Net(fb);
  const std::int64_t own = SlotOffset(n, n.workstation);
  const std::int64_t end = 3 + n.table_size;
  if (own > 3) UnlockRange(fb.dialog, 3, own - 3);
  if (own + n.slot_size < end) UnlockRange(fb.dialog, own + n.slot_size, end - own - n.slot_size);
}

// Reads the marker and, when the table is valid, the own slot.
bool ReadOwnSlot(FileBlock& fb, std::vector<std::uint8_t>& slot) {
  NetState& n = Net(fb);
  std::uint8_t head[3];
  ReadAt(fb.dialog, 0, head, sizeof head);
  if (!Ok()) return false;
  if (GetU16(head + 1) != kTableMarker) return false;
  slot.assign(static_cast<std::size_t>(n.slot_size), 0);
  ReadAt(fb.dialog, SlotOffset(n, n.workstation), slot.data(), slot.size());
  return Ok();
}

// Brings the cached headers and pages up to date after a lock was taken.
void Synchronise(FileBlock& fb, bool reader) {
  NetState& n = Net(fb);
  std::vector<std::uint8_t> slot;
  const bool valid = ReadOwnSlot(fb, slot);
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

void KeepStatus(const auto& step) {
  const bool success = IsamSuccess;
  const std::int32_t code = IsamErrorCode;
  step();
  IsamSuccess = success;
  IsamErrorCode = code;
}

}  // namespace

int ExamineDialogFile(FileBlock& fb, int slot_size, bool network_use, std::int64_t& table_size) {
  const std::int64_t size = FileSize(fb.dialog);
  if (!Ok()) return 2;
  if (size == 1) return 1;
  if (size < 3) return 2;
  std::uint8_t marker[2];
  ReadAt(fb.dialog, 1, marker, 2);
  if (!Ok()) return 2;
  if (GetU16(marker) != kTableMarker || (size - 3) % slot_size != 0) return 2;
  const std::int64_t slots = (size - 3) / slot_size;
  if (network_use ? slots <= 1 : slots != 1) return 2;
  if (slots > 65536) return 2;
  table_size = size - 3;
  return 0;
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
    if (LockRange(fb.dialog, kWorkstationBase - w, 1, 0)) {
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
  if (!UnlockRange(fb.dialog, kWorkstationBase - n.workstation, 1)) Fail(kUnlockFailed1);
  n.workstation = 0;
}

bool NobodyElseUses(FileBlock& fb) {
  if (!LockRange(fb.dialog, kAllWorkstationsOffset, kAllWorkstationsLength, 0)) return false;
  UnlockRange(fb.dialog, kAllWorkstationsOffset, kAllWorkstationsLength);
  return true;
}

bool LockOpenGuard(FileBlock& fb) { return LockRange(fb.dialog, 3, 1, kLongBudgetMs); }
bool UnlockOpenGuard(FileBlock& fb) { return UnlockRange(fb.dialog, 3, 1); }

std::vector<std::uint8_t> FullMask(const FileBlock& fb) {
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(SlotSizeFor(fb.keys)), 0);
  for (int i = 0; i <= fb.keys + 1; ++i) SetBit(mask, i);
  return mask;
}

void WriteDialogTable(FileBlock& fb, const std::vector<std::uint8_t>& mask) {
  NetState& n = Net(fb);
  std::uint8_t marker[2];
  PutU16(marker, kTableMarker);
  WriteAt(fb.dialog, 1, marker, 2);
  if (!Ok()) return;
  bool full = true;
  for (int i = 0; i <= fb.keys; ++i) full = full && Bit(mask, i);
  const int z = n.slot_size;
  const int per_chunk = std::max(1, 513 / z);
  std::vector<std::uint8_t> chunk;
  for (int first = 0; first <= n.highest; first += per_chunk) {
    const int count = std::min(per_chunk, n.highest + 1 - first);
    chunk.assign(static_cast<std::size_t>(count) * z, 0);
    const std::int64_t offset = SlotOffset(n, first);
    if (!full) {
      ReadAt(fb.dialog, offset, chunk.data(), chunk.size());
      if (!Ok()) return;
    }
    for (int w = first; w < first + count; ++w) {
      if (w == 0) continue;
      std::uint8_t* s = chunk.data() + static_cast<std::size_t>(w - first) * z;
      for (int b = 0; b < z; ++b) s[b] = w == n.workstation ? 0 : static_cast<std::uint8_t>(s[b] | mask[b]);
    }
    WriteAt(fb.dialog, offset, chunk.data(), chunk.size());
    if (!Ok()) return;
  }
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
  std::vector<std::uint8_t> mask;
  if (fb.save_mode) {
    mask = FullMask(fb);
    fb.desc[0].dirty = false;
  } else {
    if (!fb.modified) return;
    mask.assign(static_cast<std::size_t>(SlotSizeFor(fb.keys)), 0);
    SetBit(mask, fb.keys + 1);
    for (int i = 0; i <= fb.keys; ++i)
      if (fb.desc[i].dirty || fb.desc[i].changed_since_lock) SetBit(mask, i);
    FlushIndexes(fb, false);
    if (!Ok()) return;
    KeyDescriptor& d0 = fb.desc[0];
    if (d0.dirty || d0.changed_since_lock) {
      WriteHeader(fb, 0, 0);
      d0.dirty = false;
    } else {
      const std::uint8_t zero = 0;
      WriteAt(fb.data, 20, &zero, 1);
    }
    if (!Ok()) return;
  }
  WriteDialogTable(fb, mask);
  if (Ok() && TheEngine().single_user) FlushFile(fb.dialog, false);
}

}  // namespace isam

using namespace isam;

void IsamLockFileBlock(FileBlock* fb) {
  if (!EntryCheck(fb, kNoFlags)) return ExitStep(fb);
  if (!fb->net || fb->net->no_net_locks || fb->net->locked) return ExitStep(fb);
  NetState& n = *fb->net;
  if (!LockRange(fb->dialog, 3, n.table_size, kLongBudgetMs)) {
    Fail(kLockFailed);
    return ExitStep(fb);
  }
  Synchronise(*fb, false);
  if (Ok() && fb->save_mode) CommitSaveLog(*fb);
  if (!Ok()) {
    KeepStatus([&] { UnlockRange(fb->dialog, 3, n.table_size); });
    return ExitStep(fb);
  }
  n.locked = true;
  for (auto& d : fb->desc) d.changed_since_lock = false;
  ExitStep(fb);
}

void IsamUnlockFileBlock(FileBlock* fb) {
  if (!EntryCheck(fb, kNoFlags)) return ExitStep(fb);
  if (!fb->net || fb->net->no_net_locks || !fb->net->locked) return ExitStep(fb);
  NetState& n = *fb->net;
  if (!fb->read_only) PublishChanges(*fb);
  if (!Ok()) return ExitStep(fb);
  if (!UnlockRange(fb->dialog, 3, n.table_size)) {
    Fail(kUnlockFailed);
    return ExitStep(fb);
  }
  n.locked = false;
  if (!TheEngine().single_user) fb->modified = false;
  ExitStep(fb);
}

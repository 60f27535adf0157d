// The public operations of shared use: the write lock and its release, the
// question whether other workstations use a fileblock, and the batch with its
// held records. The dialog-file protocol they drive is in network.cpp.
#include "isam/entry.h"
#include "isam/isam.h"
#include "isam/locking.h"
#include "isam/network.h"
#include "isam/save_log.h"
#include "isam/status.h"

using namespace isam;

void IsamLockFileBlock(FileBlock* fb) {
  if (!EntryCheck(fb, kNoFlags)) return ExitStep(fb);
  if (!fb->net || fb->net->no_net_locks || fb->net->locked) return ExitStep(fb);
  NetState& n = *fb->net;
  if (!LockRange(fb->dialog, kTableOffset, n.table_size, kLongBudgetMs)) {
    Fail(kLockFailed);
    return ExitStep(fb);
  }
  // Only the holder of this lock writes, so a mark found set here was left by
  // a writer that stopped in the middle of a change: its records and pages
  // may be on disk without their headers. The fileblock is refused as it is,
  // the mark kept and nothing written, until it is rebuilt.
  if (InUseMarkSet(*fb))
    ReportDamage(kNeedsReindex, fb->data.name, -1, "in-use mark set: a writer stopped in the middle of a change");
  if (Ok()) Synchronise(*fb, false);
  if (Ok() && fb->save_mode) CommitSaveLog(*fb);
  if (!Ok()) {
    KeepStatus([&] { UnlockRange(fb->dialog, kTableOffset, n.table_size); });
    return ExitStep(fb);
  }
  n.locked = true;
  for (auto& d : fb->desc) d.changed_since_lock = false;
  ExitStep(fb);
}

bool IsamInUseMark(FileBlock* fb) {
  if (!EntryCheck(fb, kReadLock)) return ExitStep(fb), false;
  const bool set = InUseMarkSet(*fb);
  ExitStep(fb);
  return set;
}

bool IsamOtherWorkstations(FileBlock* fb) {
  if (!EntryCheck(fb, kNoFlags)) return ExitStep(fb), false;
  const bool others = fb->net && !fb->net->no_net_locks && fb->net->workstation != 0 && OtherNumbersHeld(*fb);
  ExitStep(fb);
  return others;
}

void IsamBeginBatch(FileBlock* fb) {
  if (EntryCheck(fb, kLocked)) fb->batch = true;
  ExitStep(fb);
}

const std::uint8_t* IsamHeldRecords(const FileBlock* fb, std::int32_t& first, std::int32_t& count) {
  first = 0;
  count = 0;
  if (!IsOpenFileBlock(fb) || fb->held_records.empty()) return nullptr;
  first = fb->held_first;
  count = static_cast<std::int32_t>(fb->held_records.size() / static_cast<std::size_t>(fb->desc[0].size));
  return fb->held_records.data();
}

void IsamDropHeldRecords(FileBlock* fb) {
  if (!EntryCheck(fb, kWrite | kLocked)) return ExitStep(fb);
  if (!fb->held_records.empty()) {
    const auto count = static_cast<std::int32_t>(fb->held_records.size() / static_cast<std::size_t>(fb->desc[0].size));
    if (fb->held_first + count - 1 == fb->desc[0].in_use) {
      fb->desc[0].in_use = fb->held_first - 1;
      fb->desc[0].dirty = true;
      fb->held_records.clear();
    } else {
      ReportDamage(kConsistency, fb->data.name, fb->held_first, "held records are not the last slots");
    }
  }
  ExitStep(fb);
}

void IsamUnlockFileBlock(FileBlock* fb) {
  if (!EntryCheck(fb, kNoFlags)) return ExitStep(fb);
  if (!fb->net || fb->net->no_net_locks || !fb->net->locked) return ExitStep(fb);
  NetState& n = *fb->net;
  if (!fb->read_only) PublishChanges(*fb);
  fb->batch = false;
  if (!Ok()) {
    // What did not go out stays in memory only: the fileblock is failed and
    // keeps its lock and its in-use mark until it is closed.
    fb->publish_failed = IsamErrorCode;
    return ExitStep(fb);
  }
  if (!UnlockRange(fb->dialog, kTableOffset, n.table_size)) {
    Fail(kUnlockFailed);
    return ExitStep(fb);
  }
  n.locked = false;
  if (!TheEngine().SingleUser()) fb->modified = false;
  ExitStep(fb);
}

#include "isam/entry.h"

#include "isam/network.h"
#include "isam/status.h"

namespace isam {

bool EntryCheck(FileBlock* fb, unsigned flags, int k, bool needs_fileblock) {
  ResetStatus();
  if (!TheEngine().initialised) {
    Fail(kNotInitialised);
    return false;
  }
  if (!needs_fileblock) return true;
  // A fileblock is valid only while the engine holds it, so a stale pointer is
  // refused without being read.
  if (!IsOpenFileBlock(fb) || fb->marker != kValidityMarker) {
    Fail(kInvalidFileBlock);
    return false;
  }
  // A failed fileblock takes nothing more until it is closed (fileblock.h).
  if (FailedCode(*fb) != 0) {
    Fail(kWriteError);
    return false;
  }
  if ((flags & kWrite) && fb->read_only) {
    Fail(kReadOnlyWrite);
    return false;
  }
  if ((flags & kLocked) && fb->net && !fb->net->locked) {
    Fail(kMustBeLocked);
    return false;
  }
  if ((flags & kKeyNumber) && (k < 1 || k > fb->keys)) {
    Fail(kInvalidKeyNumber);
    return false;
  }
  if (fb->net) {
    fb->net->temp_read_lock = false;
    if ((flags & kReadLock) && !fb->net->locked && !fb->net->no_net_locks) {
      TakeTemporaryReadLock(*fb);
      if (!Ok()) {
        if (IsamErrorCode == kUndefinedAccess) Fail(kLockPreventsRead);
        return false;
      }
      fb->net->temp_read_lock = true;
    }
  }
  return true;
}

void ExitStep(FileBlock* fb) {
  if (IsamErrorCode == kInvalidFileBlock || !TheEngine().initialised || !IsOpenFileBlock(fb)) return;
  // A write that failed inside the operation fails the operation, also one
  // whose step took the failure for harmless (an own slot left uncleared).
  if (Ok() && FailedCode(*fb) != 0) Fail(kWriteError);
  if (IsamErrorCode == kUndefinedAccess && (fb->read_only || fb->net)) Fail(kLockPreventsWrite);
  if (fb->net && fb->net->temp_read_lock) {
    if (!ReleaseTemporaryReadLock(*fb))
      Fail(kUnlockFailed1);
    else
      fb->net->temp_read_lock = false;
  }
}

}  // namespace isam

// Record and key operations on an open fileblock.
#include <cstring>

#include <algorithm>

#include "isam/btree.h"
#include "isam/engine_file.h"
#include "isam/headers.h"
#include "isam/isam.h"
#include "isam/lifecycle.h"
#include "isam/page_pool.h"
#include "isam/save_log.h"
#include "isam/status.h"

namespace isam {
namespace {

std::string_view CutKey(const std::string& key) {
  return std::string_view(key).substr(0, kMaxKeyLen);
}

// Ends a save-mode operation: commit on success, replay on failure (reporting
// `replayed_code` when the replay itself succeeded).
void EndSaveModeOperation(FileBlock& fb, std::int32_t replayed_code) {
  if (!fb.save_mode) return;
  if (Ok()) {
    CommitSaveLog(fb);
    return;
  }
  if (FoundNothing()) {  // the operation found nothing to do: nothing to undo
    const bool success = IsamSuccess;
    CommitSaveLog(fb);
    if (Ok()) IsamSuccess = success;
    return;
  }
  ReplaySaveLog(fb);
  if (!Ok()) return;
  ForgetFailure(fb);
  Fail(replayed_code);
}

void FlushDataUnlessNetworked(FileBlock& fb) {
  if (!Networked(fb)) FlushFile(fb.data, false);
}

// After a failed append of record n (a full disk, a short write): the file
// is cut back to the slots before n, so that no partial slot stays at its end.
// The status of the failed write is kept; a failing cut changes nothing more.
void CutBackFailedAppend(FileBlock& fb, std::int32_t n) {
  const bool success = IsamSuccess;
  const std::int32_t code = IsamErrorCode;
  const std::int64_t end = static_cast<std::int64_t>(n) * fb.desc[0].size;
  ResetStatus();
  const std::int64_t size = FileSize(fb.data);
  if (Ok() && size > end) WriteAt(fb.data, end, nullptr, 0);
  IsamSuccess = success;
  IsamErrorCode = code;
}

void AddRecord(FileBlock& fb, std::int32_t& n, const void* record) {
  KeyDescriptor& d = fb.desc[0];
  SetInUse(fb);
  if (!Ok()) return;
  std::uint8_t image[kKeyHeaderSize];
  if (fb.save_mode) HeaderImage(fb, 0, image);
  const std::int32_t old_head = d.free_head;
  n = AllocateNumber(fb, 0);
  if (!Ok()) return;
  const bool reused = d.reused_last;
  if (fb.save_mode) {
    LogHeader(fb, 0, image, reused ? d.free_head : kNoChain);
    if (!Ok()) {
      if (!reused) --d.in_use;
      return;
    }
    if (!Networked(fb)) FlushSaveLog(fb);
    if (!Ok()) return;
  }
  // Under a held lock an appended record waits to go out with the ones
  // appended next to it (see FileBlock::held_records); a kept record freed
  // and taken again is written over where it is kept.
  if (std::uint8_t* held = reused ? HeldRecord(fb, n) : nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    std::copy(bytes, bytes + d.size, held);
  } else if (reused || !HoldAppendedRecord(fb, n, record)) {
    if (Ok()) WriteRecord(fb, n, record);
  }
  if (!Ok()) {
    if (reused) {
      d.free_head = old_head;
      ++d.free_count;
    } else {
      --d.in_use;
      CutBackFailedAppend(fb, n);
    }
    return;
  }
  if (fb.save_mode) {
    WriteHeader(fb, 0, 0);
    if (Ok()) FlushDataUnlessNetworked(fb);
  }
}

void DeleteRecord(FileBlock& fb, std::int32_t n) {
  KeyDescriptor& d = fb.desc[0];
  if (n < 1 || n > d.in_use) return Fail(kRecordZero);
  SetInUse(fb);
  if (!Ok()) return;
  if (fb.save_mode) {
    std::uint8_t image[kKeyHeaderSize];
    HeaderImage(fb, 0, image);
    LogHeader(fb, 0, image, kNoChain);
    if (Ok() && !Networked(fb)) FlushSaveLog(fb);
    if (!Ok()) return;
  }
  FreeNumber(fb, 0, n);
  if (Ok() && fb.save_mode) {
    WriteHeader(fb, 0, 0);
    if (Ok()) FlushDataUnlessNetworked(fb);
  }
}

// After a key operation in save mode: commit or replay, and forget the logged marks.
void EndKeyOperation(FileBlock& fb, std::int32_t replayed_code) {
  if (!fb.save_mode) return;
  EndSaveModeOperation(fb, replayed_code);
  ClearLoggedMarks();
}

// Descends from the root to the leftmost entry of the subtree q, then climbs
// to the next entry: the step to the next larger key.
bool StepForward(FileBlock& fb, int k, std::int32_t& n, std::string& key) {
  KeyDescriptor& d = fb.desc[k];
  std::int32_t q;
  if (d.depth == 0) {
    q = d.root;
  } else {
    const PageBuffer* b = FetchPage(fb, d.path[d.depth].page, k);
    if (!b) return false;
    if (d.path[d.depth].index > b->content.count)
      return ReportDamage(kNeedsReindex, fb.index.name, b->page, "search path beyond the items"), false;
    q = b->content.ChildAfter(d.path[d.depth].index);
  }
  while (q != 0) {
    if (d.depth >= kMaxHeight)
      return ReportDamage(kNeedsReindex, fb.index.name, q, "tree deeper than the key path"), false;
    ++d.depth;
    d.path[d.depth] = PathStep{q, 0};
    const PageBuffer* b = FetchPage(fb, q, k);
    if (!b) return false;
    q = b->content.p0;
  }
  if (d.depth == 0) return true;
  const PageBuffer* b = FetchPage(fb, d.path[d.depth].page, k);
  if (!b) return false;
  while (d.depth > 1 && d.path[d.depth].index >= b->content.count) {
    --d.depth;
    b = FetchPage(fb, d.path[d.depth].page, k);
    if (!b) return false;
  }
  if (d.path[d.depth].index < b->content.count) {
    ++d.path[d.depth].index;
    const PageItem& it = b->content.Item(d.path[d.depth].index);
    n = it.record;
    key.assign(reinterpret_cast<const char*>(it.key.data()), it.key_length);
  } else {
    d.depth = 0;
  }
  return true;
}

}  // namespace

bool SearchPath(FileBlock& fb, int k, std::string_view key, std::int32_t& n) {
  KeyDescriptor& d = fb.desc[k];
  d.cursor_valid = false;
  d.depth = 0;
  bool found = false;
  const Entry e{key, n};
  for (std::int32_t p = d.root; p != 0 && !found;) {
    if (d.depth >= kMaxHeight) {
      ReportDamage(kNeedsReindex, fb.index.name, p, "tree deeper than the key path");
      return false;
    }
    ++d.depth;
    d.path[d.depth].page = p;
    const PageBuffer* b = FetchPage(fb, p, k);
    if (!b) return false;
    Probe pr = SearchPage(b->content, e, d.duplicates);
    if (pr.found) {
      n = b->content.Item(pr.found).record;
      pr.hi = pr.found;
      found = true;
    } else {
      p = b->content.ChildAfter(pr.hi);
    }
    d.path[d.depth].index = static_cast<std::uint8_t>(pr.hi);
  }
  if (!found) {
    while (d.depth > 0 && d.path[d.depth].index == 0) --d.depth;
  }
  d.cursor_valid = true;
  IsamSuccess = found;
  return found;
}

void NextStep(FileBlock& fb, int k, std::int32_t& n, std::string& key) {
  KeyDescriptor& d = fb.desc[k];
  if (!d.cursor_valid) {
    if (!d.sequential_allowed) return Fail(kSequentialNotAllowed);
    SearchPath(fb, k, CutKey(key), n);
    if (IsamErrorCode != 0) return;
    ResetStatus();
  }
  d.cursor_valid = false;
  if (!StepForward(fb, k, n, key)) return;
  d.cursor_valid = true;
  if (d.depth == 0) Fail(kNoLargerKey);
}

}  // namespace isam

using namespace isam;

void IsamAddRecord(FileBlock* fb, std::int32_t& n, const void* record, std::size_t record_size) {
  if (EntryCheck(fb, kWrite | kLocked)) {
    if (record_size < static_cast<std::uint64_t>(fb->desc[0].size)) {
      // Refused before anything changes, so there is nothing to undo.
      ReportDamage(kNeedsReindex, fb->data.name, -1, "record length longer than the caller's record");
      return ExitStep(fb);
    }
    // In a batch the pages the previous add changed are now as that add left
    // them: their slot images take them in (isam/page_pool.h).
    if (fb->batch) KeepAddImages(*fb);
    AddRecord(*fb, n, record);
    EndSaveModeOperation(*fb, kSaveModeAddRecord);
  }
  ExitStep(fb);
}

void IsamNextRecordSlot(FileBlock* fb, std::int32_t& n, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  n = 0;
  if (EntryCheck(fb, kLocked)) {
    const KeyDescriptor& d = fb->desc[0];
    const bool reused = d.free_head != -1;
    n = reused ? d.free_head : d.in_use + 1;
    if (reused || (fb->slot_beyond_count != 0 && n == fb->slot_beyond_count)) {
      // A head outside the slots is left to the allocation, which refuses it.
      if (n >= 1 && (!reused || n <= d.in_use)) {
        bytes.resize(static_cast<std::size_t>(d.size));
        if (const std::uint8_t* held = HeldRecord(*fb, n)) {
          std::copy(held, held + d.size, bytes.begin());
        } else {
          ReadAt(fb->data, static_cast<std::int64_t>(n) * d.size, bytes.data(), bytes.size());
          if (!Ok()) bytes.clear();
        }
      }
    }
  }
  ExitStep(fb);
}

void IsamDeleteRecord(FileBlock* fb, std::int32_t n) {
  if (EntryCheck(fb, kWrite | kLocked)) {
    DeleteRecord(*fb, n);
    if (IsamErrorCode != kRecordZero) EndSaveModeOperation(*fb, kSaveModeDeleteRecord);
  }
  ExitStep(fb);
}

void IsamAddKey(FileBlock* fb, int k, std::int32_t n, const std::string& key) {
  const std::string_view cut = CutKey(key);
  if (EntryCheck(fb, kWrite | kLocked | kKeyNumber, k)) {
    if (cut.size() > fb->desc[k].key_length) {
      Fail(kKeyTooLong);
    } else {
      InsertEntry(*fb, k, Entry{cut, n});
      EndKeyOperation(*fb, kSaveModeAddKey);
      if (!IsamSuccess && IsamErrorCode == 0) Fail(kDuplicateKey);
    }
  }
  ExitStep(fb);
}

void IsamDeleteKey(FileBlock* fb, int k, std::int32_t n, const std::string& key) {
  const std::string_view cut = CutKey(key);
  if (EntryCheck(fb, kWrite | kLocked | kKeyNumber, k)) {
    DeleteEntry(*fb, k, Entry{cut, n});
    EndKeyOperation(*fb, kSaveModeDeleteKey);
    if (!IsamSuccess && IsamErrorCode == 0) Fail(kKeyToDeleteNotFound);
  }
  ExitStep(fb);
}

void IsamFindKey(FileBlock* fb, int k, std::int32_t& n, const std::string& key) {
  const std::string_view cut = CutKey(key);
  if (EntryCheck(fb, kReadLock | kKeyNumber, k)) {
    n = 0;
    SearchPath(*fb, k, cut, n);
    if (FoundNothing() && fb->desc[k].duplicates) {
      ResetStatus();
      std::string found_key(cut);
      NextStep(*fb, k, n, found_key);
      if (Ok() && found_key != cut) IsamSuccess = false;
    }
    if (!IsamSuccess && (IsamErrorCode == 0 || (IsamErrorCode >= 10200 && IsamErrorCode <= 10299)))
      Fail(kNoMatchingKey);
  }
  ExitStep(fb);
}

bool SearchKeyPath(FileBlock* fb, int k, const std::string& key, std::int32_t& n) {
  if (!EntryCheck(fb, kKeyNumber, k)) return false;
  return SearchPath(*fb, k, CutKey(key), n);
}

void NextKeyStep(FileBlock* fb, int k, std::int32_t& n, std::string& key) {
  if (EntryCheck(fb, kKeyNumber, k)) NextStep(*fb, k, n, key);
}

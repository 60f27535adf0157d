// The save log's page side, above the page pool: the before-image of a
// buffered page, and the replay that writes every image back (pages through
// a pool buffer). The entries' layout is in save_log.h; the log's writer of
// headers, its flush and its commit are in save_log.cpp, below the pool,
// which flushes the log before it writes a logged page.
#include <array>
#include <cstring>
#include <vector>

#include "isam/page_pool.h"
#include "isam/save_log.h"
#include "isam/status.h"

namespace isam {

void LogPage(PageBuffer* b) {
  FileBlock& fb = *b->owner;
  const int l = fb.desc[b->key].key_length;
  std::vector<std::uint8_t> entry(6 + static_cast<std::size_t>(kMaxPageSize) * (kMaxKeyLen + 9) + 8);
  const std::size_t packed = PackPage(b->content, l, entry.data());
  // The stored page begins with its count and p0; the entry keeps the count as
  // its tag, puts the key number where p0's low half was and moves p0 behind.
  PutU16(entry.data() + 2, static_cast<std::uint16_t>(b->key));
  PutU16(entry.data() + 4, static_cast<std::uint16_t>(static_cast<std::uint32_t>(b->content.p0) >> 16));
  PutI32(entry.data() + packed, b->page);
  PutI32(entry.data() + packed + 4, b->content.p0);
  WriteNext(fb.dialog, entry.data(), packed + 8);
  if (Ok()) b->logged = true;
}

namespace {

// A header image can only be the before-image of this fileblock's header k
// when its layout (number of keys, record length, page size) is this
// fileblock's and its counts are ones the open would accept. Anything else is
// damage or a log of another fileblock: replaying it would write a header that
// breaks the file, and sizes taken from it would be used to read pages.
bool ImageFits(const FileBlock& fb, int k, const std::uint8_t* image) {
  const KeyDescriptor& d = fb.desc[static_cast<std::size_t>(k)];
  const std::int32_t free_count = GetI32(image + 4), in_use = GetI32(image + 8), size = GetI32(image + 12);
  if (size != d.size || free_count < 0 || in_use < 0) return false;
  if (k == 0) return image[16] == fb.keys;
  const std::int32_t root = GetI32(image + 16), stored = GetI32(image + 22);
  return root >= 0 && root <= in_use && stored >= 0;
}

// Writes one page entry's before-image back to its slot.
void ReplayPage(FileBlock& fb, std::uint16_t m) {
  std::uint8_t head[4];
  ReadNext(fb.dialog, head, sizeof head);
  if (!Ok()) return;
  const int k = GetU16(head);
  if (k < 1 || k > fb.keys || m > kMaxPageSize) return Fail(kRepairFailed);
  const int l = fb.desc[k].key_length;
  std::vector<std::uint8_t> stored(6 + static_cast<std::size_t>(m) * (l + 9) + 8);
  ReadNext(fb.dialog, stored.data() + 6, stored.size() - 6);
  if (!Ok()) return;
  const std::size_t trailer = 6 + static_cast<std::size_t>(m) * (l + 9);
  const std::int32_t page = GetI32(stored.data() + trailer);
  // The image is of a page that existed before the interrupted operation, so
  // its slot lies inside the index file. (The in-memory number of sections is
  // no measure: a workstation repairing at its lock has not seen the pages the
  // interrupted writer added before.)
  if (page < 1) return Fail(kRepairFailed);
  const std::int64_t index_size = FileSize(fb.index);
  if (!Ok()) return;
  if (PageOffset(fb, k, page) + fb.desc[k].size > index_size) return Fail(kRepairFailed);
  PutU16(stored.data(), m);
  std::memcpy(stored.data() + 2, stored.data() + trailer + 4, 4);  // p0
  PageBuffer* b = TakeVictim();
  if (!b) return;
  b->owner = nullptr;
  if (!SpreadPage(stored.data(), l, b->content)) return Fail(kRepairFailed);
  WriteAt(fb.index, PageOffset(fb, k, page), stored.data(), trailer);
  GiveUp(b);
}

void ReplayHeader(FileBlock& fb) {
  std::uint8_t e[34];
  ReadNext(fb.dialog, e, sizeof e);
  if (!Ok()) return;
  const int k = GetU16(e);
  if (k < 0 || k > fb.keys) return Fail(kRepairFailed);
  const std::uint8_t* image = e + 2;
  const std::int32_t chain = GetI32(e + 30);
  if (!ImageFits(fb, k, image)) return Fail(kRepairFailed);
  KeyDescriptor& d = fb.desc[k];
  if (chain != kNoChain) {
    const std::int32_t head = GetI32(image);
    d.free_head = chain;
    if (head >= 1) {
      if (head > GetI32(image + 8)) return Fail(kRepairFailed);
      FreeNumber(fb, k, head);
      if (!Ok()) return;
    }
  }
  d.free_head = GetI32(image);
  d.free_count = GetI32(image + 4);
  d.in_use = GetI32(image + 8);
  if (k > 0) {
    d.root = GetI32(image + 16);
    d.duplicates = image[20] != 0;
    d.keys_stored = GetI32(image + 22);
  }
  WriteHeader(fb, k, 0);
  if (Ok()) d.dirty = false;
}

}  // namespace

void ReplaySaveLog(FileBlock& fb) {
  if (fb.read_only) return Fail(kNoRepairReadOnly);
  ResetStatus();
  fb.first_header_entries.clear();
  DiscardPages(fb);
  const std::uint8_t zero = 0;
  WriteAt(fb.dialog, 0, &zero, 1);
  if (!Ok()) return Fail(kRepairFailed);
  bool clean_end = false;
  for (;;) {
    std::uint8_t tag_bytes[2];
    ReadNext(fb.dialog, tag_bytes, 2);
    if (!Ok()) break;
    const std::uint16_t tag = GetU16(tag_bytes);
    if (tag >= 1 && tag <= kMaxPageSize) {
      ReplayPage(fb, tag);
    } else if (tag == kHeaderEntryTag) {
      ReplayHeader(fb);
    } else if (tag == kEndTag) {
      clean_end = true;
      break;
    } else {
      Fail(kRepairFailed);
    }
    if (!Ok()) break;
  }
  if (!clean_end) {
    // The end of the file: the usual end of a log left by an interruption,
    // also in the middle of an entry that was being appended.
    if (IsamErrorCode != kReadError) return Fail(kRepairFailed);
    ResetStatus();
  }
  // The images written back reach the disk before the log that holds them is
  // emptied, whichever way the log ended.
  if (!Networked(fb)) {
    if (fb.desc[0].dirty || !fb.save_mode) WriteHeader(fb, 0, 0);
    if (Ok()) FlushFile(fb.data, false);
    if (Ok() && fb.keys > 0) FlushFile(fb.index, false);
  }
  if (Ok()) CommitSaveLog(fb);
}

}  // namespace isam

// Tree pages and the engine-wide pool of page buffers.
//
// TreePage as stored in its slot of P(k) bytes (little-endian):
//
//   offset        width        field
//   0             2            item count m, 0..62
//   2             4            leftmost child page p0 (0 in a leaf)
//   6             m * (l + 9)  m items in ascending key order
//
//   PageItem (l + 9 bytes)
//   0             4            record number of the entry
//   4             4            child page: keys greater than this item (0 in a leaf)
//   8             1 + l        key: length byte 0..l, then l bytes of which the
//                              first `length` are significant
//
// Only the first 6 + m * (l + 9) bytes of a slot are ever written; the rest
// keeps what it held. Reading a page always reads the whole slot.
//
// In memory every item has room for the longest key, so all buffers have one
// size; items are packed to l + 9 bytes when written and spread again when
// read. The buffers form a ring ordered by use: the head is the least recently
// used buffer, the one before the head the most recently used.
//
// Beside the ring the pool keeps two aids that never change which buffer is
// replaced next (the ring alone decides that):
//   - an index from (fileblock, key, page) to the buffer holding that page, so
//     that a lookup does not walk the ring. Invariant: a buffer with an owner
//     is in the index under exactly its owner, key and page, and a buffer
//     without one is not in it. (A buffer whose owner was cleared behind the
//     pool's back is caught on lookup: an entry is used only when the buffer
//     still holds that page.)
//   - the list of buffers marked dirty since they were last written, so that
//     writing a fileblock's pages does not walk the pool. Invariant: every
//     dirty buffer is on the list, once; the list may also hold buffers that
//     were written since (dropped at the next flush).
//
// Batches of adds (IsamBeginBatch to the unlock) write their pages once, at
// the end, where single adds write every changed page at each unlock. Since
// a write covers only the used part of a slot, the tail of a slot keeps what
// the longest earlier write left there, so writing fewer intermediate states
// would leave other bytes in the tails. To leave every slot exactly as the
// same adds made one by one would have left it, a buffer changed during an
// add of a batch keeps an image of the slot as those writes would have made
// it: at the start of the next add (KeepAddImages) each buffer marked dirty
// since then packs its page over its image, and the longest state packed
// sets how far the image reaches. Writing such a buffer packs its page over
// the image once more and writes the image that far; then the image is done
// with. Without a batch nothing of this happens.
//
// Runs of neighbouring slots. The slots of key 1 .. K of one section, and the
// last of a section and the first of the next, lie next to each other in the
// index file, so the changed pages of a batch are mostly neighbours. At the
// end of a batch (the publish at the unlock) the dirty pages of the fileblock
// are written in file order, neighbours in one request: a request may run
// from a slot into the next only where the buffer knows its whole slot as it
// is on disk, unused tail included, so that the bytes it writes there are
// the ones already there. A buffer knows its slot
//   - when it read the page (a read takes the whole slot), and
//   - for a page number handed out for the first time in a section that this
//     engine added to the index file (a section is added as zeros, and a
//     number nobody handed out before was never written since: the slot is
//     zeros);
// and it keeps knowing it through its own writes (the image holds the slot:
// the packed page over the bytes read). A run may also pass through buffered
// pages that did not change (their image is the slot as it is), at most
// 32 KB of them between two changed ones, and through slots outside the pool
// that the cache of slots keeps (isam/page_cache.h) on the same terms.
// Outside a batch, and in save mode, every page is written on its own as
// before.
//
// Beside the pool, and never changing its order or what it writes: the cache
// of slots (isam/page_cache.h). A fetch that misses the pool takes the slot
// from there when kept, as if it had read it; a miss of both reads the 32 KB
// of sections around the page while the cache has room. In a batch a dirty
// buffer that is replaced and knows its whole slot is parked there (the slot
// as its write would leave it) instead of written, and goes out in the runs
// at the publish; a page fetched again from its parked slot writes the whole
// slot, since the disk does not hold it yet, and a parked page that is freed
// goes out first, the chain's link over it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "isam/fileblock.h"

namespace isam {

struct PageItem {
  std::int32_t record = 0;
  std::int32_t child = 0;
  std::uint8_t key_length = 0;
  std::array<std::uint8_t, kMaxKeyLen> key{};  // the first l bytes are stored
};

struct TreePage {
  std::uint16_t count = 0;
  std::int32_t p0 = 0;
  std::array<PageItem, kMaxPageSize> items;

  // Items are numbered 1..count.
  PageItem& Item(int i) { return items[static_cast<std::size_t>(i - 1)]; }
  const PageItem& Item(int i) const { return items[static_cast<std::size_t>(i - 1)]; }
  // The child left of item i + 1: p0 for i = 0, else the child of item i.
  std::int32_t ChildAfter(int i) const { return i == 0 ? p0 : Item(i).child; }
};

struct PageBuffer {
  FileBlock* owner = nullptr;  // none: a free buffer
  std::int32_t page = 0;
  int key = 0;
  bool dirty = false;
  bool logged = false;         // before-image in the save log since its last flush
  int number = 0;              // its place in the pool, fixed for the pool's life
  TreePage content;
};

// Builds the pool: buffers are obtained one by one until n are there or memory
// runs out. Returns the number obtained.
int CreatePagePool(int n);
void DestroyPagePool();
int PagePoolSize();

// The buffer holding page p of key k, read when not buffered; nullptr on failure.
PageBuffer* FetchPage(FileBlock& fb, std::int32_t p, int k);
// A buffer for a newly allocated page of key k; its content is for the caller to fill.
PageBuffer* NewPage(FileBlock& fb, int k);
// Frees the page number and the buffer.
void ReleasePage(PageBuffer* b);
// Marks the buffer changed; it is written by the next FlushIndexes of its
// owner or when it is replaced.
void MarkDirty(PageBuffer* b);
// At the start of an add of a batch: every buffer of the fileblock marked
// dirty since the last call packs its page over its image (see above).
void KeepAddImages(FileBlock& fb);
// Writes the page to its slot, packed.
void WritePage(PageBuffer* b);
// Writes every dirty page of the fileblock, then every dirty key header; with
// `release` the buffers are given up as well.
void FlushIndexes(FileBlock& fb, bool release);
// Forgets the fileblock's buffered pages (of one key when k >= 1) without writing.
void DiscardPages(FileBlock& fb, int k = -1);
// Clears the logged mark of every buffer.
void ClearLoggedMarks();
// The least recently used buffer, written first when dirty; nullptr on failure.
PageBuffer* TakeVictim();
// Gives a buffer up (owner none) and moves it to the least recently used end.
void GiveUp(PageBuffer* b);

// Packs a page as stored: 6 + m * (l + 9) bytes; returns the byte count.
std::size_t PackPage(const TreePage& page, int key_length, std::uint8_t* out);
// Spreads a stored page; false when the bytes cannot be a page of this key
// length (item count above 62, a key length byte above l).
bool SpreadPage(const std::uint8_t* in, int key_length, TreePage& page);

// How many buffers hold pages of the fileblock (of key k only when k >= 1).
// Read-only; for tests and diagnostics.
int BufferedPages(const FileBlock& fb, int k = -1);
// Checks the ring, the page index and the dirty list against the buffers (see
// the invariants above); returns an empty text when sound, else what is wrong.
// Read-only; for tests and diagnostics.
std::string CheckPagePool();
// The buffers from the least to the most recently used, as pool places.
// Read-only; for tests and diagnostics.
std::vector<int> RingOrder();

// Limits how many buffers CreatePagePool can obtain (tests of memory shortage); -1 = no limit.
void SetPageBufferLimit(int limit);

}  // namespace isam

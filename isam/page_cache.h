// Slots of index pages as they are on disk, kept beside the page pool.
//
// The pool of page buffers is small and fixed (the order in which it hands
// its buffers out decides which bytes reach the slot tails, see page_pool.h),
// so a large import drops pages from it that it needs again moments later.
// The cache keeps, for each slot the engine has read or written whole, a copy
// of the slot's P(k) bytes exactly as they are on disk, found by fileblock,
// key and page number (one table per key, indexed by page number). A fetch
// that misses the pool takes the slot from here instead of reading it: the
// buffer then holds what the read would have given it, image and all, so
// nothing that is written depends on whether the slot came from the cache or
// from the disk.
//
// A copy stays valid as long as nobody else changed the slot:
//   - this engine's own writes keep it up to date (a write of a whole known
//     slot replaces the copy, a write of the used part only lays those bytes
//     over it, a freed page's chain link drops it);
//   - another workstation's change is told by the dialog table, and the
//     news drops the pages of every key it names (DiscardPages), copies
//     included; so does a replayed save log, a failed write and the close.
// Nothing that this engine has not seen in its own reads and writes is kept.
//
// A fetch that misses both reads, while the cache has room, the sections
// around the page in one request (kReadAheadBytes, aligned to groups of
// sections) and keeps every slot of them: an import into a company touches
// most pages of its index, and on a file server one request of 32 KB costs
// about what a round trip does (0.33 ms at 10 ns a byte) where the pages
// one by one would cost a round trip each.
//
// Parked slots. Inside a batch nobody else reads the index file (the lock is
// held), so a changed page that the pool gives up to make room need not be
// written at once: when its buffer knows its whole slot, the slot as that
// write would leave it is parked here instead and goes out with the batch's
// other changed pages at the publish, in the same runs (page_pool.h). A
// parked slot is what the disk is going to hold; a fetch takes it as it
// would have read the written slot. Parked slots do not count against the
// limit below but have one of their own (kMaxParkedBytes); a write of the
// slot (KeepSlot) ends its parking.
//
// The cache holds at most a limit of bytes, by default 2 MB: with the pool,
// the whole index of a company of some 20,000 vendors, which is where a file
// server's round trips hurt most, within what the import may take beside its
// sheet (peak memory within 16 MB + 1.5 x the sheet: a 100,000-row sheet
// leaves about 3 MB beside the rest of the program). When full, a new slot is not kept
// (the fetch reads it from the disk, as without the cache); the slots kept
// stay up to date. The copies are counted by the bytes of their slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace isam {

struct FileBlock;

// The slot of page p of key k as on disk, or nullptr when not kept; counted
// as a hit when found.
const std::uint8_t* CachedSlot(const FileBlock& fb, int k, std::int32_t p);
// The same, not counted (a write that runs through the slot).
const std::uint8_t* PeekSlot(const FileBlock& fb, int k, std::int32_t p);
// The slot of page p of key k is now `slot` (P(k) bytes) on disk.
void KeepSlot(const FileBlock& fb, int k, std::int32_t p, const std::uint8_t* slot);
// The first n bytes of the slot are now `bytes` on disk; the rest is as it
// was. A slot not kept stays not kept.
void OverlaySlot(const FileBlock& fb, int k, std::int32_t p, const std::uint8_t* bytes, std::size_t n);
// What the slot holds is no longer known.
void DropSlot(const FileBlock& fb, int k, std::int32_t p);
// Parks the slot (P(k) bytes) of a changed page; false when there is no room
// (the caller writes it instead).
bool ParkSlot(const FileBlock& fb, int k, std::int32_t p, const std::uint8_t* slot);
bool SlotParked(const FileBlock& fb, int k, std::int32_t p);
// The parked slots of the fileblock as (key, page).
void ParkedSlots(const FileBlock& fb, std::vector<std::pair<int, std::int32_t>>& out);
bool AnyParked(const FileBlock& fb);
// Drops every kept slot of the fileblock (of key k only when k >= 1), parked
// ones too (only a failure, news from another workstation or a close does).
void DropSlots(const FileBlock& fb, int k = -1);
// Drops everything.
void ClearPageCache();

// The most bytes kept (tests set it low; < 0: the default).
void SetPageCacheLimit(std::int64_t bytes);
// Bytes of slots kept now, and the slots found here since the last clear.
// Read-only; for tests and the benchmark.
std::int64_t PageCacheBytes();
// Bytes that may still be kept before the limit.
std::int64_t PageCacheRoom();
std::int64_t PageCacheHits();
std::int64_t ParkedBytes();

}  // namespace isam

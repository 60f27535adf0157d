/*
 * Keeps copies of index page slots in memory, in one process-wide cache with a table per fileblock
 * and key. KeepSlot stores a slot, PeekSlot and CachedSlot hand out pointers to the stored copies,
 * and OverlaySlot patches one. ParkSlot stores a slot under a separate budget, and ParkedSlots
 * lists it until KeepSlot or a drop ends that. No slot is evicted to make room for another: one
 * that does not fit is turned away.
 */
#include "isam/page_cache.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "isam/fileblock.h"

namespace isam {
namespace {

constexpr std::int64_t kDefaultLimit = 2LL << 20;
constexpr std::int64_t kMaxParkedBytes = 1LL << 20;

// The kept slots of one key of one open fileblock, by page number.
struct KeyTable {
  // The address serves only as identity and is never followed, so DropSlots must run before the
  // fileblock goes away, or a new one at the same address would find these slots.
  const FileBlock* owner = nullptr;
  int key = 0;
  std::size_t slot_size = 0;
  std::vector<std::unique_ptr<std::uint8_t[]>> slots;  // [p]: page p, or none
  // May be shorter than slots; a page beyond its end counts as not parked.
  std::vector<std::uint8_t> parked;                    // [p]: slot p is parked
  int parked_count = 0;
};

struct Cache {
  std::vector<KeyTable> tables;
  // Ordinary slots only; a parked slot is counted in parked_bytes instead, never in both.
  std::int64_t bytes = 0;
  std::int64_t limit = kDefaultLimit;
  std::int64_t hits = 0;
  std::int64_t parked_bytes = 0;
};

Cache cache;

KeyTable* TableOf(const FileBlock& fb, int k) {
  for (KeyTable& t : cache.tables)
    if (t.owner == &fb && t.key == k) return &t;
  return nullptr;
}

std::uint8_t* SlotIn(KeyTable* t, std::int32_t p) {
  if (!t || p < 1 || static_cast<std::size_t>(p) >= t->slots.size()) return nullptr;
  return t->slots[static_cast<std::size_t>(p)].get();
}

bool IsParked(const KeyTable* t, std::int32_t p) {
  return t && p >= 1 && static_cast<std::size_t>(p) < t->parked.size() && t->parked[static_cast<std::size_t>(p)];
}

// Slot p of the table is no longer parked (it was written, or is dropped):
// it stays as an ordinary kept slot while there is room, else it goes.
void Unpark(KeyTable& t, std::int32_t p) {
  if (!IsParked(&t, p)) return;
  t.parked[static_cast<std::size_t>(p)] = 0;
  --t.parked_count;
  const auto size = static_cast<std::int64_t>(t.slot_size);
  cache.parked_bytes -= size;
  // At a limit of 2097152 with 2096128 bytes kept, a slot of 2048 would make 2098176 and is freed.
  if (cache.bytes + size > cache.limit) {
    t.slots[static_cast<std::size_t>(p)].reset();
    return;
  }
  cache.bytes += size;
}

// IsParked tells which sum a slot leaves, so the flags may be cleared only after the loop.
void DropTable(KeyTable& t) {
  for (std::size_t p = 0; p < t.slots.size(); ++p) {
    if (!t.slots[p]) continue;
    if (IsParked(&t, static_cast<std::int32_t>(p)))
      cache.parked_bytes -= static_cast<std::int64_t>(t.slot_size);
    else
      cache.bytes -= static_cast<std::int64_t>(t.slot_size);
  }
  t.slots.clear();
  t.slots.shrink_to_fit();
  t.parked.clear();
  t.parked_count = 0;
}

}  // namespace

// The pointer leads into the cache: a later KeepSlot, ParkSlot or drop of the page may overwrite
// or free what it points to. No hit is counted here.
const std::uint8_t* PeekSlot(const FileBlock& fb, int k, std::int32_t p) { return SlotIn(TableOf(fb, k), p); }

const std::uint8_t* CachedSlot(const FileBlock& fb, int k, std::int32_t p) {
  const std::uint8_t* slot = SlotIn(TableOf(fb, k), p);
  if (slot) ++cache.hits;
  return slot;
}

void KeepSlot(const FileBlock& fb, int k, std::int32_t p, const std::uint8_t* slot) {
  if (p < 1 || k < 1 || k > fb.keys) return;
  const auto size = static_cast<std::size_t>(fb.desc[static_cast<std::size_t>(k)].size);
  KeyTable* t = TableOf(fb, k);
  if (t && t->slot_size != size) {  // a key that changed shape: nothing of it is known
    DropTable(*t);
    t->slot_size = size;
  }
  // A copy already stored is refreshed even when the cache is full, since it adds no bytes and
  // would otherwise go stale.
  if (std::uint8_t* kept = SlotIn(t, p)) {
    std::copy_n(slot, size, kept);
    Unpark(*t, p);
    return;
  }
  if (cache.bytes + static_cast<std::int64_t>(size) > cache.limit) return;
  if (!t) {
    cache.tables.push_back(KeyTable{&fb, k, size, {}, {}, 0});
    t = &cache.tables.back();
  }
  if (static_cast<std::size_t>(p) >= t->slots.size())
    t->slots.resize(std::max(static_cast<std::size_t>(p) + 1, t->slots.size() * 2));
  std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[size]);
  if (!copy) return;  // short of memory: the slot is read from the disk next time
  std::copy_n(slot, size, copy.get());
  t->slots[static_cast<std::size_t>(p)] = std::move(copy);
  cache.bytes += static_cast<std::int64_t>(size);
}

// Patches the front of a stored copy and leaves its parked state alone; a page without a copy is
// ignored.
void OverlaySlot(const FileBlock& fb, int k, std::int32_t p, const std::uint8_t* bytes, std::size_t n) {
  KeyTable* t = TableOf(fb, k);
  if (std::uint8_t* kept = SlotIn(t, p)) std::copy_n(bytes, std::min(n, t->slot_size), kept);
}

void DropSlot(const FileBlock& fb, int k, std::int32_t p) {
  KeyTable* t = TableOf(fb, k);
  if (!SlotIn(t, p)) return;
  if (IsParked(t, p)) {
    t->parked[static_cast<std::size_t>(p)] = 0;
    --t->parked_count;
    cache.parked_bytes -= static_cast<std::int64_t>(t->slot_size);
  } else {
    cache.bytes -= static_cast<std::int64_t>(t->slot_size);
  }
  t->slots[static_cast<std::size_t>(p)].reset();
}

bool ParkSlot(const FileBlock& fb, int k, std::int32_t p, const std::uint8_t* slot) {
  if (p < 1 || k < 1 || k > fb.keys) return false;
  const auto size = static_cast<std::size_t>(fb.desc[static_cast<std::size_t>(k)].size);
  // Parking does not look at cache.limit. With slots of 4096 bytes 256 fit, and the next is
  // refused with false.
  if (cache.parked_bytes + static_cast<std::int64_t>(size) > kMaxParkedBytes) return false;
  KeyTable* t = TableOf(fb, k);
  if (t && t->slot_size != size) return false;
  if (IsParked(t, p)) {
    std::copy_n(slot, size, SlotIn(t, p));
    return true;
  }
  // An ordinary copy leaves cache.bytes here before the page is counted in parked_bytes; t stays
  // valid because DropSlot erases no table.
  DropSlot(fb, k, p);
  if (!t) {
    cache.tables.push_back(KeyTable{&fb, k, size, {}, {}, 0});
    t = &cache.tables.back();
  }
  if (static_cast<std::size_t>(p) >= t->slots.size())
    t->slots.resize(std::max(static_cast<std::size_t>(p) + 1, t->slots.size() * 2));
  if (static_cast<std::size_t>(p) >= t->parked.size()) t->parked.resize(t->slots.size(), 0);
  std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[size]);
  if (!copy) return false;
  std::copy_n(slot, size, copy.get());
  t->slots[static_cast<std::size_t>(p)] = std::move(copy);
  t->parked[static_cast<std::size_t>(p)] = 1;
  ++t->parked_count;
  cache.parked_bytes += static_cast<std::int64_t>(size);
  return true;
}

bool SlotParked(const FileBlock& fb, int k, std::int32_t p) { return IsParked(TableOf(fb, k), p); }

// The list is a copy, so the caller may keep or drop slots while walking it.
void ParkedSlots(const FileBlock& fb, std::vector<std::pair<int, std::int32_t>>& out) {
  out.clear();
  for (const KeyTable& t : cache.tables) {
    if (t.owner != &fb || t.parked_count == 0) continue;
    for (std::size_t p = 1; p < t.parked.size(); ++p)
      if (t.parked[p]) out.emplace_back(t.key, static_cast<std::int32_t>(p));
  }
}

bool AnyParked(const FileBlock& fb) {
  for (const KeyTable& t : cache.tables)
    if (t.owner == &fb && t.parked_count > 0) return true;
  return false;
}

void DropSlots(const FileBlock& fb, int k) {
  for (KeyTable& t : cache.tables)
    if (t.owner == &fb && (k < 1 || t.key == k)) DropTable(t);
  // Emptied tables are erased after the loop, because erasing inside it would invalidate the
  // iteration.
  std::erase_if(cache.tables, [](const KeyTable& t) { return t.slots.empty(); });
}

void ClearPageCache() {
  cache.tables.clear();
  cache.bytes = 0;
  cache.parked_bytes = 0;
  cache.hits = 0;
}

// A lower limit frees nothing already kept, so PageCacheRoom can turn negative; 0 keeps new
// ordinary slots out, and a negative value restores the default.
void SetPageCacheLimit(std::int64_t bytes) { cache.limit = bytes < 0 ? kDefaultLimit : bytes; }
std::int64_t PageCacheBytes() { return cache.bytes; }
std::int64_t PageCacheRoom() { return cache.limit - cache.bytes; }
std::int64_t PageCacheHits() { return cache.hits; }
std::int64_t ParkedBytes() { return cache.parked_bytes; }

}  // namespace isam

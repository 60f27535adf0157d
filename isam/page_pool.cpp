#include "isam/page_pool.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "isam/headers.h"
#include "isam/page_cache.h"
#include "isam/save_log.h"
#include "isam/status.h"

namespace isam {
namespace {

// What a buffer holds, as the page index knows it.
struct Identity {
  const FileBlock* owner = nullptr;
  std::int32_t page = 0;
  int key = 0;
  bool operator==(const Identity&) const = default;
};

std::uint64_t Hash(const Identity& id) {
  std::uint64_t x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id.owner)) ^
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id.key)) << 40) ^
                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(id.page)) * 0x9E3779B97F4A7C15ULL;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ULL;
  return x ^ (x >> 29);
}

// Open addressing with linear probing over pool places; its size is a power
// of two of at least twice the pool, so it is never more than half full.
// `indexed[i]` is what buffer i is filed under (owner none: not in the index).
struct PageIndex {
  std::vector<int> table;         // a pool place, or -1 for an empty slot
  std::vector<Identity> indexed;  // per buffer
  std::size_t mask = 0;

  void Reset(int buffers) {
    std::size_t size = 1;
    while (size < 2 * static_cast<std::size_t>(std::max(buffers, 1))) size <<= 1;
    table.assign(size, -1);
    indexed.assign(static_cast<std::size_t>(buffers), Identity{});
    mask = size - 1;
  }

  int Find(const Identity& id) const {
    for (std::size_t s = Hash(id) & mask;; s = (s + 1) & mask) {
      const int i = table[s];
      if (i < 0 || indexed[static_cast<std::size_t>(i)] == id) return i;
    }
  }

  // REQUIRES: buffer i is not in the index, and no other buffer is filed under id.
  void Insert(int i, const Identity& id) {
    indexed[static_cast<std::size_t>(i)] = id;
    std::size_t s = Hash(id) & mask;
    while (table[s] >= 0) s = (s + 1) & mask;
    table[s] = i;
  }

  // Takes buffer i out of the index, if it is in it. The entries after it in
  // its probe run move back, so that no run is ever broken by a hole.
  void Erase(int i) {
    Identity& id = indexed[static_cast<std::size_t>(i)];
    if (!id.owner) return;
    std::size_t hole = Hash(id) & mask;
    while (table[hole] != i) hole = (hole + 1) & mask;
    id = Identity{};
    table[hole] = -1;
    for (std::size_t s = (hole + 1) & mask; table[s] >= 0; s = (s + 1) & mask) {
      const std::size_t home = Hash(indexed[static_cast<std::size_t>(table[s])]) & mask;
      // The entry may move into the hole unless its home lies after the hole
      // (cyclically, up to where the entry stands now).
      const bool stays = hole <= s ? (hole < home && home <= s) : (hole < home || home <= s);
      if (stays) continue;
      table[hole] = table[s];
      table[s] = -1;
      hole = s;
    }
  }
};

struct Link {
  int prev = 0, next = 0;
};

struct Pool {
  std::vector<std::unique_ptr<PageBuffer>> buffers;
  // Ring links, kept apart from the 7-KB buffers: moving a buffer in the ring
  // then touches one small array instead of four scattered buffers.
  std::vector<Link> links;
  int head = 0;  // least recently used
  PageIndex index;
  std::vector<int> dirty;             // places marked dirty since last written (see page_pool.h)
  std::vector<std::uint8_t> listed;   // per place: on `dirty`
  // Slot images of batches (see page_pool.h), per place: the bytes and how
  // far they reach (0: no image). `changed` lists the places marked dirty
  // during the add in hand of a batch, `in_changed` marks them.
  std::vector<std::vector<std::uint8_t>> images;
  std::vector<std::size_t> reach;
  // Per place: the image beyond `reach` holds the slot's bytes as they are on
  // disk (the whole slot was read, or is known to be zeros), so that a write
  // may run through the slot's end into the next slot (see page_pool.h).
  std::vector<std::uint8_t> tail_known;
  std::vector<std::uint8_t> run;  // a run of slots being written in one request
  // Per open fileblock: the first section this engine added to its index
  // file since it buffered pages of it. A section is added as zeros, and a
  // page number nobody handed out before has never been written since, so a
  // fresh page in such a section has a slot of zeros.
  std::vector<std::pair<const FileBlock*, std::int32_t>> grown;
  std::vector<int> changed;
  std::vector<std::uint8_t> in_changed;
};

Pool pool;
int buffer_limit = -1;
// Room for the largest stored page plus the save log's trailer.
std::uint8_t scratch[6 + kMaxPageSize * (kMaxKeyLen + 9) + 8];

PageBuffer& At(int i) { return *pool.buffers[static_cast<std::size_t>(i)]; }
Link& LinkOf(int i) { return pool.links[static_cast<std::size_t>(i)]; }

void Unlink(int i) {
  LinkOf(LinkOf(i).prev).next = LinkOf(i).next;
  LinkOf(LinkOf(i).next).prev = LinkOf(i).prev;
}

// Inserts i just before `before` in the ring.
void LinkBefore(int i, int before) {
  const int p = LinkOf(before).prev;
  LinkOf(i).prev = p;
  LinkOf(i).next = before;
  LinkOf(p).next = i;
  LinkOf(before).prev = i;
}

void MakeMostRecent(int i) {
  if (i == pool.head) {
    pool.head = LinkOf(i).next;  // the ring turns: the old head becomes the newest
    return;
  }
  Unlink(i);
  LinkBefore(i, pool.head);
}

// Moves every owned buffer to the most recently used end, keeping orders, so
// that free buffers collect at the least recently used end.
void ReorderRing() {
  static std::vector<int> order, owned;
  order.clear();
  owned.clear();
  int i = pool.head;
  for (std::size_t n = 0; n < pool.buffers.size(); ++n, i = LinkOf(i).next)
    (At(i).owner ? owned : order).push_back(i);
  order.insert(order.end(), owned.begin(), owned.end());
  const int size = static_cast<int>(order.size());
  for (int j = 0; j < size; ++j) {
    LinkOf(order[j]).next = order[(j + 1) % size];
    LinkOf(order[j]).prev = order[(j + size - 1) % size];
  }
  pool.head = order.front();
}

// The buffer no longer holds a page: out of the index, owner none, and an
// image of its slot is no longer wanted.
void Forget(PageBuffer& b) {
  pool.index.Erase(b.number);
  pool.reach[static_cast<std::size_t>(b.number)] = 0;
  pool.tail_known[static_cast<std::size_t>(b.number)] = 0;
  b.owner = nullptr;
}

// The buffer's slot image, with room for a slot of `size` bytes: as large as
// the largest slot the buffer has held, not the largest a key could have.
std::vector<std::uint8_t>& ImageOf(const PageBuffer& b, std::int32_t size) {
  std::vector<std::uint8_t>& image = pool.images[static_cast<std::size_t>(b.number)];
  if (image.size() < static_cast<std::size_t>(size)) image.resize(static_cast<std::size_t>(size));
  return image;
}

// Packs the buffer's page over its slot image; returns how far the image
// reaches now.
std::size_t PackOverImage(const PageBuffer& b) {
  const auto i = static_cast<std::size_t>(b.number);
  std::vector<std::uint8_t>& image = ImageOf(b, b.owner->desc[b.key].size);
  const std::size_t n = PackPage(b.content, b.owner->desc[b.key].key_length, image.data());
  pool.reach[i] = std::max(pool.reach[i], n);
  return pool.reach[i];
}

// The first section of the fileblock this engine added (see Pool::grown); 0: none.
std::int32_t GrownFrom(const FileBlock& fb) {
  for (const auto& [owner, first] : pool.grown)
    if (owner == &fb) return first;
  return 0;
}

void ForgetGrown(const FileBlock& fb) {
  std::erase_if(pool.grown, [&](const auto& g) { return g.first == &fb; });
}

// The buffer now holds page p of key k of the fileblock.
void Assign(PageBuffer& b, FileBlock& fb, std::int32_t p, int k) {
  b.owner = &fb;
  b.page = p;
  b.key = k;
  pool.index.Insert(b.number, Identity{&fb, p, k});
}

// The place of the buffer holding the page, or -1.
int Lookup(FileBlock& fb, std::int32_t p, int k) {
  const int i = pool.index.Find(Identity{&fb, p, k});
  if (i < 0) return -1;
  const PageBuffer& b = At(i);
  if (b.owner == &fb && b.key == k && b.page == p) return i;
  // The buffer was given up without the index hearing of it: drop the entry.
  pool.index.Erase(i);
  return -1;
}

// Items i and i + 1 in strict order: key bytes unsigned, shorter first, then
// (with duplicates allowed) the record number.
bool InOrder(const PageItem& a, const PageItem& b, bool duplicates) {
  const int by_key = std::memcmp(a.key.data(), b.key.data(), std::min(a.key_length, b.key_length));
  if (by_key != 0) return by_key < 0;
  if (a.key_length != b.key_length) return a.key_length < b.key_length;
  return duplicates && a.record < b.record;
}

// What a page read from the disk must be, judged from the page alone (so
// that no other workstation's news can make a sound page look wrong): at
// least one item, record numbers from 1, children in every item of an inner
// page and in none of a leaf, items in strict order. A count damaged upwards
// meets zero or repeated items and fails here, before any operation builds
// on the page.
const char* PageFault(const TreePage& page, bool duplicates) {
  if (page.count == 0) return "page holds no item";
  for (int i = 1; i <= page.count; ++i) {
    const PageItem& item = page.Item(i);
    if (item.record < 1) return "item names no record";
    if ((item.child == 0) != (page.p0 == 0)) return "children in part of the items";
    if (i > 1 && !InOrder(page.Item(i - 1), item, duplicates)) return "items out of order";
  }
  return nullptr;
}

// The most bytes of index sections a missed page brings in (page_cache.h).
constexpr std::int64_t kReadAheadBytes = 32 * 1024;

// Reads the group of sections around page p in one request while the cache
// has room for them, and keeps every slot of them that is not kept yet;
// false (nothing read) when there is no room or only the one section.
bool ReadAround(FileBlock& fb, std::int32_t p) {
  const std::int64_t group = kReadAheadBytes / fb.section_size;
  if (group < 2 || fb.sections < 2 || PageCacheRoom() < kReadAheadBytes) return false;
  const std::int32_t first = static_cast<std::int32_t>((p - 1) / group * group + 1);
  const std::int32_t last = static_cast<std::int32_t>(std::min<std::int64_t>(first + group - 1, fb.sections));
  static std::vector<std::uint8_t> sections;
  sections.resize(static_cast<std::size_t>((last - first + 1) * fb.section_size));
  ReadAt(fb.index, first * fb.section_size, sections.data(), sections.size());
  if (!Ok()) return false;
  for (std::int32_t q = first; q <= last; ++q)
    for (int k = 1; k <= fb.keys; ++k) {
      if (q > fb.desc[k].in_use || PeekSlot(fb, k, q)) continue;
      KeepSlot(fb, k, q, sections.data() + (q - first) * fb.section_size + fb.desc[k].slot_offset);
    }
  return true;
}

// Reads the whole slot of page p, or takes it from the cache of slots when
// kept there (see page_cache.h): the buffer ends the same either way.
void ReadInto(PageBuffer& b, FileBlock& fb, std::int32_t p, int k) {
  const KeyDescriptor& d = fb.desc[k];
  const auto size = static_cast<std::size_t>(d.size);
  const std::uint8_t* kept = CachedSlot(fb, k, p);
  if (!kept && ReadAround(fb, p)) kept = PeekSlot(fb, k, p);
  if (kept) {
    std::copy_n(kept, size, scratch);
  } else {
    if (!Ok()) return;
    ReadAt(fb.index, PageOffset(fb, k, p), scratch, size);
    if (!Ok()) return;
  }
  if (!SpreadPage(scratch, d.key_length, b.content)) {
    DropSlot(fb, k, p);
    ReportDamage(kConsistency, fb.index.name, p, "page content is not a tree page");
    return;
  }
  // The whole slot was read: its image is the slot as on disk.
  std::copy_n(scratch, size, ImageOf(b, d.size).begin());
  pool.tail_known[static_cast<std::size_t>(b.number)] = 1;
  if (const char* fault = PageFault(b.content, d.duplicates)) {
    DropSlot(fb, k, p);
    ReportDamage(kConsistency, fb.index.name, p, fault);
    return;
  }
  if (!kept) KeepSlot(fb, k, p, scratch);
}

// In a batch, a changed page that leaves the pool and knows its whole slot is
// parked beside it (page_cache.h) instead of written: the slot as the write
// would leave it (its page packed over its image). False when it must be
// written now.
bool ParkVictim(PageBuffer& b) {
  const auto i = static_cast<std::size_t>(b.number);
  if (!b.owner || !b.owner->batch || b.owner->save_mode || !pool.tail_known[i]) return false;
  PackOverImage(b);
  if (!ParkSlot(*b.owner, b.key, b.page, pool.images[i].data())) return false;
  b.dirty = false;
  pool.reach[i] = 0;
  return true;
}

// Writes a parked slot out on its own (before its page number is freed).
void WriteParkedSlot(FileBlock& fb, int k, std::int32_t p) {
  const std::uint8_t* slot = PeekSlot(fb, k, p);
  WriteAt(fb.index, PageOffset(fb, k, p), slot, static_cast<std::size_t>(fb.desc[k].size));
  if (!Ok()) return DropSlot(fb, k, p);
  KeepSlot(fb, k, p, slot);
}

// After a successful write of the first n bytes of the buffer's slot from
// `bytes`: a buffer that knows its whole slot leaves the slot's copy as its
// image, any other lays the bytes written over a copy kept before.
void SlotWritten(const PageBuffer& b, const std::uint8_t* bytes, std::size_t n) {
  const auto i = static_cast<std::size_t>(b.number);
  if (pool.tail_known[i])
    KeepSlot(*b.owner, b.key, b.page, pool.images[i].data());
  else
    OverlaySlot(*b.owner, b.key, b.page, bytes, n);
}

}  // namespace

std::size_t PackPage(const TreePage& page, int l, std::uint8_t* out) {
  PutU16(out, page.count);
  PutI32(out + 2, page.p0);
  std::uint8_t* o = out + 6;
  for (int i = 1; i <= page.count; ++i) {
    const PageItem& it = page.Item(i);
    PutI32(o, it.record);
    PutI32(o + 4, it.child);
    o[8] = it.key_length;
    std::memcpy(o + 9, it.key.data(), static_cast<std::size_t>(l));
    o += l + 9;
  }
  return static_cast<std::size_t>(o - out);
}

bool SpreadPage(const std::uint8_t* in, int l, TreePage& page) {
  const std::uint16_t m = GetU16(in);
  if (m > kMaxPageSize) return false;
  page.count = m;
  page.p0 = GetI32(in + 2);
  const std::uint8_t* p = in + 6;
  for (int i = 1; i <= m; ++i) {
    PageItem& it = page.Item(i);
    it.record = GetI32(p);
    it.child = GetI32(p + 4);
    it.key_length = p[8];
    if (it.key_length > l) return false;
    std::memcpy(it.key.data(), p + 9, static_cast<std::size_t>(l));
    p += l + 9;
  }
  return true;
}

void SetPageBufferLimit(int limit) { buffer_limit = limit; }

int CreatePagePool(int n) {
  DestroyPagePool();
  for (int i = 0; i < n; ++i) {
    if (buffer_limit >= 0 && i >= buffer_limit) break;
    auto* b = new (std::nothrow) PageBuffer;
    if (!b) break;
    b->number = i;
    pool.buffers.emplace_back(b);
  }
  const int size = static_cast<int>(pool.buffers.size());
  pool.links.assign(static_cast<std::size_t>(size), Link{});
  for (int i = 0; i < size; ++i) {
    LinkOf(i).next = (i + 1) % size;
    LinkOf(i).prev = (i + size - 1) % size;
  }
  pool.head = 0;
  pool.index.Reset(size);
  pool.dirty.clear();
  pool.dirty.reserve(static_cast<std::size_t>(size));  // never more than one entry per buffer
  pool.listed.assign(static_cast<std::size_t>(size), 0);
  pool.images.assign(static_cast<std::size_t>(size), {});
  pool.reach.assign(static_cast<std::size_t>(size), 0);
  pool.tail_known.assign(static_cast<std::size_t>(size), 0);
  pool.changed.clear();
  pool.in_changed.assign(static_cast<std::size_t>(size), 0);
  return size;
}

void DestroyPagePool() {
  ClearPageCache();
  pool.buffers.clear();
  pool.links.clear();
  pool.head = 0;
  pool.index.Reset(0);
  pool.dirty.clear();
  pool.listed.clear();
  pool.images.clear();
  pool.reach.clear();
  pool.tail_known.clear();
  pool.run.clear();
  pool.run.shrink_to_fit();
  pool.grown.clear();
  pool.changed.clear();
  pool.in_changed.clear();
}

int PagePoolSize() { return static_cast<int>(pool.buffers.size()); }

PageBuffer* TakeVictim() {
  PageBuffer& b = At(pool.head);
  if (b.dirty && !ParkVictim(b)) {
    WritePage(&b);
    if (!Ok()) return nullptr;
  }
  return &b;
}

PageBuffer* FetchPage(FileBlock& fb, std::int32_t p, int k) {
  if (p < 1 || p > fb.desc[k].in_use) {
    ReportDamage(kConsistency, fb.index.name, p, "page number out of range");
    return nullptr;
  }
  if (const int i = Lookup(fb, p, k); i >= 0) {
    MakeMostRecent(i);
    return &At(i);
  }
  PageBuffer* b = TakeVictim();
  if (!b) return nullptr;
  Forget(*b);
  b->dirty = false;
  b->logged = false;
  ReadInto(*b, fb, p, k);
  if (!Ok()) return nullptr;
  Assign(*b, fb, p, k);
  MakeMostRecent(pool.head);
  return b;
}

PageBuffer* NewPage(FileBlock& fb, int k) {
  PageBuffer* b = TakeVictim();
  if (!b) return nullptr;
  Forget(*b);
  b->dirty = false;
  b->logged = false;
  std::uint8_t image[kKeyHeaderSize];
  if (fb.save_mode) HeaderImage(fb, k, image);
  const std::int32_t sections = fb.sections;
  const std::int32_t p = AllocateNumber(fb, k);
  if (!Ok()) return nullptr;
  if (fb.sections > sections && GrownFrom(fb) == 0) pool.grown.emplace_back(&fb, fb.sections);
  if (!fb.desc[k].reused_last && GrownFrom(fb) != 0 && p >= GrownFrom(fb)) {
    std::vector<std::uint8_t>& slot = ImageOf(*b, fb.desc[k].size);
    std::fill_n(slot.begin(), static_cast<std::size_t>(fb.desc[k].size), std::uint8_t{0});
    pool.tail_known[static_cast<std::size_t>(b->number)] = 1;
  }
  if (fb.save_mode && fb.desc[k].reused_last) {
    // The page's slot holds the free chain's link until the page is written:
    // the log restores it, so it must reach the disk first (see WritePage).
    LogReusedPage(fb, k, image, fb.desc[k].free_head);
    if (!Ok()) return nullptr;
    b->logged = true;
  }
  Assign(*b, fb, p, k);
  b->content.count = 0;
  b->content.p0 = 0;
  MakeMostRecent(pool.head);
  return b;
}

void ReleasePage(PageBuffer* b) {
  FileBlock& fb = *b->owner;
  // Freeing writes the chain link over the page's first bytes at once: as for
  // a page write, its before-image must be on disk first.
  if (b->logged && fb.save_mode && !Networked(fb)) {
    FlushSaveLog(fb);
    if (!Ok()) return;
    ClearLoggedMarks();
  }
  if (SlotParked(fb, b->key, b->page)) {
    // The page left the pool changed once: what that write would have left
    // goes out first, the chain's link over it.
    WriteParkedSlot(fb, b->key, b->page);
    if (!Ok()) return;
  }
  FreeNumber(fb, b->key, b->page);
  DropSlot(fb, b->key, b->page);  // the slot now starts with the free chain's link
  Forget(*b);
  b->dirty = false;
  ReorderRing();
}

void GiveUp(PageBuffer* b) {
  Forget(*b);
  b->dirty = false;
  b->logged = false;
  ReorderRing();
}

void WritePage(PageBuffer* b) {
  FileBlock& fb = *b->owner;
  if (b->logged && fb.save_mode && !Networked(fb)) {
    FlushSaveLog(fb);
    if (!Ok()) return;
    ClearLoggedMarks();
  }
  b->dirty = false;
  const auto i = static_cast<std::size_t>(b->number);
  const std::uint8_t* bytes = scratch;
  std::size_t n = 0;
  if (pool.reach[i] > 0 || pool.tail_known[i]) {
    // Written from the image, which then stays the slot as on disk. A page
    // fetched from its parked slot writes all of it: the disk does not hold
    // the parked bytes yet.
    n = PackOverImage(*b);
    if (SlotParked(fb, b->key, b->page)) n = static_cast<std::size_t>(fb.desc[b->key].size);
    bytes = pool.images[i].data();
  } else {
    n = PackPage(b->content, fb.desc[b->key].key_length, scratch);
  }
  WriteAt(fb.index, PageOffset(fb, b->key, b->page), bytes, n);
  if (!Ok()) {
    DropSlot(fb, b->key, b->page);  // what the slot holds now is not known
    return MarkDirty(b);            // a failed write leaves the buffer dirty and in place
  }
  SlotWritten(*b, bytes, n);
  pool.reach[i] = 0;
}

void MarkDirty(PageBuffer* b) {
  b->dirty = true;
  const auto i = static_cast<std::size_t>(b->number);
  if (b->owner != nullptr && b->owner->batch && !pool.in_changed[i]) {
    pool.in_changed[i] = 1;
    pool.changed.push_back(b->number);
  }
  std::uint8_t& listed = pool.listed[i];
  if (listed) return;
  listed = 1;
  pool.dirty.push_back(b->number);
}

void KeepAddImages(FileBlock& fb) {
  std::size_t kept = 0;
  for (const int i : pool.changed) {
    const PageBuffer& b = At(i);
    if (b.owner != nullptr && b.owner != &fb) {
      pool.changed[kept++] = i;  // another fileblock's batch
      continue;
    }
    pool.in_changed[static_cast<std::size_t>(i)] = 0;
    if (b.owner == &fb && b.dirty) PackOverImage(b);
  }
  pool.changed.resize(kept);
}

namespace {

// Writes the dirty buffers of the fileblock in pool order (the order of a walk
// over the pool), stopping at the first failure (false); buffers that are no
// longer dirty leave the list, those of other fileblocks stay on it.
bool WriteDirtyPages(FileBlock& fb) {
  std::vector<int>& list = pool.dirty;
  std::sort(list.begin(), list.end());
  bool failed = false;
  std::size_t kept = 0;
  for (const int i : list) {
    PageBuffer& b = At(i);
    if (b.dirty && b.owner == &fb && !failed) {
      WritePage(&b);
      failed = !Ok();
    }
    if (b.dirty)
      list[kept++] = i;
    else
      pool.listed[static_cast<std::size_t>(i)] = 0;
  }
  list.resize(kept);
  return !failed;
}

// The most bytes of unchanged slots a run of writes runs through to reach
// the next changed slot: on a file server's link (about 10 ns a byte) 0.3 ms
// of transfer, less than the round trip it saves; on a local disk a copy of
// a few pages.
constexpr std::int64_t kMaxBridgeBytes = 32 * 1024;

// The key whose slots start `within` bytes into a section; 0: none.
int KeyAt(const FileBlock& fb, std::int64_t within) {
  for (int k = 1; k <= fb.keys; ++k)
    if (fb.desc[k].slot_offset == within) return k;
  return 0;
}

// Calls `each(slot bytes, size)` for the kept slots (page_cache.h) that fill
// the index file from `from` to `to`, in file order; false (after calling it
// for some) when one of them is not kept.
template <typename Each>
bool ForKeptSlots(const FileBlock& fb, std::int64_t from, std::int64_t to, const Each& each) {
  while (from < to) {
    const auto p = static_cast<std::int32_t>(from / fb.section_size);
    const int k = p < 1 ? 0 : KeyAt(fb, from % fb.section_size);
    const std::uint8_t* slot = k == 0 || p > fb.desc[k].in_use ? nullptr : PeekSlot(fb, k, p);
    if (!slot) return false;
    each(slot, static_cast<std::size_t>(fb.desc[k].size));
    from += fb.desc[k].size;
  }
  return from == to;
}

struct RunSlot {
  std::int64_t offset;
  std::int64_t size;  // P(k)
  int place;          // -1: a parked slot (page_cache.h)
  bool dirty;
  int key = 0;
  std::int32_t page = 0;
};

// In a batch: the dirty pages of the fileblock whose slots lie next to each
// other in the index file go out in one write (see page_pool.h). A run may
// pass through a slot only when its image holds the whole slot, and through
// unchanged buffered slots (written as they are) of at most kMaxBridgeBytes
// between two changed ones. False on the first failed write.
bool WriteDirtyRuns(FileBlock& fb) {
  static std::vector<RunSlot> slots;
  static std::vector<std::pair<int, std::int32_t>> parked;
  slots.clear();
  ParkedSlots(fb, parked);
  for (const auto& up : pool.buffers) {
    const PageBuffer& b = *up;
    if (b.owner != &fb) continue;
    const auto i = static_cast<std::size_t>(b.number);
    if (!b.dirty && !(pool.tail_known[i] && pool.reach[i] == 0)) continue;
    // An unchanged buffer of a parked slot holds what is parked: the parked
    // slot stands for both.
    if (!b.dirty && !parked.empty() && SlotParked(fb, b.key, b.page)) continue;
    slots.push_back({PageOffset(fb, b.key, b.page), fb.desc[b.key].size, b.number, b.dirty, b.key, b.page});
  }
  for (const auto& [k, p] : parked) {
    // A page fetched again and changed since it was parked: its buffer has
    // the newer bytes over the same slot.
    if (const int i = Lookup(fb, p, k); i >= 0 && At(i).dirty) continue;
    slots.push_back({PageOffset(fb, k, p), fb.desc[k].size, -1, true, k, p});
  }
  std::sort(slots.begin(), slots.end(), [](const RunSlot& a, const RunSlot& b) { return a.offset < b.offset; });
  const auto known = [](const RunSlot& s) { return s.place < 0 || pool.tail_known[static_cast<std::size_t>(s.place)] != 0; };
  const std::size_t n = slots.size();
  for (std::size_t k = 0; k < n;) {
    if (!slots[k].dirty) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (known(slots[end])) {
      std::size_t m = end + 1;
      std::int64_t bridge = 0;
      bool reached = false;
      for (; m < n; ++m) {
        // Slots outside the pool between the two are written through when
        // the cache keeps every one of them.
        const std::int64_t after = slots[m - 1].offset + slots[m - 1].size;
        if (slots[m].offset != after) {
          bridge += slots[m].offset - after;
          if (bridge > kMaxBridgeBytes || !ForKeptSlots(fb, after, slots[m].offset, [](const std::uint8_t*, std::size_t) {}))
            break;
        }
        if (slots[m].dirty) {
          reached = true;
          break;
        }
        bridge += slots[m].size;
        if (bridge > kMaxBridgeBytes) break;
      }
      if (!reached) break;
      end = m;
    }
    if (end == k) {
      if (slots[k].place < 0)
        WriteParkedSlot(fb, slots[k].key, slots[k].page);
      else
        WritePage(&At(slots[k].place));
      if (!Ok()) return false;
      k = end + 1;
      continue;
    }
    const std::int64_t first = slots[k].offset;
    pool.run.clear();
    for (std::size_t j = k; j <= end; ++j) {
      if (j > k)
        ForKeptSlots(fb, slots[j - 1].offset + slots[j - 1].size, slots[j].offset,
                     [](const std::uint8_t* slot, std::size_t size) { pool.run.insert(pool.run.end(), slot, slot + size); });
      if (slots[j].place < 0) {
        const std::uint8_t* slot = PeekSlot(fb, slots[j].key, slots[j].page);
        pool.run.insert(pool.run.end(), slot, slot + slots[j].size);
        continue;
      }
      const PageBuffer& b = At(slots[j].place);
      const std::vector<std::uint8_t>& image = pool.images[static_cast<std::size_t>(b.number)];
      const std::size_t packed = b.dirty ? PackOverImage(b) : static_cast<std::size_t>(slots[j].size);
      const bool whole = j != end || SlotParked(fb, b.key, b.page);  // see WritePage
      const std::size_t length = whole ? static_cast<std::size_t>(slots[j].size) : packed;
      pool.run.insert(pool.run.end(), image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
    }
    WriteAt(fb.index, first, pool.run.data(), pool.run.size());
    if (!Ok()) {
      DropSlots(fb);  // what the run's slots hold now is not known
      return false;
    }
    for (std::size_t j = k; j <= end; ++j) {
      const auto at = static_cast<std::size_t>(slots[j].offset - first);
      if (slots[j].place < 0) {
        KeepSlot(fb, slots[j].key, slots[j].page, pool.run.data() + at);  // written: no longer parked
        continue;
      }
      PageBuffer& b = At(slots[j].place);
      SlotWritten(b, pool.run.data() + at, std::min(static_cast<std::size_t>(slots[j].size), pool.run.size() - at));
      b.dirty = false;
      pool.reach[static_cast<std::size_t>(b.number)] = 0;
    }
    k = end + 1;
  }
  return true;
}

// Writes and gives up every buffer of the fileblock, in pool order, stopping
// at the first failure (false).
bool WriteAndReleasePages(FileBlock& fb) {
  ForgetGrown(fb);
  for (auto& up : pool.buffers) {
    PageBuffer& b = *up;
    if (b.owner != &fb) continue;
    if (b.dirty) {
      WritePage(&b);
      if (!Ok()) return false;
    }
    Forget(b);
    b.logged = false;
  }
  ReorderRing();
  return true;
}

}  // namespace

void FlushIndexes(FileBlock& fb, bool release) {
  if (((!release && fb.batch && !fb.save_mode) || AnyParked(fb)) && !WriteDirtyRuns(fb)) return;
  if (!(release ? WriteAndReleasePages(fb) : WriteDirtyPages(fb))) return;
  WriteDirtyKeyHeaders(fb);
}

void DiscardPages(FileBlock& fb, int k) {
  if (k < 1) ForgetGrown(fb);
  DropSlots(fb, k);
  for (auto& up : pool.buffers) {
    PageBuffer& b = *up;
    if (b.owner != &fb || (k >= 1 && b.key != k)) continue;
    Forget(b);
    b.dirty = false;
    b.logged = false;
  }
}

int BufferedPages(const FileBlock& fb, int k) {
  int count = 0;
  for (const auto& up : pool.buffers)
    if (up->owner == &fb && (k < 1 || up->key == k)) ++count;
  return count;
}

void ClearLoggedMarks() {
  for (auto& up : pool.buffers) up->logged = false;
}

std::vector<int> RingOrder() {
  std::vector<int> order;
  int i = pool.head;
  for (std::size_t n = 0; n < pool.buffers.size(); ++n, i = LinkOf(i).next) order.push_back(i);
  return order;
}

std::string CheckPagePool() {
  const int size = PagePoolSize();
  std::vector<int> seen(static_cast<std::size_t>(size), 0);
  for (const int i : RingOrder()) {
    if (i < 0 || i >= size || seen[static_cast<std::size_t>(i)]++) return "ring does not hold every buffer once";
    if (LinkOf(LinkOf(i).next).prev != i) return "ring links disagree at buffer " + std::to_string(i);
  }
  std::vector<int> on_list(static_cast<std::size_t>(size), 0);
  for (const int i : pool.dirty) ++on_list[static_cast<std::size_t>(i)];
  int filed = 0;
  for (int i = 0; i < size; ++i) {
    const PageBuffer& b = At(i);
    const std::string at = " (buffer " + std::to_string(i) + ")";
    if (b.number != i) return "buffer does not know its place" + at;
    if (on_list[static_cast<std::size_t>(i)] != pool.listed[static_cast<std::size_t>(i)] ||
        on_list[static_cast<std::size_t>(i)] > 1)
      return "dirty list and its marks disagree" + at;
    if (b.dirty && !on_list[static_cast<std::size_t>(i)]) return "dirty buffer not on the dirty list" + at;
    if (pool.reach[static_cast<std::size_t>(i)] > 0 && !b.owner) return "slot image kept for no page" + at;
    if (pool.tail_known[static_cast<std::size_t>(i)] && !b.owner) return "slot tail known for no page" + at;
    const Identity& id = pool.index.indexed[static_cast<std::size_t>(i)];
    if (!b.owner) {
      if (id.owner) return "free buffer still in the page index" + at;
      continue;
    }
    ++filed;
    if (!(id == Identity{b.owner, b.page, b.key})) return "buffer filed under another page" + at;
    if (pool.index.Find(id) != i) return "page index does not find the buffer" + at;
  }
  int entries = 0;
  for (const int i : pool.index.table) entries += i >= 0;
  if (entries != filed) return "page index holds " + std::to_string(entries) + " entries for " +
                               std::to_string(filed) + " buffers with pages";
  return "";
}

}  // namespace isam

#include "isam/page_pool.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "isam/headers.h"
#include "isam/save_log.h"
#include "isam/status.h"

namespace isam {
namespace {

struct Pool {
  std::vector<std::unique_ptr<PageBuffer>> buffers;
  int head = 0;  // least recently used
};

Pool pool;
int buffer_limit = -1;
// Room for the largest stored page plus the save log's trailer.
std::uint8_t scratch[6 + kMaxPageSize * (kMaxKeyLen + 9) + 8];

PageBuffer& At(int i) { return *pool.buffers[static_cast<std::size_t>(i)]; }
void Unlink(int i) {
  At(At(i).prev).next = At(i).next;
  At(At(i).next).prev = At(i).prev;
}

// Inserts i just before `before` in the ring.
void LinkBefore(int i, int before) {
  const int p = At(before).prev;
  At(i).prev = p;
  At(i).next = before;
  At(p).next = i;
  At(before).prev = i;
}

void MakeMostRecent(int i) {
  if (i == pool.head) {
    pool.head = At(i).next;  // the ring turns: the old head becomes the newest
    return;
  }
  Unlink(i);
  LinkBefore(i, pool.head);
}

// Moves every owned buffer to the most recently used end, keeping orders, so
// that free buffers collect at the least recently used end.
void ReorderRing() {
  std::vector<int> order, owned;
  int i = pool.head;
  for (std::size_t n = 0; n < pool.buffers.size(); ++n, i = At(i).next)
    (At(i).owner ? owned : order).push_back(i);
  order.insert(order.end(), owned.begin(), owned.end());
  const int size = static_cast<int>(order.size());
  for (int j = 0; j < size; ++j) {
    At(order[j]).next = order[(j + 1) % size];
    At(order[j]).prev = order[(j + size - 1) % size];
  }
  pool.head = order.front();
}

void ReadInto(PageBuffer& b, FileBlock& fb, std::int32_t p, int k) {
  const KeyDescriptor& d = fb.desc[k];
  ReadAt(fb.index, PageOffset(fb, k, p), scratch, static_cast<std::size_t>(d.size));
  if (!Ok()) return;
  if (!SpreadPage(scratch, d.key_length, b.content)) {
    ReportDamage(kNeedsReindex, fb.index.name, p, "page content is not a tree page");
  }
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
    pool.buffers.emplace_back(b);
  }
  const int size = static_cast<int>(pool.buffers.size());
  for (int i = 0; i < size; ++i) {
    At(i).next = (i + 1) % size;
    At(i).prev = (i + size - 1) % size;
  }
  pool.head = 0;
  return size;
}

void DestroyPagePool() {
  pool.buffers.clear();
  pool.head = 0;
}

int PagePoolSize() { return static_cast<int>(pool.buffers.size()); }

PageBuffer* TakeVictim() {
  PageBuffer& b = At(pool.head);
  if (b.dirty) {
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
  int i = At(pool.head).prev;
  for (std::size_t n = 0; n < pool.buffers.size(); ++n, i = At(i).prev) {
    PageBuffer& b = At(i);
    if (b.owner == &fb && b.key == k && b.page == p) {
      MakeMostRecent(i);
      return &b;
    }
  }
  PageBuffer* b = TakeVictim();
  if (!b) return nullptr;
  b->owner = nullptr;
  b->dirty = false;
  b->logged = false;
  ReadInto(*b, fb, p, k);
  if (!Ok()) return nullptr;
  b->owner = &fb;
  b->page = p;
  b->key = k;
  MakeMostRecent(pool.head);
  return b;
}

PageBuffer* NewPage(FileBlock& fb, int k) {
  PageBuffer* b = TakeVictim();
  if (!b) return nullptr;
  b->owner = nullptr;
  b->dirty = false;
  b->logged = false;
  std::uint8_t image[kKeyHeaderSize];
  if (fb.save_mode) HeaderImage(fb, k, image);
  const std::int32_t p = AllocateNumber(fb, k);
  if (!Ok()) return nullptr;
  if (fb.save_mode && fb.desc[k].reused_last) {
    // The page's slot holds the free chain's link until the page is written:
    // the log restores it, so it must reach the disk first (see WritePage).
    LogReusedPage(fb, k, image, fb.desc[k].free_head);
    if (!Ok()) return nullptr;
    b->logged = true;
  }
  b->owner = &fb;
  b->page = p;
  b->key = k;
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
  FreeNumber(fb, b->key, b->page);
  b->owner = nullptr;
  b->dirty = false;
  ReorderRing();
}

void GiveUp(PageBuffer* b) {
  b->owner = nullptr;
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
  const int l = fb.desc[b->key].key_length;
  const std::size_t n = PackPage(b->content, l, scratch);
  WriteAt(fb.index, PageOffset(fb, b->key, b->page), scratch, n);
  if (!Ok()) b->dirty = true;  // a failed write leaves the buffer dirty and in place
}

void FlushIndexes(FileBlock& fb, bool release) {
  for (auto& up : pool.buffers) {
    PageBuffer& b = *up;
    if (b.owner != &fb) continue;
    if (b.dirty) {
      WritePage(&b);
      if (!Ok()) return;
    }
    if (release) {
      b.owner = nullptr;
      b.logged = false;
    }
  }
  if (release) ReorderRing();
  for (int k = 1; k <= fb.keys; ++k) {
    KeyDescriptor& d = fb.desc[k];
    if (!d.dirty) continue;
    d.dirty = false;
    d.changed_since_lock = true;
    WriteHeader(fb, k);
    if (!Ok()) return;
  }
}

void DiscardPages(FileBlock& fb, int k) {
  for (auto& up : pool.buffers) {
    PageBuffer& b = *up;
    if (b.owner != &fb || (k >= 1 && b.key != k)) continue;
    b.owner = nullptr;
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

}  // namespace isam

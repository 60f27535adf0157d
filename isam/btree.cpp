#include "isam/btree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "isam/headers.h"
#include "isam/save_log.h"
#include "isam/status.h"

namespace isam {
namespace {

constexpr int N = kMaxPageSize;
constexpr int H = kHalfPage;

// The state of one insert or delete.
struct TreeOp {
  FileBlock& fb;
  int k;
  Entry entry;
  bool duplicates;
  bool success = true;
  bool h = false;  // insert: an item is passed up; delete: the page below underflowed
  PageItem u;      // the item passed up
  int depth = 0;   // levels descended along the one path an operation follows
  OperationLog log;
  std::uint8_t header_image[kKeyHeaderSize]{};

  TreeOp(FileBlock& f, int key, const Entry& e) : fb(f), k(key), entry(e), duplicates(f.desc[key].duplicates) {}
  KeyDescriptor& desc() { return fb.desc[k]; }
};

PageItem MakeItem(const Entry& e) {
  PageItem it;
  it.record = e.record;
  it.child = 0;
  it.key_length = static_cast<std::uint8_t>(e.key.size());
  std::memcpy(it.key.data(), e.key.data(), e.key.size());
  return it;
}

// Fetches a page of the operation's index; nullptr (status set) on failure.
PageBuffer* Fetch(TreeOp& op, std::int32_t p) { return FetchPage(op.fb, p, op.k); }

// Before a page changes for the first time in an operation its before-image
// goes to the save log (save mode only).
void Log(TreeOp& op, PageBuffer* b) {
  if (!op.fb.save_mode || op.log.Has(b->page)) return;
  LogPage(b);
  if (Ok()) op.log.pages.insert(b->page);
}

void LogHeaderOnce(TreeOp& op, std::int32_t chain) {
  if (!op.fb.save_mode || op.log.Has(kNoChain)) return;
  LogHeader(op.fb, op.k, op.header_image, chain);
  if (Ok()) op.log.pages.insert(kNoChain);
}

// Chain value of a header entry after a page allocation.
std::int32_t ChainAfterAllocation(TreeOp& op) { return op.desc().reused_last ? op.desc().free_head : kNoChain; }

bool Descend(TreeOp& op) {
  if (++op.depth <= kMaxHeight) return true;
  ReportDamage(kNeedsReindex, op.fb.index.name, -1, "tree deeper than the key path");
  return false;
}

// Moves items [from, from + n) of a page by `by` places.
void Shift(TreePage& p, int from, int n, int by) {
  if (n <= 0) return;
  auto first = p.items.begin() + (from - 1);
  if (by > 0)
    std::move_backward(first, first + n, first + n + by);
  else
    std::move(first, first + n, first + by);
}

// ---- insertion ------------------------------------------------------------

// The full page a (held in `ab` since Insert fetched it) and one neighbour
// share their items; false when a is the root or the neighbour is full too.
// Only the parent and the neighbour are fetched here: fetching a again would
// move it to the most recently used end of the pool and change which page
// is replaced next.
bool Balance(TreeOp& op, PageBuffer* ab, int R, int r, std::int32_t c) {
  if (r == -1) return false;
  const std::int32_t a = ab->page;
  PageBuffer* cb = Fetch(op, c);
  if (!cb) return false;
  const bool right = r < cb->content.count;
  const int sep = right ? r + 1 : r;
  const std::int32_t s = right ? cb->content.Item(r + 1).child : cb->content.ChildAfter(r - 1);
  PageBuffer* sb = Fetch(op, s);
  if (!sb) return false;
  if (sb->content.count >= N) return false;
  if (sb == ab || cb == ab) {
    ReportDamage(kNeedsReindex, op.fb.index.name, a, "page is its own neighbour");
    return false;
  }
  Log(op, cb);
  Log(op, sb);
  if (!Ok()) return false;

  TreePage& left = right ? ab->content : sb->content;
  TreePage& rightp = right ? sb->content : ab->content;
  std::vector<PageItem> seq;
  seq.reserve(2 * N + 2);
  auto append_page = [&](const TreePage& p, bool with_u) {
    for (int i = 1; i <= p.count; ++i) {
      seq.push_back(p.Item(i));
      if (with_u && i == R) seq.push_back(op.u);
    }
    if (with_u && R == 0) seq.insert(seq.end() - p.count, op.u);
  };
  append_page(left, right);
  PageItem separator = cb->content.Item(sep);
  separator.child = rightp.p0;
  seq.push_back(separator);
  append_page(rightp, !right);

  const int T = N + 1 + sb->content.count;
  const int left_count = right ? (T + 1) / 2 : T / 2;  // the full page a takes the larger half
  PageItem middle = seq[static_cast<std::size_t>(left_count)];
  std::copy(seq.begin(), seq.begin() + left_count, left.items.begin());
  left.count = static_cast<std::uint16_t>(left_count);
  rightp.p0 = middle.child;
  const int right_count = T - left_count;
  std::copy(seq.begin() + left_count + 1, seq.end(), rightp.items.begin());
  rightp.count = static_cast<std::uint16_t>(right_count);
  middle.child = right ? s : a;
  cb->content.Item(sep) = middle;
  MarkDirty(sb);
  MarkDirty(cb);
  MarkDirty(ab);
  return true;
}

void Split(TreeOp& op, PageBuffer* ab, int R) {
  PageBuffer* bb = NewPage(op.fb, op.k);
  if (!bb) return;
  LogHeaderOnce(op, ChainAfterAllocation(op));
  if (!Ok()) return;
  TreePage& a = ab->content;
  TreePage& b = bb->content;
  PageItem v;
  if (R <= H) {
    if (R == H) {
      v = op.u;
    } else {
      v = a.Item(H);
      Shift(a, R + 1, H - 1 - R, 1);
      a.Item(R + 1) = op.u;
    }
    std::copy(a.items.begin() + H, a.items.begin() + N, b.items.begin());
  } else {
    R -= H;
    v = a.Item(H + 1);
    std::copy(a.items.begin() + (H + 1), a.items.begin() + (H + R), b.items.begin());
    b.Item(R) = op.u;
    std::copy(a.items.begin() + (H + R), a.items.begin() + N, b.items.begin() + R);
  }
  a.count = H;
  b.count = H;
  b.p0 = v.child;
  v.child = bb->page;
  op.u = v;
  MarkDirty(bb);
  MarkDirty(ab);
}

// Puts u to the right of item R of page a (a's index in its parent c is r).
void Insert(TreeOp& op, std::int32_t a, int R, int r, std::int32_t c) {
  PageBuffer* ab = Fetch(op, a);
  if (!ab) return;
  Log(op, ab);
  if (!Ok()) return;
  TreePage& p = ab->content;
  if (p.count < N) {
    Shift(p, R + 1, p.count - R, 1);
    p.Item(R + 1) = op.u;
    ++p.count;
    op.h = false;
    MarkDirty(ab);
    return;
  }
  // The buffer of a stays valid through Balance: it fetches two pages (parent
  // and neighbour), and the pool, of at least eight buffers, replaces its
  // least recently used one, never one of the last three used.
  if (Balance(op, ab, R, r, c)) {
    op.h = false;
    return;
  }
  if (Ok()) Split(op, ab, R);
}

void Search(TreeOp& op, std::int32_t a, int r, std::int32_t c) {
  if (a == 0) {
    op.h = true;
    op.u = MakeItem(op.entry);
    return;
  }
  if (!Descend(op)) return;
  PageBuffer* ab = Fetch(op, a);
  if (!ab) return;
  const Probe pr = SearchPage(ab->content, op.entry, op.duplicates);
  if (pr.found) {
    op.success = false;
    op.h = false;
    return;
  }
  Search(op, ab->content.ChildAfter(pr.hi), pr.hi, a);
  if (Ok() && op.h) Insert(op, a, pr.hi, r, c);
}

// ---- deletion -------------------------------------------------------------

bool Sound(TreeOp& op, const PageBuffer* b, bool ok) {
  if (!ok) ReportDamage(kNeedsReindex, op.fb.index.name, b->page, "page below half full");
  return ok;
}

// Fetches the neighbour b of an underflowed page a and logs parent, page and
// neighbour before any of them changes; nullptr (status set) when it cannot be used.
PageBuffer* Neighbour(TreeOp& op, PageBuffer* cb, PageBuffer* ab, std::int32_t b) {
  PageBuffer* bb = Fetch(op, b);
  if (!bb || !Sound(op, bb, bb->content.count >= H && bb != ab && bb != cb)) return nullptr;
  Log(op, cb);
  Log(op, ab);
  Log(op, bb);
  return Ok() ? bb : nullptr;
}

// Page a, the child left of item s + 1 of c, has H - 1 items.
void Underflow(TreeOp& op, std::int32_t c, std::int32_t a, int s) {
  PageBuffer* cb = Fetch(op, c);
  PageBuffer* ab = cb ? Fetch(op, a) : nullptr;
  if (!ab) return;
  TreePage& C = cb->content;
  if (!Sound(op, cb, C.count >= 1 && ab->content.count == H - 1)) return;
  if (s < C.count) {
    ++s;
    PageBuffer* bb = Neighbour(op, cb, ab, C.Item(s).child);
    if (!bb) return;
    TreePage& A = ab->content;
    TreePage& B = bb->content;
    const int k = (B.count - H + 1) / 2;
    A.Item(H) = C.Item(s);
    A.Item(H).child = B.p0;
    if (k > 0) {
      std::copy(B.items.begin(), B.items.begin() + (k - 1), A.items.begin() + H);
      C.Item(s) = B.Item(k);
      C.Item(s).child = bb->page;
      B.p0 = B.Item(k).child;
      Shift(B, k + 1, B.count - k, -k);
      B.count = static_cast<std::uint16_t>(B.count - k);
      A.count = static_cast<std::uint16_t>(H - 1 + k);
      op.h = false;
      MarkDirty(bb);
    } else {
      std::copy(B.items.begin(), B.items.begin() + H, A.items.begin() + H);
      Shift(C, s + 1, C.count - s, -1);
      A.count = N;
      --C.count;
      ReleasePage(bb);
      op.h = C.count < H;
    }
    MarkDirty(ab);
  } else {
    PageBuffer* bb = Neighbour(op, cb, ab, C.ChildAfter(s - 1));
    if (!bb) return;
    TreePage& A = ab->content;
    TreePage& B = bb->content;
    const int k = (B.count - H + 1) / 2;
    if (k > 0) {
      Shift(A, 1, H - 1, k);
      A.Item(k) = C.Item(s);
      A.Item(k).child = A.p0;
      std::copy(B.items.begin() + (B.count - k + 1), B.items.begin() + B.count, A.items.begin());
      A.p0 = B.Item(B.count - k + 1).child;
      C.Item(s) = B.Item(B.count - k + 1);
      C.Item(s).child = ab->page;
      B.count = static_cast<std::uint16_t>(B.count - k);
      A.count = static_cast<std::uint16_t>(H - 1 + k);
      op.h = false;
      MarkDirty(ab);
      MarkDirty(bb);  // the neighbour shrank
    } else {
      B.Item(B.count + 1) = C.Item(s);
      B.Item(B.count + 1).child = A.p0;
      std::copy(A.items.begin(), A.items.begin() + (H - 1), B.items.begin() + (B.count + 1));
      B.count = N;
      --C.count;
      ReleasePage(ab);
      op.h = C.count < H;
      MarkDirty(bb);
    }
  }
  MarkDirty(cb);
}

// Replaces item i of page a (the found entry) by the largest entry below it.
void Del(TreeOp& op, std::int32_t p, std::int32_t a, int i) {
  if (!Descend(op)) return;
  PageBuffer* pb = Fetch(op, p);
  if (!pb) return;
  const int m = pb->content.count;
  if (!Sound(op, pb, m >= 1)) return;
  const std::int32_t q = pb->content.Item(m).child;
  if (q != 0) {
    Del(op, q, a, i);
    if (Ok() && op.h) Underflow(op, p, q, m);
    return;
  }
  // p stays in the buffer fetched above: only the page of the found item is
  // fetched again, so that p is not moved ahead of it in the pool's order.
  PageBuffer* ab = Fetch(op, a);
  if (!ab) return;
  if (ab == pb) {
    ReportDamage(kNeedsReindex, op.fb.index.name, p, "page is its own ancestor");
    return;
  }
  Log(op, ab);
  Log(op, pb);
  if (!Ok()) return;
  TreePage& P = pb->content;
  P.Item(m).child = ab->content.Item(i).child;
  ab->content.Item(i) = P.Item(m);
  --P.count;
  op.h = P.count < H;
  MarkDirty(pb);
  MarkDirty(ab);
}

void Delete(TreeOp& op, std::int32_t a) {
  if (a == 0) {
    op.success = false;
    op.h = false;
    return;
  }
  if (!Descend(op)) return;
  PageBuffer* ab = Fetch(op, a);
  if (!ab) return;
  const Probe pr = SearchPage(ab->content, op.entry, op.duplicates);
  const std::int32_t q = ab->content.ChildAfter(pr.hi);
  if (pr.found && q == 0) {
    Log(op, ab);
    if (!Ok()) return;
    TreePage& A = ab->content;
    --A.count;
    op.h = A.count < H;
    Shift(A, pr.found + 1, A.count + 1 - pr.found, -1);
    MarkDirty(ab);
  } else {
    if (pr.found)
      Del(op, q, a, pr.found);
    else
      Delete(op, q);
    if (Ok() && op.h) Underflow(op, a, q, pr.hi);
  }
}

// ---- the operation around the recursion -------------------------------------

// Save-mode bookkeeping and the counter shared by insertion and deletion.
void FinishTreeOp(TreeOp& op, int delta) {
  KeyDescriptor& d = op.desc();
  if (!Ok()) return;
  if (!op.fb.save_mode) {
    if (op.success) {
      d.keys_stored += delta;
      d.dirty = true;
    }
    return;
  }
  LogHeaderOnce(op, kNoChain);
  if (!Ok()) return;
  if (!Networked(op.fb)) {
    FlushSaveLog(op.fb);
    if (!Ok()) return;
    ClearLoggedMarks();
  }
  if (op.success) {
    d.keys_stored += delta;
    d.dirty = true;
  }
  FlushIndexes(op.fb, false);
  if (Ok() && !Networked(op.fb)) FlushFile(op.fb.index, false);
}

}  // namespace

int Compare(const Entry& e, const PageItem& item, bool duplicates) {
  const std::size_t n = std::min<std::size_t>(e.key.size(), item.key_length);
  const int c = n ? std::memcmp(e.key.data(), item.key.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (e.key.size() != item.key_length) return e.key.size() < item.key_length ? -1 : 1;
  if (!duplicates || e.record == item.record) return 0;
  return e.record < item.record ? -1 : 1;
}

Probe SearchPage(const TreePage& page, const Entry& e, bool duplicates) {
  Probe pr;
  pr.lo = 1;
  pr.hi = page.count;
  int i = 0;
  while (pr.hi >= pr.lo) {
    i = (pr.lo + pr.hi) / 2;
    const int c = Compare(e, page.Item(i), duplicates);
    if (c <= 0) pr.hi = i - 1;
    if (c >= 0) pr.lo = i + 1;
  }
  if (pr.lo - pr.hi > 1) pr.found = i;
  return pr;
}

void InsertEntry(FileBlock& fb, int k, const Entry& e) {
  TreeOp op(fb, k, e);
  SetInUse(fb);
  if (!Ok()) return;
  if (fb.save_mode) HeaderImage(fb, k, op.header_image);
  op.desc().cursor_valid = false;
  Search(op, op.desc().root, -1, 0);
  if (Ok() && op.h) {
    const std::int32_t old_root = op.desc().root;
    PageBuffer* rb = NewPage(fb, k);
    if (!rb) return;
    LogHeaderOnce(op, ChainAfterAllocation(op));
    if (!Ok()) return;
    op.desc().root = rb->page;
    op.desc().dirty = true;
    rb->content.count = 1;
    rb->content.p0 = old_root;
    rb->content.Item(1) = op.u;
    MarkDirty(rb);
  }
  FinishTreeOp(op, 1);
  if (Ok()) IsamSuccess = op.success;
}

void DeleteEntry(FileBlock& fb, int k, const Entry& e) {
  TreeOp op(fb, k, e);
  SetInUse(fb);
  if (!Ok()) return;
  if (fb.save_mode) {
    HeaderImage(fb, k, op.header_image);
    LogHeaderOnce(op, kNoChain);
    if (!Ok()) return;
  }
  op.desc().cursor_valid = false;
  Delete(op, op.desc().root);
  if (Ok() && op.h) {
    PageBuffer* rb = Fetch(op, op.desc().root);
    if (!rb) return;
    if (rb->content.count == 0) {
      Log(op, rb);
      if (!Ok()) return;
      op.desc().root = rb->content.p0;
      op.desc().dirty = true;
      ReleasePage(rb);
    }
  }
  FinishTreeOp(op, -1);
  if (Ok()) IsamSuccess = op.success;
}

}  // namespace isam

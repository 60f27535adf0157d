// B-tree insertion and deletion in one index of a fileblock.
//
// Each index is a B-tree of order 31 in pages of 62 items: every page but the
// root holds 31..62 items, the root 1..62 or the tree is empty (root 0).
// Insertion descends recursively, inserts at a leaf and passes a separator up
// when a page overflows, first trying to shift items into one neighbouring
// page (`Balance`) before splitting. Deletion replaces an inner item by the
// largest entry below it (`Del`) and repairs pages that fall below 31 items by
// borrowing from or merging with a neighbour (`Underflow`). Which neighbour is
// tried and how items are shared out decides the exact page contents, which
// other programs of the suite reproduce; the steps below must not change.
//
// Every page that changes is marked dirty (including the full page of a
// balance and the neighbour a left borrow shrinks), so no change stays in
// memory only.
#pragma once

#include <cstdint>
#include <string_view>

#include "isam/fileblock.h"
#include "isam/page_pool.h"

namespace isam {

// An entry of an index: key string (cut to 100 bytes) and record number.
struct Entry {
  std::string_view key;
  std::int32_t record = 0;
};

// Order of an entry against a stored item: key bytes unsigned, shorter first,
// then (with duplicates allowed) the record number.
int Compare(const Entry& e, const PageItem& item, bool duplicates);

// Binary search over the items of a page; `hi` is the item left of the entry
// (0 = before item 1), `found` the index of an equal item or 0.
struct Probe {
  int lo = 1, hi = 0, found = 0;
};
Probe SearchPage(const TreePage& page, const Entry& e, bool duplicates);

// REQUIRES: the fileblock writable; k a valid key number; the key fits the index.
// Returns with IsamSuccess false and no code when the entry (or, without
// duplicates, the key) is already present.
void InsertEntry(FileBlock& fb, int k, const Entry& e);
// Returns with IsamSuccess false and no code when there is no such entry.
void DeleteEntry(FileBlock& fb, int k, const Entry& e);

}  // namespace isam

#include "isam/open_checks.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "isam/engine_file.h"
#include "isam/headers.h"
#include "isam/page_pool.h"
#include "isam/status.h"
#include "platform/files.h"

namespace isam {
namespace {

bool Damaged(const EngineFile& f, std::int64_t place, const char* what) {
  ReportDamage(kNeedsReindex, f.name, place, what);
  return false;
}

// The free chain of key k (0: the records) as its header tells it, and the
// first link, read from the head's slot.
bool FreeChainFits(FileBlock& fb, int k) {
  const KeyDescriptor& d = fb.desc[static_cast<std::size_t>(k)];
  EngineFile& f = k == 0 ? fb.data : fb.index;
  if ((d.free_head == -1) != (d.free_count == 0) || d.free_count > d.in_use)
    return Damaged(f, -1, "free chain head and count disagree");
  if (d.free_head == -1) return true;
  if (d.free_head < 1 || d.free_head > d.in_use) return Damaged(f, d.free_head, "free chain head out of range");
  const std::int64_t at = k == 0 ? static_cast<std::int64_t>(d.free_head) * d.size : PageOffset(fb, k, d.free_head);
  std::uint8_t link_bytes[4];
  ReadAt(f, at, link_bytes, sizeof link_bytes);
  if (IsamErrorCode == kReadError) return Damaged(f, d.free_head, "free chain head beyond the end of the file");
  if (!Ok()) return false;
  const std::int32_t link = GetI32(link_bytes);
  if (link == d.free_head || link == 0 || link < -1 || link > d.in_use)
    return Damaged(f, d.free_head, "free chain link out of range");
  return true;
}

bool DataFileFits(FileBlock& fb) {
  const KeyDescriptor& d = fb.desc[0];
  const std::int64_t size = FileSize(fb.data);
  if (!Ok()) return false;
  const std::int64_t counted = (static_cast<std::int64_t>(d.in_use) + 1) * d.size;
  if (size < counted) return Damaged(fb.data, -1, "data file shorter than its slots in use");
  if (size > counted + d.size) return Damaged(fb.data, -1, "data file holds more slots than its header counts");
  fb.slot_beyond_count = size >= counted + d.size ? d.in_use + 1 : 0;
  return FreeChainFits(fb, 0);
}

// A key whose pages in use are counted too low hands out, at its next split,
// the number of a page that its tree still holds, and the new page is written
// over it. A page number is handed out above the count only when its slot
// lies beyond every page this key ever used, so that slot is zero unless a
// save log put an older count back (the page it held then is in no tree) or
// the count is damaged. Only when the next slot holds items is the tree
// walked (read-only, from the file) to see whether it names a page above the
// count; a sound file costs one small read per key whose slot exists.
bool TreeStaysWithinCount(FileBlock& fb, int k, std::int64_t file_size) {
  const KeyDescriptor& d = fb.desc[static_cast<std::size_t>(k)];
  if (d.root > d.in_use) return Damaged(fb.index, d.root, "root page above the pages in use");
  const std::int32_t next = d.in_use + 1;
  if (PageOffset(fb, k, next) + d.size > file_size) return true;
  std::uint8_t count[2];
  ReadAt(fb.index, PageOffset(fb, k, next), count, sizeof count);
  if (!Ok()) return false;
  if (count[0] == 0 && count[1] == 0) return true;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(d.size));
  auto page = std::make_unique<TreePage>();
  std::set<std::int32_t> seen;
  std::vector<std::pair<std::int32_t, int>> todo{{d.root, 1}};
  while (!todo.empty()) {
    const auto [p, depth] = todo.back();
    todo.pop_back();
    if (p < 1 || !seen.insert(p).second || depth > kMaxHeight) continue;  // the operations report those
    ReadAt(fb.index, PageOffset(fb, k, p), bytes.data(), bytes.size());
    if (!Ok()) return false;
    if (!SpreadPage(bytes.data(), d.key_length, *page) || page->p0 == 0) continue;
    for (int i = 0; i <= page->count; ++i) {
      const std::int32_t child = page->ChildAfter(i);
      if (child > d.in_use) return Damaged(fb.index, child, "tree names a page above the pages in use");
      todo.emplace_back(child, depth + 1);
    }
  }
  return true;
}

bool IndexFileFits(FileBlock& fb) {
  std::int32_t most_pages = 0;
  for (int k = 1; k <= fb.keys; ++k) {
    const KeyDescriptor& d = fb.desc[static_cast<std::size_t>(k)];
    if ((d.root == 0) != (d.keys_stored == 0)) return Damaged(fb.index, d.root, "root and keys stored disagree");
    most_pages = std::max(most_pages, d.in_use);
  }
  const std::int64_t size = FileSize(fb.index);
  if (!Ok()) return false;
  if (size < (static_cast<std::int64_t>(most_pages) + 1) * fb.section_size)
    return Damaged(fb.index, most_pages, "index file shorter than its pages in use");
  for (int k = 1; k <= fb.keys; ++k)
    if (!FreeChainFits(fb, k) || !TreeStaysWithinCount(fb, k, size)) return false;
  return true;
}

}  // namespace

bool HeadersFitTheFiles(FileBlock& fb) {
  if (!DataFileFits(fb)) return false;
  return fb.keys == 0 || IndexFileFits(fb);
}

}  // namespace isam

// Save log entries built from file images, and fileblocks prepared for the
// save-mode tests.
//
//   page entry    tag m (1..62), key number, 2 reserved bytes, the m packed
//                 items, page number, p0
//   header entry  tag 1000, key number, 28-byte header image (for the data
//                 file its 21 bytes with in-use 0 and 7 zero bytes), chain value
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "tests/tools/fileblock_builder.h"

namespace isam_test {

using Bytes = std::vector<std::uint8_t>;

inline void PutLe(Bytes& out, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PokeLe(Bytes& b, std::size_t at, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes Cut(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

inline Bytes HeaderEntry(int k, Bytes image, std::int32_t chain) {
  image.resize(28, 0);
  Bytes out;
  PutLe(out, 1000, 2);
  PutLe(out, static_cast<std::uint32_t>(k), 2);
  out.insert(out.end(), image.begin(), image.end());
  PutLe(out, static_cast<std::uint32_t>(chain), 4);
  return out;
}

// The data header's before-image from a data file's bytes.
inline Bytes DataHeaderImage(const Bytes& dat) {
  Bytes image(dat.begin(), dat.begin() + 21);
  image[20] = 0;
  image.resize(28, 0);
  return image;
}

inline Bytes KeyHeaderImage(const Bytes& ix, std::size_t slot_offset) {
  return Bytes(ix.begin() + static_cast<std::ptrdiff_t>(slot_offset),
               ix.begin() + static_cast<std::ptrdiff_t>(slot_offset + 28));
}

// The stored part of a page (6 + m(l + 9) bytes) in an index file's bytes.
inline Bytes StoredPage(const Bytes& ix, std::int64_t section, std::int64_t slot, int l, std::int32_t page) {
  const std::size_t at = static_cast<std::size_t>(page * section + slot);
  const std::size_t m = static_cast<std::size_t>(U16(ix, at));
  return Bytes(ix.begin() + static_cast<std::ptrdiff_t>(at),
               ix.begin() + static_cast<std::ptrdiff_t>(at + 6 + m * static_cast<std::size_t>(l + 9)));
}

inline Bytes PageEntry(const Bytes& ix, std::int64_t section, std::int64_t slot, int k, int l, std::int32_t page) {
  const Bytes stored = StoredPage(ix, section, slot, l, page);
  const std::int32_t p0 = I32(stored, 2);
  Bytes out;
  PutLe(out, U16(stored, 0), 2);
  PutLe(out, static_cast<std::uint32_t>(k), 2);
  PutLe(out, static_cast<std::uint32_t>(p0) >> 16, 2);
  out.insert(out.end(), stored.begin() + 6, stored.end());
  PutLe(out, static_cast<std::uint32_t>(page), 4);
  PutLe(out, static_cast<std::uint32_t>(p0), 4);
  return out;
}

// The entries of a save log (after its first byte), as (tag, key number,
// page number or -1 for a header entry, chain value or 0). Stops at the end,
// at a partial entry or at tag 2000.
struct LogEntry {
  int tag;
  int key;
  std::int32_t page;
  std::int32_t chain;
};
inline std::vector<LogEntry> ParseLog(const Bytes& dia, const std::vector<int>& key_lengths) {
  std::vector<LogEntry> out;
  std::size_t at = 1;
  while (at + 4 <= dia.size()) {
    const int tag = U16(dia, at), key = U16(dia, at + 2);
    if (tag == 1000) {
      if (at + 36 > dia.size()) break;
      out.push_back({tag, key, -1, I32(dia, at + 32)});
      at += 36;
    } else if (tag >= 1 && tag <= 62 && key >= 1 && key <= static_cast<int>(key_lengths.size())) {
      const std::size_t items = static_cast<std::size_t>(tag) * static_cast<std::size_t>(key_lengths[key - 1] + 9);
      if (at + 6 + items + 8 > dia.size()) break;
      out.push_back({tag, key, I32(dia, at + 6 + items), 0});
      at += 6 + items + 8;
    } else {
      break;
    }
  }
  return out;
}

inline std::string KeyOf(int v) { return "K" + NumberKey(v, 6); }

// A fileblock of one unique key of length 10 whose tree has two levels and is
// full: a root of 62 items (page 1) over 63 leaves of 62 items (pages 2..64),
// keys K000000..K003967 for records 1..3968, and `free_pages` freed pages
// 65, 66, ... on the free chain. A key below K000001 then splits leaf 2 and
// the root: three new pages, taken from the free chain while it lasts.
inline void WriteFullTwoLevelFileBlock(const std::string& dir, const std::string& name, int free_pages) {
  std::vector<fixture::Entry> entries;
  for (int v = 0; v < 63 * 63 - 1; ++v) entries.push_back({KeyOf(v), v + 1});
  std::vector<std::int32_t> numbers;
  for (int p = 1; p <= 64; ++p) numbers.push_back(p);
  fixture::KeyShape key;
  key.key_length = 10;
  key.root = 1;
  key.pages = fixture::TwoLevelTree(entries, std::vector<int>(63, 62), numbers);
  key.pages_in_use = 64 + free_pages;
  key.stored = static_cast<std::int32_t>(entries.size());
  if (free_pages > 0) {
    key.free_head = 65;
    key.free_count = free_pages;
    for (int i = 0; i < free_pages; ++i) key.free_links[65 + i] = i + 1 < free_pages ? 66 + i : -1;
  }
  fixture::BlockShape block;
  block.record_length = 40;
  block.slots_in_use = static_cast<std::int32_t>(entries.size());
  block.key_specs.push_back(key);
  fixture::WriteFileBlock(dir, name, block);
}

}  // namespace isam_test

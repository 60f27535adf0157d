/*
 * Turns shape structs into the bytes of a .DAT and an .IX image, held in memory as strings and
 * patched at fixed offsets, then writes them out. WriteFileBlock drives the path: DataFileBytes
 * lays out header and records, and IndexFileBytes places key headers, pages and free links by the
 * sizes from PageSizeOf and SectionSizeOf. Values are written as given, without checking that they
 * agree, so a test can describe damage by setting one field wrong.
 */
#include "tests/tools/fileblock_builder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fixture {

// Stores the low byte first, so 2322 (0x0912) becomes 12 09 00 00 and -1 becomes four FF bytes. An
// offset past the end makes at() throw instead of growing the string.
void PokeI32(std::string& bytes, std::int64_t offset, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes.at(static_cast<std::size_t>(offset + i)) = static_cast<char>(v >> (8 * i));
}

void PokeU16(std::string& bytes, std::int64_t offset, std::uint16_t value) {
  bytes.at(static_cast<std::size_t>(offset)) = static_cast<char>(value & 0xFF);
  bytes.at(static_cast<std::size_t>(offset + 1)) = static_cast<char>(value >> 8);
}

// With key_length 10 the default is 6 + 62 * 19 = 1184 bytes; items_per_page has no influence on
// it.
std::int32_t PageSizeOf(const KeyShape& key) {
  return key.page_size != 0 ? key.page_size : 6 + 62 * (key.key_length + 9);
}

// A section holds one page slot of each key, side by side in key order.
std::int64_t SectionSizeOf(const BlockShape& block) {
  std::int64_t size = 0;
  for (const KeyShape& key : block.key_specs) size += PageSizeOf(key);
  return size;
}

std::string DataFileBytes(const BlockShape& block) {
  const std::int64_t length = block.record_length;
  // The extra slot is the header, so record n starts at n * length. Records need at least 21
  // bytes, as the header fields reach offset 20.
  std::string bytes(static_cast<std::size_t>((block.slots_in_use + 1) * length), 'R');
  std::fill(bytes.begin(), bytes.begin() + length, '\0');
  PokeI32(bytes, 0, block.free_head);
  PokeI32(bytes, 4, block.free_count);
  PokeI32(bytes, 8, block.slots_in_use);
  PokeI32(bytes, 12, block.record_length);
  PokeI32(bytes, 16, block.keys >= 0 ? block.keys : static_cast<std::int32_t>(block.key_specs.size()));
  bytes[20] = static_cast<char>(block.in_use);
  for (std::int32_t n = 1; n <= block.slots_in_use; ++n) {
    const auto link = block.free_links.find(n);
    // A freed record without an entry in free_links looks live, because free_head and free_count
    // alone do not mark it.
    PokeI32(bytes, n * length, link == block.free_links.end() ? 0 : link->second);
  }
  return bytes;
}

namespace {

void WriteKeyHeader(std::string& bytes, std::int64_t at, const KeyShape& key) {
  PokeI32(bytes, at + 0, key.free_head);
  PokeI32(bytes, at + 4, key.free_count);
  PokeI32(bytes, at + 8, key.pages_in_use);
  PokeI32(bytes, at + 12, PageSizeOf(key));
  PokeI32(bytes, at + 16, key.root);
  bytes[static_cast<std::size_t>(at + 20)] = key.duplicates ? 1 : 0;
  PokeI32(bytes, at + 22, key.stored);
  PokeU16(bytes, at + 26, key.items_per_page);
}

// The items must fit the page slot, since the key copy below is not bounds-checked; with the
// default size, 62 items fill it exactly.
void WritePage(std::string& bytes, std::int64_t at, const KeyShape& key, const PageShape& page) {
  const std::int64_t stride = key.key_length + 9;
  std::fill_n(bytes.begin() + at, PageSizeOf(key), '\xEE');
  PokeU16(bytes, at, static_cast<std::uint16_t>(page.count >= 0 ? page.count : static_cast<int>(page.items.size())));
  PokeI32(bytes, at + 2, page.p0);
  for (std::size_t i = 0; i < page.items.size(); ++i) {
    const ItemShape& item = page.items[i];
    const std::int64_t item_at = at + 6 + static_cast<std::int64_t>(i) * stride;
    if (item.key.size() > static_cast<std::size_t>(key.key_length)) throw std::logic_error("key too long");
    PokeI32(bytes, item_at, item.record);
    PokeI32(bytes, item_at + 4, item.child);
    // An overriding length byte changes only this byte; the stored key keeps its real text,
    // zero-padded to key_length.
    bytes[static_cast<std::size_t>(item_at + 8)] =
        static_cast<char>(item.length_byte >= 0 ? item.length_byte : static_cast<int>(item.key.size()));
    std::string padded = item.key;
    padded.resize(static_cast<std::size_t>(key.key_length), '\0');
    std::copy(padded.begin(), padded.end(), bytes.begin() + item_at + 9);
  }
}

}  // namespace

// Page n of a key lies at n * section + slot. With key lengths 10 and 20 the slots are 1184 and
// 1804 bytes, so page 3 of the second key starts at 3 * 2988 + 1184 = 10148. Page numbers must not
// exceed the largest pages_in_use.
std::string IndexFileBytes(const BlockShape& block) {
  const std::int64_t section = SectionSizeOf(block);
  std::int32_t sections = 0;
  for (const KeyShape& key : block.key_specs) sections = std::max(sections, key.pages_in_use);
  std::string bytes(static_cast<std::size_t>((sections + 1) * section), '\0');
  std::int64_t slot = 0;
  for (const KeyShape& key : block.key_specs) {
    WriteKeyHeader(bytes, slot, key);
    for (const PageShape& page : key.pages) WritePage(bytes, page.number * section + slot, key, page);
    // Runs after the pages, so a page listed in both places ends up as a freed one.
    for (const auto& [page, next] : key.free_links) {
      std::fill_n(bytes.begin() + page * section + slot, PageSizeOf(key), '\xEE');
      PokeI32(bytes, page * section + slot, next);
    }
    slot += PageSizeOf(key);
  }
  return bytes;
}

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    const auto candidate = base / ("impvnd-checker-" + std::to_string(random()));
    // False means the name is already taken, so another number is tried; other failures throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBlock(const std::string& dir, const std::string& name, const BlockShape& block) {
  // The temporary stream closes at the end of the statement, so the bytes are readable by another
  // program on return.
  std::ofstream(dir + "/" + name + ".DAT", std::ios::binary) << DataFileBytes(block);
  if (!block.key_specs.empty()) std::ofstream(dir + "/" + name + ".IX", std::ios::binary) << IndexFileBytes(block);
}

// Sizes {2, 2} with pages {1, 2, 3} need five entries: the first two fill page 2, the third is the
// root's separator with child 3, and the last two fill page 3.
std::vector<PageShape> TwoLevelTree(const std::vector<Entry>& entries, const std::vector<int>& leaf_sizes,
                                   const std::vector<std::int32_t>& page_numbers) {
  PageShape root{page_numbers.at(0), page_numbers.at(1), {}, -1};
  std::vector<PageShape> pages;
  std::size_t next = 0;
  for (std::size_t leaf = 0; leaf < leaf_sizes.size(); ++leaf) {
    if (leaf > 0) {
      const Entry& separator = entries.at(next++);
      root.items.push_back(ItemShape{separator.record, page_numbers.at(leaf + 1), separator.key, -1});
    }
    PageShape page{page_numbers.at(leaf + 1), 0, {}, -1};
    for (int i = 0; i < leaf_sizes[leaf]; ++i) {
      const Entry& entry = entries.at(next++);
      page.items.push_back(ItemShape{entry.record, 0, entry.key, -1});
    }
    pages.push_back(page);
  }
  // Too few entries already threw in at(); this catches leftovers.
  if (next != entries.size()) throw std::logic_error("leaf sizes do not cover the entries");
  pages.insert(pages.begin(), root);
  return pages;
}

// The reference points into key.pages, so adding or removing pages can invalidate it.
PageShape& Page(KeyShape& key, std::int32_t number) {
  for (PageShape& page : key.pages)
    if (page.number == number) return page;
  throw std::logic_error("no such page");
}

}  // namespace fixture

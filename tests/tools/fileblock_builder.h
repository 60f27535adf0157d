// Builds fileblock files byte by byte from a compact description, so that the
// checker is tested against files that no engine wrote.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

struct ItemShape {
  std::int32_t record = 0;
  std::int32_t child = 0;
  std::string key;
  int length_byte = -1;  // -1: the size of `key`
};

struct PageShape {
  std::int32_t number = 0;
  std::int32_t p0 = 0;
  std::vector<ItemShape> items;
  int count = -1;  // item count written; -1: the number of items
};

struct KeyShape {
  int key_length = 10;
  bool duplicates = false;
  std::int32_t root = 0;
  std::int32_t pages_in_use = 0;
  std::int32_t free_head = -1;
  std::int32_t free_count = 0;
  std::int32_t stored = 0;
  std::uint16_t items_per_page = 62;
  std::int32_t page_size = 0;  // 0: 6 + 62 x (key_length + 9)
  std::vector<PageShape> pages;
  std::map<std::int32_t, std::int32_t> free_links;  // freed page -> next
};

struct BlockShape {
  std::int32_t record_length = 40;
  std::int32_t slots_in_use = 0;
  std::int32_t free_head = -1;
  std::int32_t free_count = 0;
  std::int32_t keys = -1;  // -1: the number of KeySpecs
  std::uint8_t in_use = 0;
  std::map<std::int32_t, std::int32_t> free_links;  // freed record -> next
  std::vector<KeyShape> key_specs;
};

std::int32_t PageSizeOf(const KeyShape& key);
std::int64_t SectionSizeOf(const BlockShape& block);

// Slot 0 the header (rest zero); live records start with four zero bytes and
// are filled with 'R'; freed ones start with their link.
std::string DataFileBytes(const BlockShape& block);

// Section 0 the key headers, then as many sections as the largest pages in use.
// Pages are written packed; the unused rest of each page slot holds 0xEE, as
// a slot that once held a fuller page would.
std::string IndexFileBytes(const BlockShape& block);

// A fresh directory under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

// Writes DIR/NAME.DAT and, with keys, DIR/NAME.IX.
void WriteFileBlock(const std::string& dir, const std::string& name, const BlockShape& block);

struct Entry {
  std::string key;
  std::int32_t record = 0;
};

// A two-level tree over sorted `entries`: leaves of the given sizes with one
// separator between neighbours, the root page first, then the leaves, numbered
// as `page_numbers` says (root first).
std::vector<PageShape> TwoLevelTree(const std::vector<Entry>& entries, const std::vector<int>& leaf_sizes,
                                   const std::vector<std::int32_t>& page_numbers);

// Mutable access to a page of a key by number.
PageShape& Page(KeyShape& key, std::int32_t number);

void PokeI32(std::string& bytes, std::int64_t offset, std::int32_t value);
void PokeU16(std::string& bytes, std::int64_t offset, std::uint16_t value);

}  // namespace fixture

// A vendor file whose index does not fit its records in a place the start-up
// does not look: an import meets it in the middle of its run (10010).
//
// The index file of "APFILE01" holds one page of each key per section: key
// 1's page (10-byte keys, 1184 bytes) first, then key 2's (30-byte keys). A
// page starts with its item count (2 bytes) and its leftmost child (4
// bytes), then items of record (4), child (4), length (1) and the key. The
// header section's key 1 header holds the root's page number at byte 16.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

inline constexpr std::int64_t kVendorIndexSection = 1184 + 2424;

// Empties the rightmost leaf of key 1's tree (item count 0): a code above
// every stored one leads there, the others do not. False when key 1's tree
// has one level only (nothing changed).
inline bool EmptyLastLeafOfKey1(const std::filesystem::path& ix) {
  std::string bytes;
  {
    std::ifstream in(ix, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    bytes = all.str();
  }
  const auto i32 = [&bytes](std::int64_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(bytes.at(static_cast<std::size_t>(at + i)))} << (8 * i);
    return static_cast<std::int64_t>(v);
  };
  const std::int64_t root = i32(16) * kVendorIndexSection;
  const std::int64_t count = static_cast<unsigned char>(bytes.at(static_cast<std::size_t>(root)));
  const bool leaf_root = i32(root + 2) == 0;
  if (leaf_root || count == 0) return false;
  const std::int64_t leaf = i32(root + 6 + (count - 1) * 19 + 4) * kVendorIndexSection;
  bytes.at(static_cast<std::size_t>(leaf)) = 0;
  bytes.at(static_cast<std::size_t>(leaf + 1)) = 0;
  std::ofstream(ix, std::ios::binary | std::ios::trunc) << bytes;
  return true;
}

}  // namespace test_support

// What a file set knows of each of its fileblocks: the base name, the record
// length and one descriptor per key. The wrapper's open hands these to the
// engine's create when the fileblock's files do not exist yet.
//
// Key descriptors as the engine takes them (200 bytes): 100 entries of two
// bytes; entry i (from 1) describes key i:
//
//   offset         width  meaning
//   2 x (i - 1)    1      key length in bytes (1..100)
//   2 x (i - 1)+1  1      1 when duplicate keys are allowed, else 0
//
// Entries after the last key are zero.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "isam/isam.h"

namespace datasets {

// How one key of a file set is built: its length and whether it may repeat
// (not the engine's in-memory state of an index, isam::KeyDescriptor).
struct KeyDefinition {
  std::uint8_t length;
  bool duplicates;
};

inline constexpr std::size_t kMaxKeys = 100;

struct FileBlockLayout {
  std::string_view name;  // base name, no extension ("APFILE01")
  std::int32_t record_length;
  std::span<const KeyDefinition> keys;  // in key-number order

  constexpr std::uint16_t key_count() const { return static_cast<std::uint16_t>(keys.size()); }

  // The engine's key descriptors (isam/isam.h) of these keys.
  KeySpecification KeyLayout() const {
    KeySpecification key_spec;
    for (std::size_t i = 0; i < keys.size() && i < kMaxKeys; ++i) {
      key_spec.Set(static_cast<int>(i + 1), keys[i].length, keys[i].duplicates);
    }
    return key_spec;
  }
};

}  // namespace datasets

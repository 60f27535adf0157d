// Little-endian integers, as every file of the suite stores them: the least
// significant byte first. The one reader and writer of such numbers for the
// engine, the checker and the wrapper's repair and recovery.
#pragma once

#include <cstdint>

namespace isam {

inline std::int32_t GetI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline void PutI32(std::uint8_t* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  p[0] = u & 0xFF; p[1] = (u >> 8) & 0xFF; p[2] = (u >> 16) & 0xFF; p[3] = (u >> 24) & 0xFF;
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }

// The same at a byte offset of a buffer held as a string.
inline std::int32_t GetI32(const char* bytes) { return GetI32(reinterpret_cast<const std::uint8_t*>(bytes)); }
inline std::uint16_t GetU16(const char* bytes) { return GetU16(reinterpret_cast<const std::uint8_t*>(bytes)); }

}  // namespace isam

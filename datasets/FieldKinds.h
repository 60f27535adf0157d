// Field kinds of the suite's records.
//
// Every table of the suite (fileblock records and plain record files) is a
// packed little-endian byte layout: fields follow each other without
// alignment gaps, so a 16-bit or 10-byte field may start at an odd offset.
// A field is named here by its kind and its offset; the record is a span of
// bytes and the Put/Get overloads below read and write one field of it.
//
//   kind                 width   content
//   Byte                 1       unsigned 8-bit integer
//   Int16                2       two's complement, little-endian
//   Int32                4       two's complement, little-endian
//   CountedString N      N + 1   byte 0 the length L (0..N), bytes 1..L the
//                                characters (code page 874); bytes after L
//                                are not part of the value
//   Real10               10      80-bit extended real: bytes 0..7 the 64-bit
//                                significand with an explicit integer bit,
//                                bytes 8..9 the 15-bit exponent (bias 16383)
//                                and the sign in bit 15
//   StoredDate           7       CountedString 6: "yymmdd" or empty
//   DisplayDate          9       CountedString 8: "dd/mm/yy"
//
// Years in dates are Buddhist-era years (Gregorian + 543).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace datasets {

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

struct Byte {
  std::size_t offset;
};
struct Int16 {
  std::size_t offset;
};
struct Int32 {
  std::size_t offset;
};
struct CountedString {
  std::size_t offset;
  std::size_t capacity;
};
struct Real10 {
  std::size_t offset;
};

inline constexpr std::size_t kStoredDateCapacity = 6;
inline constexpr std::size_t kDisplayDateCapacity = 8;

constexpr CountedString StoredDate(std::size_t offset) { return {offset, kStoredDateCapacity}; }
constexpr CountedString DisplayDate(std::size_t offset) { return {offset, kDisplayDateCapacity}; }

// Writing a field. Every Put REQUIRES the field to lie inside the record
// (a layout fault otherwise: std::out_of_range).
void Put(Bytes record, Byte field, std::uint8_t value);
void Put(Bytes record, Int16 field, std::int16_t value);
void Put(Bytes record, Int32 field, std::int32_t value);
// Keeps the first `capacity` bytes of the text; writes the length byte and the
// characters only, so the bytes after the new length keep what they held.
void Put(Bytes record, CountedString field, std::string_view text);
void Put(Bytes record, Real10 field, double value);

std::uint8_t Get(ConstBytes record, Byte field);
std::int16_t Get(ConstBytes record, Int16 field);
std::int32_t Get(ConstBytes record, Int32 field);
// A length byte above the capacity (a damaged record) reads as the capacity.
std::string Get(ConstBytes record, CountedString field);
std::array<std::uint8_t, 10> Get(ConstBytes record, Real10 field);

// The 80-bit extended form of a double. Exact for every double: zeros keep
// their sign, subnormals are normalised (the extended exponent range holds
// them), infinities and NaNs get the all-ones exponent with the integer bit
// set and the NaN payload kept. Built from the double's bits alone, so it
// does not depend on the compiler's long double.
std::array<std::uint8_t, 10> ToReal10Bytes(double value);

// True when the extended real is zero of either sign (significand and
// exponent all zero bits).
bool IsReal10Zero(const std::array<std::uint8_t, 10>& bytes);

}  // namespace datasets

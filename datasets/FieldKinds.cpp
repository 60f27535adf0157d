/*
 * Moves single values between a record's bytes and C++ types. The integer overloads share one pair
 * of helpers that shift bytes instead of copying memory, so neither the host's byte order nor an
 * odd offset matters. Every Put and Get checks the field's range before touching the record, so a
 * Put that throws has changed nothing. ToReal10Bytes builds the ten bytes that the Real10 Put
 * stores, and IsReal10Zero tests an array such as the Real10 Get returns.
 */
#include "datasets/FieldKinds.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace datasets {
namespace {

// The width is compared with what is left after the offset, because offset + width could wrap
// around and pass. The offset test must come first, or the subtraction could wrap. In a 141-byte
// record, 2 bytes at offset 139 fit; at 140 they throw.
void CheckInside(std::size_t record_size, std::size_t offset, std::size_t width) {
  if (offset > record_size || width > record_size - offset) {
    throw std::out_of_range("record field at offset " + std::to_string(offset) + " (" +
                            std::to_string(width) + " bytes) outside a record of " +
                            std::to_string(record_size) + " bytes");
  }
}

void PutLittleEndian(Bytes record, std::size_t offset, std::uint64_t value, std::size_t width) {
  CheckInside(record.size(), offset, width);
  // Lowest byte first: 0x1234 with width 2 is stored as 0x34, 0x12.
  for (std::size_t i = 0; i < width; ++i) record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetLittleEndian(ConstBytes record, std::size_t offset, std::size_t width) {
  CheckInside(record.size(), offset, width);
  std::uint64_t value = 0;
  // Widened before the shift, since a byte shifted by 24 as an int could reach the sign bit.
  for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{record[offset + i]} << (8 * i);
  return value;
}

}  // namespace

void Put(Bytes record, Byte field, std::uint8_t value) { PutLittleEndian(record, field.offset, value, 1); }

void Put(Bytes record, Int16 field, std::int16_t value) {
  PutLittleEndian(record, field.offset, static_cast<std::uint16_t>(value), 2);
}

void Put(Bytes record, Int32 field, std::int32_t value) {
  PutLittleEndian(record, field.offset, static_cast<std::uint32_t>(value), 4);
}

void Put(Bytes record, CountedString field, std::string_view text) {
  // Checks the full capacity even for a short text, so a misplaced field fails at once and not
  // only when a long text arrives.
  CheckInside(record.size(), field.offset, field.capacity + 1);
  // The length goes into a single byte, so the capacity must not exceed 255.
  const std::size_t length = std::min(text.size(), field.capacity);
  record[field.offset] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, record.begin() + static_cast<std::ptrdiff_t>(field.offset + 1));
}

void Put(Bytes record, Real10 field, double value) {
  CheckInside(record.size(), field.offset, 10);
  const auto bytes = ToReal10Bytes(value);
  std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(field.offset));
}

std::uint8_t Get(ConstBytes record, Byte field) {
  return static_cast<std::uint8_t>(GetLittleEndian(record, field.offset, 1));
}

std::int16_t Get(ConstBytes record, Int16 field) {
  // The unsigned 16-bit step makes bit 15 the sign: 0xFFFE reads as -2.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(GetLittleEndian(record, field.offset, 2)));
}

std::int32_t Get(ConstBytes record, Int32 field) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(record, field.offset, 4)));
}

std::string Get(ConstBytes record, CountedString field) {
  CheckInside(record.size(), field.offset, field.capacity + 1);
  const std::size_t length = std::min<std::size_t>(record[field.offset], field.capacity);
  const auto* first = record.data() + field.offset + 1;
  return std::string(reinterpret_cast<const char*>(first), length);
}

std::array<std::uint8_t, 10> Get(ConstBytes record, Real10 field) {
  CheckInside(record.size(), field.offset, 10);
  std::array<std::uint8_t, 10> bytes{};
  std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(field.offset), 10, bytes.begin());
  return bytes;
}

// Double: sign bit 63, exponent bits 52..62 (bias 1023), fraction bits 0..51
// with an implicit integer bit for normal numbers.
// Extended: significand bits 0..63 with the integer bit 63 explicit, then a
// 16-bit word of sign (bit 15) and exponent (bits 0..14, bias 16383).
std::array<std::uint8_t, 10> ToReal10Bytes(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint16_t sign = (bits >> 63) ? 0x8000 : 0;
  const auto exponent = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

  std::uint64_t significand = 0;
  std::uint16_t extended_exponent = 0;
  if (exponent == 0x7FF) {  // infinity or NaN
    significand = kIntegerBit | (fraction << 11);
    extended_exponent = 0x7FFF;
  } else if (exponent != 0) {  // normal
    // The 52 fraction bits move up to sit just below the integer bit, leaving the low 11 bits
    // zero.
    significand = kIntegerBit | (fraction << 11);
    // 1.0 has exponent 1023, which becomes 16383 (0x3FFF); its bytes are seven zeros, then 0x80,
    // 0xFF, 0x3F.
    extended_exponent = static_cast<std::uint16_t>(exponent - 1023 + 16383);
  } else if (fraction != 0) {  // subnormal: fraction x 2^-1074, normalised here
    // Brings the highest set bit to bit 63 and lowers the exponent to match. The smallest
    // subnormal has fraction 1, so the shift is 63 and the stored exponent 15309.
    const int shift = std::countl_zero(fraction);
    significand = fraction << shift;
    extended_exponent = static_cast<std::uint16_t>(-1074 + 63 - shift + 16383);
  }

  std::array<std::uint8_t, 10> bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(significand >> (8 * i));
  const std::uint16_t top = sign | extended_exponent;
  bytes[8] = static_cast<std::uint8_t>(top);
  bytes[9] = static_cast<std::uint8_t>(top >> 8);
  return bytes;
}

bool IsReal10Zero(const std::array<std::uint8_t, 10>& bytes) {
  for (int i = 0; i < 9; ++i) {
    if (bytes[i] != 0) return false;
  }
  // Bit 7 of the last byte is the sign and is masked off, so negative zero counts as zero.
  return (bytes[9] & 0x7F) == 0;
}

}  // namespace datasets

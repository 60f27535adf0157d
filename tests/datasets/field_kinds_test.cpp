// Field kinds at their byte level: 80-bit reals, counted strings, integers.
#include "datasets/FieldKinds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using datasets::ToReal10Bytes;
using Real10Bytes = std::array<std::uint8_t, 10>;

struct Real10Case {
  const char* name;
  double value;
  Real10Bytes bytes;  // significand (little-endian), then sign and exponent
};

void PrintTo(const Real10Case& c, std::ostream* os) { *os << c.name; }

// Worked out by hand from the binary form of each value:
//   1      = 1.0 x 2^0      exponent 16383 = 0x3FFF
//   -2.5   = 1.25 x 2^1     0x4000, sign set; significand 0xA000...
//   7      = 1.75 x 2^2     0x4001; significand 0xE000...
//   70000  = 0x11170 = 1.068... x 2^16; 0x400F; significand 0x11170 << 47 = 0x88B8 0000 0000 0000
//   1e-310 = subnormal double, fraction 0x000012688B70E62B x 2^-1074; 19 leading zeros in 64
//            bits, so the significand is the fraction << 19 = 0x93445B8731580000 and the
//            exponent -1074 + 63 - 19 = -1030, biased 15353 = 0x3BF9
//   5e-324 = 2^-1074: significand 0x8000..., exponent 16383 - 1074 = 15309 = 0x3BCD
//   max    = (2 - 2^-52) x 2^1023: 0x43FE; significand 0xFFFFFFFFFFFFF800
const Real10Case kReal10Cases[] = {
    {"zero", 0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
    {"negative zero", -0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
    {"one", 1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
    {"minus two and a half", -2.5, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
    {"seven", 7.0, {0, 0, 0, 0, 0, 0, 0, 0xE0, 0x01, 0x40}},
    {"seventy thousand", 70000.0, {0, 0, 0, 0, 0, 0, 0xB8, 0x88, 0x0F, 0x40}},
    {"subnormal 1e-310", 1e-310, {0x00, 0x00, 0x58, 0x31, 0x87, 0x5B, 0x44, 0x93, 0xF9, 0x3B}},
    {"smallest subnormal", 5e-324, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B}},
    {"smallest normal", std::numeric_limits<double>::min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x3C}},
    {"largest double", std::numeric_limits<double>::max(),
     {0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43}},
    {"one tenth", 0.1, {0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
    {"infinity", std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    {"minus infinity", -std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
};

class Real10Table : public ::testing::TestWithParam<Real10Case> {};

TEST_P(Real10Table, MatchesTheHandComputedBytes) {
  EXPECT_EQ(ToReal10Bytes(GetParam().value), GetParam().bytes) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(FieldKinds, Real10Table, ::testing::ValuesIn(kReal10Cases));

TEST(Real10Test, NaNKeepsTheAllOnesExponentAndIsNotZero) {
  const Real10Bytes bytes = ToReal10Bytes(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(bytes[9] & 0x7F, 0x7F);
  EXPECT_EQ(bytes[8], 0xFF);
  EXPECT_EQ(bytes[7] & 0xC0, 0xC0);  // integer bit and quiet bit
  EXPECT_FALSE(datasets::IsReal10Zero(bytes));
}

TEST(Real10Test, OnlyZeroOfEitherSignIsZero) {
  EXPECT_TRUE(datasets::IsReal10Zero(ToReal10Bytes(0.0)));
  EXPECT_TRUE(datasets::IsReal10Zero(ToReal10Bytes(-0.0)));
  EXPECT_FALSE(datasets::IsReal10Zero(ToReal10Bytes(5e-324)));
  EXPECT_FALSE(datasets::IsReal10Zero(ToReal10Bytes(1.0)));
  // A significand of zero with a non-zero exponent is not zero.
  EXPECT_FALSE(datasets::IsReal10Zero({0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00}));
}

TEST(CountedStringTest, KeepsTheFirstCapacityBytesAndTouchesNothingAfterTheText) {
  std::vector<std::uint8_t> record(20, 0xEE);
  datasets::Put(record, datasets::CountedString{3, 10}, "ABCDEFGHIJKL");
  EXPECT_EQ(record[2], 0xEE);
  EXPECT_EQ(record[3], 10);
  EXPECT_EQ(std::string(record.begin() + 4, record.begin() + 14), "ABCDEFGHIJ");
  EXPECT_EQ(record[14], 0xEE);

  datasets::Put(record, datasets::CountedString{3, 10}, "xy");
  EXPECT_EQ(record[3], 2);
  EXPECT_EQ(std::string(record.begin() + 4, record.begin() + 6), "xy");
  EXPECT_EQ(record[6], 'C');  // not part of the value any more, and left alone
  EXPECT_EQ(datasets::Get(record, datasets::CountedString{3, 10}), "xy");
}

TEST(CountedStringTest, ADamagedLengthReadsAsTheCapacity) {
  std::vector<std::uint8_t> record(12, 'a');
  record[0] = 200;
  EXPECT_EQ(datasets::Get(record, datasets::CountedString{0, 10}), std::string(10, 'a'));
}

TEST(IntegerFieldTest, AreLittleEndianTwosComplementAtOddOffsets) {
  std::vector<std::uint8_t> record(9, 0);
  datasets::Put(record, datasets::Int16{1}, -2);
  datasets::Put(record, datasets::Int32{3}, 0x12345678);
  datasets::Put(record, datasets::Byte{8}, 0xA5);
  EXPECT_EQ(record, (std::vector<std::uint8_t>{0, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0, 0xA5}));
  EXPECT_EQ(datasets::Get(record, datasets::Int16{1}), -2);
  EXPECT_EQ(datasets::Get(record, datasets::Int32{3}), 0x12345678);
  EXPECT_EQ(datasets::Get(record, datasets::Byte{8}), 0xA5);
}

TEST(FieldTest, AFieldOutsideTheRecordIsRefused) {
  std::vector<std::uint8_t> record(10, 0);
  EXPECT_THROW(datasets::Put(record, datasets::Int32{7}, 1), std::out_of_range);
  EXPECT_THROW(datasets::Put(record, datasets::CountedString{0, 10}, "a"), std::out_of_range);
  EXPECT_THROW(datasets::Get(record, datasets::Real10{1}), std::out_of_range);
  EXPECT_NO_THROW(datasets::Put(record, datasets::Real10{0}, 1.0));
}

}  // namespace

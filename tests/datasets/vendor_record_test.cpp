// The vendor record's bytes at their offsets, and its keys.
#include "datasets/VendorRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasets/ApFile.h"
#include "tests/datasets/company_folder.h"

namespace {

using datasets::VendorRecord;
using datasets_test::ByteString;
using datasets_test::Thai;

// Writes a counted string into the expected image by hand.
void Counted(ByteString& bytes, std::size_t offset, const std::string& text) {
  // The length byte comes first and the characters follow it, so "AB01" at offset 4 fills bytes 4
  // to 8. One byte holds the length, so a text must stay below 256 bytes.
  bytes[offset] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

// Gives each text field a different value, so that two setters writing to each other's place would
// show up in the byte comparison.
VendorRecord EveryFieldSet() {
  VendorRecord record;
  record.SetVendorCode("AB01");
  record.SetVendorName(Thai("แสงทอง การค้า"));
  record.SetCol2Text("c2");
  record.SetCol3Text("c3");
  record.SetCol4Text("c4");
  record.SetCol5Text("c5");
  record.SetCol6Text("c6");
  record.SetCol8Text("c8");
  record.SetVendorType(60);
  record.SetCol9Number(-2);
  record.SetCol10Date("670105");
  record.SetCol11Number(70000);
  record.SetCol12Value(-2.5);
  record.SetCol13Date("670229");
  record.SetCol14Date("102030");
  return record;
}

// The expected image is built from literal offsets, not from the record's own constants, so a
// field that moves fails here. Starting from zeros also catches a stray write into the gaps
// between fields.
TEST(VendorRecordTest, EveryFieldLiesAtItsOffsetAndEveryOtherByteIsZero) {
  ByteString expected(2322, 0);
  Counted(expected, 4, "AB01");
  Counted(expected, 15, Thai("แสงทอง การค้า"));
  Counted(expected, 116, "c2");
  Counted(expected, 217, "c3");
  Counted(expected, 318, "c4");
  Counted(expected, 419, "c8");
  Counted(expected, 440, "c5");
  expected[552] = 60;
  expected[553] = 0x70;  // 70000 = 0x11170: the low 16 bits, 4464
  expected[554] = 0x11;
  // An 80-bit extended float, low byte first: -2.5 is -1.25 * 2^1, so the exponent 16383 + 1 with
  // the sign bit gives 0xC000, and the significand 1.25 starts with 0xA0.
  const std::uint8_t minus_two_and_a_half[10] = {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0};
  std::copy(std::begin(minus_two_and_a_half), std::end(minus_two_and_a_half), expected.begin() + 573);
  Counted(expected, 583, "670229");
  Counted(expected, 590, "102030");
  Counted(expected, 1644, "670105");
  Counted(expected, 1654, "c6");
  // -2 as a 32-bit two's complement number, low byte first.
  expected[1756] = 0xFE;
  expected[1757] = 0xFF;
  expected[1758] = 0xFF;
  expected[1759] = 0xFF;

  const VendorRecord record = EveryFieldSet();
  const ByteString actual(record.bytes().begin(), record.bytes().end());
  // Must stop the test on a mismatch, since the loop below indexes both images by the expected
  // size.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "byte " << i;
  }
}

TEST(VendorRecordTest, TextsAreCutToTheirCapacityAndClearZeroesEverything) {
  VendorRecord record = EveryFieldSet();
  record.SetVendorCode("ABCDEFGHIJK");
  record.SetCol8Text(std::string(25, 'x'));
  record.SetVendorName(std::string(120, 'n'));
  EXPECT_EQ(record.VendorCode(), "ABCDEFGHIJ");
  // Byte 419 is the length byte: 25 characters are cut to 20, which fill bytes 420 to 439, right
  // up to the next field's length byte at 440.
  EXPECT_EQ(record.bytes()[419], 20);
  EXPECT_EQ(record.bytes()[440], 2);  // the next field is untouched
  EXPECT_EQ(record.VendorName(), std::string(100, 'n'));

  record.Clear();
  for (std::uint8_t byte : record.bytes()) ASSERT_EQ(byte, 0);
}

TEST(VendorRecordTest, TheRecordIsAsLongAsTheVendorFileRecords) {
  EXPECT_EQ(VendorRecord::kLength, static_cast<std::size_t>(datasets::kApFile01Layout.record_length));
  // 1756 + 4 + 562 = 2322: the four-byte number is followed by 562 bytes up to the record's end.
  EXPECT_EQ(VendorRecord::kCol9Number.offset + 4 + 562, VendorRecord::kLength);
}

TEST(VendorKeyTest, KeyOneIsTheCodeUnpaddedAndOtherKeysAreEmpty) {
  VendorRecord record;
  record.SetVendorCode(datasets::UpperAscii("abc12"));
  record.SetVendorName(Thai("โชคดี"));
  EXPECT_EQ(datasets::BuildVendorKey(record.bytes(), 1), "ABC12");
  // The name takes 5 bytes in the Thai code page, so 25 spaces bring key 2 to its 30.
  EXPECT_EQ(datasets::BuildVendorKey(record.bytes(), 2), Thai("โชคดี") + std::string(25, ' '));
  EXPECT_EQ(datasets::BuildVendorKey(record.bytes(), 0), "");
  EXPECT_EQ(datasets::BuildVendorKey(record.bytes(), 3), "");

  record.SetVendorCode("ABCDEFGHIJ");
  EXPECT_EQ(datasets::BuildVendorKey(record.bytes(), 1), "ABCDEFGHIJ");
}

TEST(VendorKeyTest, AnEmptyNameGivesThirtySpaces) {
  VendorRecord record;
  EXPECT_EQ(datasets::BuildVendorKey(record.bytes(), 2), std::string(30, ' '));
  EXPECT_EQ(datasets::BuildVendorKey(record.bytes(), 1), "");
}

TEST(VendorKeyTest, ARecordShorterThanAVendorRecordIsRefused) {
  // 100 bytes would cover the code at offset 4, yet key 1 is still refused: the whole record's
  // length counts, not just the bytes the key needs.
  const ByteString short_record(100, 0);
  EXPECT_THROW(datasets::BuildVendorKey(short_record, 1), std::invalid_argument);
}

}  // namespace

// The vendor record of "APFILE01" and its key strings.
//
// Record layout (2322 bytes, packed, little-endian). "Column" is the sheet
// column the import fills the field from.
//
//   offset  width  kind              field        column
//   0       4      Int32             engine word  (0 in a record to add)
//   4       11     CountedString 10  VendorCode   0, upper-cased
//   15      101    CountedString 100 VendorName   1
//   116     101    CountedString 100 Col2Text     2
//   217     101    CountedString 100 Col3Text     3
//   318     101    CountedString 100 Col4Text     4
//   419     21     CountedString 20  Col8Text     8
//   440     101    CountedString 100 Col5Text     5
//   541     11     -                 (kept by the rest of the suite)
//   552     1      Byte              VendorType   7  (slot 1..60 of "APTYPE.DAT")
//   553     2      Int16             Col11Number  11
//   555     18     -
//   573     10     Real10            Col12Value   12
//   583     7      StoredDate        Col13Date    13
//   590     7      StoredDate        Col14Date    14
//   597     1047   -
//   1644    7      StoredDate        Col10Date    10, or today
//   1651    3      -
//   1654    101    CountedString 100 Col6Text     6
//   1755    1      -
//   1756    4      Int32             Col9Number   9
//   1760    562    -                 (to the end of the record)
//
// The bytes marked "-" belong to fields the rest of the suite maintains; a
// vendor added by this program has them zero.
//
// Keys:
//   1  (10 bytes, unique)      CutText(VendorCode, 10), not padded
//   2  (30 bytes, duplicates)  PadOrCut(NameKeyForm(VendorName), 30)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "datasets/FieldKinds.h"

namespace datasets {

class VendorRecord {
 public:
  static constexpr std::size_t kLength = 2322;

  static constexpr Int32 kEngineWord{0};
  static constexpr CountedString kVendorCode{4, 10};
  static constexpr CountedString kVendorName{15, 100};
  static constexpr CountedString kCol2Text{116, 100};
  static constexpr CountedString kCol3Text{217, 100};
  static constexpr CountedString kCol4Text{318, 100};
  static constexpr CountedString kCol8Text{419, 20};
  static constexpr CountedString kCol5Text{440, 100};
  static constexpr Byte kVendorType{552};
  static constexpr Int16 kCol11Number{553};
  static constexpr Real10 kCol12Value{573};
  static constexpr CountedString kCol13Date = StoredDate(583);
  static constexpr CountedString kCol14Date = StoredDate(590);
  static constexpr CountedString kCol10Date = StoredDate(1644);
  static constexpr CountedString kCol6Text{1654, 100};
  static constexpr Int32 kCol9Number{1756};

  VendorRecord() = default;  // all bytes zero

  // Zero in every byte, the engine word included.
  void Clear() { bytes_.fill(0); }

  Bytes bytes() { return bytes_; }
  ConstBytes bytes() const { return bytes_; }

  // Texts keep their first `capacity` bytes (10, 100 or 20).
  void SetVendorCode(std::string_view text) { Put(bytes_, kVendorCode, text); }
  void SetVendorName(std::string_view text) { Put(bytes_, kVendorName, text); }
  void SetCol2Text(std::string_view text) { Put(bytes_, kCol2Text, text); }
  void SetCol3Text(std::string_view text) { Put(bytes_, kCol3Text, text); }
  void SetCol4Text(std::string_view text) { Put(bytes_, kCol4Text, text); }
  void SetCol5Text(std::string_view text) { Put(bytes_, kCol5Text, text); }
  void SetCol6Text(std::string_view text) { Put(bytes_, kCol6Text, text); }
  void SetCol8Text(std::string_view text) { Put(bytes_, kCol8Text, text); }
  void SetVendorType(std::uint8_t type) { Put(bytes_, kVendorType, type); }
  void SetCol9Number(std::int32_t value) { Put(bytes_, kCol9Number, value); }
  // Keeps the low 16 bits (70000 is stored as 4464).
  void SetCol11Number(std::int32_t value) { Put(bytes_, kCol11Number, static_cast<std::int16_t>(value)); }
  void SetCol12Value(double value) { Put(bytes_, kCol12Value, value); }
  // Dates take the stored form "yymmdd" (see ToStoredDate).
  void SetCol10Date(std::string_view stored) { Put(bytes_, kCol10Date, stored); }
  void SetCol13Date(std::string_view stored) { Put(bytes_, kCol13Date, stored); }
  void SetCol14Date(std::string_view stored) { Put(bytes_, kCol14Date, stored); }

  std::string VendorCode() const { return Get(bytes_, kVendorCode); }
  std::string VendorName() const { return Get(bytes_, kVendorName); }

 private:
  std::array<std::uint8_t, kLength> bytes_{};
};

// The key string of key 1 or 2 of a vendor record (2322 bytes); any other key
// number gives an empty text. The wrapper's add asks for the keys with it.
std::string BuildVendorKey(ConstBytes record, int key_number);

// The name as key 2 orders it: the first space dropped, the Thai leading
// vowel of each of the two parts moved after its consonant; at most 80 bytes.
std::string NameKeyForm(std::string_view name);

// The text cut to 80 bytes, with its first two bytes exchanged when it starts
// with one of the leading vowels 0xE0, 0xE1, 0xE3, 0xE4 (not 0xE2).
std::string SwapLeadingVowel(std::string_view text);

}  // namespace datasets

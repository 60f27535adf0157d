/*
 * Turns the bytes of a vendor record into its key strings: BuildVendorKey reads a field and, for
 * the name, sends it through NameKeyForm, which joins two parts that have both passed through
 * SwapLeadingVowel.
 */
#include "datasets/VendorRecord.h"

#include <stdexcept>
#include <utility>

#include "datasets/Conversions.h"

namespace datasets {
namespace {

constexpr std::size_t kNameKeyFormLength = 80;
constexpr std::size_t kKey1Length = 10;
constexpr std::size_t kKey2Length = 30;

// The leading vowels written before the consonant they follow in speech:
// เ แ ใ ไ. (โ is one too, but the suite's key order leaves it in place.)
bool IsSwappedLeadingVowel(unsigned char c) { return c == 0xE0 || c == 0xE1 || c == 0xE3 || c == 0xE4; }

}  // namespace

std::string SwapLeadingVowel(std::string_view text) {
  std::string result = CutText(text, kNameKeyFormLength);
  // A part of one byte has nothing to exchange with and stays as it is.
  if (result.size() >= 2 && IsSwappedLeadingVowel(static_cast<unsigned char>(result[0]))) {
    std::swap(result[0], result[1]);
  }
  return result;
}

std::string NameKeyForm(std::string_view name) {
  const std::string_view text = name.substr(0, kNameKeyFormLength);
  // Without a space the whole name is `after` and `before` stays empty. "AB CD EF" gives "ABCD
  // EF": later spaces are kept.
  const std::size_t space = text.find(' ');
  const std::string_view before = space == std::string_view::npos ? std::string_view() : text.substr(0, space);
  const std::string_view after = space == std::string_view::npos ? text : text.substr(space + 1);
  return CutText(SwapLeadingVowel(before) + SwapLeadingVowel(after), kNameKeyFormLength);
}

std::string BuildVendorKey(ConstBytes record, int key_number) {
  // The fields lie at fixed offsets, so a shorter buffer cannot hold them all and is refused
  // before a field is read.
  if (record.size() < VendorRecord::kLength) {
    throw std::invalid_argument("vendor key built from a record of " + std::to_string(record.size()) + " bytes");
  }
  switch (key_number) {
    case 1:
      return CutText(Get(record, VendorRecord::kVendorCode), kKey1Length);
    case 2:
      return PadOrCut(NameKeyForm(Get(record, VendorRecord::kVendorName)), kKey2Length);
    default:
      return {};
  }
}

}  // namespace datasets

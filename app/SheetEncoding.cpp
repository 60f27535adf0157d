/*
 * Guesses a sheet's encoding from its bytes and supplies the two conversion steps: UTF-16 to UTF-8
 * for the whole text, then UTF-8 to code page 874 in place, piece by piece. Bad UTF-16 input is
 * carried through the first step as an invalid byte, so only the second has to report failure.
 */
#include "app/SheetEncoding.h"

#include "platform/text.h"

namespace app {
namespace {

bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

// Well-formed UTF-8 with at least one byte above 0x7F.
bool IsUtf8Text(std::string_view bytes) {
  bool wide = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    wide = true;
    if (platform::NextUtf8Char(bytes, i) == platform::kMalformedUtf8) return false;
  }
  // Pure ASCII gives false and falls to code page 874, where its bytes read the same.
  return wide;
}

constexpr char kNotUtf8 = '\xFF';

}  // namespace

SheetEncodingGuess GuessSheetEncoding(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return {SheetEncoding::kUtf8, 3};
  if (StartsWith(bytes, "\xFF\xFE")) return {SheetEncoding::kUtf16Le, 2};
  if (StartsWith(bytes, "\xFE\xFF")) return {SheetEncoding::kUtf16Be, 2};
  if (IsUtf8Text(bytes)) return {SheetEncoding::kUtf8, 0};
  return {};
}

std::string Utf16ToUtf8(std::string_view units, bool big_endian) {
  std::string out;
  // A unit becomes at most 3 bytes, a surrogate pair 4.
  out.reserve(units.size() / 2 * 3);
  const auto unit_at = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(units[i]), b = static_cast<unsigned char>(units[i + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  std::size_t i = 0;
  for (; i + 1 < units.size(); i += 2) {
    const char32_t unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < units.size()) {
      const char32_t low = unit_at(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Units D83D DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
        platform::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // Only the unpaired surrogate is replaced; the unit after it is read on its own in the next
    // round.
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += kNotUtf8;
    } else {
      platform::AppendUtf8(out, unit);
    }
  }
  if (i < units.size()) out += kNotUtf8;
  return out;
}

Cp874Conversion Utf8ToCp874InPlace(char* data, std::size_t from, std::size_t to, std::size_t out) {
  Cp874Conversion result;
  // Ending the view at `to` keeps a character cut off there from borrowing bytes of the next cell.
  const std::string_view text(data, to);
  std::size_t i = from;
  while (i < to) {
    char byte = 0;
    const char32_t code = platform::NextUtf8Char(text, i);
    if (code == platform::kMalformedUtf8 || !platform::Cp874ByteOf(code, byte)) {
      result.ok = false;
      // Bytes already written stay, so after a refusal the buffer may be partly converted.
      result.refused = code;
      return result;
    }
    data[out + result.written++] = byte;
  }
  return result;
}

const char* SheetEncodingName(SheetEncoding encoding) {
  switch (encoding) {
    case SheetEncoding::kUtf8:
      return "UTF-8";
    case SheetEncoding::kUtf16Le:
    case SheetEncoding::kUtf16Be:
      return "UTF-16";
    case SheetEncoding::kCp874:
      break;
  }
  return "874";
}

}  // namespace app

// The encodings a vendor sheet arrives in, and their conversion to code
// page 874, the program's own text.
//
// Spreadsheet programs save "CSV" in one of these forms:
//
//   first bytes   encoding               taken as
//   EF BB BF      UTF-8 with a mark      UTF-8, the mark dropped
//   FF FE         UTF-16 little-endian   UTF-16 LE, the mark dropped
//   FE FF         UTF-16 big-endian      UTF-16 BE, the mark dropped
//   anything else, and the whole file well-formed UTF-8 holding at least one
//                 byte above 0x7F        UTF-8 without a mark
//   anything else                        code page 874, the bytes as they stand
//
// None of these marks can begin a code page 874 vendor sheet (0xFF and 0xFE
// are no characters there, and "๏ปฟ" is no part of the vendor code header).
// Code page 874 Thai text is almost never well-formed UTF-8: its letters are
// bytes 0xA1-0xFB, so a UTF-8 lead byte (0xC2-0xF4) would need continuation
// bytes (0x80-0xBF) after it every time. The loader still keeps a sheet without
// a mark as code page 874 when its header row, read that way, is the vendor
// header (see SheetGrid::LoadFromFile).
//
// The separators of the sheet (comma, double quote, CR, LF) are ASCII, and in
// UTF-8 no byte of a longer character is ASCII, so a UTF-8 sheet is split into
// cells as it stands and each cell converted afterwards. A UTF-16 sheet is
// first turned into UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

enum class SheetEncoding { kCp874, kUtf8, kUtf16Le, kUtf16Be };

struct SheetEncodingGuess {
  SheetEncoding encoding = SheetEncoding::kCp874;
  std::size_t mark_length = 0;  // bytes of the byte-order mark, 0 without one
};

SheetEncodingGuess GuessSheetEncoding(std::string_view bytes);

// The UTF-16 code units of `units` (the mark already dropped) as UTF-8. An
// unpaired surrogate, and an odd last byte, become the byte 0xFF, which no
// UTF-8 text holds, so that the conversion to code page 874 reports them.
std::string Utf16ToUtf8(std::string_view units, bool big_endian);

// The conversion of one piece of UTF-8 text to code page 874.
struct Cp874Conversion {
  std::size_t written = 0;  // bytes written
  bool ok = true;
  char32_t refused = 0;     // when !ok: the character code page 874 cannot
                            // hold, or platform::kMalformedUtf8
};

// Converts the UTF-8 text data[from, to) to code page 874, writing from
// data[out] on. REQUIRES: out <= from (every character gives one byte and
// takes at least one, so the writing never overtakes the reading). Stops at
// the first character without a code page 874 byte.
Cp874Conversion Utf8ToCp874InPlace(char* data, std::size_t from, std::size_t to, std::size_t out);

// "UTF-8" or "UTF-16", for messages.
const char* SheetEncodingName(SheetEncoding encoding);

}  // namespace app

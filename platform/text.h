// Code page 874 at the boundary.
//
// All program text is 8-bit code page 874 (`std::string` of bytes), exactly as
// stored in the suite's files. The operating system and the window toolkit want
// UTF-8; these two functions are the only place where the two meet.
//
// Code page 874 maps 0x00-0x7F to ASCII, 0xA1-0xDA and 0xDF-0xFB to the Thai
// block U+0E01-U+0E3A and U+0E3F-U+0E5B, and a few typographic marks in
// 0x80-0xA0 (euro, ellipsis, quotes, bullet, dashes, no-break space). The other
// bytes (0x81-0x84, 0x86-0x90, 0x98-0x9F, 0xDB-0xDE, 0xFC-0xFF) are undefined
// and shown as U+FFFD; a character without a code page 874 byte becomes "?".
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Cp874ToUtf8(std::string_view text);
std::string Utf8ToCp874(std::string_view text);

// The code page 874 byte of one character; false when the code page has none.
bool Cp874ByteOf(char32_t code, char& byte);

// What NextUtf8Char returns for a malformed sequence (no character has it).
inline constexpr char32_t kMalformedUtf8 = 0x110000;
// Decodes the UTF-8 character at text[i] and moves i past it. REQUIRES:
// i < text.size(). A malformed sequence (overlong, surrogate, beyond U+10FFFF,
// cut short) gives kMalformedUtf8 and moves past its longest well-formed
// beginning, at least one byte.
char32_t NextUtf8Char(std::string_view text, std::size_t& i);
// Appends the UTF-8 form of one character. REQUIRES: code <= U+10FFFF and not
// a surrogate (U+D800-U+DFFF).
void AppendUtf8(std::string& out, char32_t code);

}  // namespace platform

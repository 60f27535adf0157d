// Code page 874 <-> UTF-8 with a table of our own (no iconv, no locale).
//
// 0x00-0x7F  ASCII
// 0x80-0xA0  ten typographic marks (below); the rest of the block undefined
// 0xA1-0xDA  U+0E01-U+0E3A (Thai consonants, vowels, tone marks)
// 0xDB-0xDE  undefined
// 0xDF-0xFB  U+0E3F-U+0E5B (baht sign, Thai vowels, digits, marks)
// 0xFC-0xFF  undefined
//
// Undefined bytes read as U+FFFD; every character without a byte, and every
// piece of malformed UTF-8, is written as "?".
#include "platform/text.h"

#include <cstdint>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// What DecodeUtf8 returns for a malformed sequence (no character has it).
constexpr char32_t kMalformed = kMalformedUtf8;

struct Mark {
  unsigned char byte;
  char32_t code;
};

// The marks of 0x80-0xA0.
constexpr Mark kMarks[] = {
    {0x80, 0x20AC}, {0x85, 0x2026}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C},
    {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0xA0, 0x00A0},
};

char32_t ByteToCode(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xA1 && b <= 0xDA) return 0x0E01 + (b - 0xA1);
  if (b >= 0xDF && b <= 0xFB) return 0x0E3F + (b - 0xDF);
  for (const Mark& m : kMarks) {
    if (m.byte == b) return m.code;
  }
  return kReplacement;
}

bool CodeToByte(char32_t c, char& byte) {
  if (c < 0x80) {
    byte = static_cast<char>(c);
    return true;
  }
  if (c >= 0x0E01 && c <= 0x0E3A) {
    byte = static_cast<char>(0xA1 + (c - 0x0E01));
    return true;
  }
  if (c >= 0x0E3F && c <= 0x0E5B) {
    byte = static_cast<char>(0xDF + (c - 0x0E3F));
    return true;
  }
  for (const Mark& m : kMarks) {
    if (m.code == c) {
      byte = static_cast<char>(m.byte);
      return true;
    }
  }
  return false;
}

char CodeToByte(char32_t c) {
  char byte = '?';
  return CodeToByte(c, byte) ? byte : '?';
}

// Decodes one character at text[i] and advances i. A malformed sequence
// yields kMalformed and consumes its longest well-formed beginning (at least one
// byte), so that one broken character becomes one "?".
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t code;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return kMalformed;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size()) return kMalformed;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < low || b > high) return kMalformed;
    low = 0x80, high = 0xBF;
    code = (code << 6) | (b & 0x3F);
    ++i;
  }
  return code;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp874ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) AppendUtf8(out, ByteToCode(static_cast<unsigned char>(ch)));
  return out;
}

std::string Utf8ToCp874(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) out += CodeToByte(DecodeUtf8(text, i));
  return out;
}

}  // namespace platform

namespace platform {

bool Cp874ByteOf(char32_t code, char& byte) { return CodeToByte(code, byte); }

char32_t NextUtf8Char(std::string_view text, std::size_t& i) { return DecodeUtf8(text, i); }

}  // namespace platform

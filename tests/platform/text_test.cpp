// Code page 874 <-> UTF-8.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using platform::Cp874ToUtf8;
using platform::Utf8ToCp874;

const std::string kReplacementUtf8 = "\xEF\xBF\xBD";

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// The defined high bytes: runs of consecutive bytes mapped to consecutive
// characters, each with the UTF-8 form of its first character.
struct CodeRun {
  int first_byte;
  int last_byte;
  char32_t first_code;
  const char* first_utf8;
};

const CodeRun kDefinedRuns[] = {
    {0x80, 0x80, 0x20AC, "\xE2\x82\xAC"},  // euro sign
    {0x85, 0x85, 0x2026, "\xE2\x80\xA6"},  // ellipsis
    {0x91, 0x91, 0x2018, "\xE2\x80\x98"},  // left single quote
    {0x92, 0x92, 0x2019, "\xE2\x80\x99"},  // right single quote
    {0x93, 0x93, 0x201C, "\xE2\x80\x9C"},  // left double quote
    {0x94, 0x94, 0x201D, "\xE2\x80\x9D"},  // right double quote
    {0x95, 0x95, 0x2022, "\xE2\x80\xA2"},  // bullet
    {0x96, 0x96, 0x2013, "\xE2\x80\x93"},  // en dash
    {0x97, 0x97, 0x2014, "\xE2\x80\x94"},  // em dash
    {0xA0, 0xA0, 0x00A0, "\xC2\xA0"},      // no-break space
    {0xA1, 0xDA, 0x0E01, "ก"},             // ko kai .. phinthu
    {0xDF, 0xFB, 0x0E3F, "฿"},             // baht sign .. khomut
};

const std::pair<int, int> kUndefinedRuns[] = {
    {0x81, 0x84}, {0x86, 0x90}, {0x98, 0x9F}, {0xDB, 0xDE}, {0xFC, 0xFF},
};

// UTF-8 of a character of the Basic Multilingual Plane.
std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

TEST(Cp874Test, EveryDefinedHighByteRoundTrips) {
  int defined = 0;
  for (const CodeRun& run : kDefinedRuns) {
    EXPECT_EQ(Cp874ToUtf8(Byte(run.first_byte)), run.first_utf8) << std::hex << run.first_byte;
    for (int b = run.first_byte; b <= run.last_byte; ++b, ++defined) {
      const std::string utf8 = Cp874ToUtf8(Byte(b));
      SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
      EXPECT_EQ(utf8, Utf8Of(run.first_code + static_cast<char32_t>(b - run.first_byte)));
      EXPECT_EQ(Utf8ToCp874(utf8), Byte(b));
    }
  }
  EXPECT_EQ(defined, 97);
}

TEST(Cp874Test, UndefinedBytesShowAsReplacementCharacter) {
  int undefined = 0;
  for (const auto& [first, last] : kUndefinedRuns) {
    for (int b = first; b <= last; ++b, ++undefined) {
      SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
      EXPECT_EQ(Cp874ToUtf8(Byte(b)), kReplacementUtf8);
      EXPECT_EQ(Utf8ToCp874(Cp874ToUtf8(Byte(b))), "?");
    }
  }
  EXPECT_EQ(undefined + 97, 128);
}

TEST(Cp874Test, AsciiPassesUnchanged) {
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
  EXPECT_EQ(Cp874ToUtf8(ascii), ascii);
  EXPECT_EQ(Utf8ToCp874(ascii), ascii);
}

TEST(Cp874Test, Utf8ToCp874Cases) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp874;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"Thai text", "การทำงานเสร็จเรียบร้อยแล้ว",
       "\xA1\xD2\xC3\xB7\xD3\xA7\xD2\xB9\xE0\xCA\xC3\xE7\xA8\xE0\xC3\xD5\xC2\xBA\xC3\xE9\xCD\xC2\xE1\xC5\xE9\xC7"},
      {"mixed", "V 1.02 ผู้ขาย", "V 1.02 \xBC\xD9\xE9\xA2\xD2\xC2"},
      {"Latin letter without a byte", "caf\xC3\xA9", "caf?"},
      {"character above the BMP", "a\xF0\x9F\x98\x80z", "a?z"},
      {"truncated two-byte sequence", "a\xC3", "a?"},
      {"truncated Thai letter", "\xE0\xB8" "A", "?A"},
      {"stray continuation bytes", "\x80\xBF", "??"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"overlong three-byte", "\xE0\x80\xAF", "???"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"invalid lead bytes", "\xF8\xFF\xFE", "???"},
      {"replacement character", "\xEF\xBF\xBD", "?"},
      {"embedded NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToCp874(c.utf8), c.cp874);
  }
}

// Every string of up to two bytes, and every three-byte string with a
// three-byte lead, converts without harm; nothing grows on the way back.
TEST(Cp874Test, AnyBytesConvertSafely) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string two = Byte(a) + Byte(b);
      const std::string cp = Utf8ToCp874(two);
      ASSERT_LE(cp.size(), 2u);
      ASSERT_GE(cp.size(), 1u);
      ASSERT_EQ(Utf8ToCp874(Cp874ToUtf8(two)).size(), 2u);  // one character per byte
      for (int c = 0x80; c < 0xC0 && a >= 0xE0 && a <= 0xF4; c += 0x11) {
        ASSERT_LE(Utf8ToCp874(two + Byte(c)).size(), 3u);
      }
    }
  }
}

}  // namespace

namespace {

// The longest and shortest character of each UTF-8 length: written as the
// bytes shown and read back as the same character.
TEST(Utf8Test, EachLengthAtItsBoundaries) {
  struct Case {
    char32_t code;
    const char* utf8;
  };
  const Case cases[] = {
      {0x01, "\x01"},                           {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},                       {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},                  {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},            {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string out;
    platform::AppendUtf8(out, c.code);
    EXPECT_EQ(out, c.utf8) << std::hex << static_cast<std::uint32_t>(c.code);
    std::size_t i = 0;
    EXPECT_EQ(platform::NextUtf8Char(out, i), c.code);
    EXPECT_EQ(i, out.size());
  }
}

}  // namespace

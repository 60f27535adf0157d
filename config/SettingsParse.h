// Value readers shared by both settings files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace config {

// The settings files' integer parse: optional leading blanks, an optional
// sign, then decimal digits, or "$", "x", "X", "0x" or "0X" and hexadecimal
// digits. A value that is such a number as a whole gives that number
// (hexadecimal values take all 32 bits, so "$FFFFFFFF" is -1). When a
// character that does not belong stops the reading early, the digits read up
// to there give the value, without its sign; a digit that would leave the
// 32-bit range also stops the reading. An empty value, or one without any
// digit, gives 0.
std::int32_t ParseSettingInteger(std::string_view value);

// "digits 3": the first three characters, each parsed as a one-character
// integer (a missing or non-digit character gives 0).
std::array<std::int32_t, 3> ParseSettingDigits3(std::string_view value);

// Blanks are spaces and tabs.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string RemoveLeadingBlanks(std::string_view line);
std::string RemoveAllBlanks(std::string_view line);
// Makes "a" to "z" upper case; every other byte (Thai letters) is unchanged.
std::string UpperAscii(std::string_view text);

}  // namespace config

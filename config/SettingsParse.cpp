/*
 * Turns the text of a setting into numbers, strips blanks and raises letter case. The integer
 * reader works digit by digit without a locale and reports no errors: unsuitable text just ends
 * the reading. The three-digit reader calls it once for each character.
 */
#include "config/SettingsParse.h"

namespace config {

namespace {

// Gives -1 for a character that is no digit in `base`: 'a' is 10 in base 16 but -1 in base 10.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// Length of the hexadecimal prefix at `at`, 0 when the digits are decimal.
std::size_t HexPrefixLength(std::string_view value, std::size_t at) {
  const std::string_view rest = value.substr(at);
  if (rest.starts_with("0x") || rest.starts_with("0X")) return 2;
  if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X")) return 1;
  return 0;
}

}  // namespace

std::int32_t ParseSettingInteger(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  const std::size_t prefix = HexPrefixLength(value, i);
  const int base = prefix != 0 ? 16 : 10;
  i += prefix;
  // Decimal values stay within the signed 32-bit range; hexadecimal ones take 32 bits.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t magnitude = 0;
  for (; i < value.size(); ++i) {
    const int digit = DigitValue(value[i], base);
    // The test comes before the digit is added, in 64 bits so that the product cannot wrap.
    // "2147483648" stops at its last digit and gives 214748364.
    if (digit < 0 || magnitude * base + digit > limit) break;
    magnitude = magnitude * base + digit;
  }
  const auto bits = static_cast<std::uint32_t>(magnitude);
  const bool whole = i == value.size();
  // "-12" gives -12, but "-12x" gives 12. Negating the unsigned value also covers -2147483648,
  // which signed negation could not.
  return static_cast<std::int32_t>(whole && negative ? 0u - bits : bits);
}

std::array<std::int32_t, 3> ParseSettingDigits3(std::string_view value) {
  std::array<std::int32_t, 3> digits{};
  for (std::size_t k = 0; k < 3 && k < value.size(); ++k) digits[k] = ParseSettingInteger(value.substr(k, 1));
  return digits;
}

std::string RemoveLeadingBlanks(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return std::string(line.substr(i));
}

std::string RemoveAllBlanks(std::string_view line) {
  std::string out;
  for (char c : line)
    if (!IsBlank(c)) out += c;
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace config

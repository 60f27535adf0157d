// Conversions from sheet text to field values, as the suite makes them.
//
// All texts are code page 874 bytes; only ASCII letters ever change case.
// Every routine is a pure function of its arguments except Today/TodayText,
// which read the date source (the system clock unless a test installed one).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace datasets {

// A date value: days counted from 30 December 1899 (day 0).
using DateValue = std::int32_t;
// The null date: no date. Its text is empty.
inline constexpr DateValue NullDate = -700000;

// The date value of a Gregorian calendar date.
DateValue MakeDate(int year, int month, int day);

// "a".."z" become "A".."Z"; every other byte (Thai included) is unchanged.
std::string UpperAscii(std::string_view text);
// The first n bytes when longer than n, else the text padded with spaces to n.
std::string PadOrCut(std::string_view text, std::size_t n);
// The first n bytes when longer than n, else the text unchanged.
std::string CutText(std::string_view text, std::size_t n);

// "dd/mm/yy" with the last two digits of the Buddhist-era year; empty for
// NullDate.
std::string DateToText(DateValue date);

// Where "today" comes from. nullptr restores the system clock (local date).
using DateSource = std::function<DateValue()>;
// Installs a source; returns the previous one (empty when it was the clock).
DateSource SetDateSource(DateSource source);
DateValue Today();
// DateToText of Today().
std::string TodayText();

// The compact stored form of a date or time text; only the first 8 bytes of
// the text are looked at. Characters are moved, never validated:
//   length 0                     -> ""        (empty field)
//   length 5  "dd/mm"            -> "mmdd"
//   length 8  "hh:mm:ss" (':' 3rd) -> "hhmmss"
//   length 8  "dd/mm/yy"         -> "yymmdd"
//   any other length             -> nullopt   (the field is left as it was)
std::optional<std::string> ToStoredDate(std::string_view text);

// Reads an integer the suite's way: commas dropped; leading spaces, one sign;
// decimal digits, or hexadecimal after "$", "x", "X", "0x" or "0X". When the
// whole text is read the result is the signed value; when reading stops at a
// character that is not a digit, the result is the value of the digits read
// so far WITHOUT the sign ("-3x" gives 3). No digits give 0. A magnitude
// beyond the 32-bit range is held at the nearest 32-bit limit.
std::int32_t TextToInt(std::string_view text);

// Decimal text, "-" when negative, no leading zeros or spaces.
std::string IntToText(std::int32_t value);

}  // namespace datasets

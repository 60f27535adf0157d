/*
 * Converts between day-number dates, display text, stored text and integers. Calendar arithmetic
 * counts days from 1 January 1970, and kDateOrigin shifts that count to the date values used
 * elsewhere, whose day 0 is 30 December 1899. Today asks the installed date source, the one piece
 * of changeable state here, and falls back on the local clock; TodayText then formats the result
 * with a Buddhist year.
 */
#include "datasets/Conversions.h"

#include "platform/environment.h"

#include <ctime>
#include <limits>

namespace datasets {
namespace {

// Days from 1 January 1970 of a proleptic Gregorian date, and back
// (H. Hinnant's civil calendar algorithms; valid far beyond the years used).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // therefore belong to the year before.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // gives -400 / 400, era -1.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  // The fraction gives the days before a month counted from March: April is month 1, and (153 + 2)
  // / 5 = 31.
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days gathered so far in the era, so that dividing by 365 cannot run into
  // the next year.
  const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned mp = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the calendar year that DaysFromCivil took them from.
  return {static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2), month, day};
}

// Day 0 of the date values, 30 December 1899, counted from 1 January 1970.
const std::int64_t kDateOrigin = DaysFromCivil(1899, 12, 30);

// The remainder is taken before the sign is dropped, so negating cannot overflow; 2567 gives "67"
// and 5 gives "05".
std::string TwoDigits(std::int64_t value) {
  value %= 100;
  if (value < 0) value = -value;
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

DateSource& InstalledDateSource() {
  static DateSource source;
  return source;
}

DateValue SystemToday() {
  const platform::LocalClock now = platform::LocalTimeNow();
  return MakeDate(now.year, now.month, now.day);
}

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the hexadecimal prefix at the start of `text`, or 0.
std::size_t HexPrefixLength(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return 1;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 2;
  return 0;
}

}  // namespace

// The day is not checked against the month: 31 April counts as 1 May. 1 January 1900 gives 2.
DateValue MakeDate(int year, int month, int day) {
  return static_cast<DateValue>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                kDateOrigin);
}

// Only a to z change, whatever the locale, so the bytes of Thai CP874 text pass through untouched.
std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string PadOrCut(std::string_view text, std::size_t n) {
  std::string result(text.substr(0, n));
  result.resize(n, ' ');
  return result;
}

std::string CutText(std::string_view text, std::size_t n) { return std::string(text.substr(0, n)); }

std::string DateToText(DateValue date) {
  if (date == NullDate) return {};
  const CivilDate civil = CivilFromDays(kDateOrigin + date);
  // The Buddhist year is 543 ahead: 2024 becomes 2567, shown as "67".
  const std::int64_t buddhist_year = civil.year + 543;
  return TwoDigits(civil.day) + "/" + TwoDigits(civil.month) + "/" + TwoDigits(buddhist_year);
}

// Hands back the replaced source so that the caller can restore it later.
DateSource SetDateSource(DateSource source) {
  DateSource previous = std::move(InstalledDateSource());
  InstalledDateSource() = std::move(source);
  return previous;
}

DateValue Today() {
  const DateSource& source = InstalledDateSource();
  return source ? source() : SystemToday();
}

std::string TodayText() { return DateToText(Today()); }

// Puts the largest unit first, so that stored text sorts by time: "31/12/67" becomes "671231" and
// "31/12" becomes "1231". Text beyond eight characters is cut off, empty text stays empty, and
// other lengths give nullopt. The characters are not checked to be digits.
std::optional<std::string> ToStoredDate(std::string_view text) {
  const std::string_view t = text.substr(0, 8);
  switch (t.size()) {
    case 0:
      return std::string();
    case 5:  // dd/mm
      return std::string(t.substr(3, 2)) + std::string(t.substr(0, 2));
    case 8:
      if (t[2] == ':') {  // hh:mm:ss
        return std::string(t.substr(0, 2)) + std::string(t.substr(3, 2)) + std::string(t.substr(6, 2));
      }
      // dd/mm/yy
      return std::string(t.substr(6, 2)) + std::string(t.substr(3, 2)) + std::string(t.substr(0, 2));
    default:
      return std::nullopt;
  }
}

// Skips commas, leading spaces and a sign, then reads digits up to the first character that is not
// one: "1,234" gives 1234 and "$1F" gives 31. Text without digits gives 0.
std::int32_t TextToInt(std::string_view text) {
  std::string t;
  t.reserve(text.size());
  for (char c : text) {
    if (c != ',') t += c;
  }

  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  const std::size_t prefix = HexPrefixLength(std::string_view(t).substr(i));
  const bool hex = prefix > 0;
  i += prefix;

  // The magnitude is held at 2^31, which is enough to tell every limit apart.
  constexpr std::uint64_t kHeld = std::uint64_t{1} << 31;
  std::uint64_t magnitude = 0;
  bool any_digit = false;
  for (; i < t.size(); ++i) {
    const int digit = DigitValue(t[i], hex);
    if (digit < 0) break;
    any_digit = true;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Clamping after each digit keeps the next multiplication far inside 64 bits, however long the
    // text is.
    if (magnitude > kHeld) magnitude = kHeld;
  }
  if (!any_digit) return 0;

  constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
  const bool whole_text_read = i == t.size();
  // A magnitude of 2^31 fits only as a negative number, hence the 64-bit negation; a positive one
  // is held at 2147483647 below.
  if (whole_text_read && negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  return static_cast<std::int32_t>(magnitude > kMax ? kMax : magnitude);
}

std::string IntToText(std::int32_t value) { return std::to_string(value); }

}  // namespace datasets

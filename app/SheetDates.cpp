#include "app/SheetDates.h"

#include <vector>

#include "datasets/Conversions.h"

namespace app {
namespace {

constexpr int kBuddhistEraOffset = 543;
// A four-digit year from this one on is taken as a Buddhist-era year.
constexpr int kFirstBuddhistYear = 2400;
// The century of a two-digit Buddhist-era year as the suite writes it.
constexpr int kBuddhistCentury = 2500;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The "/"-separated parts of `cell`, each a run of digits; empty when the
// cell holds anything else.
std::vector<std::string_view> DigitParts(std::string_view cell) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= cell.size(); ++i) {
    if (i < cell.size() && IsDigit(cell[i])) continue;
    if (i < cell.size() && cell[i] != '/') return {};
    if (i == start) return {};
    parts.push_back(cell.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int christian_year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(christian_year) ? 29 : kDays[month - 1];
}

std::string TwoDigits(int n) { return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

// The cell as day/month/year, or nullopt when it is no such date.
std::optional<SheetDate> AsDate(std::string_view cell) {
  const std::vector<std::string_view> parts = DigitParts(cell);
  if (parts.size() != 3 || parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
  const std::size_t year_digits = parts[2].size();
  if (year_digits != 2 && year_digits != 4) return std::nullopt;
  const int day = Number(parts[0]), month = Number(parts[1]), year = Number(parts[2]);
  int buddhist_year = year;
  if (year_digits == 2) {
    buddhist_year = kBuddhistCentury + year;
  } else if (year < kFirstBuddhistYear) {
    buddhist_year = year + kBuddhistEraOffset;
  }
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, buddhist_year - kBuddhistEraOffset))
    return std::nullopt;
  SheetDate date;
  date.kind = year_digits == 4 ? SheetDate::Kind::kFourDigitYear
              : cell.size() == 8 ? SheetDate::Kind::kDisplayDate
                                 : SheetDate::Kind::kShortForm;
  date.stored = TwoDigits(buddhist_year % 100) + TwoDigits(month) + TwoDigits(day);
  date.buddhist_year = buddhist_year;
  return date;
}

}  // namespace

SheetDate ReadSheetDate(std::string_view cell) {
  if (cell.empty()) return {};
  if (std::optional<SheetDate> date = AsDate(cell)) return *date;
  SheetDate other;
  other.kind = SheetDate::Kind::kOther;
  if (cell.size() == 8) other.stored = datasets::ToStoredDate(cell);
  return other;
}

std::string ShownStoredDate(std::string_view stored) {
  if (stored.size() != 6) return std::string(stored);
  return std::string(stored.substr(4, 2)) + "/" + std::string(stored.substr(2, 2)) + "/" +
         std::string(stored.substr(0, 2));
}

}  // namespace app

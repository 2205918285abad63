/*
 * Converts between yyyymmdd day numbers, ISO text and clock moments, checking month lengths and
 * leap years through one table.
 */
#include "data/dates.h"

#include <cstdio>
#include <ctime>

namespace tavo {

namespace {

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

// Accepts only ASCII digits with no sign; the fixed two- and four-byte fields keep the value far
// from overflow.
std::optional<int> Digits(std::string_view s) {
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

std::optional<DayNumber> ParseIsoDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::optional<int> y = Digits(text.substr(0, 4));
  const std::optional<int> m = Digits(text.substr(5, 2));
  const std::optional<int> d = Digits(text.substr(8, 2));
  // A day past the month's length is rejected, e.g. 2023-02-29, since 2023 is not a leap year.
  if (!y || !m || !d || *y < 1900 || *m < 1 || *m > 12 || *d < 1 || *d > DaysInMonth(*y, *m)) return std::nullopt;
  return *y * 10000 + *m * 100 + *d;
}

std::string IsoDay(DayNumber day) {
  if (day <= 0) return {};
  // YYYY-MM-DD, written digit by digit (formatted on every report).
  const int y = (day / 10000) % 10000, m = (day / 100) % 100, d = day % 100;
  const char text[] = {static_cast<char>('0' + y / 1000), static_cast<char>('0' + y / 100 % 10),
                       static_cast<char>('0' + y / 10 % 10), static_cast<char>('0' + y % 10), '-',
                       static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), '-',
                       static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10)};
  return std::string(text, sizeof text);
}

DayNumber PreviousDay(DayNumber day) {
  int y = day / 10000, m = (day / 100) % 100, d = day % 100;
  if (d > 1) return y * 10000 + m * 100 + d - 1;
  if (m > 1) return y * 10000 + (m - 1) * 100 + DaysInMonth(y, m - 1);
  // January 1 steps back to December 31 of the previous year.
  return (y - 1) * 10000 + 12 * 100 + 31;
}

DayNumber DayOf(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

DayNumber Today() { return DayOf(std::time(nullptr)); }

}  // namespace tavo

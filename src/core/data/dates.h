// Calendar days as the fare rules use them: a day is the whole number
// yyyymmdd (20260314), so that days compare in order; 0 is no day.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tavo {

using DayNumber = int;

// A period of days, both ends included; an end of 0 is open.
struct DayPeriod {
  DayNumber from = 0;
  DayNumber until = 0;
  bool Contains(DayNumber day) const { return (from == 0 || day >= from) && (until == 0 || day <= until); }
  friend bool operator==(const DayPeriod&, const DayPeriod&) = default;
};

// "YYYY-MM-DD" of a real calendar day (1900..9999) to its day number, or
// nothing.
std::optional<DayNumber> ParseIsoDay(std::string_view text);
// A day number back to "YYYY-MM-DD" (empty for 0).
std::string IsoDay(DayNumber day);
// The day before `day` (a real calendar day).
DayNumber PreviousDay(DayNumber day);
// The local calendar day of the machine now.
DayNumber Today();
// The local calendar day of a moment of the clock.
DayNumber DayOf(std::time_t moment);

}  // namespace tavo

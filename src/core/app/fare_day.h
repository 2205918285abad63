// 運賃適用日 of the windows: the day of purchase their calculations are
// priced for, kept as FareDate in the General section of tavo.ini (a day
// YYYY-MM-DD, or empty for the day of each calculation).
#pragma once

#include <optional>
#include <string>

#include "data/dates.h"

namespace tavo {

inline constexpr const char* kFareDayKey = "FareDate";

// The fixed day the windows price for; none: the day of each calculation.
std::optional<DayNumber>& FixedFareDay();
// The day a calculation of the windows is priced for when no day is fixed
// (the machine's calendar day; a test may set another).
DayNumber& FareDayClockOverride();

// FixedFareDay from the settings file (a value that is not a day: none).
void ReadFareDay();
// The text kept in the settings file for a fixed day or none.
std::string FareDaySettingText(std::optional<DayNumber> day);

// The choice of the options dialog: today (`today`) or the day written
// in `text`. `error` is the message for a text that is not a day or a day
// before the earliest tariff (nothing chosen then).
struct FareDayChoice {
  bool ok = false;
  std::optional<DayNumber> day;
  std::string error;
};
FareDayChoice ChooseFareDay(bool today, const std::string& text);

// Before a calculation of the windows: the tariff in force on the fixed
// day or on today. A day before the earliest tariff is priced by the
// earliest tariff (the options dialog refuses such a day).
void PriceForFareDay();

}  // namespace tavo

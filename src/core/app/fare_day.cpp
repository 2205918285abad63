/*
 * Keeps the session's fare day in a per-session part and reads it from the General section of the
 * settings file. It checks a day chosen in the options dialog against the earliest tariff. Before
 * a calculation it sets the pricing day from the fixed day, else the test clock, else today, in
 * that order.
 */
#include "app/fare_day.h"

#include "app/ini_file.h"
#include "app/settings.h"
#include "data/context.h"
#include "engine/rules_assembly.h"

namespace tavo {

namespace {

// The session's fare day: a fixed day, or the clock's (which tests may set).
struct FareDayPart {
  std::optional<DayNumber> fixed;
  DayNumber clockOverride = 0;
};

}  // namespace

std::optional<DayNumber>& FixedFareDay() { return Session().parts.Get<FareDayPart>().fixed; }

DayNumber& FareDayClockOverride() { return Session().parts.Get<FareDayPart>().clockOverride; }

void ReadFareDay() {
  IniFile ini;
  LoadIniFile(SettingsFilePath(), ini);
  FixedFareDay() = ParseIsoDay(IniReadString(ini, "General", kFareDayKey, ""));
}

std::string FareDaySettingText(std::optional<DayNumber> day) { return day ? IsoDay(*day) : std::string(); }

FareDayChoice ChooseFareDay(bool today, const std::string& text) {
  FareDayChoice c;
  if (today) {
    c.ok = true;
    return c;
  }
  const std::optional<DayNumber> day = ParseIsoDay(text);
  if (!day) {
    c.error = "運賃適用日は 2026-03-14 のように年-月-日で入力してください。";
  } else if (*day < EarliestPricingDay()) {
    c.error = "運賃適用日 " + IsoDay(*day) + " には運賃表がありません (最も古い運賃表は " +
              IsoDay(EarliestPricingDay()) + " から)。";
  } else {
    c.ok = true;
    c.day = day;
  }
  return c;
}

void PriceForFareDay() {
  // A clock override of 0 means none is set.
  const DayNumber today = FareDayClockOverride() != 0 ? FareDayClockOverride() : Today();
  // A day that SetPricingDay refuses falls back to the earliest tariff's day.
  if (!SetPricingDay(FixedFareDay().value_or(today))) SetPricingDay(EarliestPricingDay());
}

}  // namespace tavo

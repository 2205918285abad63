// The rule tables of the fare assembly, written by line and station name
// and resolved into codes of the loaded data set once, at load: fares of
// third-sector companies, fixed additions (加算運賃), the IC-card fare
// areas and the BRT through-discount sections; with them the barrier-free
// fee areas of the data set.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/dates.h"
#include "engine/rules_suburban.h"

namespace tavo {

// ---- third-sector companies (第三セクター連絡運賃) -----------------------------

// The fare (10-yen units) added for a middle route row on a third-sector
// line between the stations `a` and `b` (either direction); both empty:
// any section of the line. `extra` is the part of the fare without a
// student price; `sections` changes the count of separately rounded
// company sections (+1, 0 or -1). `reducible`: the reduction below may
// replace the -1 of `sections`.
struct ThirdSectorFareRule {
  std::string_view line;
  std::string_view a;
  std::string_view b;
  std::int32_t fare = 0;
  std::int32_t extra = 0;
  int sections = 0;
  bool reducible = false;
};
std::span<const ThirdSectorFareRule> ThirdSectorFareTable();

// A through fare over two consecutive third-sector rows on `line1` and
// `line2` (in either order), entered and left at the stations `a` and `b`.
struct ThirdSectorThroughRule {
  std::string_view line1;
  std::string_view line2;
  std::string_view a;
  std::string_view b;
  std::int32_t fare = 0;
};
std::span<const ThirdSectorThroughRule> ThirdSectorThroughTable();

// A reduction of a reducible third-sector fare for a route of three rows
// whose end rows are on `endLine` (with its end station on the stretch
// `endFrom`..`endTo`) and on `otherEndLine`, in either order.
struct ThirdSectorReductionRule {
  std::string_view endLine;
  std::string_view endFrom;
  std::string_view endTo;
  std::string_view otherEndLine;
  std::int32_t reduction = 0;
};
std::span<const ThirdSectorReductionRule> ThirdSectorReductionTable();

// ---- fixed additions (加算運賃) -------------------------------------------------

// An addition (10-yen units) for a route that travels the whole stretch.
// Entries of one slot are tried in order; the first that applies wins.
struct FixedAdditionRule {
  int slot = 0;  // 1..4: the entry of `additions` of the result
  SpanName stretch;
  std::int32_t amount = 0;
};
std::span<const FixedAdditionRule> FixedAdditionTable();


// ---- IC-card fare areas ------------------------------------------------------------

// An IC-card fare area of the data set (TAVO_LX.CSV C rows); its stretches
// are the I rows.
struct IcAreaInfo {
  int area = 0;
  std::string name;
  // The IC fare applies in this area without a suburban section (the
  // areas that lie outside every large-city suburban section).
  bool standalone = false;
};
// The area of that number among the resolved rules, or nullptr.
const IcAreaInfo* IcAreaByNumber(int area);

// ---- BRT through discount ----------------------------------------------------------

// The amount taken off the JR fare of a route that joins a BRT line to the
// railway within the sections below (10-yen units).
inline constexpr std::int32_t kBrtThroughDiscount = 10;
// Sections in which the railway end row of such a route may lie (besides
// the BRT lines themselves).
std::span<const SpanName> BrtEndSectionTable();
// Sections in which its middle rows may lie (besides the BRT lines).
std::span<const SpanName> BrtMiddleSectionTable();

// ---- resolved forms -------------------------------------------------------------------

struct ResolvedThirdSectorFare {
  LineCode line = 0;
  ConnectingStationCode a = 0;  // 0 with b 0: any section
  ConnectingStationCode b = 0;
  std::int32_t fare = 0;
  std::int32_t extra = 0;
  int sections = 0;
  bool reducible = false;
};

struct ResolvedThirdSectorThrough {
  LineCode line1 = 0;
  LineCode line2 = 0;
  ConnectingStationCode a = 0;
  ConnectingStationCode b = 0;
  std::int32_t fare = 0;
};

struct ResolvedThirdSectorReduction {
  LineSpan endStretch;
  LineCode otherEndLine = 0;
  std::int32_t reduction = 0;
};

struct ResolvedFixedAddition {
  int slot = 0;
  LineSpan stretch;
  std::int32_t amount = 0;
};

struct ResolvedIcStation {
  ConnectingStationCode station = 0;
  int area = 0;
};

struct ResolvedIcStretch {
  LineSpan stretch;
  int area = 0;
};

// The barrier-free fee area of one company (the 'F' rows of the data
// set): a journey wholly on its stretches pays `adult` (10-yen units).
// days[i]: the days stretches[i] is charged (no entry: every day).
struct BarrierFreeArea {
  int company = 0;
  std::int32_t adult = 0;
  std::vector<LineSpan> stretches;
  std::vector<DayPeriod> days;
  bool InForce(std::size_t stretch, DayNumber day) const {
    return stretch >= days.size() || days[stretch].Contains(day);
  }
};

struct AssemblyRules {
  std::vector<ResolvedThirdSectorFare> thirdSector;
  std::vector<ResolvedThirdSectorThrough> thirdSectorThrough;
  std::vector<ResolvedThirdSectorReduction> thirdSectorReductions;
  std::vector<ResolvedFixedAddition> additions;
  std::vector<BarrierFreeArea> barrierFree;
  std::vector<IcAreaInfo> icAreas;
  std::vector<ResolvedIcStation> icStations;
  std::vector<ResolvedIcStretch> icStretches;
  // icStretchesOfLine[l]: the positions in icStretches of line l's
  // stretches, in table order; made from icStretches whenever the rules are
  // set, so that a point is looked for among its own line's stretches only.
  std::vector<std::vector<std::uint32_t>> icStretchesOfLine;
  std::vector<LineSpan> brtEndSections;
  std::vector<LineSpan> brtMiddleSections;
};

const AssemblyRules& ResolvedAssemblyRules();
// Resolves every table of this file; returns the names the data set does
// not know (their entries are left out).
std::vector<std::string> ResolveAssemblyRules();
void SetAssemblyRules(AssemblyRules rules);
void ResetAssemblyRules();

// Prices the calculations from now on for `day`: the tariff in force
// (ActiveTariff) is the data set's tariff of that day (the built-in tables
// when the set has none), with the fee areas of this file on that day.
// False (nothing changed) for a day before the earliest tariff.
bool SetPricingDay(DayNumber day);
// The day the calculations are priced for (the first day of the built-in
// tables until one is set).
DayNumber PricingDay();
// The first day of the earliest tariff.
DayNumber EarliestPricingDay();

}  // namespace tavo

// The calculation driver: an analysed route priced into the current
// result in the fixed order of the fare rules, with the validity period
// of the ticket; and the one entry that takes a completed route through
// analysis, the overlap check, the city zones and the pricing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/records.h"

namespace tavo {

// What a calculation came to: priced (the current result holds the fares)
// or refused with a message for the message line and, where the route
// grid should show the place, the cell to focus (2k-1: line cell of row k).
struct CalcOutcome {
  bool ok = true;
  std::string message;
  int cell = 0;  // 0 = no cell
  // Refused because a data file cannot be read: the data-file error, which
  // ends the program, not a refusal of the route.
  bool dataFault = false;
  explicit operator bool() const { return ok; }
};

// A route whose fare the tables cannot give (a fare file that cannot be
// read, a kind without a fare table, a fare the IC conversion does not
// know): a fault of the data, not of the route entered.
inline constexpr std::string_view kFareDataMessage =
    "鉄道データまたは運賃表に不整合があるため、運賃を計算できません。";
// The route-entry refusals that the single entry below also makes.
inline constexpr std::string_view kOverlapMessagePrefix = "再考　経路重複 (経由 ";
inline constexpr std::string_view kNoJourneyMessage = "再考　乗車区間なし; 入場料金は計算しません";

// Prices the current route (analysed, its city zones applied) into the
// current result: BRT and third-sector fares, the fare-table kind, the
// fixed additions, Rule 114, the main fare, the suburban section, special
// pairs and fares, the round-trip and student flags, the area addition,
// the IC fare, the fare lines and the validity period. On a refusal the
// current result (and the shortest-route flags) are left as they were and
// a diagnostic goes to the standard error.
CalcOutcome CalcFare();

// The validity period in days: 1 inside one large-city suburban section;
// otherwise by the whole kilometres K of the JR, BRT and third-sector
// distance: 1 day up to 100 km, then one more day for each 200 km begun
// (101-200 km: 2 days, 201-400 km: 3 days, ...).
std::int16_t ValidityDays(const RouteRecord& route, bool withinOneSection);

// One calculation of a route that route entry has completed (rows,
// connecting stations, end stations and sections in place): the route
// analysis, the overlap check, the single-row check for the same station
// at both ends, the city-zone and 大阪・新大阪 steps, and CalcFare. The
// city-zone steps read the single-station options of CityZoneState().
// Refusals of the route keep the last applicable message, as route entry
// shows them; a refusal because of faulty data puts the current route,
// result, route buffers and zone and suburban state back as they were.
CalcOutcome CalculateCompleteRoute();

}  // namespace tavo

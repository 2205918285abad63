// Route-set expansion: before a route is checked, every row that holds an
// alias line code is replaced by real rows. A line alias becomes its line;
// a route set becomes the part of the set the journey uses, from the
// station where it enters the set to the station where it leaves it. Those
// stations come from the neighbouring rows, from the end stations or the
// neighbouring lines, and are asked from the user (Hooks().SetSelectionQuery
// and SelectFromList) when several are possible.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/types.h"
#include "data/user_files.h"

namespace tavo {

inline constexpr std::string_view kConnectingStationChoiceTitle = "接続駅選択";

// One point of a route set's trace: a connecting station and the line by
// which the set reaches it (0 for the first point).
struct TracePoint {
  LineCode line = 0;
  ConnectingStationCode station = 0;
  friend bool operator==(const TracePoint&, const TracePoint&) = default;
};

// Every connecting station that the set (s1, L1) .. (sn, 0) passes, in
// travel order: (0, s1), then for each pair the stations of Li after si up
// to and including si+1. The pairs must have been checked
// (CheckedRouteSet).
std::vector<TracePoint> TraceRouteSet(const std::vector<RouteSetPair>& pairs);

// The pairs of an alias line code's entry, checked: a line alias (L, 0)
// with a known line L, or a route set of at least two pairs whose lines
// are known and whose consecutive stations lie on the line between them.
// Otherwise an error whose text is meant for the message line.
DataResult<std::vector<RouteSetPair>> CheckedRouteSet(LineCode aliasCode);

// Expands every alias line code of the current route; true when all of
// them were expanded. Then drops rows that repeat the previous line or end
// where the previous row ended, and clears the last row's station.
bool ExpandRouteSets();
// Expands the alias line code of row k; moves k past rows inserted before
// it. True when the row was replaced.
bool ExpandRouteSet(int& k);

}  // namespace tavo

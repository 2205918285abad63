// The special fares (TAVO_SF.DAT) and the route fares (TAVO_JT.DAT) that
// apply to a route record: the records of data/fare_files.h matched against
// the route's end stations, its lines and its rows. The first matching
// record in file order wins.
#pragma once

#include <span>

#include "data/data_status.h"
#include "data/fare_files.h"
#include "data/types.h"
#include "engine/records.h"

namespace tavo {

struct SectionFareSearch {
  bool found = false;          // a fare of this route
  int fare = 0;
  int elsewhereFare = 0;       // the last fare met that holds on another route; 0 = none
  int icYen = 0;               // the found fare's own IC-card fare in yen; 0 = none
};
// Scans the records in file order, for each record every pair of a
// departure entry and an arrival entry (each list ends at its first empty
// entry); stops at the first fare of this route.
DataResult<SectionFareSearch> FindSectionFare(std::span<const StationLineEntry> departure,
                                              std::span<const StationLineEntry> arrival,
                                              LineCode firstLine, LineCode lastLine, int routeRows);
// The same for a route record: its sdt entries 1..8, v[1].line, v[nov].line
// and nov.
DataResult<SectionFareSearch> FindSectionFare(const RouteRecord& route);

// Whether a route-fare record applies to a route (ssl, ssn, dsl, dsn, nov,
// v). A route entered from the upper end point is compared reversed.
bool RouteFareApplies(const RouteFareRecord& rec, const RouteRecord& route);

struct RouteFareSearch {
  bool found = false;
  int fare = 0;
};
DataResult<RouteFareSearch> FindRouteFare(const RouteRecord& route);

}  // namespace tavo

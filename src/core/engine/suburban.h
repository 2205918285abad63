// Large-city suburban sections (大都市近郊区間) and the shortest-route search.
//
// Inside one section a journey is charged by the shortest route between
// its two stations, whatever route is taken (旅客営業規則 157条). This part
// decides which section a point belongs to, whether a whole route lies
// inside one section, and searches the cheapest route between two stations
// over the precomputed network of the section (TAVO_DKK.DAT).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"
#include "engine/records.h"

namespace tavo {

// ---- sections of points ---------------------------------------------------------

// The section (1..5) of the point (line, p), from the sections' stretches
// in the data set (the 'Z' rows of TAVO_LX.CSV); 0 = none.
int SuburbanSection(LineCode line, KmTenths p);
// s when both points of the line lie in section s, else 0.
int SameSection(LineCode line, KmTenths a, KmTenths b);
// SuburbanSection; when that is 0 and the point is a connecting station of
// the line, the first section that station has on any line.
int SectionOfPoint(LineCode line, KmTenths p);
// The network node (section x 100 + i) of a connecting station; 0 = none.
int NodeOfStation(ConnectingStationCode cs);

// Whether the whole route lies inside one section. A route that would,
// but crosses one of the Shinkansen sections that exclude the suburban
// rule, is not inside and sets `excluded`.
bool WithinOneSection(const RouteRecord& route, bool* excluded);
// The same for the current route; sets SuburbanState().suburbanExcluded.
bool WithinOneSection();

// ---- the shortest-route search -----------------------------------------------------

inline constexpr int kMaxFoundRouteRows = 12;
// The fare returned when no route was found (no cheaper offer follows).
inline constexpr std::int32_t kNoShortestRouteFare = 10000;

struct SuburbanStateData {
  // The route crosses a Shinkansen section that excludes the suburban rule.
  bool suburbanExcluded = false;
  // The report is asked for the shortest-route search only.
  bool shortestRouteOnly = false;
  // The report offered the cheaper shortest route.
  bool shortestRouteOffered = false;
  // The route found by the last search: rows 1..foundCount (line, the
  // connecting station where it is left; 0 in the last row).
  std::array<RouteRow, kMaxFoundRouteRows + 1> found{};
  int foundCount = 0;
};
SuburbanStateData& SuburbanState();
void ResetSuburbanState();

// One candidate route of the search.
struct SuburbanPath {
  bool exists = false;
  std::vector<ConnectingStationCode> nodes;  // connecting stations in order
  std::vector<LineCode> lines;               // per segment (nodes - 1)
  std::vector<int> classes;                  // per segment
  std::vector<KmTenths> segmentOperating;    // per segment
  std::vector<KmTenths> segmentConverted;    // per segment
  KmTenths operatingKm = 0;
  KmTenths convertedKm = 0;
};

// What the search knows of an end station.
struct SuburbanEnd {
  LineCode line = 0;
  KmTenths position = 0;           // operating
  KmTenths convertedPosition = 0;  // fare-calculation
  std::string name;
  ConnectingStationCode cs = 0;    // 0 when the station has one line
  std::vector<LineCode> lines;     // the lines through the station (<= 9)
  ConnectingStationCode low = 0;   // brackets on `line`
  ConnectingStationCode high = 0;
};

struct ShortestRouteResult {
  bool ok = false;           // false: the search was refused (see message)
  std::string message;       // why it was refused
  // The refusal is the network file that cannot be opened or read: the
  // data-file error (message holds its text), not a journey outside the
  // sections.
  bool dataFault = false;
  bool found = false;        // a candidate existed
  KmTenths km = 0;           // operating km of the route found
  std::int32_t fare = kNoShortestRouteFare;  // 10-yen units
  int candidate = -1;        // number of the chosen candidate
  std::vector<RouteRow> rows;  // the route found
};

// Searches the cheapest route between two stations of one section and
// keeps it as the route found (SuburbanState()). A refusal (a departure
// outside every section, a station the data does not know, an unreadable
// network file) leaves a diagnostic on the standard error and the route
// found empty.
ShortestRouteResult FindShortestRoute(LineCode depLine, KmTenths depPos, LineCode arrLine,
                                      KmTenths arrPos);

// The engine's entry point: km (operating) and fare (10-yen units) of the
// route found; `km` is left as it is when no candidate exists (the fare is
// then 10000). Returns false when the search was refused.
bool DispShortestRoute(LineCode depLine, KmTenths depPos, LineCode arrLine, std::int16_t& km,
                       std::int32_t& fare, bool kmOnly, KmTenths arrPos);

// The fare-table kind of a candidate (see the fare-table kinds).
std::int32_t PathFareKind(const SuburbanPath& path, const SuburbanEnd& dep,
                          const SuburbanEnd& arr);
// The route rows of a candidate.
std::vector<RouteRow> PathToRouteRows(const SuburbanPath& path, const SuburbanEnd& dep,
                                      const SuburbanEnd& arr);

// The report lines that offer the route found: an empty line, the notice,
// the route, its kilometres and fare, and the recalculation key.
void WriteShortestRouteOffer(KmTenths km, std::int32_t fare);

}  // namespace tavo

// The special-fare file TAVO_SF.DAT (fares fixed between two sections of
// lines) and the route-fare file TAVO_JT.DAT (fares fixed for one exact
// route between two sections). Both are read on first use, kept in memory
// in file order (the first matching record wins) and never written.
//
// An end point is (line, operating position); of two end points the lower
// one has the smaller line code, or on the same line the smaller position.
// The search of these records for a route is engine/route_fares.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "data/data_status.h"
#include "data/types.h"

namespace tavo {

inline constexpr const char* kSectionFareFile = "TAVO_SF.DAT";
inline constexpr const char* kRouteFareFile = "TAVO_JT.DAT";
// One word per record of TAVO_SF.DAT, in its order: the record's own
// IC-card fare in yen (0 = none). A data set without the file has no such
// fares.
inline constexpr const char* kSectionFareIcFile = "TAVO_SFI.DAT";

// 8 words per record, no header.
struct SectionFareRecord {
  std::int16_t lineA = 0, fromA = 0, toA = 0;  // lower end point's section
  std::int16_t lineB = 0, fromB = 0, toB = 0;  // upper end point's section
  // below 100: end points anywhere in the sections; 100 or more: exactly at
  // fromA and fromB. mode mod 100: the most route rows the fare is for.
  std::int16_t mode = 0;
  std::int16_t fare = 0;
  // From TAVO_SFI.DAT: the IC-card fare in yen, 0 = none.
  std::int16_t icYen = 0;
  friend bool operator==(const SectionFareRecord&, const SectionFareRecord&) = default;
};

// An 8-word head and a body of 1 + 2 x max(rows - 2, 0) words: the first
// connecting station, then (line k, connecting station k) for k = 2..rows-1,
// read from the lower end point.
struct RouteFareRecord {
  std::int16_t lineA = 0, fromA = 0, toA = 0;
  std::int16_t lineB = 0, fromB = 0, toB = 0;
  std::int16_t rows = 0;
  std::int16_t fare = 0;
  std::vector<std::int16_t> body;
  friend bool operator==(const RouteFareRecord&, const RouteFareRecord&) = default;
};

// The records of the files from DataFilePath; an error result (with the
// data-file message naming the file) when a file is missing, unreadable or
// ends inside a record. The records stay valid until ResetFareFiles (or
// ResetRailwayData); a failed read is tried again at the next use.
DataResult<std::span<const SectionFareRecord>> SectionFareRecords();
DataResult<std::span<const RouteFareRecord>> RouteFareRecords();

// Whether end point a is the lower of a and b: the smaller line code, or on
// the same line the smaller position.
inline bool EndPointBefore(StationKey a, StationKey b) {
  return std::tuple(a.line, a.position) < std::tuple(b.line, b.position);
}
// The body words of a route-fare record of `rows` rows.
inline std::size_t RouteFareBodyWords(int rows) { return 1 + 2 * static_cast<std::size_t>(std::max(rows - 2, 0)); }

// Whether a record's sections hold the two end points (given in any order).
bool SectionFareFits(const SectionFareRecord& rec, StationKey p, StationKey q);

enum class SectionFareUse {
  kNoMatch,
  kThisRoute,   // the fare of this route
  kOtherRoute,  // the fare holds between the stations, but on another route
};
// A record for a departure point and an arrival point: it is this route's
// fare when the departure point lies on the route's first line, the
// arrival point on its last line, and the route has at most mode mod 100
// rows.
SectionFareUse MatchSectionFare(const SectionFareRecord& rec, StationKey departure, StationKey arrival,
                                LineCode firstLine, LineCode lastLine, int routeRows);

// Forgets the records read (the next use reads the files again).
void ResetFareFiles();

}  // namespace tavo

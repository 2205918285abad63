/*
 * Matches the special-fare and route-fare records against a route. FindSectionFare loads the
 * section-fare records, cuts each end's station list at its first empty entry, and skips any
 * record whose two lines do not pass through the two ends. For each remaining record it tries
 * every departure/arrival pair on the record's lines through MatchSectionFare, and returns at the
 * first fare that holds on this route. RouteFareApplies orders the route by its end points and
 * compares lines, position ranges and row bodies; FindRouteFare takes the first record in file
 * order that applies. A failed record load is passed on with nothing found.
 */
#include "engine/route_fares.h"

#include <algorithm>
#include <bitset>
#include <cstddef>

namespace tavo {
namespace {

// Route row i (1..nov) of the route read from its departure, or reversed
// (from the arrival): the line of row nov+1-i, left at the station of row
// nov-i.
RouteRow OrientedRow(const RouteRecord& route, int i, bool reversed) {
  // Reversed example with nov=3: i=1 gives v[3].line left at v[2].station, and i=2 gives v[2].line
  // left at v[1].station.
  const auto& v = route.v;
  if (!reversed) return v[static_cast<std::size_t>(i)];
  return {v[static_cast<std::size_t>(route.nov + 1 - i)].line, v[static_cast<std::size_t>(route.nov - i)].station};
}

}  // namespace

DataResult<SectionFareSearch> FindSectionFare(std::span<const StationLineEntry> departure,
                                              std::span<const StationLineEntry> arrival,
                                              LineCode firstLine, LineCode lastLine, int routeRows) {
  DataResult<SectionFareSearch> result;
  const auto records = SectionFareRecords();
  if (!records.ok()) {
    result.status = records.status;
    return result;
  }
  // The used part ends at the first entry whose line is 0, so anything stored after it is ignored.
  const auto used = [](std::span<const StationLineEntry> list) {
    std::size_t n = 0;
    while (n < list.size() && list[n].line != 0) ++n;
    return list.first(n);
  };
  const auto dep = used(departure), arr = used(arrival);
  // The lines through each end: a record whose two lines are not one
  // through each end fits no pair of end positions and is passed over.
  const auto linesOf = [](std::span<const StationLineEntry> list) {
    std::bitset<256> lines;
    for (const StationLineEntry& e : list) lines.set(e.line);
    return lines;
  };
  const std::bitset<256> depLines = linesOf(dep), arrLines = linesOf(arr);
  // Lines outside 0..255, negative ones included, count as not through; this keeps the bitset test
  // in range.
  const auto through = [](const std::bitset<256>& lines, std::int16_t line) {
    return line >= 0 && line < 256 && lines.test(static_cast<std::size_t>(line));
  };
  for (const SectionFareRecord& rec : records.value) {
    if (!(through(depLines, rec.lineA) && through(arrLines, rec.lineB)) &&
        !(through(depLines, rec.lineB) && through(arrLines, rec.lineA)))
      continue;
    for (const StationLineEntry& r : dep) {
      for (const StationLineEntry& s : arr) {
        // A record fits a pair of end positions on its two lines only.
        if (!((r.line == rec.lineA && s.line == rec.lineB) || (r.line == rec.lineB && s.line == rec.lineA)))
          continue;
        const auto use = MatchSectionFare(rec, {r.line, r.position}, {s.line, s.position}, firstLine, lastLine,
                                          routeRows);
        // Each match for another route overwrites this value, so it keeps the last one met before
        // a fare of this route, or before the end of the scan.
        if (use == SectionFareUse::kOtherRoute) result.value.elsewhereFare = rec.fare;
        if (use == SectionFareUse::kThisRoute) {
          result.value.found = true;
          result.value.fare = rec.fare;
          result.value.icYen = rec.icYen;
          return result;
        }
      }
    }
  }
  return result;
}

DataResult<SectionFareSearch> FindSectionFare(const RouteRecord& route) {
  // The clamp only keeps the v index in range; the unclamped nov is still passed on as routeRows.
  const int nov = std::clamp<int>(route.nov, 0, kMaxRouteRows);
  return FindSectionFare(std::span(route.sdt[0]).subspan(1), std::span(route.sdt[1]).subspan(1),
                         route.v[1].line, route.v[static_cast<std::size_t>(nov)].line, route.nov);
}

bool RouteFareApplies(const RouteFareRecord& rec, const RouteRecord& route) {
  if (route.nov < 1 || route.nov > kMaxRouteRows || rec.rows != route.nov) return false;
  const StationKey dep{route.ssl, route.ssn}, arr{route.dsl, route.dsn};
  // When the departure does not come before the arrival, a and b are swapped, so a is always the
  // lower end point.
  const bool reversed = !EndPointBefore(dep, arr);
  const StationKey a = reversed ? arr : dep, b = reversed ? dep : arr;
  if (rec.lineA != a.line || rec.lineB != b.line) return false;
  if (a.position < rec.fromA || a.position > rec.toA || b.position < rec.fromB || b.position > rec.toB) return false;
  if (rec.rows < 2) return true;  // the one body word is not compared
  // A body too short for its row count fails the record, so it is never read past its end.
  if (rec.body.size() < RouteFareBodyWords(rec.rows)) return false;
  if (rec.body[0] != OrientedRow(route, 1, reversed).station) return false;
  // Body layout, for rows=4: body[0] is row 1's station, body[1..2] are row 2's line and station,
  // and body[3..4] are row 3's. The last row is not compared.
  for (int k = 2; k <= rec.rows - 1; ++k) {
    const RouteRow row = OrientedRow(route, k, reversed);
    if (rec.body[static_cast<std::size_t>(2 * k - 3)] != row.line ||
        rec.body[static_cast<std::size_t>(2 * k - 2)] != row.station)
      return false;
  }
  return true;
}

DataResult<RouteFareSearch> FindRouteFare(const RouteRecord& route) {
  DataResult<RouteFareSearch> result;
  const auto records = RouteFareRecords();
  if (!records.ok()) {
    result.status = records.status;
    return result;
  }
  for (const RouteFareRecord& rec : records.value) {
    if (RouteFareApplies(rec, route)) {
      result.value = {true, rec.fare};
      break;
    }
  }
  return result;
}

}  // namespace tavo

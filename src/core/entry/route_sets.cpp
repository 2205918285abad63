#include "entry/route_sets.h"

#include <algorithm>
#include <array>
#include <set>
#include <tuple>
#include <utility>

#include "data/connection_tables.h"
#include "data/hooks.h"
#include "data/station_master.h"
#include "engine/records.h"
#include "engine/route_sections.h"
#include "entry/line_entry.h"

namespace tavo {
namespace {

using Pairs = std::vector<RouteSetPair>;

RouteRecord& Route() { return CurrentRoute(); }
RouteRow& Row(int k) { return CurrentRoute().v[static_cast<std::size_t>(k)]; }
int Nov() { return CurrentRoute().nov; }

// Pair i of a set, counted from 1 as the tariff tables count them:
// (station, line), the last one with line 0.
ConnectingStationCode StationOf(const Pairs& p, int i) { return p[static_cast<std::size_t>(i) - 1].a; }
LineCode LineOf(const Pairs& p, int i) { return p[static_cast<std::size_t>(i) - 1].b; }
int PairCount(const Pairs& p) { return static_cast<int>(p.size()); }

const std::string& StationName(ConnectingStationCode s) {
  static const std::string none;
  return IsValidConnectingStationCode(s) ? ConnectingStationNames()[static_cast<std::size_t>(s)] : none;
}
const std::string& RawLineName(LineCode l) {
  static const std::string none;
  return l >= 0 && l <= kLastAliasLine ? LineNames()[static_cast<std::size_t>(l)] : none;
}

// The connecting stations of a line, in code order.
std::vector<ConnectingStationCode> StationsOfLine(LineCode line) {
  std::vector<ConnectingStationCode> out;
  if (!IsValidLineCode(line)) return out;
  const auto table = ConnectionKmTable();
  for (std::size_t s = 1; s < table.size(); ++s)
    if (table[s].lineCode == line) out.push_back(table[s].stationCode);
  return out;
}

// Flags over connecting-station codes 0..419.
using StationFlags = std::array<bool, kStationTableSize>;
bool Flag(const StationFlags& f, ConnectingStationCode s) {
  return IsValidConnectingStationCode(s) && f[static_cast<std::size_t>(s)];
}

// Asks for one of the entries: 1-based, 0 when cancelled (one entry is
// taken without a question).
int Ask(const std::string& query, const std::vector<std::string>& entries) {
  if (entries.size() == 1) return 1;
  Hooks().SetSelectionQuery(query);
  const int pick = Hooks().SelectFromList(kConnectingStationChoiceTitle, entries, 1);
  return pick >= 1 && pick <= static_cast<int>(entries.size()) ? pick : 0;
}

// The last position (1-based) in the trace holding the station; 0 when
// none does.
int LastPosition(const std::vector<TracePoint>& trace, ConnectingStationCode s) {
  if (s <= 0) return 0;
  for (int p = static_cast<int>(trace.size()); p >= 1; --p)
    if (trace[static_cast<std::size_t>(p) - 1].station == s) return p;
  return 0;
}

struct LineStation {
  LineCode line = 0;
  ConnectingStationCode station = 0;
};

// Connecting stations of the end station's lines that the set passes:
// per line, the largest code below the station's high bracket and the
// smallest code at or above it (and above the low bracket).
std::vector<LineStation> EndCandidates(const std::array<StationLineEntry, kStationLines + 1>& lines,
                                       const StationBracket& br, const StationFlags& inSet) {
  std::vector<LineStation> out;
  for (std::size_t i = 1; i <= kStationLines; ++i) {
    const LineCode d = lines[i].line;
    if (!IsValidLineCode(d)) continue;
    ConnectingStationCode below = 0, above = 0;
    for (ConnectingStationCode s : StationsOfLine(d)) {
      if (!Flag(inSet, s)) continue;
      if (s < br.high) below = std::max(below, s);
      if (s >= br.high && s > br.low && (above == 0 || s < above)) above = s;
    }
    if (below > 0) out.push_back({d, below});
    if (above > 0) out.push_back({d, above});
  }
  return out;
}

// The brackets of an end station on its first line; nothing when the
// station has no line or does not lie on it.
std::optional<StationBracket> EndBrackets(const std::array<StationLineEntry, kStationLines + 1>& lines) {
  if (!IsValidLineCode(lines[1].line)) return std::nullopt;
  return StationBrackets(lines[1].line, lines[1].position);
}

// Whether the set runs through the section of `line` between the two
// brackets (two consecutive trace points reached by that line whose codes
// add up like the brackets).
bool TraceRunsThrough(const std::vector<TracePoint>& trace, LineCode line, const StationBracket& br) {
  for (std::size_t v = 1; v < trace.size(); ++v)
    if (trace[v].line == line && trace[v - 1].station + trace[v].station == br.low + br.high) return true;
  return false;
}

struct Section {
  LineCode line = 0;
  ConnectingStationCode low = 0;
  ConnectingStationCode high = 0;
};
bool SectionBefore(const Section& a, const Section& b) {
  return std::tie(a.line, a.low) < std::tie(b.line, b.low);
}

// The station where set C (pairs, flags) hands over to the set C2 of the
// next row; 0 when it cannot be told.
ConnectingStationCode ExitTowardsSet(LineCode c, const Pairs& pairs, const StationFlags& inSet, LineCode c2,
                                     const Pairs& pairs2) {
  const std::vector<TracePoint> trace2 = TraceRouteSet(pairs2);
  std::set<ConnectingStationCode> common;
  for (const TracePoint& t : trace2)
    if (Flag(inSet, t.station)) common.insert(t.station);
  if (common.empty()) return 0;
  if (common.size() == 1) return *common.begin();

  // Stations shared along a common stretch are passed through, not
  // changed at; they are offered only at the ends of a shared stretch.
  std::vector<Section> ofC, ofC2;
  for (int j = 1; j < PairCount(pairs); ++j)
    ofC.push_back({LineOf(pairs, j), std::min(StationOf(pairs, j), StationOf(pairs, j + 1)),
                   std::max(StationOf(pairs, j), StationOf(pairs, j + 1))});
  for (std::size_t v = 0; v + 1 < trace2.size(); ++v)
    ofC2.push_back({trace2[v + 1].line, std::min(trace2[v].station, trace2[v + 1].station),
                    std::max(trace2[v].station, trace2[v + 1].station)});
  std::sort(ofC.begin(), ofC.end(), SectionBefore);
  std::sort(ofC2.begin(), ofC2.end(), SectionBefore);
  std::vector<ConnectingStationCode> noted;
  for (std::size_t i = 0, j = 0; i < ofC.size() && j < ofC2.size();) {
    if (ofC[i].line == ofC2[j].line && ofC[i].low == ofC2[j].low) {
      noted.push_back(ofC[i].low);
      noted.push_back(ofC[i].high);
      ++i;
      ++j;
    } else if (SectionBefore(ofC[i], ofC2[j])) {
      ++i;
    } else {
      ++j;
    }
  }
  noted.push_back(StationOf(pairs, 1));
  noted.push_back(StationOf(pairs, PairCount(pairs)));

  std::vector<ConnectingStationCode> offered;
  for (ConnectingStationCode s : common)  // ascending code order
    if (std::count(noted.begin(), noted.end(), s) < 2 && s != Route().sscs && s != Route().dscs)
      offered.push_back(s);
  if (offered.empty()) return 0;
  std::vector<std::string> entries;
  for (ConnectingStationCode s : offered) entries.push_back(StationName(s));
  const int pick = Ask(StripColourMarker(RawLineName(c)) + "→" + StripColourMarker(RawLineName(c2)) + "　接続駅は",
                       entries);
  return pick > 0 ? offered[static_cast<std::size_t>(pick) - 1] : 0;
}

// The sections of the set that lie on `line` (pair numbers).
std::vector<int> PairsOnLine(const Pairs& pairs, LineCode line) {
  std::vector<int> out;
  for (int i = 1; i < PairCount(pairs); ++i)
    if (LineOf(pairs, i) == line) out.push_back(i);
  return out;
}

// Where the set is entered from (or left towards) the neighbouring row's
// line: a section of the set on that line, or a station of that line in
// the set (which then becomes the neighbouring row's connecting station).
// `entering` selects the entry side. Returns 0 when not determined.
ConnectingStationCode EndFromNeighbour(int neighbour, LineCode c, const Pairs& pairs, const StationFlags& inSet,
                                       bool entering) {
  const LineCode line = Row(neighbour).line;
  const std::string query = StripColourMarker(RawLineName(c)) + (entering ? "への入口は" : "からの出口は");
  const std::vector<int> sections = line > 0 ? PairsOnLine(pairs, line) : std::vector<int>{};
  if (!sections.empty()) {
    std::vector<std::string> entries;
    for (int i : sections) entries.push_back(StationName(StationOf(pairs, i + 1)) + "－" + StationName(StationOf(pairs, i)) + "間");
    const int pick = Ask(query, entries);
    if (pick == 0) return 0;
    const int i = sections[static_cast<std::size_t>(pick) - 1];
    return entering ? StationOf(pairs, i) : StationOf(pairs, i + 1);
  }
  if (!IsValidLineCode(line)) return 0;
  std::vector<ConnectingStationCode> stations;
  for (ConnectingStationCode s : StationsOfLine(line))
    if (Flag(inSet, s)) stations.push_back(s);
  if (stations.empty()) return 0;
  std::vector<std::string> entries;
  for (ConnectingStationCode s : stations) entries.push_back(StationName(s));
  const int pick = Ask(query, entries);
  if (pick == 0) return 0;
  const ConnectingStationCode s = stations[static_cast<std::size_t>(pick) - 1];
  // The row before the set is left at the entry; the set's own row is left
  // at the exit.
  Row(entering ? neighbour : neighbour - 1).station = static_cast<std::int16_t>(s);
  return s;
}

DataResult<Pairs> Rejected(LineCode code) {
  DataResult<Pairs> r;
  r.status.ok = false;
  r.status.text = "再考　経路セット " + StripColourMarker(RawLineName(code)) + " に使えない路線・接続駅があります";
  return r;
}

}  // namespace

std::vector<TracePoint> TraceRouteSet(const Pairs& pairs) {
  std::vector<TracePoint> trace;
  if (pairs.empty()) return trace;
  trace.push_back({0, StationOf(pairs, 1)});
  for (int i = 1; i < PairCount(pairs); ++i) {
    const LineCode line = LineOf(pairs, i);
    const ConnectingStationCode from = StationOf(pairs, i), to = StationOf(pairs, i + 1);
    std::vector<ConnectingStationCode> between;
    for (ConnectingStationCode s : StationsOfLine(line))
      if (s >= std::min(from, to) && s <= std::max(from, to)) between.push_back(s);
    if (from > to) std::reverse(between.begin(), between.end());
    for (std::size_t j = 1; j < between.size(); ++j) trace.push_back({line, between[j]});
  }
  return trace;
}

DataResult<Pairs> CheckedRouteSet(LineCode aliasCode) {
  if (!AliasLineInUse(aliasCode)) return Rejected(aliasCode);
  DataResult<Pairs> read = ReadRouteSet(RouteSetStart(aliasCode));
  if (!read.ok()) return read;
  const Pairs& p = read.value;
  const int n = PairCount(p);
  if (n == 1) return IsKnownLine(StationOf(p, 1)) ? read : Rejected(aliasCode);
  for (int i = 1; i <= n; ++i)
    if (!IsKnownConnectingStation(StationOf(p, i))) return Rejected(aliasCode);
  for (int i = 1; i < n; ++i) {
    const LineCode line = LineOf(p, i);
    // Each stretch runs on a known line between two different connecting
    // stations of that line.
    if (!IsKnownLine(line) || StationOf(p, i) == StationOf(p, i + 1) || !HasConnection(line, StationOf(p, i)) ||
        !HasConnection(line, StationOf(p, i + 1)))
      return Rejected(aliasCode);
  }
  return read;
}

bool ExpandRouteSet(int& k) {
  RouteRecord& route = Route();
  if (k < 1 || k > Nov()) return false;
  const LineCode c = Row(k).line;
  const DataResult<Pairs> set = CheckedRouteSet(c);
  SetRouteSetLength(c, PairCount(set.value));
  if (!set.ok()) {
    Hooks().SetMessage(set.status.text);
    return false;
  }
  const Pairs& pairs = set.value;
  const int n = PairCount(pairs);

  // A line alias is just its line.
  if (n == 1) {
    Row(k).line = static_cast<std::int16_t>(StationOf(pairs, 1));
    return true;
  }

  const std::vector<TracePoint> trace = TraceRouteSet(pairs);
  const int m = static_cast<int>(trace.size());
  StationFlags inSet{};
  for (const TracePoint& t : trace)
    if (IsValidConnectingStationCode(t.station)) inSet[static_cast<std::size_t>(t.station)] = true;

  ConnectingStationCode entry = k > 1 && Row(k - 1).station > 0 ? Row(k - 1).station : 0;
  ConnectingStationCode exit = k < Nov() && Row(k).station > 0 ? Row(k).station : 0;
  const std::string name = StripColourMarker(RawLineName(c));

  // The departure end: the set may start at the departure station itself.
  const auto& dep = route.sdt[0];
  if (k <= 2) {
    if (const std::optional<StationBracket> br = EndBrackets(dep)) {
      const bool onFirstLine = dep[1].line == Row(1).line;
      if (route.sscs == 0 && (k == 1 || onFirstLine) && TraceRunsThrough(trace, dep[1].line, *br)) entry = br->low;
      if (route.sscs > 0 && Flag(inSet, route.sscs)) entry = route.sscs;
      if (entry == 0 && (k == 1 || (route.sscs == 0 && onFirstLine))) {
        const std::vector<LineStation> cands = EndCandidates(dep, *br, inSet);
        std::vector<std::string> entries;
        for (const LineStation& ls : cands) entries.push_back(RawLineName(ls.line) + "経由" + StationName(ls.station) + "から");
        const int pick = cands.empty() ? 0 : Ask(name + "への入口は", entries);
        if (pick > 0) {
          const LineStation chosen = cands[static_cast<std::size_t>(pick) - 1];
          if (chosen.line != Row(1).line) {
            if (!InsertRouteRow(k, chosen.line, chosen.station)) return false;
            ++k;
          } else if (k == 2) {
            Row(1).station = static_cast<std::int16_t>(chosen.station);
          }
          entry = chosen.station;
        }
      }
    }
  }

  // The arrival end, mirrored.
  const auto& arr = route.sdt[1];
  if (k >= Nov() - 1) {
    if (const std::optional<StationBracket> br = EndBrackets(arr)) {
      const bool onLastLine = arr[1].line == Row(Nov()).line;
      if (route.dscs == 0 && (k == Nov() || onLastLine) && TraceRunsThrough(trace, arr[1].line, *br)) exit = br->low;
      if (route.dscs > 0 && Flag(inSet, route.dscs)) exit = route.dscs;
      if (exit == 0 && (k == Nov() || (route.dscs == 0 && onLastLine))) {
        const std::vector<LineStation> cands = EndCandidates(arr, *br, inSet);
        std::vector<std::string> entries;
        for (const LineStation& ls : cands)
          entries.push_back(StationName(ls.station) + "から" + RawLineName(ls.line) + "経由で");
        const int pick = cands.empty() ? 0 : Ask(name + "からの出口は", entries);
        if (pick > 0) {
          const LineStation chosen = cands[static_cast<std::size_t>(pick) - 1];
          if (Row(Nov()).line == chosen.line) {
            Row(k).station = static_cast<std::int16_t>(chosen.station);
          } else if (!InsertRouteRow(k + 1, chosen.line, 0)) {
            // The arrival line is entered at the exit and runs to the
            // arrival station: its row has no station of its own (a row
            // left at the exit would be dropped as going nowhere).
            return false;
          }
          exit = chosen.station;
        }
      }
    }
  }

  // Two sets in a row: the exit is where they meet.
  if (k < Nov() && IsAliasLine(Row(k + 1).line)) {
    const LineCode c2 = Row(k + 1).line;
    const DataResult<Pairs> set2 = CheckedRouteSet(c2);
    SetRouteSetLength(c2, PairCount(set2.value));
    if (set2.ok() && PairCount(set2.value) == 1) {
      Row(k + 1).line = static_cast<std::int16_t>(StationOf(set2.value, 1));  // a line alias
    } else if (set2.ok()) {
      if (const ConnectingStationCode s = ExitTowardsSet(c, pairs, inSet, c2, set2.value); s > 0) exit = s;
    }
  }

  if (k > 1 && entry == 0) entry = EndFromNeighbour(k - 1, c, pairs, inSet, true);
  if (k < Nov() && exit == 0) exit = EndFromNeighbour(k + 1, c, pairs, inSet, false);

  // Replacement by the stretch of the set between entry and exit.
  const int pe = LastPosition(trace, entry);
  const int px = LastPosition(trace, exit);
  if (pe > 0 && pe == px) {
    // The journey only touches the set. The row after it now stands at k.
    if (!DeleteRouteRow(k)) return false;
    --k;
    return true;
  }
  if (pe > 0 && px > 0) {
    const int lo = std::min(pe, px), hi = std::max(pe, px);
    // Pair numbers along the trace: T1 holds pair 1's station, and the
    // count goes on at each position holding the next pair's station.
    int count = 0, f = 0, g = 0;
    for (int t = 1; t <= hi - 1 || t <= lo; ++t) {
      if (count < n && trace[static_cast<std::size_t>(t) - 1].station == StationOf(pairs, count + 1)) ++count;
      if (t == lo) f = count;
      if (t == hi - 1) g = count;
    }
    if (f < 1 || g > n - 1 || f > g || Nov() - 1 + (g - f + 1) > kMaxRouteRows) return false;
    DeleteRouteRow(k);
    int at = k;
    if (pe < px) {
      for (int i = f; i <= g; ++i) InsertRouteRow(at++, LineOf(pairs, i), StationOf(pairs, i + 1));
    } else {
      for (int i = g; i >= f; --i) InsertRouteRow(at++, LineOf(pairs, i), StationOf(pairs, i));
    }
    if (k > 1) Row(k - 1).station = static_cast<std::int16_t>(entry);
    Row(at - 1).station = static_cast<std::int16_t>(exit);
    return true;
  }

  // Not expanded this time: the ends that are known are prepared as rows
  // of the lines that reach them, for the next attempt.
  const auto endsSection = [&](int p) {
    return p == 1 || p == m || (p > 1 && p < m && trace[static_cast<std::size_t>(p)].line == trace[static_cast<std::size_t>(p) - 1].line);
  };
  const auto reachingLine = [&](int p) {
    return p == 1 ? (m > 1 ? trace[1].line : 0) : trace[static_cast<std::size_t>(p) - 1].line;
  };
  if (pe > 0 && endsSection(pe)) {
    if (InsertRouteRow(k, reachingLine(pe), entry)) ++k;
  }
  if (px > 0 && endsSection(px)) {
    if (InsertRouteRow(k + 1, reachingLine(px), 0)) Row(k).station = static_cast<std::int16_t>(exit);
  }
  return false;
}

bool ExpandRouteSets() {
  bool ok = true;
  // Every alias row is tried, also after one has failed.
  for (int k = 1; k <= Nov(); ++k)
    if (IsAliasLine(Row(k).line)) ok = ExpandRouteSet(k) && ok;
  // Clean-up: a row on the same line as the one before it is merged into
  // it, and a row that ends where the one before it ended goes nowhere.
  // Row 0 is never touched.
  for (int k = 2; k <= Nov();) {
    bool deleted = false;
    if (Row(k - 1).line == Row(k).line)
      deleted = DeleteRouteRow(k - 1);
    else if (Row(k - 1).station == Row(k).station && Row(k).station > 0)
      deleted = DeleteRouteRow(k);
    else {
      ++k;
      continue;
    }
    if (!deleted) break;
  }
  if (Nov() >= 1) Row(Nov()).station = 0;
  return ok;
}

}  // namespace tavo

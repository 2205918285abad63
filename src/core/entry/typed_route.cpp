#include "entry/typed_route.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "data/connection_tables.h"
#include "data/decimal_text.h"
#include "data/hooks.h"
#include "data/station_master.h"
#include "engine/records.h"
#include "entry/left_out_stations.h"
#include "entry/line_entry.h"
#include "entry/station_search.h"
#include "entry/typed_names.h"

namespace tavo {
namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr int kDeparture = 0;
constexpr int kArrival = 1;

// ---- what the junction table says ---------------------------------------------

bool Meets(LineCode l, LineCode m) {
  if (!IsValidLineCode(l) || !IsValidLineCode(m)) return false;
  for (const JunctionEntry& j : LineJunctions(l))
    if (j.otherLine == m) return true;
  return false;
}

// Whether `line` is left for `next` at connecting station `s`.
bool JunctionAt(LineCode line, ConnectingStationCode s, LineCode next) {
  if (!IsValidLineCode(line)) return false;
  for (const JunctionEntry& j : LineJunctions(line))
    if (j.stationCode == s && j.otherLine == next) return true;
  return false;
}

bool OnLine(LineCode line, ConnectingStationCode s) { return IsValidLineCode(line) && HasConnection(line, s); }

// A row whose station is given fits the next row's line when the line is
// left there for it, or when the next row goes on along the same line (the
// rows are one row once the route is normalised).
bool LeftFor(LineCode line, ConnectingStationCode s, LineCode next) {
  return JunctionAt(line, s, next) || (line == next && OnLine(line, s));
}

bool GroupOnLine(const StationGroup& g, LineCode line) {
  for (std::size_t i = 1; i < g.size(); ++i)
    if (g[i].lineCode != 0 && g[i].lineCode == line) return true;
  return false;
}

bool GroupMeetsLine(const StationGroup& g, LineCode line) {
  for (std::size_t i = 1; i < g.size(); ++i)
    if (g[i].lineCode != 0 && Meets(g[i].lineCode, line)) return true;
  return false;
}

bool GroupsShareLine(const StationGroup& a, const StationGroup& b) {
  for (std::size_t i = 1; i < a.size(); ++i)
    if (a[i].lineCode != 0 && GroupOnLine(b, a[i].lineCode)) return true;
  return false;
}

// Keeps the items for which `keep` holds, unless none does (then the
// route completion explains, in the user's own names, what does not fit).
// (The tests are passed as they are, not as std::function: no allocation
// for each of the many narrowings of a journey.)
template <typename T, typename Keep>
bool Narrow(std::vector<T>& items, const Keep& keep) {
  if (items.size() < 2) return false;
  std::vector<T> kept;
  for (const T& x : items)
    if (keep(x)) kept.push_back(x);
  if (kept.empty() || kept.size() == items.size()) return false;
  items = std::move(kept);
  return true;
}

template <typename T, typename Pred>
bool AnyOf(const std::vector<T>& items, const Pred& pred) {
  return std::any_of(items.begin(), items.end(), pred);
}

// ---- one journey's candidates ---------------------------------------------------

struct RowChoice {
  std::vector<LineCode> lines;
  LineCode preferred = 0;
  std::vector<ConnectingStationCode> stations;  // empty when none was given
  std::string lineText;
  std::string stationText;
};

struct EndChoice {
  StationNameMatch match;
  std::vector<int> alive;  // indices into match.groups
  std::string text;
};

class Resolver {
 public:
  EndChoice ends[2];
  std::vector<RowChoice> rows;

  // Narrows everything by the lines until nothing changes.
  void Propagate() {
    for (int pass = 0; pass < 20; ++pass) {
      bool changed = false;
      changed |= ByGivenStations();
      changed |= ByEndStations();
      changed |= ByNeighbours();
      if (!changed) break;
    }
  }

  const StationGroup& Group(int side, int index) const { return ends[side].match.groups[At(index)]; }

 private:
  int n() const { return static_cast<int>(rows.size()); }

  // A connecting station given in row i is where row i's line is left for
  // row i+1's line.
  bool ByGivenStations() {
    bool changed = false;
    for (int i = 0; i < n(); ++i) {
      RowChoice& r = rows[At(i)];
      if (r.stations.empty()) continue;
      const bool last = i + 1 == n();
      const std::vector<LineCode> next = last ? std::vector<LineCode>{} : rows[At(i + 1)].lines;
      changed |= Narrow<ConnectingStationCode>(r.stations, [&](const ConnectingStationCode& s) {
        if (last) return AnyOf<LineCode>(r.lines, [&](const LineCode& l) { return OnLine(l, s); });
        return AnyOf<LineCode>(r.lines, [&](const LineCode& l) {
          return AnyOf<LineCode>(next, [&](const LineCode& m) { return LeftFor(l, s, m); });
        });
      });
      changed |= Narrow<ConnectingStationCode>(r.stations, [&](const ConnectingStationCode& s) {
        return AnyOf<LineCode>(r.lines, [&](const LineCode& l) { return OnLine(l, s); });
      });
      if (!last) {
        changed |= Narrow<LineCode>(r.lines, [&](const LineCode& l) {
          return AnyOf<ConnectingStationCode>(r.stations, [&](const ConnectingStationCode& s) {
            return AnyOf<LineCode>(next, [&](const LineCode& m) { return LeftFor(l, s, m); });
          });
        });
        changed |= Narrow<LineCode>(rows[At(i + 1)].lines, [&](const LineCode& m) {
          return AnyOf<ConnectingStationCode>(r.stations, [&](const ConnectingStationCode& s) {
            return AnyOf<LineCode>(r.lines, [&](const LineCode& l) { return LeftFor(l, s, m); });
          });
        });
      }
      changed |= Narrow<LineCode>(r.lines, [&](const LineCode& l) {
        return AnyOf<ConnectingStationCode>(r.stations, [&](const ConnectingStationCode& s) { return OnLine(l, s); });
      });
    }
    return changed;
  }

  // The first row's line passes the departure station, the last row's
  // line the arrival station; without rows the two stations share a line.
  bool ByEndStations() {
    bool changed = false;
    if (n() == 0) {
      for (int side : {kDeparture, kArrival}) {
        const int other = 1 - side;
        if (ends[side].match.byPrefix) continue;
        changed |= Narrow<int>(ends[side].alive, [&](const int& g) {
          return AnyOf<int>(ends[other].alive, [&](const int& h) { return GroupsShareLine(Group(side, g), Group(other, h)); });
        });
      }
      return changed;
    }
    for (int side : {kDeparture, kArrival}) {
      RowChoice& r = rows[At(side == kDeparture ? 0 : n() - 1)];
      EndChoice& e = ends[side];
      changed |= Narrow<LineCode>(r.lines, [&](const LineCode& l) {
        return AnyOf<int>(e.alive, [&](const int& g) { return GroupOnLine(Group(side, g), l); });
      });
      if (e.match.byPrefix) continue;
      changed |= Narrow<int>(e.alive, [&](const int& g) {
        return AnyOf<LineCode>(r.lines, [&](const LineCode& l) { return GroupOnLine(Group(side, g), l); });
      });
      changed |= Narrow<int>(e.alive, [&](const int& g) {
        return AnyOf<LineCode>(r.lines, [&](const LineCode& l) { return GroupMeetsLine(Group(side, g), l); });
      });
    }
    return changed;
  }

  // Consecutive lines without a given station meet (or are one line).
  bool ByNeighbours() {
    bool changed = false;
    for (int i = 0; i + 1 < n(); ++i) {
      RowChoice& a = rows[At(i)];
      RowChoice& b = rows[At(i + 1)];
      if (!a.stations.empty()) continue;
      auto fits = [](LineCode l, LineCode m) { return l == m || Meets(l, m); };
      changed |= Narrow<LineCode>(a.lines, [&](const LineCode& l) {
        return AnyOf<LineCode>(b.lines, [&](const LineCode& m) { return fits(l, m); });
      });
      changed |= Narrow<LineCode>(b.lines, [&](const LineCode& m) {
        return AnyOf<LineCode>(a.lines, [&](const LineCode& l) { return fits(l, m); });
      });
    }
    return changed;
  }
};

// One list question; 0 when it was cancelled or not answered.
int Ask(std::string_view title, const std::string& query, const std::vector<std::string>& entries) {
  Hooks().SetSelectionQuery(query);
  const int pick = Hooks().SelectFromList(title, entries, 1);
  return pick >= 1 && pick <= static_cast<int>(entries.size()) ? pick : 0;
}

std::string RowLabel(int row) { return "経由 " + std::to_string(row) + " 行目"; }

// Writes the chosen stations of one end into the route, as a committed
// station choice does (the history is the windows' own).
void SetEndStation(int side, const StationGroup& g) {
  RouteRecord& r = CurrentRoute();
  auto& lines = r.sdt[At(side)];
  for (std::size_t i = 1; i <= kMaxChosenCandidates; ++i) lines[i] = {g[i].lineCode, g[i].number};
  (side == kDeparture ? r.ssk : r.dsk) = g[1].name;
  (side == kDeparture ? r.ssKana : r.dsKana) = g[1].reading;
  DeriveConnectingStationCode(side == kDeparture ? StationSide::kDeparture : StationSide::kArrival);
}

// A line typed as its number, as the grid takes it.
std::optional<LineCode> LineNumber(const std::string& text) {
  const std::optional<int> n = ParseDecimal(text);
  if (n && IsKnownLine(*n)) return *n;
  return std::nullopt;
}

std::optional<ConnectingStationCode> StationNumber(const std::string& text) {
  const std::optional<int> n = ParseDecimal(text);
  if (n && IsKnownConnectingStation(*n)) return *n;
  return std::nullopt;
}

// A single row whose line name stands for several entries, one through
// each end station and none through both (総武線 from 千葉 to 御茶ノ水):
// the journey runs on both entries, one after the other.
void SplitSingleFamilyRow(Resolver& res) {
  if (res.rows.size() != 1 || !res.rows[0].stations.empty() || res.rows[0].lines.size() < 2) return;
  const RowChoice& r = res.rows[0];
  auto through = [&](int side, LineCode l) {
    return std::any_of(res.ends[side].alive.begin(), res.ends[side].alive.end(),
                       [&](int g) { return GroupOnLine(res.Group(side, g), l); });
  };
  for (LineCode l : r.lines)
    if (through(kDeparture, l) && through(kArrival, l)) return;
  for (LineCode a : r.lines) {
    if (!through(kDeparture, a)) continue;
    for (LineCode b : r.lines) {
      if (b == a || !through(kArrival, b) || !Meets(a, b)) continue;
      RowChoice second = r;
      res.rows[0].lines = {a};
      second.lines = {b};
      // Where the two entries meet more than once, the change is the
      // meeting point nearest the departure along the first entry.
      const StationGroup& dep = res.Group(kDeparture, res.ends[kDeparture].alive.front());
      std::optional<KmTenths> from;
      for (std::size_t i = 1; i < dep.size(); ++i)
        if (dep[i].lineCode == a) from = dep[i].number;
      ConnectingStationCode nearest = 0;
      KmTenths best = 0;
      for (const JunctionEntry& j : LineJunctions(a)) {
        if (j.otherLine != b || !from) continue;
        const std::optional<KmPair> km = TryCStoKm(a, j.stationCode);
        if (!km) continue;
        const KmTenths d = std::abs(km->operating - *from);
        if (nearest == 0 || d < best) {
          nearest = j.stationCode;
          best = d;
        }
      }
      if (nearest != 0) res.rows[0].stations = {nearest};
      res.rows.push_back(std::move(second));
      return;
    }
  }
}

}  // namespace

TypedRouteOutcome EnterTypedJourney(const TypedJourney& journey) {
  TypedRouteOutcome out;
  ResetRouteRecord(CurrentRoute());
  Resolver res;
  const std::string* endTexts[2] = {&journey.from, &journey.to};
  for (int side : {kDeparture, kArrival}) {
    EndChoice& e = res.ends[side];
    e.text = *endTexts[side];
    e.match = StationsForText(e.text);
    if (e.match.groups.empty()) {
      out.status = TypedRouteStatus::kNotFound;
      // A station left out of the data set on purpose is named with the
      // reason rather than reported as unknown.
      out.message = LeftOutStationMessage(e.text, true).value_or(std::string(kNoStationForTextMessage) + e.text);
      return out;
    }
    for (int g = 0; g < static_cast<int>(e.match.groups.size()); ++g) e.alive.push_back(g);
  }

  // Lines that are not real lines (the user's line aliases and route sets)
  // are looked up as the grid does and kept out of the narrowing.
  res.rows.reserve(journey.rows.size());
  for (std::size_t i = 0; i < journey.rows.size(); ++i) {
    const TypedRouteRow& typed = journey.rows[i];
    RowChoice r;
    r.lineText = typed.line;
    r.stationText = typed.station;
    if (const auto number = LineNumber(typed.line)) {
      r.lines = {*number};
    } else {
      const LineNameMatch m = LinesForText(typed.line);
      r.lines = m.codes;
      r.preferred = m.preferred;
    }
    if (r.lines.empty()) {
      const int code = FindRouteCode(static_cast<int>(i) + 1, kLineColumn, typed.line);
      if (code <= 0 || !IsAliasLine(code)) {
        out.status = TypedRouteStatus::kNotFound;
        out.message = std::string(kNoLineForTextMessage) + typed.line;
        return out;
      }
      r.lines = {code};
    }
    if (!typed.station.empty()) {
      if (const auto number = StationNumber(typed.station))
        r.stations = {*number};
      else
        r.stations = ConnectingStationsForText(typed.station);
      if (r.stations.empty()) {
        out.status = TypedRouteStatus::kNotFound;
        out.message = std::string(kNoConnectingStationForTextMessage) + typed.station;
        return out;
      }
    }
    res.rows.push_back(std::move(r));
  }

  SplitSingleFamilyRow(res);
  res.Propagate();

  // What the lines leave open is asked: the end stations, then the lines
  // row by row, then the connecting stations; each answer narrows again.
  const char* sideNames[2] = {"発駅", "着駅"};
  for (int side : {kDeparture, kArrival}) {
    EndChoice& e = res.ends[side];
    if (e.alive.size() < 2) {
      SetEndStation(side, res.Group(side, e.alive.front()));
      continue;
    }
    std::vector<std::string> entries;
    for (int g : e.alive) entries.push_back(e.match.entries[At(g)]);
    const int pick = Ask(kStationListTitle, std::string(sideNames[side]) + "「" + e.text + "」", entries);
    if (pick == 0) return {TypedRouteStatus::kUnanswered, {}};
    e.alive = {e.alive[At(pick - 1)]};
    SetEndStation(side, res.Group(side, e.alive.front()));
    res.Propagate();
  }
  for (std::size_t i = 0; i < res.rows.size(); ++i) {
    RowChoice& r = res.rows[i];
    if (r.lines.size() < 2) continue;
    if (r.preferred != 0 && std::find(r.lines.begin(), r.lines.end(), r.preferred) != r.lines.end()) {
      r.lines = {r.preferred};
      res.Propagate();
      continue;
    }
    std::vector<std::string> entries;
    for (LineCode l : r.lines) entries.push_back(LineDisplayName(l));
    const int pick = Ask(kLineListTitle, RowLabel(static_cast<int>(i) + 1) + "「" + r.lineText + "」", entries);
    if (pick == 0) return {TypedRouteStatus::kUnanswered, {}};
    r.lines = {r.lines[At(pick - 1)]};
    res.Propagate();
  }
  for (std::size_t i = 0; i < res.rows.size(); ++i) {
    RowChoice& r = res.rows[i];
    if (r.stations.size() < 2) continue;
    std::vector<std::string> entries;
    for (ConnectingStationCode s : r.stations) entries.push_back(ConnectingStationNames()[At(s)]);
    const int pick =
        Ask(kConnectingStationListTitle,
            RowLabel(static_cast<int>(i) + 1) + " " + LineDisplayName(r.lines.front()) + "「" + r.stationText + "」",
            entries);
    if (pick == 0) return {TypedRouteStatus::kUnanswered, {}};
    r.stations = {r.stations[At(pick - 1)]};
    res.Propagate();
  }

  // The rows into the route record.
  RouteRecord& route = CurrentRoute();
  const int n = std::min(static_cast<int>(res.rows.size()), kMaxRouteRows);
  for (int k = 1; k <= n; ++k) {
    const RowChoice& r = res.rows[At(k - 1)];
    route.v[At(k)].line = static_cast<std::int16_t>(r.lines.front());
    route.v[At(k)].station = static_cast<std::int16_t>(r.stations.empty() ? 0 : r.stations.front());
    if (!r.stations.empty() && IsValidLineCode(r.lines.front()) && !OnLine(r.lines.front(), r.stations.front())) {
      out.status = TypedRouteStatus::kNotFound;
      out.message = "再考　" + ConnectingStationNames()[At(r.stations.front())] + " は " +
                    LineDisplayName(r.lines.front()) + " の接続駅ではありません";
      return out;
    }
  }
  route.nov = static_cast<std::int16_t>(n);
  return out;
}

std::vector<LineCode> NarrowLinesForRow(int row, const std::vector<LineCode>& codes, LineCode preferred) {
  std::vector<LineCode> lines = codes;
  if (row < 1 || row > kMaxRouteRows || lines.size() < 2) return lines;
  const RouteRecord& r = CurrentRoute();
  const RouteRow& self = r.v[At(row)];
  const RouteRow& before = r.v[At(row - 1)];
  const LineCode next = row < kMaxRouteRows ? r.v[At(row + 1)].line : 0;
  if (self.station > 0 && IsValidLineCode(next))
    Narrow<LineCode>(lines, [&](const LineCode& l) { return JunctionAt(l, self.station, next); });
  if (self.station > 0) Narrow<LineCode>(lines, [&](const LineCode& l) { return OnLine(l, self.station); });
  if (before.station > 0 && IsValidLineCode(before.line))
    Narrow<LineCode>(lines, [&](const LineCode& l) { return JunctionAt(before.line, before.station, l); });
  if (before.station == 0 && IsValidLineCode(before.line))
    Narrow<LineCode>(lines, [&](const LineCode& l) { return Meets(before.line, l); });
  if (self.station == 0 && IsValidLineCode(next))
    Narrow<LineCode>(lines, [&](const LineCode& l) { return Meets(l, next); });
  auto onEnd = [&](int side, LineCode l) {
    for (std::size_t i = 1; i <= kStationLines; ++i)
      if (r.sdt[At(side)][i].line != 0 && r.sdt[At(side)][i].line == l) return true;
    return false;
  };
  if (row == 1) Narrow<LineCode>(lines, [&](const LineCode& l) { return onEnd(kDeparture, l); });
  if (row > 1 && next == 0 && r.sdt[At(kArrival)][1].line != 0)
    Narrow<LineCode>(lines, [&](const LineCode& l) { return onEnd(kArrival, l); });
  if (lines.size() > 1 && preferred != 0 && std::find(lines.begin(), lines.end(), preferred) != lines.end())
    lines = {preferred};
  return lines;
}

std::vector<ConnectingStationCode> NarrowStationsForRow(int row, const std::vector<ConnectingStationCode>& codes) {
  std::vector<ConnectingStationCode> stations = codes;
  if (row < 1 || row > kMaxRouteRows || stations.size() < 2) return stations;
  const RouteRecord& r = CurrentRoute();
  const LineCode line = r.v[At(row)].line;
  const LineCode next = row < kMaxRouteRows ? r.v[At(row + 1)].line : 0;
  if (IsValidLineCode(next))
    Narrow<ConnectingStationCode>(stations, [&](const ConnectingStationCode& s) { return JunctionAt(line, s, next); });
  Narrow<ConnectingStationCode>(stations, [&](const ConnectingStationCode& s) { return OnLine(line, s); });
  return stations;
}

}  // namespace tavo

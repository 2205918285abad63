// Large-city suburban sections and the shortest-route search.
#include "engine/suburban.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <unordered_map>
#include <utility>

#include "data/connection_tables.h"
#include "data/context.h"
#include "data/hooks.h"
#include "data/line_extras.h"
#include "data/station_master.h"
#include "data/suburban_network.h"
#include "engine/assembly.h"
#include "engine/fare_kind.h"
#include "engine/rules_suburban.h"
#include "fare/fare_kind_util.h"
#include "fare/jr_fare.h"

namespace tavo {

namespace {

// The Shinkansen sections (route rewriting) that keep a route out of the
// suburban rule: indices of RouteRecord::sectionFlags.
constexpr std::array<int, 5> kExcludingSectionFlags = {1, 2, 4, 5, 6};

// Candidates: 0 along one line, 1..4 network paths between the brackets,
// 5..12 variants of 1..4.
constexpr int kCandidates = 13;
// Longest chain of intermediate stations a path matrix may describe before
// it is taken as corrupt.
constexpr int kMaxPathSteps = 1000;
// How many master rows before the station's own row the scan for its other
// lines starts, and how many lines it keeps.
constexpr int kStationLineScanBack = 10;
constexpr std::size_t kMaxStationLines = 9;

SuburbanStateData& State() {
  return Calc().parts.Get<SuburbanStateData>();
}

KmTenths Abs(KmTenths v) { return v < 0 ? -v : v; }

const SuburbanSectionInfo* SectionOfNode(int node) {
  return node > 0 ? SuburbanSectionByNumber(node / 100) : nullptr;
}

// Positions (operating, converted) of a connecting station on a line; the
// converted position replaces a stored 0.
std::optional<KmPair> StationOnLine(LineCode line, ConnectingStationCode cs) {
  std::optional<KmPair> p = TryCStoKm(line, cs);
  if (p && p->converted == 0) p->converted = p->operating;
  return p;
}

std::optional<KmPair> LegDistance(LineCode line, ConnectingStationCode a, ConnectingStationCode b) {
  std::optional<KmPair> d = TryConnectionDistance(line, a, b);
  if (d && d->converted == 0) d->converted = d->operating;
  return d;
}

void Refuse(ShortestRouteResult& r, std::string text) {
  r.ok = false;
  r.message = std::move(text);
  std::cerr << "DispShortestRoute: " << r.message << "\n";
}

// Resolves an end station from the station index and the master.
std::optional<SuburbanEnd> ResolveEndStation(LineCode line, KmTenths position, std::string* why) {
  SuburbanEnd e;
  e.line = line;
  e.position = position;
  const std::optional<int> rec = TryFindStationIndexRecord(line, position);
  if (!rec) {
    *why = "駅が見つかりません (" + std::to_string(line) + "," + std::to_string(position) + ")";
    return std::nullopt;
  }
  const StationIndexRecord r = ReadStationIndexRecord(*rec);
  if (r.lineCode != line || r.position != position) {
    *why = "駅が見つかりません (" + std::to_string(line) + "," + std::to_string(position) + ")";
    return std::nullopt;
  }
  e.convertedPosition = r.convertedPosition != 0 ? r.convertedPosition : r.position;
  const int row = r.masterLine - 1;
  const StationMasterRecord self = ReadMasterRow(MasterSource::kStationMaster, row);
  e.name = self.name;
  const int rows = MasterRowCount(MasterSource::kStationMaster);
  for (int i = std::max(kFirstStationRow, row - kStationLineScanBack); i < rows; ++i) {
    const MasterRowText m = ReadMasterRowText(MasterSource::kStationMaster, i);
    if (m.name == self.name && m.reading == self.reading) {
      if (e.lines.size() < kMaxStationLines) e.lines.push_back(m.lineCode);
    } else if (i > row) {
      break;
    }
  }
  if (e.lines.size() >= 2) {
    if (const auto codes = ConnectingStationCodesNamed(self.name); !codes.empty()) e.cs = codes.front();
  }
  const std::optional<StationBracket> b = StationBrackets(line, position);
  if (!b) {
    *why = "駅の前後の接続駅が見つかりません (" + std::to_string(line) + "," +
           std::to_string(position) + ")";
    return std::nullopt;
  }
  e.low = b->low;
  e.high = b->high;
  return e;
}

// Distance (operating, converted) from an end station to one of its
// brackets.
std::optional<KmPair> BracketDistance(const SuburbanEnd& e, ConnectingStationCode bracket) {
  if (e.low == e.high) return KmPair{0, 0};
  const std::optional<KmPair> p = StationOnLine(e.line, bracket);
  if (!p) return std::nullopt;
  return KmPair{Abs(p->operating - e.position), Abs(p->converted - e.convertedPosition)};
}


// The network path between two connecting stations of section s, built
// from the path matrix. Errors of the file are results.
DataResult<SuburbanPath> ShortestPath(ConnectingStationCode a, ConnectingStationCode b, int s) {
  DataResult<SuburbanPath> out;
  const int na = NodeOfStation(a);
  const int nb = NodeOfStation(b);
  if (na == 0 || nb == 0 || na / 100 != s || nb / 100 != s) return out;  // no path
  SuburbanPath& path = out.value;
  path.nodes.push_back(a);
  if (a == b) {
    path.exists = true;
    return out;
  }
  // Depth-first expansion of the intermediate stations, left to right.
  std::vector<std::pair<ConnectingStationCode, ConnectingStationCode>> stack = {{a, b}};
  int steps = 0;
  while (!stack.empty()) {
    if (++steps > kMaxPathSteps) {
      out.status = DataInconsistent("近郊区間の経路表が循環しています");
      return out;
    }
    const auto [x, y] = stack.back();
    stack.pop_back();
    const int nx = NodeOfStation(x);
    const int ny = NodeOfStation(y);
    if (nx == 0 || ny == 0 || nx / 100 != s || ny / 100 != s || x == y) {
      out.status = DataInconsistent("近郊区間の経路表が区間外の駅を指しています");
      return out;
    }
    DataResult<std::int16_t> entry = ReadPathEntry(nx, ny);
    if (!entry.ok()) {
      out.status = entry.status;
      return out;
    }
    const int v = entry.value;
    if (v == 0) return DataResult<SuburbanPath>{};  // no path
    if (v < 0) {
      DataResult<SegmentRecord> seg = ReadSegmentRecord(-v);
      if (!seg.ok()) {
        out.status = seg.status;
        return out;
      }
      path.nodes.push_back(y);
      path.lines.push_back(seg.value.line);
      path.classes.push_back(seg.value.segmentClass);
      path.segmentOperating.push_back(seg.value.operatingKm);
      path.segmentConverted.push_back(seg.value.convertedKm);
      path.operatingKm += seg.value.operatingKm;
      path.convertedKm += seg.value.convertedKm;
    } else {
      // x .. v, then v .. y: push the second half first.
      stack.push_back({v, y});
      stack.push_back({x, v});
    }
  }
  path.exists = true;
  return out;
}

// The end stations and the network paths the search has worked out. Both
// follow from the loaded tables alone (station master and index, name and
// connection tables, the sections' nodes and the network file), so they are
// worked out once and kept, per calculation context, until one of those
// tables is loaded again or emptied. Only what was found is kept; a
// refusal is worked out again each time, with its diagnostic. Each kind is
// emptied when it reaches its limit, which bounds the memory of a long
// batch.
constexpr std::size_t kMaxKnownEnds = 4096;
constexpr std::size_t kMaxKnownPaths = 4096;

// A path kept as words: per segment the station it reaches, its line,
// class, operating and fare-calculation kilometres, from `first` on in
// SearchMemo::pathWords; the path starts at the first station of the pair.
struct KnownPath {
  std::uint32_t first = 0;
  std::uint32_t segments = 0;
  bool exists = false;
};
constexpr std::size_t kPathWordsPerSegment = 5;

struct SearchMemo {
  bool made = false;
  std::array<std::uint64_t, 3> endTables{};   // the generations of the tables the ends come from
  std::array<std::uint64_t, 2> pathTables{};  // and of those the paths come from
  std::unordered_map<std::uint64_t, SuburbanEnd> ends;  // by (line, position)
  std::unordered_map<std::uint32_t, KnownPath> paths;   // by (section, from, to)
  std::vector<std::int16_t> pathWords;
};

SearchMemo& Memo() {
  SearchMemo& memo = Calc().parts.Get<SearchMemo>();  // one per calculation context
  const std::array<std::uint64_t, 3> endTables = {NameTablesGeneration(), StationIndexGeneration(),
                                                  ConnectionTablesGeneration()};
  const std::array<std::uint64_t, 2> pathTables = {LineExtrasGeneration(), SuburbanNetworkGeneration()};
  if (!memo.made || memo.endTables != endTables) {
    memo.ends.clear();
    memo.endTables = endTables;
  }
  if (!memo.made || memo.pathTables != pathTables) {
    memo.paths.clear();
    memo.pathWords.clear();
    memo.pathTables = pathTables;
  }
  memo.made = true;
  return memo;
}

// ResolveEndStation, worked out once per station.
std::optional<SuburbanEnd> KnownEndStation(LineCode line, KmTenths position, std::string* why) {
  const std::uint64_t key =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(line)) << 32) | static_cast<std::uint32_t>(position);
  {
    SearchMemo& memo = Memo();
    if (const auto it = memo.ends.find(key); it != memo.ends.end()) return it->second;
  }
  std::optional<SuburbanEnd> e = ResolveEndStation(line, position, why);
  if (e) {
    SearchMemo& memo = Memo();  // the tables as they are after the lookup
    if (memo.ends.size() >= kMaxKnownEnds) memo.ends.clear();
    memo.ends.emplace(key, *e);
  }
  return e;
}

// The path of pair (a, ...) that `k` keeps.
SuburbanPath PathFromWords(const KnownPath& k, ConnectingStationCode a, const std::vector<std::int16_t>& words) {
  SuburbanPath p;
  if (!k.exists) return p;
  p.exists = true;
  const std::size_t n = k.segments;
  p.nodes.reserve(n + 1);
  p.lines.reserve(n);
  p.classes.reserve(n);
  p.segmentOperating.reserve(n);
  p.segmentConverted.reserve(n);
  p.nodes.push_back(a);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int16_t* w = &words[k.first + i * kPathWordsPerSegment];
    p.nodes.push_back(w[0]);
    p.lines.push_back(w[1]);
    p.classes.push_back(w[2]);
    p.segmentOperating.push_back(w[3]);
    p.segmentConverted.push_back(w[4]);
    p.operatingKm += w[3];
    p.convertedKm += w[4];
  }
  return p;
}

bool SamePath(const SuburbanPath& x, const SuburbanPath& y) {
  return x.exists == y.exists && x.nodes == y.nodes && x.lines == y.lines && x.classes == y.classes &&
         x.segmentOperating == y.segmentOperating && x.segmentConverted == y.segmentConverted &&
         x.operatingKm == y.operatingKm && x.convertedKm == y.convertedKm;
}

// Keeps path p of pair (a, ...) under `key`, when its words give it back
// exactly.
void KeepPath(SearchMemo& memo, std::uint32_t key, ConnectingStationCode a, const SuburbanPath& p) {
  const std::size_t n = p.lines.size();
  if (memo.paths.size() >= kMaxKnownPaths) {
    memo.paths.clear();
    memo.pathWords.clear();
  }
  const std::size_t first = memo.pathWords.size();
  if (first + n * kPathWordsPerSegment > UINT32_MAX) return;
  KnownPath k{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(n), p.exists};
  if (p.exists) {
    if (p.nodes.size() != n + 1 || p.classes.size() != n || p.segmentOperating.size() != n ||
        p.segmentConverted.size() != n)
      return;
    for (std::size_t i = 0; i < n; ++i) {
      for (const long long v : {static_cast<long long>(p.nodes[i + 1]), static_cast<long long>(p.lines[i]),
                                static_cast<long long>(p.classes[i]), static_cast<long long>(p.segmentOperating[i]),
                                static_cast<long long>(p.segmentConverted[i])})
        memo.pathWords.push_back(static_cast<std::int16_t>(v));
    }
  }
  if (!SamePath(PathFromWords(k, a, memo.pathWords), p)) {
    memo.pathWords.resize(first);
    return;
  }
  memo.paths.emplace(key, k);
}

// ShortestPath, worked out once per pair of connecting stations.
DataResult<SuburbanPath> KnownShortestPath(ConnectingStationCode a, ConnectingStationCode b, int s) {
  if (a < 0 || a > kMaxConnectingStation || b < 0 || b > kMaxConnectingStation || s < 0 || s > kSuburbanAreaCount)
    return ShortestPath(a, b, s);
  const auto key = static_cast<std::uint32_t>((s * kStationTableSize + a) * kStationTableSize + b);
  {
    SearchMemo& memo = Memo();
    if (const auto it = memo.paths.find(key); it != memo.paths.end()) {
      DataResult<SuburbanPath> out;
      out.value = PathFromWords(it->second, a, memo.pathWords);
      return out;
    }
  }
  DataResult<SuburbanPath> p = ShortestPath(a, b, s);
  // Kept with the file as it is after the search (it is read on first use).
  if (p.ok()) KeepPath(Memo(), key, a, p.value);
  return p;
}

// The path with the two bracket distances added.
SuburbanPath WithEnds(SuburbanPath p, const KmPair& d, const KmPair& a) {
  p.operatingKm += d.operating + a.operating;
  p.convertedKm += d.converted + a.converted;
  return p;
}

// A variant of a candidate where a pattern of the variant table occurs.
std::optional<SuburbanPath> Variant(const SuburbanPath& p, const ResolvedPathVariant& rule) {
  const int span = rule.oneBetween ? 2 : 1;
  const int n = static_cast<int>(p.nodes.size());
  for (int j = 0; j + span < n; ++j) {
    const ConnectingStationCode first = p.nodes[static_cast<std::size_t>(j)];
    const ConnectingStationCode last = p.nodes[static_cast<std::size_t>(j + span)];
    bool forward = first == rule.a && last == rule.b;
    bool backward = first == rule.b && last == rule.a;
    if (!forward && !backward) continue;
    // The legs from `first` to `last`.
    std::vector<std::pair<LineCode, ConnectingStationCode>> legs;  // (line, end)
    if (forward) {
      for (int i = 0; i < rule.legs; ++i)
        legs.push_back({rule.lines[static_cast<std::size_t>(i)], rule.stations[static_cast<std::size_t>(i)]});
    } else {
      for (int i = rule.legs - 1; i >= 0; --i) {
        const ConnectingStationCode end = i > 0 ? rule.stations[static_cast<std::size_t>(i - 1)] : rule.a;
        legs.push_back({rule.lines[static_cast<std::size_t>(i)], end});
      }
    }
    SuburbanPath v;
    v.exists = true;
    for (int i = 0; i <= j; ++i) v.nodes.push_back(p.nodes[static_cast<std::size_t>(i)]);
    for (int i = 0; i < j; ++i) {
      const auto k = static_cast<std::size_t>(i);
      v.lines.push_back(p.lines[k]);
      v.classes.push_back(p.classes[k]);
      v.segmentOperating.push_back(p.segmentOperating[k]);
      v.segmentConverted.push_back(p.segmentConverted[k]);
    }
    ConnectingStationCode from = first;
    for (const auto& [line, to] : legs) {
      const std::optional<KmPair> d = LegDistance(line, from, to);
      if (!d) return std::nullopt;
      v.nodes.push_back(to);
      v.lines.push_back(line);
      v.classes.push_back(rule.segmentClass);
      v.segmentOperating.push_back(d->operating);
      v.segmentConverted.push_back(d->converted);
      from = to;
    }
    for (int i = j + span; i < n - 1; ++i) {
      const auto k = static_cast<std::size_t>(i);
      v.nodes.push_back(p.nodes[k + 1]);
      v.lines.push_back(p.lines[k]);
      v.classes.push_back(p.classes[k]);
      v.segmentOperating.push_back(p.segmentOperating[k]);
      v.segmentConverted.push_back(p.segmentConverted[k]);
    }
    // Kilometres: the candidate's (bracket distances included) less the
    // replaced segments plus the legs.
    v.operatingKm = p.operatingKm;
    v.convertedKm = p.convertedKm;
    for (int i = j; i < j + span; ++i) {
      v.operatingKm -= p.segmentOperating[static_cast<std::size_t>(i)];
      v.convertedKm -= p.segmentConverted[static_cast<std::size_t>(i)];
    }
    for (std::size_t i = static_cast<std::size_t>(j); i < static_cast<std::size_t>(j) + legs.size(); ++i) {
      v.operatingKm += v.segmentOperating[i];
      v.convertedKm += v.segmentConverted[i];
    }
    return v;
  }
  return std::nullopt;
}

bool IsLocalLine(LineCode line) { return ClassOfLine(line) == kLineClassLocal; }

// The distance reduction (北新地) of a candidate, in tenths.
KmTenths DistanceReduction(const SuburbanPath& p, const SuburbanEnd& dep, const SuburbanEnd& arr) {
  if (p.nodes.empty()) return 0;
  for (const ResolvedDistanceReduction& r : ResolvedSuburbanRules().reductions) {
    auto onto = [&](LineCode l) { return l == r.lines[0] || l == r.lines[1]; };
    if (dep.name == r.station) {
      if (p.nodes.front() == r.junction &&
          ((p.nodes.size() == 1 && onto(arr.line)) || (!p.lines.empty() && onto(p.lines.front()))))
        return r.reduction;
    } else if (arr.name == r.station) {
      if (p.nodes.back() == r.junction &&
          ((p.nodes.size() == 1 && onto(dep.line)) || (!p.lines.empty() && onto(p.lines.back()))))
        return r.reduction;
    }
  }
  return 0;
}

// The foreign stretch (博多南線) at an end of a candidate, in tenths.
KmTenths ForeignEnd(const SuburbanEnd& dep, const SuburbanEnd& arr) {
  for (const ResolvedForeignEnd& f : ResolvedSuburbanRules().foreignEnds) {
    if ((dep.low == f.station && dep.high == f.station) || (arr.low == f.station && arr.high == f.station))
      return f.km;
  }
  return 0;
}

// A record that holds only a candidate's rows and end stations, for the
// fare steps that take a route record. It is made empty once per search and
// each candidate's fields are cleared again after use, so that every
// candidate sees a record that is empty but for its own rows and ends (a
// record is a few kilobytes; making one per candidate cost more than the
// steps that read it).
class CandidateRecord {
 public:
  // Rows 1..n; false (and nothing set) for a number of rows a record
  // cannot hold.
  bool SetRows(const std::vector<RouteRow>& rows) {
    Clear();
    if (rows.size() > static_cast<std::size_t>(kMaxRouteRows)) return false;
    r_.nov = static_cast<std::int16_t>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) r_.v[i + 1] = rows[i];
    return true;
  }
  const RouteRecord& WithEnds(LineCode depLine, KmTenths depPos, LineCode arrLine, KmTenths arrPos) {
    r_.ssl = static_cast<std::int16_t>(depLine);
    r_.ssn = static_cast<std::int16_t>(depPos);
    r_.dsl = static_cast<std::int16_t>(arrLine);
    r_.dsn = static_cast<std::int16_t>(arrPos);
    return r_;
  }
  void Clear() {
    for (int i = 1; i <= r_.nov; ++i) r_.v[static_cast<std::size_t>(i)] = {};
    r_.nov = 0;
    r_.ssl = r_.ssn = r_.dsl = r_.dsn = 0;
  }

 private:
  RouteRecord r_;
};

// The fixed additions (加算運賃) that the candidate's route travels; `path`
// holds its rows.
std::int32_t PathAdditions(const std::vector<RouteRow>& rows, const SuburbanEnd& dep, const SuburbanEnd& arr,
                           CandidateRecord& path) {
  if (rows.empty() || rows.size() > static_cast<std::size_t>(kMaxRouteRows)) return 0;
  const LineCode first = rows.front().line;
  const LineCode last = rows.back().line;
  // An end station that is a connecting station lies on the end row's line
  // at that station's position there.
  auto endPos = [](const SuburbanEnd& e, LineCode rowLine) -> KmTenths {
    if (rowLine == e.line) return e.position;
    if (e.cs) {
      if (std::optional<KmPair> p = StationOnLine(rowLine, e.cs)) return p->operating;
    }
    return e.position;
  };
  std::array<std::int16_t, 5> additions{};
  return ComputeFixedAdditions(path.WithEnds(first, endPos(dep, first), last, endPos(arr, last)), additions);
}

}  // namespace

SuburbanStateData& SuburbanState() { return State(); }
void ResetSuburbanState() { State() = SuburbanStateData{}; }

int SuburbanSection(LineCode line, KmTenths p) {
  // The data set's stretches of the sections; no two sections overlap.
  for (const SuburbanStretch& z : SuburbanStretches(line)) {
    if (z.Contains(line, p)) return z.area;
  }
  return 0;
}

int SameSection(LineCode line, KmTenths a, KmTenths b) {
  const int s = SuburbanSection(line, a);
  return s != 0 && s == SuburbanSection(line, b) ? s : 0;
}

int SectionOfPoint(LineCode line, KmTenths p) {
  const int s = SuburbanSection(line, p);
  if (s != 0) return s;
  ConnectingStationCode cs = 0;
  for (const ConnectionRecord& rec : LineConnectionRecords(line)) {
    if (rec.operatingPosition == p) {
      cs = rec.stationCode;
      break;
    }
  }
  if (cs == 0) return 0;
  const std::span<const ConnectionRecord> table = ConnectionKmTable();
  for (std::size_t i = 1; i < table.size(); ++i) {
    if (table[i].stationCode != cs) continue;
    const int t = SuburbanSection(table[i].lineCode, table[i].operatingPosition);
    if (t != 0) return t;
  }
  return 0;
}

int NodeOfStation(ConnectingStationCode cs) { return SuburbanNodeOfStation(cs); }

bool WithinOneSection(const RouteRecord& route, bool* excluded) {
  if (excluded) *excluded = false;
  bool inside = false;
  if (route.nov <= 1) {
    inside = SameSection(route.ssl, route.ssn, route.dsn) > 0;
  } else {
    const auto nov = static_cast<std::size_t>(std::min<int>(route.nov, kMaxRouteRows));
    const std::optional<KmPair> p1 = TryCStoKm(route.ssl, route.v[1].station);
    if (!p1) return false;
    const int s = SameSection(route.ssl, route.ssn, p1->operating);
    if (s == 0) return false;
    for (std::size_t k = 2; k < nov; ++k) {
      const std::optional<KmPair> a = TryCStoKm(route.v[k].line, route.v[k - 1].station);
      const std::optional<KmPair> b = TryCStoKm(route.v[k].line, route.v[k].station);
      if (!a || !b || SameSection(route.v[k].line, a->operating, b->operating) != s) return false;
    }
    const std::optional<KmPair> pl = TryCStoKm(route.dsl, route.v[nov - 1].station);
    if (!pl) return false;
    inside = SameSection(route.dsl, pl->operating, route.dsn) == s;
  }
  if (!inside) return false;
  for (int f : kExcludingSectionFlags) {
    if (route.sectionFlags[static_cast<std::size_t>(f)]) {
      if (excluded) *excluded = true;
      return false;
    }
  }
  return true;
}

bool WithinOneSection() {
  bool excluded = false;
  const bool inside = WithinOneSection(CurrentRoute(), &excluded);
  State().suburbanExcluded = excluded;
  return inside;
}

std::int32_t PathFareKind(const SuburbanPath& path, const SuburbanEnd& dep, const SuburbanEnd& arr) {
  const SuburbanSectionInfo* lo = SectionOfNode(NodeOfStation(dep.low));
  const SuburbanSectionInfo* hi = SectionOfNode(NodeOfStation(dep.high));
  const bool inOsakaStart = (lo && lo->osakaTables) || (hi && hi->osakaTables);
  const bool kyushu = !inOsakaStart && ((lo && lo->kyushuTables) || (hi && hi->kyushuTables));
  bool inOsaka = inOsakaStart;
  bool inY = true, inE = true, allLocal = true;

  // End stations that are not connecting stations: a local line keeps the
  // journey out of the Yamanote zone and the electric-train sections.
  for (const SuburbanEnd* e : {&dep, &arr}) {
    if (e->cs != 0) continue;
    if (IsLocalLine(e->line)) {
      inY = false;
      inE = false;
    } else {
      allLocal = false;
    }
  }
  for (int c : path.classes) {
    switch (c) {
      case 1: allLocal = false; break;
      case 2: inY = false; allLocal = false; break;
      case 3: inY = false; inE = false; allLocal = false; break;
      case 4: inY = false; inE = false; break;
      default: break;
    }
  }
  // End segments.
  if (!path.nodes.empty()) {
    if (dep.cs == 0) {
      if (std::optional<KmPair> p = StationOnLine(dep.line, path.nodes.front()))
        EndSegmentArea(dep.line, dep.position, p->operating, inOsaka, inY, inE);
    }
    if (arr.cs == 0) {
      if (std::optional<KmPair> p = StationOnLine(arr.line, path.nodes.back()))
        EndSegmentArea(arr.line, arr.position, p->operating, inOsaka, inY, inE);
    }
  } else if (dep.cs != 0 || arr.cs != 0) {
    const SuburbanEnd& other = dep.cs != 0 ? arr : dep;
    const ConnectingStationCode cs = dep.cs != 0 ? dep.cs : arr.cs;
    if (std::optional<KmPair> p = StationOnLine(other.line, cs))
      EndSegmentArea(other.line, other.position, p->operating, inOsaka, inY, inE);
  } else {
    EndSegmentArea(dep.line, dep.position, arr.position, inOsaka, inY, inE);
  }
  if (path.operatingKm <= 100 && path.operatingKm < path.convertedKm && !kyushu) allLocal = true;

  if (inY) return inOsaka ? 201 : 1;
  if (inE) return inOsaka ? 202 : 2;
  if (allLocal) return kyushu ? 11103 : 4;
  return kyushu ? 11003 : 3;
}

std::vector<RouteRow> PathToRouteRows(const SuburbanPath& path, const SuburbanEnd& dep,
                                      const SuburbanEnd& arr) {
  std::vector<RouteRow> rows;
  if (dep.cs == 0) rows.push_back({static_cast<std::int16_t>(dep.line), 0});
  for (std::size_t i = 0; i < path.lines.size(); ++i) {
    const LineCode l = path.lines[i];
    if (rows.empty() || rows.back().line != l) {
      if (!rows.empty()) rows.back().station = static_cast<std::int16_t>(path.nodes[i]);
      rows.push_back({static_cast<std::int16_t>(l), 0});
    }
  }
  if (arr.cs == 0 && (rows.empty() || rows.back().line != arr.line)) {
    if (!rows.empty() && !path.nodes.empty())
      rows.back().station = static_cast<std::int16_t>(path.nodes.back());
    rows.push_back({static_cast<std::int16_t>(arr.line), 0});
  }
  if (!rows.empty()) rows.back().station = 0;
  return rows;
}

ShortestRouteResult FindShortestRoute(LineCode depLine, KmTenths depPos, LineCode arrLine,
                                      KmTenths arrPos) {
  ShortestRouteResult result;
  State().foundCount = 0;
  State().found = {};

  std::string why;
  const std::optional<SuburbanEnd> depEnd = KnownEndStation(depLine, depPos, &why);
  if (!depEnd) {
    Refuse(result, why);
    return result;
  }
  const std::optional<SuburbanEnd> arrEnd = KnownEndStation(arrLine, arrPos, &why);
  if (!arrEnd) {
    Refuse(result, why);
    return result;
  }
  const SuburbanEnd& dep = *depEnd;
  const SuburbanEnd& arr = *arrEnd;
  const int s = SectionOfPoint(depLine, depPos);
  if (s == 0) {
    Refuse(result, "近郊区間外発の経路で最短経路を求めようとしました");
    return result;
  }

  std::array<SuburbanPath, kCandidates> cand{};
  // Candidate 0: along one line.
  if (dep.line == arr.line && !(dep.cs != 0 && arr.cs != 0)) {
    cand[0].exists = true;
    cand[0].operatingKm = Abs(dep.position - arr.position);
    cand[0].convertedKm = Abs(dep.convertedPosition - arr.convertedPosition);
  } else if ((dep.cs != 0) != (arr.cs != 0)) {
    const SuburbanEnd& station = dep.cs != 0 ? dep : arr;
    const SuburbanEnd& other = dep.cs != 0 ? arr : dep;
    if (std::find(station.lines.begin(), station.lines.end(), other.line) != station.lines.end()) {
      if (std::optional<KmPair> p = StationOnLine(other.line, station.cs)) {
        cand[0].exists = true;
        cand[0].operatingKm = Abs(p->operating - other.position);
        cand[0].convertedKm = Abs(p->converted - other.convertedPosition);
      }
    }
  }
  // Candidates 1..4: network paths between the brackets.
  const std::array<std::pair<ConnectingStationCode, ConnectingStationCode>, 4> pairs = {
      std::pair{dep.low, arr.low}, {dep.high, arr.low}, {dep.low, arr.high}, {dep.high, arr.high}};
  const std::array<bool, 4> allowed = {true, dep.low != dep.high, arr.low != arr.high,
                                       dep.low != dep.high && arr.low != arr.high};
  for (std::size_t k = 0; k < 4; ++k) {
    if (!allowed[k]) continue;
    DataResult<SuburbanPath> p = KnownShortestPath(pairs[k].first, pairs[k].second, s);
    if (!p.ok()) {
      std::string text = p.status.text;
      if (!p.status.detail.empty()) text += (text.empty() ? "" : " ") + p.status.detail;
      Refuse(result, text);
      result.dataFault = true;
      result.message = p.status.text;
      return result;
    }
    if (!p.value.exists) continue;
    const std::optional<KmPair> d = BracketDistance(dep, pairs[k].first);
    const std::optional<KmPair> a = BracketDistance(arr, pairs[k].second);
    if (!d || !a) continue;
    cand[k + 1] = WithEnds(std::move(p.value), *d, *a);
  }
  // Variants 5..12.
  for (std::size_t k = 1; k <= 4; ++k) {
    if (!cand[k].exists) continue;
    for (const ResolvedPathVariant& rule : ResolvedSuburbanRules().variants) {
      const std::size_t target = k + static_cast<std::size_t>(rule.candidateOffset);
      if (target >= cand.size()) continue;
      if (std::optional<SuburbanPath> v = Variant(cand[k], rule)) cand[target] = std::move(*v);
    }
  }

  // Fares.
  CandidateRecord path;
  int best = -1;
  std::int32_t bestFare = 0;
  std::vector<RouteRow> bestRows;
  for (int k = 0; k < kCandidates; ++k) {
    const SuburbanPath& p = cand[static_cast<std::size_t>(k)];
    if (!p.exists || p.convertedKm >= kNoPathKm) continue;
    std::int32_t kind = PathFareKind(p, dep, arr);
    const KmTenths reduction = DistanceReduction(p, dep, arr);
    KmTenths foreign = ForeignEnd(dep, arr);
    if (foreign > 0 && kind >= 10000) kind -= 1000;
    if (kind < 10000) foreign = 0;
    std::int32_t fare = 0;
    const std::int32_t pricedKm =
        kind == kFareBaseLocal ? RoundUpKm(p.operatingKm) : RoundUpKm(p.convertedKm - reduction);
    if (kind == kFareBaseLocal) {
      fare = JRFare(kind, RoundUpKm(p.operatingKm));
    } else {
      const int kyushuShare = kind / 10000;
      fare = JRFare(kind % 10000, RoundUpKm(p.convertedKm - reduction), 0.0, 0.0,
                    static_cast<double>(RoundUpKm(p.convertedKm - foreign) * kyushuShare), 0.0,
                    static_cast<double>(RoundUpKm(p.operatingKm - foreign) * kyushuShare));
    }
    if (fare < 0) continue;  // no fare table for this candidate
    std::vector<RouteRow> rows = PathToRouteRows(p, dep, arr);
    // A path wholly on the company whose own tables the tariff in force has
    // is priced on them, as the calculation prices it.
    if (path.SetRows(rows)) {
      if (const std::optional<std::int32_t> own = OwnTableFare(
              path.WithEnds(dep.line, dep.position, arr.line, arr.position), p.operatingKm, kind % 10000, pricedKm))
        fare = *own;
      fare += PathAdditions(rows, dep, arr, path);
      path.Clear();
    }
    const SuburbanPath* cur = best >= 0 ? &cand[static_cast<std::size_t>(best)] : nullptr;
    if (best < 0 || fare < bestFare || (fare == bestFare && p.convertedKm < cur->convertedKm)) {
      best = k;
      bestFare = fare;
      bestRows = std::move(rows);
    }
  }

  result.ok = true;
  if (best < 0) return result;
  if (bestRows.empty() || bestRows.size() > static_cast<std::size_t>(kMaxFoundRouteRows)) {
    // A route that the route grid cannot take is not offered.
    std::cerr << "DispShortestRoute: 経路の行数が" << bestRows.size() << "で、表示できません\n";
    return result;
  }
  result.found = true;
  result.candidate = best;
  result.km = cand[static_cast<std::size_t>(best)].operatingKm;
  result.fare = bestFare;
  result.rows = bestRows;
  State().foundCount = static_cast<int>(bestRows.size());
  for (std::size_t i = 0; i < bestRows.size(); ++i) State().found[i + 1] = bestRows[i];
  return result;
}

bool DispShortestRoute(LineCode depLine, KmTenths depPos, LineCode arrLine, std::int16_t& km,
                       std::int32_t& fare, bool /*kmOnly*/, KmTenths arrPos) {
  const ShortestRouteResult r = FindShortestRoute(depLine, depPos, arrLine, arrPos);
  fare = r.fare;
  if (r.found) km = static_cast<std::int16_t>(std::clamp<KmTenths>(r.km, INT16_MIN, INT16_MAX));
  return r.ok;
}

void WriteShortestRouteOffer(KmTenths km, std::int32_t fare) {
  UiHooks& h = Hooks();
  const SuburbanStateData& st = State();
  h.ResultNewLine();
  h.ResultWriteLine("大都市近郊区間内相互発着なので、以下の経路の乗車券でも乗車できます。");
  std::string route = "経由: ";
  const auto& lineNames = LineNames();
  const auto& csNames = ConnectingStationNames();
  for (int i = 1; i <= st.foundCount; ++i) {
    const RouteRow& row = st.found[static_cast<std::size_t>(i)];
    const std::size_t l = static_cast<std::size_t>(std::clamp<int>(row.line, 0, kMaxLine));
    route += lineNames[l];
    if (i < st.foundCount) {
      const std::size_t c = static_cast<std::size_t>(std::clamp<int>(row.station, 0, kMaxConnectingStation));
      route += ",[" + csNames[c] + "],";
    }
  }
  h.ResultWriteLine(route);
  char kmText[32];
  std::snprintf(kmText, sizeof kmText, "%3.1f", static_cast<double>(km) / 10.0);
  h.ResultWriteLine(std::string("営業キロ: ") + kmText + "km  運賃: " +
                    std::to_string(static_cast<long long>(fare) * 10) + "円");
  h.ResultWriteLine("上記の経路で運賃を再計算→[k]");
}

}  // namespace tavo

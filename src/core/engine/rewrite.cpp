#include "engine/rewrite.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include "data/connection_tables.h"
#include "data/context.h"
#include "engine/route_sections.h"
#include "fare/tariff.h"

namespace tavo {

namespace {

RewriteRules& Rules() {
  return Data().parts.Get<RewriteRules>();
}

std::size_t At(int i) { return static_cast<std::size_t>(i); }

int Nols(const RouteRecord& r) { return std::clamp<int>(r.nols, 0, kMaxSections); }

const SegmentEntry& Sec(const RouteRecord& r, int i) { return r.ls[At(std::clamp(i, 0, kMaxSections))]; }

bool SameStations(const SegmentEntry& s, ConnectingStationCode a, ConnectingStationCode b) {
  return (s.from == a && s.to == b) || (s.from == b && s.to == a);
}

SegmentEntry Turned(const SegmentEntry& s) { return {s.line, s.to, s.from}; }


// Replaces `count` sections from index `at` by `with`; false (nothing
// changed) when that would leave the section list's capacity.
bool ReplaceSections(int at, int count, const std::vector<SegmentEntry>& with) {
  RouteRecord& r = CurrentRoute();
  const int nols = Nols(r);
  if (at < 1 || count < 0 || at + count - 1 > nols) return false;
  if (nols - count + static_cast<int>(with.size()) > kMaxSections) return false;
  for (int k = 0; k < count; ++k) DeleteRouteSection(at);
  for (std::size_t k = 0; k < with.size(); ++k)
    InsertRouteSection(at + static_cast<int>(k), with[k].line, with[k].from, with[k].to);
  return true;
}

void SetSectionFlag(int flag) {
  if (flag >= 1 && flag <= kSectionFlags) CurrentRoute().sectionFlags[At(flag)] = 1;
}

bool IsEnd(const RouteRecord& r, ConnectingStationCode c) { return c != 0 && (c == r.sscs || c == r.dscs); }

// An end station lies on the span's line strictly inside it.
bool EndInside(const RouteRecord& r, const LineSpan& s) {
  return (r.ssl == s.line && s.lo < r.ssn && r.ssn < s.hi) || (r.dsl == s.line && s.lo < r.dsn && r.dsn < s.hi);
}

// The route changes line at one of `stations` (junctions where the two
// sections are not both on `line`).
bool ChangesLineAt(const RouteRecord& r, LineCode line, const std::vector<ConnectingStationCode>& stations) {
  const int nols = Nols(r);
  for (int e = 1; e < nols; ++e) {
    if (Sec(r, e).line == line && Sec(r, e + 1).line == line) continue;
    if (std::find(stations.begin(), stations.end(), Sec(r, e).to) != stations.end()) return true;
  }
  return false;
}

bool ParallelTestsPass(const RouteRecord& r, const ParallelRule& rule) {
  for (ConnectingStationCode c : rule.notEnd)
    if (IsEnd(r, c)) return false;
  for (const LineSpan& s : rule.notInside)
    if (EndInside(r, s)) return false;
  for (const auto& [line, stations] : rule.untouched)
    if (ChangesLineAt(r, line, stations)) return false;
  return true;
}

}  // namespace

std::vector<SegmentEntry> ReversedPath(const std::vector<SegmentEntry>& path) {
  std::vector<SegmentEntry> out;
  out.reserve(path.size());
  for (auto it = path.rbegin(); it != path.rend(); ++it) out.push_back(Turned(*it));
  return out;
}

namespace {

// What the last doubled-back search of this calculation found.
struct DoubledBack {
  bool reversalFound = false;
  int section = 0;
};

}  // namespace

bool& ReversalFound() { return Calc().parts.Get<DoubledBack>().reversalFound; }

int& DoubledBackSection() { return Calc().parts.Get<DoubledBack>().section; }

const RewriteRules& ResolvedRewriteRules() { return Rules(); }
namespace {

std::uint32_t ParallelKeyOf(LineCode line, ConnectingStationCode cs) {
  return static_cast<std::uint32_t>(line) * (kMaxConnectingStation + 1) + static_cast<std::uint32_t>(cs);
}

}  // namespace

void SetRewriteRules(RewriteRules rules) {
  rules.parallelAt.clear();
  rules.parallelLine.assign(static_cast<std::size_t>(kMaxLine) + 1, false);
  for (std::size_t k = 0; k < rules.parallel.size(); ++k) {
    const ParallelRule& p = rules.parallel[k];
    if (!IsValidLineCode(p.shinkansen)) continue;
    rules.parallelLine[At(p.shinkansen)] = true;
    for (const ConnectingStationCode cs : {p.a, p.m, p.b})
      if (IsValidConnectingStationCode(cs))
        rules.parallelAt.push_back({ParallelKeyOf(p.shinkansen, cs), static_cast<std::uint16_t>(k)});
  }
  std::sort(rules.parallelAt.begin(), rules.parallelAt.end());
  rules.parallelAt.erase(std::unique(rules.parallelAt.begin(), rules.parallelAt.end()), rules.parallelAt.end());
  Rules() = std::move(rules);
}
void ResetRewriteRules() { Rules() = {}; }

void RefreshEndStations() {
  RouteRecord& r = CurrentRoute();
  const int nov = std::clamp<int>(r.nov, 0, kMaxRouteRows);
  if (nov < 1) return;
  if (r.sscs > 0) {
    const LineCode line = r.v[1].line;
    if (auto p = TryCStoKm(line, r.sscs)) {
      r.ssl = static_cast<std::int16_t>(line);
      r.ssn = r.ssek = static_cast<std::int16_t>(p->operating);
      r.sskk = static_cast<std::int16_t>(p->converted != 0 ? p->converted : p->operating);
    }
  }
  if (r.dscs > 0) {
    const LineCode line = r.v[At(nov)].line;
    if (auto p = TryCStoKm(line, r.dscs)) {
      r.dsl = static_cast<std::int16_t>(line);
      r.dsn = r.dsek = static_cast<std::int16_t>(p->operating);
      r.dskk = static_cast<std::int16_t>(p->converted != 0 ? p->converted : p->operating);
    }
  }
}

void RebuildRouteFromSections() {
  RouteRecord& r = CurrentRoute();
  RowsFromSections(std::span<const SegmentEntry>(r.ls), Nols(r), std::span<RouteRow>(r.v), r.nov);
  RefreshEndStations();
  ExpandRouteSections();
}

// ---- Shinkansen and parallel conventional lines ---------------------------------

bool ChargedAsOwnLine(LineCode line, ConnectingStationCode from, ConnectingStationCode to) {
  const auto a = ConnectingStationPosition(line, from);
  const auto b = ConnectingStationPosition(line, to);
  if (!a || !b) return false;
  for (const TariffInForce::Stretch& s : ActiveTariff().separate)
    if (s.line == line && std::min(*a, *b) >= s.lo && std::max(*a, *b) <= s.hi) return true;
  return false;
}

void ShinkansenToParallel() {
  RouteRecord& r = CurrentRoute();
  const RewriteRules& rules = Rules();
  for (int i = 1; i <= Nols(r) && Sec(r, i).to >= 1; ++i) {
    const SegmentEntry s = Sec(r, i);
    // Most sections are on a line without rows; no row has a station outside the codes.
    if (s.line >= rules.parallelLine.size() || !rules.parallelLine[s.line] || !IsValidConnectingStationCode(s.from))
      continue;
    const std::uint32_t key = ParallelKeyOf(s.line, s.from);
    auto at = std::lower_bound(rules.parallelAt.begin(), rules.parallelAt.end(), RewriteRules::ParallelKey{key, 0});
    for (; at != rules.parallelAt.end() && at->key == key; ++at) {
      const ParallelRule& rule = rules.parallel[at->row];
      const bool twoSections = rule.m != 0;
      if (twoSections ? !(SameStations(s, rule.a, rule.m) || SameStations(s, rule.m, rule.b))
                      : !SameStations(s, rule.a, rule.b))
        continue;
      if (ChargedAsOwnLine(rule.shinkansen, rule.a, rule.b)) continue;
      // The sections being replaced and their direction (a -> b or not).
      bool ok = true;
      bool forward = s.from == rule.a;
      int count = 1;
      if (twoSections) {
        count = 2;
        ok = i + 1 <= Nols(r) && Sec(r, i + 1).line == rule.shinkansen;
        if (ok) {
          const SegmentEntry& t = Sec(r, i + 1);
          if (s.from == rule.a && s.to == rule.m && t.to == rule.b)
            forward = true;
          else if (s.from == rule.b && s.to == rule.m && t.to == rule.a)
            forward = false;
          else
            ok = false;
        }
      }
      if (ok && rule.conditional) ok = ParallelTestsPass(r, rule);
      if (ok) {
        const std::vector<SegmentEntry>& with = forward ? rule.sections : rule.sectionsReversed;
        if (ReplaceSections(i, count, with))
          i += static_cast<int>(with.size()) - 1;
        else
          ok = false;
      }
      if (rule.flag != 0 && (ok || rule.flagAlways)) SetSectionFlag(rule.flag);
      break;
    }
  }
  // Two sections of one line running in opposite directions (the route
  // reverses there), and the first such pair with the end sections measured
  // from the end stations, before the rebuild merges the two sections into
  // one shorter one. Along a run of joined sections of one line, a pair's
  // middle and far stations are the next pair's near and middle ones, so
  // each station's position is looked up once.
  int doubledBack = 0;
  bool reversal = false;
  const ConnectionLookup table;
  const auto position = [&table](LineCode line, ConnectingStationCode cs) {
    if (cs <= 0) return kNoPosition;
    const std::optional<KmPair> p = table.Find(line, cs);
    return p ? p->operating : kNoPosition;
  };
  KmTenths from = kNoPosition, m = kNoPosition, to = kNoPosition;
  bool joined = false;  // the pair before this one was looked at
  for (int i = 1; i < Nols(r); ++i) {
    const SegmentEntry& s = Sec(r, i);
    const SegmentEntry& t = Sec(r, i + 1);
    if (s.line != t.line || t.from != s.to || s.to <= 0) {
      joined = false;
      continue;
    }
    if (joined) {
      from = m;
      m = to;
    } else {
      from = position(s.line, s.from);
      m = position(s.line, s.to);
    }
    to = position(t.line, t.to);
    joined = true;
    if (m == kNoPosition) continue;
    if (from != kNoPosition && to != kNoPosition && from != m && to != m && (m > from) != (to > m)) reversal = true;
    if (doubledBack != 0) continue;
    // An end station that is not a connecting station is placed by its own position.
    const KmTenths a = s.from > 0 ? from : (s.line == r.ssl ? KmTenths{r.ssn} : kNoPosition);
    const KmTenths b = t.to > 0 ? to : (t.line == r.dsl ? KmTenths{r.dsn} : kNoPosition);
    if (a == kNoPosition || b == kNoPosition) continue;
    if ((m > a && b < m) || (m < a && b > m)) {
      int row = 1;
      for (int j = 2; j <= i; ++j)
        if (Sec(r, j).line != Sec(r, j - 1).line) ++row;
      doubledBack = row;
    }
  }
  if (reversal) ReversalFound() = true;
  DoubledBackSection() = doubledBack;
  RebuildRouteFromSections();  // always: the rebuild also normalises the entered rows
}

// ---- alternative paths -------------------------------------------------------------

bool Check_SD(LineCode line, ConnectingStationCode a, bool checkRoute, ConnectingStationCode b) {
  const RouteRecord& r = CurrentRoute();
  const int nols = Nols(r);
  std::vector<ConnectingStationCode> noted;
  if (checkRoute)
    for (int i = 1; i < nols; ++i) noted.push_back(Sec(r, i).to);
  const std::vector<ConnectingStationCode> between = StationsBetween(line, a, b);
  for (ConnectingStationCode c : between) {
    if (c == r.sscs || c == r.dscs) return false;
    if (checkRoute && std::find(noted.begin(), noted.end(), c) != noted.end()) return false;
  }
  if (between.empty() && checkRoute) {
    for (int i = 1; i <= nols; ++i) {
      const SegmentEntry& s = Sec(r, i);
      if (s.line != line || !SameStations(s, a, b)) continue;
      if ((i > 1 && i < nols) || (i == 1 && r.sscs > 0) || (i == nols && r.dscs > 0)) return false;
    }
  }
  if (r.ssl != line && r.dsl != line) return true;
  const auto pa = ConnectingStationPosition(line, a);
  const auto pb = ConnectingStationPosition(line, b);
  if (!pa || !pb) return false;  // the tables were checked when resolved
  const LineSpan span{line, false, std::min(*pa, *pb), std::max(*pa, *pb)};
  return !EndInside(r, span);
}

namespace {

// The first index where `path` lies in the section list, or 0.
int FindPath(const RouteRecord& r, const std::vector<SegmentEntry>& path) {
  const int nols = Nols(r);
  const int n = static_cast<int>(path.size());
  if (n == 0) return 0;
  for (int k = 1; k + n - 1 <= nols; ++k) {
    bool all = true;
    for (int j = 0; j < n && all; ++j) all = Sec(r, k + j) == path[At(j)];
    if (all) return k;
  }
  return 0;
}

}  // namespace

namespace {

// Whether section `i`, next to the path a 経路の特例 would charge, is the
// rule's excepted line (the 新幹線) running from the path's end toward the
// excepted station: then the journey rides beside the charged path and the
// path is charged as travelled. The section's far end may be the excepted
// station itself, a station short of it (東広島 on the way from 三原 to
// 広島) or one beyond it; an end station of the journey that is not a
// connecting station is placed by its own position. `after`: the section
// follows the path (its far end is its `to`), else it precedes it.
bool BesideChargedPath(const RouteRecord& r, const AlternativePath& rule, int i, bool after) {
  const SegmentEntry& s = Sec(r, i);
  if (s.line != rule.exceptLine) return false;
  const ConnectingStationCode farStation = after ? s.to : s.from;
  if (farStation == rule.exceptStation) return true;
  const ConnectingStationCode junction = after ? s.from : s.to;
  const auto at = ConnectingStationPosition(s.line, junction);
  const auto toward = ConnectingStationPosition(s.line, rule.exceptStation);
  std::optional<KmTenths> far;
  if (farStation >= 1) {
    far = ConnectingStationPosition(s.line, farStation);
  } else if (after && i == Nols(r) && r.dsl == s.line) {
    far = r.dsn;
  } else if (!after && i == 1 && r.ssl == s.line) {
    far = r.ssn;
  }
  if (!at || !toward || !far || *far == *at) return false;
  return (*far > *at) == (*toward > *at);
}

}  // namespace

void AlternativePaths() {
  RouteRecord& r = CurrentRoute();
  bool changed = false;
  // The lines the route runs on: a path whose first section is on none of
  // them cannot lie in it. Taken again after each replacement.
  std::array<bool, static_cast<std::size_t>(kMaxLine) + 1> onRoute{};
  auto takeLines = [&] {
    onRoute.fill(false);
    for (int i = 1; i <= Nols(r); ++i) onRoute[At(std::min<int>(Sec(r, i).line, kMaxLine))] = true;
  };
  takeLines();
  auto mayLie = [&](const std::vector<SegmentEntry>& path) {
    return !path.empty() && onRoute[At(std::min<int>(path.front().line, kMaxLine))];
  };
  for (const AlternativePath& rule : Rules().alternatives) {
    const int n = static_cast<int>(rule.p.size());
    bool reversed = false;
    int k = mayLie(rule.p) ? FindPath(r, rule.p) : 0;
    if (k == 0) {
      k = mayLie(rule.pReversed) ? FindPath(r, rule.pReversed) : 0;
      reversed = true;
    }
    if (k == 0) continue;
    if (rule.exceptLine != 0) {
      const int m = k + n - 1;
      if (!reversed && k > 1 && BesideChargedPath(r, rule, k - 1, false)) continue;
      if (reversed && m < Nols(r) && BesideChargedPath(r, rule, m + 1, true)) continue;
    }
    bool ok = true;
    for (const PathLeg& l : rule.pLegs) ok = Check_SD(l.line, l.from, false, l.to) && ok;
    for (const PathLeg& l : rule.qLegs) ok = Check_SD(l.line, l.from, true, l.to) && ok;
    if (!ok) continue;
    if (ReplaceSections(k, n, reversed ? rule.qReversed : rule.q)) {
      changed = true;
      takeLines();
      if (rule.flag != 0) SetSectionFlag(rule.flag);
    }
  }
  if (changed) RebuildRouteFromSections();
}

// ---- 東京大環状線 -----------------------------------------------------------------

bool TokyoGreatLoop() {
  RouteRecord& r = CurrentRoute();
  const LineArea& inner = Rules().innerTokyo;
  auto stretchInside = [&](LineCode line, ConnectingStationCode a, ConnectingStationCode b) {
    const auto pa = ConnectingStationPosition(line, a);
    const auto pb = ConnectingStationPosition(line, b);
    return pa && pb && inner.Covers(line, *pa, *pb);
  };
  auto sectionInside = [&](int i) { return stretchInside(Sec(r, i).line, Sec(r, i).from, Sec(r, i).to); };
  auto endInside = [&](LineCode line, KmTenths position, ConnectingStationCode cs, int section) {
    if (cs != 0) return sectionInside(section);
    const auto br = StationBrackets(line, position);
    return br && stretchInside(line, br->low, br->high);
  };

  bool ok = true;
  bool changed = false;
  const int nols = Nols(r);
  if (nols >= 1 && !endInside(r.ssl, r.ssn, r.sscs, 1) && !endInside(r.dsl, r.dsn, r.dscs, nols)) {
    // The runs of inside sections among the middle ones.
    int runs = 0, first = 0, last = 0;
    for (int i = 2; i <= nols - 1; ++i) {
      if (!sectionInside(i)) continue;
      if (i == 2 || !sectionInside(i - 1)) {
        ++runs;
        first = i;
      }
      last = i;
    }
    if (runs == 1) {
      const ConnectingStationCode entry = Sec(r, first).from;
      const ConnectingStationCode exit = Sec(r, last + 1).from;
      if (entry != exit) {
        const LoopPath* found = nullptr;
        bool turned = false;
        for (const LoopPath& p : Rules().loops) {
          if (p.entry == entry && p.exit == exit) {
            found = &p;
            break;
          }
          if (p.entry == exit && p.exit == entry) {
            found = &p;
            turned = true;
            break;
          }
        }
        if (found == nullptr) {
          std::fputs("東京大環状線処理エラー\n", stdout);
          std::fflush(stdout);
          ok = false;
        } else {
          std::vector<SegmentEntry> with(found->legs.begin(), found->legs.end());
          changed = ReplaceSections(first, last - first + 1, turned ? ReversedPath(with) : with);
        }
      }
    }
  }
  if (changed) RebuildRouteFromSections();
  return ok;
}

}  // namespace tavo

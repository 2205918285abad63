#include "engine/city_zones.h"

#include <algorithm>
#include <utility>

#include "data/context.h"
#include "engine/analyse.h"
#include "engine/fare_kind.h"
#include "engine/rewrite.h"
#include "engine/route_sections.h"

namespace tavo {

namespace {

CityZoneRules& Rules() {
  return Data().parts.Get<CityZoneRules>();
}

std::size_t At(int i) { return static_cast<std::size_t>(i); }

int Nols(const RouteRecord& r) { return std::clamp<int>(r.nols, 0, kMaxSections); }

const SegmentEntry& Sec(const RouteRecord& r, int i) { return r.ls[At(std::clamp(i, 0, kMaxSections))]; }

bool ValidZone(int z) { return z >= 1 && z <= kZoneCount; }

// A connecting station inside zone z (for 東京都区内 the 山手線内 stations
// count too).
bool InsideZone(ConnectingStationCode cs, int z) {
  const int zc = ZoneOfConnectingStation(cs);
  return zc == z || (z == kZoneTokyoWards && zc == kZoneYamanote);
}

// The zone an end belongs to, as the twice-entered test reads it.
bool MemberOf(int member, int z) { return member == z || (z == kZoneTokyoWards && member == kZoneYamanote); }

void CopyLines(std::array<StationLineEntry, kStationLines + 1>& sdt, const std::vector<StationLineEntry>& lines) {
  sdt.fill({});
  for (std::size_t k = 0; k < lines.size() && k < static_cast<std::size_t>(kStationLines); ++k) sdt[k + 1] = lines[k];
}

void SetEnd(RouteEnd side, const std::string& name, const std::string& reading, ConnectingStationCode cs,
            const std::vector<StationLineEntry>& lines) {
  RouteRecord& r = CurrentRoute();
  if (side == RouteEnd::kDeparture) {
    r.ssk = name;
    r.ssKana = reading;
    r.sscs = static_cast<std::int16_t>(cs);
    CopyLines(r.sdt[0], lines);
  } else {
    r.dsk = name;
    r.dsKana = reading;
    r.dscs = static_cast<std::int16_t>(cs);
    CopyLines(r.sdt[1], lines);
  }
}

// The number of times the route enters zone z (see CityZones).
int ZoneEntries(const RouteRecord& r, int z, bool departure, int otherMember) {
  const CityZoneRules& rules = Rules();
  bool inside = departure ? true : MemberOf(otherMember, z);
  int entries = inside ? 1 : 0;
  const int nols = Nols(r);
  for (int i = 1; i < nols; ++i) {
    const SegmentEntry& s = Sec(r, i);
    int zs = ZoneOfConnectingStation(s.to);
    if (zs == kZoneYamanote && z == kZoneTokyoWards) zs = kZoneTokyoWards;
    // The 山陽新幹線 新大阪–西明石 passes through 神戸市内 (新神戸) and
    // leaves it again: one entry, and outside at its end, so that coming
    // back into the zone afterwards counts as a second entry.
    if (z == kZoneKobe && s.line == rules.sanyoShinkansen && rules.sanyoShinkansen != 0 &&
        ((s.from == rules.shinOsaka && s.to == rules.nishiAkashi) ||
         (s.from == rules.nishiAkashi && s.to == rules.shinOsaka))) {
      if (!inside) ++entries;
      inside = false;
      continue;
    }
    if (zs == z && !inside) {
      inside = true;
      ++entries;
    } else if (zs != z && inside) {
      inside = false;
    }
  }
  if (departure) {
    if (!MemberOf(otherMember, z)) inside = false;
    if (!inside && MemberOf(otherMember, z)) ++entries;
  } else if (!inside) {
    ++entries;
  }
  return entries;
}

// Tries zone z at one end (the arrival with buffer 1, the departure with
// buffer 2); returns the zone applied: 0, z, 4 or 255.
std::uint8_t TryZone(RouteEnd side, int z, int buffer) {
  RouteRecord& r = CurrentRoute();
  if (!((ValidZone(z) && r.ek[0] > 1500) || (z == kZoneYamanote && r.ek[0] > 800))) return 0;
  // A zone without a boundary path that fits leaves the route as it is and
  // is measured so.
  ReversalFound() = false;
  ApplyZone(side, z);
  if (ReversalFound()) {
    LoadRouteBuffer(buffer);
    return kZoneRefused;
  }
  std::uint8_t applied = static_cast<std::uint8_t>(z);
  const std::int32_t km = CurrentRoute().ek[0];
  if ((z != kZoneYamanote && km < 2001) || (z == kZoneYamanote && km <= 1000)) {
    CityZoneState().kyushuKmAtZone =
        static_cast<std::int16_t>(std::clamp<std::int32_t>(CurrentRoute().kk[kCompanyKyushu], INT16_MIN, INT16_MAX));
    LoadRouteBuffer(buffer);
    applied = 0;
  } else if (z == kZoneYamanote && km > 2000) {
    LoadRouteBuffer(buffer);
    ApplyZone(side, kZoneTokyoWards);
    applied = kZoneTokyoWards;
  }
  return applied;
}

}  // namespace

CityZoneStateData& CityZoneState() {
  return Calc().parts.Get<CityZoneStateData>();
}

void ResetCityZoneState() { CityZoneState() = {}; }

const CityZoneRules& ResolvedCityZoneRules() { return Rules(); }
void SetCityZoneRules(CityZoneRules rules) {
  rules.zonesOfLine.assign(kLineTableSize, {});
  for (int z = 1; z <= kZoneCount; ++z) {
    for (const LineSpan& s : rules.zones[At(z)].members.spans) {
      if (s.line < 1 || s.line >= kLineTableSize) continue;
      std::vector<std::uint8_t>& zones = rules.zonesOfLine[static_cast<std::size_t>(s.line)];
      if (zones.empty() || zones.back() != z) zones.push_back(static_cast<std::uint8_t>(z));
    }
  }
  Rules() = std::move(rules);
}
void ResetCityZoneRules() { Rules() = {}; }

int ZoneOfStation(LineCode line, KmTenths p) {
  const CityZoneRules& rules = Rules();
  if (line < 1 || static_cast<std::size_t>(line) >= rules.zonesOfLine.size()) return 0;
  for (const std::uint8_t z : rules.zonesOfLine[static_cast<std::size_t>(line)])
    if (rules.zones[z].members.Contains(line, p)) return z;
  return 0;
}

int ZoneOfConnectingStation(ConnectingStationCode cs) {
  if (cs < 1 || cs > kMaxConnectingStation) return 0;
  return Rules().stationZone[At(cs)];
}

void ReanalyseRouteForZones() {
  AnalyseRoute();  // its verdict does not matter here
}

namespace {

struct ZoneReanalysisPart {
  std::function<void()> f = ReanalyseRouteForZones;
};

}  // namespace

std::function<void()>& ZoneReanalysis() { return Calc().parts.Get<ZoneReanalysisPart>().f; }

bool ApplyZone(RouteEnd side, int z) {
  if (!ValidZone(z)) return false;
  RouteRecord& r = CurrentRoute();
  const CityZoneRules& rules = Rules();
  const int nols = Nols(r);
  if (nols < 1) return false;

  // 1. Walk from the end inwards while inside the zone.
  int j = 0;
  ConnectingStationCode boundary = 0;
  if (side == RouteEnd::kDeparture) {
    j = 1;
    while (j <= nols && InsideZone(Sec(r, j).to, z)) ++j;
    if (j > nols) return false;
    if (Sec(r, j).to == 0) --j;
    if (j < 1) return false;
    boundary = Sec(r, j).to;
  } else {
    j = nols;
    while (j >= 1 && (InsideZone(Sec(r, j).from, z) || Sec(r, j).from == 0)) --j;
    if (j < 1) return false;
    boundary = Sec(r, j).from;
  }
  // 2. The boundary path.
  const ZoneBoundary* entry = nullptr;
  for (const ZoneBoundary& b : rules.boundaries) {
    if (b.zone != z || b.boundary != boundary) continue;
    if (b.lineCheck && b.lastLine != Sec(r, j).line) continue;
    // A path measured from a station other than the centre is the 新幹線's
    // of the days it is a line of its own for fares.
    if (b.centre != 0 && !std::all_of(b.sections.begin(), b.sections.end(), [](const SegmentEntry& s) {
          return ChargedAsOwnLine(s.line, s.from, s.to);
        }))
      continue;
    entry = &b;
    break;
  }
  if (entry == nullptr) return false;
  // 3. Replace the stretch inside the zone by the path from the centre.
  const int removed = side == RouteEnd::kDeparture ? j : nols - j + 1;
  if (nols - removed + static_cast<int>(entry->sections.size()) > kMaxSections) return false;
  if (side == RouteEnd::kDeparture) {
    for (int k = 0; k < removed; ++k) DeleteRouteSection(1);
    for (std::size_t k = 0; k < entry->sections.size(); ++k) {
      const SegmentEntry& s = entry->sections[k];
      InsertRouteSection(static_cast<int>(k) + 1, s.line, s.from, s.to);
    }
  } else {
    for (int k = 0; k < removed; ++k) DeleteRouteSection(j);
    for (auto it = entry->sections.rbegin(); it != entry->sections.rend(); ++it)
      InsertRouteSection(Nols(r) + 1, it->line, it->to, it->from);
  }
  // 4. The zone replaces the end station.
  const Zone& zone = rules.zones[At(z)];
  if (entry->centre != 0)
    SetEnd(side, zone.name, zone.reading, entry->centre, entry->centreLines);
  else
    SetEnd(side, zone.name, zone.reading, zone.centre, zone.lines);
  RowsFromSections(std::span<const SegmentEntry>(r.ls), Nols(r), std::span<RouteRow>(r.v), r.nov);
  RefreshEndStations();
  ExpandRouteSections();
  if (ZoneReanalysis()) ZoneReanalysis()();
  return true;
}

void ResetCityZones() {
  const RouteRecord& r = CurrentRoute();
  CityZoneStateData& st = CityZoneState();
  st.depZone = st.arrZone = 0;
  st.depMember = ZoneOfStation(r.ssl, r.ssn);
  st.arrMember = ZoneOfStation(r.dsl, r.dsn);
  if (st.depMember == 0) st.ssTaneki = false;
  if (st.arrMember == 0) st.dsTaneki = false;
  if (st.ssTaneki) st.depZone = kZoneRefused;
  if (st.dsTaneki) st.arrZone = kZoneRefused;
}

void CityZones() {
  CityZoneStateData& st = CityZoneState();
  const CityZoneRules& rules = Rules();
  SaveRouteBuffer(1);
  st.kyushuKmAtZone = 0;

  // 2. 新神戸 reached over the conventional line through 神戸 keeps its name
  // (only an end in 神戸市内 can be 新神戸, so the route is looked at only then).
  if (st.arrMember == kZoneKobe || st.depMember == kZoneKobe) {
    const RouteRecord& r = CurrentRoute();
    bool p = false, q = false;
    for (int i = 1; i <= Nols(r); ++i) {
      const SegmentEntry& s = Sec(r, i);
      if (rules.shinKobe != 0 && s.from == rules.shinKobe) p = true;
      const auto a = ConnectingStationPosition(s.line, s.from);
      const auto b = ConnectingStationPosition(s.line, s.to);
      if (a && b && rules.shinKobeConventional.Covers(s.line, *a, *b)) q = true;
    }
    if (st.arrMember == kZoneKobe && r.dsk == rules.shinKobeName && (st.depMember == kZoneKobe || p) && q)
      st.arrZone = kZoneRefused;
    if (st.depMember == kZoneKobe && r.ssk == rules.shinKobeName && (st.arrMember == kZoneKobe || p) && q)
      st.depZone = kZoneRefused;
  }

  // 3., 4. The arrival end.
  if (st.arrZone != kZoneRefused) {
    st.arrZone = TryZone(RouteEnd::kArrival, st.arrMember, 1);
    if (ValidZone(st.arrZone) && ZoneEntries(CurrentRoute(), st.arrZone, false, st.depMember) > 1) {
      st.arrZone = kZoneRefused;
      LoadRouteBuffer(1);
    }
  }
  // 5. The departure end.
  if (st.depZone != kZoneRefused) {
    SaveRouteBuffer(2);
    st.depZone = TryZone(RouteEnd::kDeparture, st.depMember, 2);
    if (ValidZone(st.depZone) && ZoneEntries(CurrentRoute(), st.depZone, true, st.arrMember) > 1) {
      st.depZone = kZoneRefused;
      LoadRouteBuffer(2);
    }
  }
}

void OsakaShinOsaka() {
  RouteRecord& r = CurrentRoute();
  const CityZoneRules& rules = Rules();
  CityZoneStateData& st = CityZoneState();
  if (rules.osaka == 0 || rules.shinOsaka == 0 || rules.himeji == 0) return;
  const int nols = Nols(r);

  // 1. The end at 大阪 or 新大阪.
  int e = 0;
  if (r.sscs == rules.osaka)
    e = 1;
  else if (r.sscs == rules.shinOsaka)
    e = 2;
  else if (r.dscs == rules.osaka)
    e = nols + 1;
  else if (r.dscs == rules.shinOsaka)
    e = nols;
  if (e == 0) return;
  // 2. Where the route passes 姫路.
  int f = 0;
  for (int i = 1; i <= nols && f == 0; ++i)
    if (Sec(r, i).from == rules.himeji && (i > 1 || r.sscs == rules.himeji)) f = i;
  if (f == 0 && r.dscs == rules.himeji) f = nols + 1;
  if (f == 0) return;
  // 3., 4. The side, unless its zone was applied or refused.
  RouteEnd side;
  if (e < f && f <= e + 6)
    side = RouteEnd::kDeparture;
  else if (f < e && e <= f + 6)
    side = RouteEnd::kArrival;
  else
    return;
  const std::uint8_t zone = side == RouteEnd::kDeparture ? st.depZone : st.arrZone;
  if (zone == kZoneOsaka || zone == kZoneRefused) return;

  const RouteRecord saved = r;
  const int nov = std::clamp<int>(r.nov, 0, kMaxRouteRows);
  // 5. From 大阪 over 新大阪 onto the Shinkansen: charged along the 東海道線
  // to 神戸.
  bool ok = true;
  if (side == RouteEnd::kDeparture && r.sscs == rules.osaka && nov >= 2 && r.v[1].line == rules.tokaido &&
      r.v[1].station == rules.shinOsaka && r.v[2].line == rules.sanyoShinkansen) {
    r.v[1].station = static_cast<std::int16_t>(rules.kobe);
    DeleteRouteRow(2);
    ok = static_cast<bool>(ExpandRouteSections());
  } else if (side == RouteEnd::kArrival && r.dscs == rules.osaka && nov >= 3 &&
             r.v[At(nov)].line == rules.tokaido && r.v[At(nov - 1)].station == rules.shinOsaka &&
             r.v[At(nov - 1)].line == rules.sanyoShinkansen) {
    DeleteRouteRow(nov - 1);
    r.v[At(r.nov - 1)].station = static_cast<std::int16_t>(rules.kobe);
    ok = static_cast<bool>(ExpandRouteSections());
  }
  // 6. From 新大阪 through 大阪: the 新大阪–大阪 section is not charged.
  auto isShinOsakaOsaka = [&](const SegmentEntry& s) {
    return s.line == rules.tokaido && ((s.from == rules.shinOsaka && s.to == rules.osaka) ||
                                       (s.from == rules.osaka && s.to == rules.shinOsaka));
  };
  if (ok && side == RouteEnd::kDeparture && r.sscs == rules.shinOsaka) {
    ok = Nols(r) >= 2 && isShinOsakaOsaka(Sec(r, 1)) && DeleteRouteSection(1);
  } else if (ok && side == RouteEnd::kArrival && r.dscs == rules.shinOsaka) {
    ok = Nols(r) >= 2 && isShinOsakaOsaka(Sec(r, Nols(r))) && DeleteRouteSection(Nols(r));
  }
  if (!ok) {
    r = saved;
    return;
  }
  // 7. The joint station replaces the end.
  const JointStation& joint = side == RouteEnd::kDeparture ? rules.jointDeparture : rules.jointArrival;
  SetEnd(side, joint.name, joint.reading, joint.station, joint.lines);
  RefreshEndStations();
  if (ZoneReanalysis()) ZoneReanalysis()();
}

KmTenths KitashinchiReduction(const RouteRecord& route) {
  const CityZoneRules& rules = Rules();
  if (rules.kitashinchiName.empty()) return 0;
  const int nols = Nols(route);
  if (route.ssk == rules.kitashinchiName && nols >= 2) {
    const SegmentEntry& s = Sec(route, 2);
    if ((rules.fukuchiyama != 0 && s.line == rules.fukuchiyama) ||
        (s.line == rules.tokaido && s.to == rules.kobe) ||
        (s.line == rules.tokaido && s.to == 0 && route.dsk != rules.tsukamotoName))
      return rules.kitashinchiReduction;
  }
  if (route.dsk == rules.kitashinchiName && nols >= 2) {
    const SegmentEntry& s = Sec(route, nols - 1);
    if ((rules.fukuchiyama != 0 && s.line == rules.fukuchiyama) || (s.line == rules.tokaido && s.from == rules.kobe))
      return rules.kitashinchiReduction;
  }
  return 0;
}

}  // namespace tavo

#include "engine/analyse.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>

#include "data/connection_tables.h"
#include "data/line_extras.h"
#include "data/station_master.h"
#include "engine/calc_fare.h"
#include "engine/fare_kind.h"
#include "engine/rewrite.h"
#include "engine/route_sections.h"

namespace tavo {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

int Rows(const RouteRecord& r) { return std::clamp<int>(r.nov, 0, kMaxRouteRows); }
int Sections(const RouteRecord& r) { return std::clamp<int>(r.nols, 0, kMaxSections); }

bool Contains(const std::vector<LineCode>& lines, LineCode line) {
  return line != 0 && std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool SamePair(ConnectingStationCode x, ConnectingStationCode y, ConnectingStationCode a, ConnectingStationCode b) {
  return (x == a && y == b) || (x == b && y == a);
}

bool SameSection(const SegmentEntry& s, const SegmentEntry& t) {
  return s.line == t.line && SamePair(s.from, s.to, t.from, t.to);
}

AnalysisVerdict RefusedAtRow(int k, std::string message) {
  return {kAnalysisRefusedAtCell, 2 * k - 1, std::move(message)};
}

// Whether the third-sector row k may be sold through with JR.
bool ThroughAccepted(const RouteRecord& r, int k, const ThroughLimit& limit) {
  const int nov = Rows(r);
  if (limit.never || k < 2 || k >= nov) return false;
  const ConnectingStationCode a = r.v[At(k - 1)].station;
  const ConnectingStationCode b = r.v[At(k)].station;
  const RouteRow& next = r.v[At(k + 1)];
  const RouteRow& previous = r.v[At(k - 1)];
  // The connecting station where the previous row was entered (the
  // departure's own for the first row).
  const ConnectingStationCode previousEntry = k - 1 > 1 ? r.v[At(k - 2)].station : r.sscs;
  if (!limit.onlySections.empty() &&
      std::none_of(limit.onlySections.begin(), limit.onlySections.end(),
                   [&](const auto& s) { return SamePair(a, b, s.first, s.second); }))
    return false;
  // The limits hold for the journey either way: a line that may not follow
  // the row may not come before it either.
  if (Contains(limit.notFollowedBy, next.line) || Contains(limit.notFollowedBy, previous.line)) return false;
  for (ConnectingStationCode c : limit.notAt)
    if (c == a || c == b) return false;
  for (const ThroughLimit::Continuation& c : limit.notContinuedBy) {
    if (!SamePair(a, b, c.a, c.b)) continue;
    if (next.line == c.nextLine && next.station == c.nextStation) return false;
    if (previous.line == c.nextLine && previousEntry == c.nextStation) return false;
  }
  for (const ThroughLimit::EndJoin& e : limit.endJoins) {
    if (a == e.station && !Contains(e.lines, r.ssl)) return false;
    if (b == e.station && !Contains(e.lines, r.dsl)) return false;
  }
  return true;
}

}  // namespace

std::string BrtWithOtherCompanyMessage(std::string_view lineName) {
  return "BRT線と「" + std::string(lineName) + "」線の双方を経路に含む乗車券は発売されません。";
}

bool IsJrLine(LineCode line) {
  return CompanyOfLine(line) != kCompanyThirdSector && ClassOfLine(line) != kLineClassThirdSector;
}

LineCode RowLineOf(const RouteRecord& r, int k) {
  const int nov = Rows(r);
  if (k < 1 || k > nov) return 0;
  if (k == 1) return r.ssl;
  if (k == nov) return r.dsl;
  return r.v[At(k)].line;
}

std::optional<RowStretch> RowStretchOf(const RouteRecord& r, int k) {
  const int nov = Rows(r);
  if (k < 1 || k > nov) return std::nullopt;
  if (nov == 1) return RowStretch{r.ssl, r.ssn, r.dsn};
  auto position = [](LineCode line, ConnectingStationCode cs) -> std::optional<KmTenths> {
    if (auto p = TryCStoKm(line, cs)) return p->operating;
    return std::nullopt;
  };
  if (k == 1) {
    const auto p = position(r.ssl, r.v[1].station);
    if (!p) return std::nullopt;
    return RowStretch{r.ssl, r.ssn, *p};
  }
  if (k == nov) {
    const auto p = position(r.dsl, r.v[At(nov - 1)].station);
    if (!p) return std::nullopt;
    return RowStretch{r.dsl, *p, r.dsn};
  }
  const LineCode line = r.v[At(k)].line;
  const auto a = position(line, r.v[At(k - 1)].station);
  const auto b = position(line, r.v[At(k)].station);
  if (!a || !b) return std::nullopt;
  return RowStretch{line, *a, *b};
}

RowBrt RowBrtPart(const RouteRecord& r, int k) {
  if (k < 1 || k > Rows(r)) return {};
  const LineCode line = r.v[At(k)].line;
  const auto s = RowStretchOf(r, k);
  if (ClassOfLine(line) == kLineClassBrt || CompanyOfLine(line) == kCompanyBrt)
    return {s ? std::abs(s->to - s->from) : 0, true, true, true};
  if (!s) return {};
  const KmTenths lo = std::min(s->from, s->to);
  const KmTenths hi = std::max(s->from, s->to);
  const bool up = s->from < s->to;
  RowBrt part;
  for (const OwnerStretch& o : OwnerStretches(line)) {
    if (o.company != kCompanyBrt) continue;
    const KmTenths olo = std::min(o.from, o.to);
    const KmTenths ohi = std::max(o.from, o.to);
    const KmTenths from = std::max(lo, olo);
    const KmTenths to = std::min(hi, ohi);
    if (from >= to) continue;
    part.km += to - from;
    // The first and the last bit of the row, in the order of travel.
    if (up ? (olo <= s->from && s->from < ohi) : (olo < s->from && s->from <= ohi)) part.leaves = true;
    if (up ? (olo < s->to && s->to <= ohi) : (olo <= s->to && s->to < ohi)) part.reaches = true;
  }
  part.whole = hi > lo && part.km >= hi - lo;
  return part;
}

bool RowOnBrt(const RouteRecord& r, int k) {
  const RowBrt part = RowBrtPart(r, k);
  return part.whole || part.km > 0;
}

namespace {

// The route as entered into an analysis, put back when the analysis
// refuses it: a record kept per calculation context (an analysis does not
// run inside another) rather than a copy made on the stack each time.
struct EnteredRoute {
  RouteRecord route;
};

}  // namespace

AnalysisVerdict AnalyseRoute() {
  RouteRecord& r = CurrentRoute();
  const RouteRecord& entered = Calc().parts.Get<EnteredRoute>().route;
  AssignRouteRecord(Calc().parts.Get<EnteredRoute>().route, r);
  auto dataRefusal = [&](std::string_view what) {
    std::cerr << "AnalyseRoute: " << what << "\n";
    AssignRouteRecord(r, entered);
    return AnalysisVerdict{kAnalysisRefused, 1, std::string(kRouteDataMessage), true};
  };
  if (r.nov < 1 || r.nov > kMaxRouteRows || r.nols < 1 || r.nols > kMaxSections)
    return dataRefusal("経路が区間に展開されていません (nov=" + std::to_string(r.nov) +
                       ", nols=" + std::to_string(r.nols) + ")");

  // The route as the tariff charges it.
  ShinkansenToParallel();
  if (const int row = DoubledBackSection(); row > 0) {
    AssignRouteRecord(r, entered);
    return RefusedAtRow(row, std::string(kOverlapMessagePrefix) + std::to_string(row) + " 行目付近)");
  }
  AlternativePaths();
  if (!TokyoGreatLoop()) return dataRefusal("東京大環状線の経路表に、この経路の入口と出口の組がありません");
  if (r.nols < 1 || r.nov < 1) return dataRefusal("書き換えた経路を区間に展開できません");

  const int nov = Rows(r);
  bool hasBrt = false;
  for (int k = 1; k <= nov && !hasBrt; ++k) hasBrt = RowOnBrt(r, k);

  if (!IsJrLine(r.ssl) || !IsJrLine(r.dsl))
    return {kAnalysisRefused, 1, std::string(kNotJrAtEndMessage)};

  // Other companies: at most one pass over them (consecutive rows of other
  // companies are one pass), and none at all together with the BRT.
  int passes = 0;  // 0 none yet, 1 on another company, 2 back on JR after it
  for (int k = 1; k <= nov; ++k) {
    const LineCode line = r.v[At(k)].line;
    if (IsJrLine(line)) {
      if (passes == 1) passes = 2;
      continue;
    }
    if (hasBrt) {
      const std::string& name = LineNames()[At(std::clamp<LineCode>(line, 0, kLastAliasLine))];
      return RefusedAtRow(k, BrtWithOtherCompanyMessage(name));
    }
    if (passes == 0)
      passes = 1;
    else if (passes > 1)
      return RefusedAtRow(k, std::string(kSecondCompanyMessage));
  }

  // The limits of through ticketing.
  for (int k = 1; k <= nov; ++k) {
    for (const ThroughLimit& limit : ResolvedAnalyseRules().throughLimits) {
      if (limit.line == r.v[At(k)].line && !ThroughAccepted(r, k, limit)) return RefusedAtRow(k, limit.message);
    }
  }

  // Kilometres per company.
  if (const DataStatus s = ComputeCompanyKm(); !s) return dataRefusal(s.text + " " + s.detail);
  ApplyBoundaryCorrections();
  ApplyKmCorrections();
  return {};
}

int CheckRouteOverlap() {
  const RouteRecord& r = CurrentRoute();
  const int nov = Rows(r);
  const int nols = Sections(r);
  int found = 0;

  // A connecting station entered twice.
  if (nov > 1) {
    std::array<bool, kStationTableSize> visited{};
    auto valid = [](int cs) { return cs >= 1 && cs <= kMaxConnectingStation; };
    if (valid(r.sscs)) visited[At(r.sscs)] = true;
    for (int i = 1; i <= nols - 1; ++i) {
      const int cs = r.ls[At(i)].to;
      if (!valid(cs)) continue;
      if (visited[At(cs)]) {
        found = i;
        break;
      }
      visited[At(cs)] = true;
    }
    // The arrival's connecting station may have been passed on the way: a
    // one-way ticket ends where its route meets itself (a 9-shaped route,
    // e.g. 東京 by the 東海道新幹線 to 熱海 and back on the 在来線 to
    // 小田原). Its reverse passes the departure again and is refused above.
  }

  // Two consecutive sections of one line in opposite directions: the route
  // doubles back along the line (also where a Shinkansen section has been
  // charged as its parallel line).
  if (found == 0) {
    // A code 0 is an end station: its own position on its end line.
    RecentPositions recent;
    auto position = [&](LineCode line, ConnectingStationCode cs, LineCode endLine, KmTenths end) -> KmTenths {
      if (cs == 0) return line == endLine ? end : kNoPosition;
      return recent(line, cs);
    };
    for (int i = 2; i <= nols && found == 0; ++i) {
      const SegmentEntry& a = r.ls[At(i - 1)];
      const SegmentEntry& b = r.ls[At(i)];
      if (a.line != b.line || a.line == 0) continue;
      const KmTenths a0 = position(a.line, a.from, r.ssl, r.ssn);
      const KmTenths a1 = position(a.line, a.to, r.dsl, r.dsn);
      const KmTenths b1 = position(b.line, b.to, r.dsl, r.dsn);
      if (a0 == kNoPosition || a1 == kNoPosition || b1 == kNoPosition) continue;
      const bool aUp = a1 > a0, aDown = a1 < a0;
      const bool bUp = b1 > a1, bDown = b1 < a1;
      if ((aUp && bDown) || (aDown && bUp)) found = i - 1;
    }
  }

  // A route that leaves its first line and comes back onto it over the
  // stretch it started on (a round trip to the departure's own connecting
  // station is not an overlap; a route of one row never is).
  if (found == 0 && nov > 1 && nols >= 1 && !(r.sscs == r.dscs && r.sscs != 0) && r.ssl == r.dsl) {
    const auto p1 = TryCStoKm(r.ssl, r.ls[1].to);
    const auto p2 = TryCStoKm(r.dsl, r.ls[At(nols)].from);
    if (p1 && p2) {
      const KmTenths a1 = std::min<KmTenths>(r.ssn, p1->operating), b1 = std::max<KmTenths>(r.ssn, p1->operating);
      const KmTenths a2 = std::min<KmTenths>(r.dsn, p2->operating), b2 = std::max<KmTenths>(r.dsn, p2->operating);
      if (a2 < b1 && a1 < b2) found = 1;
    }
  }

  // A Shinkansen section next to a conventional section that it runs
  // over again; a later match replaces an earlier one.
  if (found == 0) {
    for (int i = 1; i <= nols; ++i) {
      for (const ShinkansenOverlap& o : ResolvedAnalyseRules().overlaps) {
        if (!SameSection(r.ls[At(i)], o.shinkansen)) continue;
        auto alongside = [&](int e) {
          return std::any_of(o.alongside.begin(), o.alongside.end(),
                             [&](const SegmentEntry& s) { return SameSection(r.ls[At(e)], s); });
        };
        auto allowed = [&](int e) { return e >= 1 && e <= nols && Contains(o.allowedBeyond, r.ls[At(e)].line); };
        if (i - 1 >= 1 && alongside(i - 1) && !allowed(i - 2)) found = i - 1;
        if (i + 1 <= nols && alongside(i + 1) && !allowed(i + 2)) found = i;
      }
    }
  }

  if (found == 0) return 0;
  int row = 1;
  for (int j = 2; j <= found; ++j)
    if (r.ls[At(j)].line != r.ls[At(j - 1)].line) ++row;
  return row;
}

bool PassesItsDepartureAgain() {
  const RouteRecord& r = CurrentRoute();
  const int nols = Sections(r);
  if (r.sscs < 1 || r.sscs > kMaxConnectingStation) return false;
  for (int i = 1; i <= nols - 1; ++i)
    if (r.ls[At(i)].to == r.sscs) return true;
  return false;
}

void InsertHokkaidoLink() {
  const LinkLines& links = ResolvedAnalyseRules().links;
  if (links.hokkaidoLinks.empty() || links.hokkaidoLinks.front() == 0) return;
  const LineCode link = links.hokkaidoLinks.front();
  RouteRecord& r = CurrentRoute();
  if (r.ssl == link || r.dsl == link) return;
  const int nov = Rows(r);
  int h = 0, o = 0;
  for (int k = 1; k <= nov; ++k) {
    const LineCode line = r.v[At(k)].line;
    if (Contains(links.hokkaidoLinks, line)) return;
    const bool hokkaido = CompanyOfLine(line) == kCompanyHokkaido;
    if (hokkaido && h == 0) h = k;
    if (!hokkaido && o == 0 && !Contains(links.hokkaidoNotOther, line)) o = k;
  }
  if (h == 0 || o == 0) return;
  if (h == 1 && o > 1)
    InsertRouteRow(o, link, 0);
  else if (o == 1 && h > 1)
    InsertRouteRow(h, link, 0);
}

void InsertShikokuLinks() {
  const LinkLines& links = ResolvedAnalyseRules().links;
  if (links.honshuLink == 0 || links.bridge == 0 || links.shikokuLink == 0) return;
  RouteRecord& r = CurrentRoute();
  if (r.ssl == links.bridge || r.dsl == links.bridge) return;
  auto shikokuSide = [&](LineCode line) {
    return CompanyOfLine(line) == kCompanyShikoku || Contains(links.shikokuSide, line);
  };
  const int nov = Rows(r);
  int s = 0, n = 0;
  bool hasHonshuLink = false, hasBridge = false, hasShikokuLink = false;
  for (int k = 1; k <= nov; ++k) {
    const LineCode line = r.v[At(k)].line;
    if (shikokuSide(line)) {
      if (s == 0) s = k;
    } else if (n == 0) {
      n = k;
    }
    hasHonshuLink = hasHonshuLink || line == links.honshuLink;
    hasBridge = hasBridge || line == links.bridge;
    hasShikokuLink = hasShikokuLink || line == links.shikokuLink;
  }
  if (s == 1 && n > 1) {
    // Leaving Shikoku: 予讃線 to 宇多津, the bridge to 茶屋町, then 宇野線.
    if (!hasBridge) InsertRouteRow(n, links.bridge, links.honshuJunction);
    if (!hasHonshuLink) InsertRouteRow(n + 1, links.honshuLink, 0);
    if (!hasShikokuLink) InsertRouteRow(n, links.shikokuLink, links.shikokuJunction);
  } else if (n == 1 && s > 1) {
    // Entering Shikoku: 宇野線 to 茶屋町, the bridge to 宇多津, then 予讃線.
    if (!hasShikokuLink) InsertRouteRow(s, links.shikokuLink, 0);
    if (!hasBridge) {
      InsertRouteRow(s, links.bridge, links.shikokuJunction);
      ++s;
    }
    if (!hasHonshuLink) InsertRouteRow(s - 1, links.honshuLink, links.honshuJunction);
  }
}

}  // namespace tavo

// Fare assembly steps.
#include "engine/assembly.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

#include "data/connection_tables.h"
#include "data/line_extras.h"
#include "data/station_master.h"
#include "engine/analyse.h"
#include "engine/fare_lines.h"
#include "engine/route_fares.h"
#include "engine/rules_assembly.h"
#include "engine/rules_suburban.h"
#include "fare/fare_kind_util.h"
#include "fare/jr_fare.h"
#include "fare/tariff.h"

namespace tavo {

namespace {

std::size_t Rows(const RouteRecord& r) {
  return static_cast<std::size_t>(std::clamp<int>(r.nov, 0, kMaxRouteRows));
}
std::size_t Sections(const RouteRecord& r) {
  return static_cast<std::size_t>(std::clamp<int>(r.nols, 0, kMaxSections));
}

bool IsShinkansenLine(LineCode line) { return ClassOfLine(line) == kLineClassShinkansen; }

std::optional<KmTenths> PositionOn(LineCode line, ConnectingStationCode cs) {
  const std::optional<KmPair> p = TryCStoKm(line, cs);
  if (!p) return std::nullopt;
  return p->operating;
}

int Row(std::size_t k) { return static_cast<int>(k); }

// The route sets out from its departure station on the BRT, or arrives at
// its arrival station on it.
bool StartsOnBrt(const RouteRecord& r) { return Rows(r) >= 1 && RowBrtPart(r, 1).leaves; }
bool EndsOnBrt(const RouteRecord& r) { return Rows(r) >= 1 && RowBrtPart(r, Row(Rows(r))).reaches; }

bool SamePair(ConnectingStationCode x, ConnectingStationCode y, ConnectingStationCode a,
              ConnectingStationCode b) {
  return (x == a && y == b) || (x == b && y == a);
}

// Whether the stretch between two positions of a line lies on one
// stretch of the area.
bool StretchInArea(const BarrierFreeArea& area, LineCode line, KmTenths a, KmTenths b) {
  const KmTenths lo = std::min(a, b), hi = std::max(a, b);
  const DayNumber day = PricingDay();
  for (std::size_t i = 0; i < area.stretches.size(); ++i) {
    const LineSpan& s = area.stretches[i];
    if (area.InForce(i, day) && s.Contains(line, lo) && s.Contains(line, hi)) return true;
  }
  return false;
}

// The positions of the two ends of section i on its line. The end
// stations are not always connecting stations: their own positions on the
// first and last line.
std::optional<std::pair<KmTenths, KmTenths>> SectionEnds(const RouteRecord& r, std::size_t i) {
  const std::size_t n = Sections(r);
  const SegmentEntry& s = r.ls[i];
  const std::optional<KmTenths> a =
      i == 1 && s.line == r.ssl ? std::optional<KmTenths>(r.ssn) : PositionOn(s.line, s.from);
  const std::optional<KmTenths> b =
      i == n && s.line == r.dsl ? std::optional<KmTenths>(r.dsn) : PositionOn(s.line, s.to);
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

// Whether every section of the route lies in the area.
bool RouteInArea(const RouteRecord& r, const BarrierFreeArea& area) {
  const std::size_t n = Sections(r);
  if (n == 0) return false;
  for (std::size_t i = 1; i <= n; ++i) {
    const auto ends = SectionEnds(r, i);
    if (!ends || !StretchInArea(area, r.ls[i].line, ends->first, ends->second)) return false;
  }
  return true;
}

}  // namespace

CompanyShare ShareOfCompany(const RouteRecord& r, int company) {
  CompanyShare share;
  // By the rows as entered: a 新幹線 row counts for the 新幹線's owner even
  // where the fare is measured along the parallel line.
  for (std::size_t k = 1; k <= Rows(r); ++k) {
    const std::optional<RowStretch> t = RowStretchOf(r, Row(k));
    if (!t) continue;
    const LineCode line = t->line;
    const KmTenths lo = std::min(t->from, t->to), hi = std::max(t->from, t->to);
    for (const OwnerStretch& o : OwnerStretches(line)) {
      if (o.company != company) continue;
      const KmTenths from = std::max(lo, std::min(o.from, o.to));
      const KmTenths to = std::min(hi, std::max(o.from, o.to));
      if (from >= to) continue;
      KmTenths conv = to - from;
      const auto cf = TryStationPositions(line, from);
      const auto ct = TryStationPositions(line, to);
      if (cf && ct && cf->converted != 0 && ct->converted != 0) conv = std::abs(ct->converted - cf->converted);
      share.operating += to - from;
      share.fare += conv;
    }
  }
  return share;
}

namespace {

int IcAreaOfPoint(LineCode line, KmTenths p) {
  const AssemblyRules& rules = ResolvedAssemblyRules();
  if (line < 1 || static_cast<std::size_t>(line) >= rules.icStretchesOfLine.size()) return 0;
  for (const std::uint32_t i : rules.icStretchesOfLine[static_cast<std::size_t>(line)]) {
    const ResolvedIcStretch& s = rules.icStretches[i];
    if (s.stretch.Contains(line, p)) return s.area;
  }
  return 0;
}

// Route row k lies in one of the sections around the BRT that the through
// discount allows (end rows and middle rows have their own lists). A row
// on the BRT does: the railway of the two lines that the BRT continues
// (気仙沼線 前谷地–柳津, 大船渡線 一ノ関–気仙沼) is in both lists whole.
bool InBrtSections(const RouteRecord& r, std::size_t k, const std::vector<LineSpan>& sections) {
  if (RowOnBrt(r, Row(k))) return true;
  const std::optional<RowStretch> t = RowStretchOf(r, Row(k));
  if (!t) return false;
  for (const LineSpan& s : sections) {
    if (SpanContains(s, t->line, t->from, t->to)) return true;
  }
  return false;
}

bool ReductionApplies(const RouteRecord& r, const ResolvedThirdSectorReduction& red) {
  if (Rows(r) != 3) return false;
  const LineCode first = r.v[1].line;
  const LineCode last = r.v[3].line;
  if (first == red.endStretch.line && last == red.otherEndLine)
    return red.endStretch.Contains(first, r.ssn);
  if (last == red.endStretch.line && first == red.otherEndLine)
    return red.endStretch.Contains(last, r.dsn);
  return false;
}

double Km(KmTenths tenths) { return static_cast<double>(RoundUpKm(tenths)); }

// OwnTariffFareOfShare for a route: the company's share by its rows.
bool OwnTariffFare(const RouteRecord& r, datamixhoi& d, std::int32_t totalKm, std::int32_t builtIn,
                   std::int32_t& fare) {
  const TariffInForce& t = ActiveTariff();
  if (t.ownCompany <= 0 || t.ownCompany >= kCompanyCount) return false;
  return OwnTariffFareOfShare(ShareOfCompany(r, t.ownCompany), r.ek[0], d, totalKm, builtIn, fare);
}

}  // namespace

bool OwnTariffFareOfShare(const CompanyShare& own, KmTenths jrKm, datamixhoi& d, std::int32_t totalKm,
                          std::int32_t builtIn, std::int32_t& fare) {
  const TariffInForce& t = ActiveTariff();
  if (t.ownCompany <= 0 || t.ownCompany >= kCompanyCount) return false;
  if (own.operating <= 0) return false;
  const FareKindParts kind = DecodeFareKind(d.fareKind);
  if (kind.base < kFareBaseYamanote || kind.base > kFareBaseLocal) return false;
  const bool local = kind.base == kFareBaseLocal;
  // The JR kilometres leave out third-sector and BRT lines, priced apart.
  const bool whole = own.operating >= jrKm;
  std::optional<TariffBand> band;
  if (whole) {
    band = OwnTableBand(t, local ? TariffTable::kLocal : TariffTable::kTrunk, totalKm);
  } else if (builtIn >= 0) {
    band = OwnTableBand(t, local ? TariffTable::kLocalAddition : TariffTable::kTrunkAddition,
                        RoundUpKm(local ? own.operating : own.fare));
  }
  if (!band) return false;
  fare = (whole ? 0 : builtIn) + band->ticketYen / 10;
  d.ownTariff = whole ? 1 : 2;
  d.ownIcYen = whole ? band->icYen : 0;
  d.ownRowDerived = band->derived ? 1 : 0;
  d.ownRowSecondCandidate = band->altYen > 0 ? 1 : 0;
  return true;
}

namespace {

// The fare of a BRT journey of `km` (10-yen units): the 地方交通線 fare, from
// the own table of a tariff that prices the BRT by it, else the built-in one.
std::int32_t BrtFare(KmTenths km, datamixhoi& d) {
  const TariffInForce& t = ActiveTariff();
  if (t.brtByOwnLocal) {
    if (const std::optional<TariffBand> band = OwnTableBand(t, TariffTable::kLocal, RoundUpKm(km))) {
      d.brtByOwnTable = 1;
      if (band->derived) d.ownRowDerived = 1;
      if (band->altYen > 0) d.ownRowSecondCandidate = 1;
      return band->ticketYen / 10;
    }
  }
  return JRFare(kFareBaseLocal, km / 10.0);
}

}  // namespace

void BrtFares(const RouteRecord& r, datamixhoi& d) {
  const KmTenths brt = r.ek[kCompanyBrt];
  if (brt <= 0) return;
  const std::size_t nov = Rows(r);
  // The BRT at both ends with the railway between, the first row's BRT
  // not running on into the second row: each end is a BRT journey of its
  // own. The first is the BRT part of the first row, the second the rest.
  if (nov >= 3 && StartsOnBrt(r) && EndsOnBrt(r) && !RowOnBrt(r, 2)) {
    const KmTenths d1 = RowBrtPart(r, 1).km;
    const KmTenths d2 = brt - d1;
    if (d1 > 0 && d2 > 0) {
      d.brtFares[1] = BrtFare(d1, d);
      d.brtFares[2] = BrtFare(d2, d);
      d.brtFareCount = 2;
      return;
    }
  }
  d.brtFares[1] += BrtFare(brt, d);
  d.brtFareCount = 1;
}

bool BrtDiscountEligible(const RouteRecord& r, const datamixhoi& d) {
  const std::size_t nov = Rows(r);
  if (nov <= 1 || r.ek[kCompanyBrt] <= 0 || r.ek[0] <= 0 || d.brtFareCount <= 0) return false;
  // The BRT at exactly one end of the route.
  if (StartsOnBrt(r) == EndsOnBrt(r)) return false;
  const AssemblyRules& rules = ResolvedAssemblyRules();
  if (!InBrtSections(r, 1, rules.brtEndSections) || !InBrtSections(r, nov, rules.brtEndSections))
    return false;
  for (std::size_t k = 2; k < nov; ++k) {
    if (!InBrtSections(r, k, rules.brtMiddleSections)) return false;
  }
  return true;
}

void ThirdSectorFares(const RouteRecord& r, datamixhoi& d) {
  const AssemblyRules& rules = ResolvedAssemblyRules();
  const std::size_t nov = Rows(r);
  for (std::size_t k = 2; k < nov; ++k) {
    const LineCode line = r.v[k].line;
    const LineCode next = r.v[k + 1].line;
    // Through fares over two consecutive third-sector rows.
    bool throughPair = false;
    for (const ResolvedThirdSectorThrough& t : rules.thirdSectorThrough) {
      if (!((line == t.line1 && next == t.line2) || (line == t.line2 && next == t.line1))) continue;
      throughPair = true;
      if (SamePair(r.v[k - 1].station, r.v[k + 1].station, t.a, t.b)) {
        d.otherCompanyFare += t.fare;
        break;
      }
    }
    if (throughPair) continue;
    for (const ResolvedThirdSectorFare& t : rules.thirdSector) {
      if (t.line != line) continue;
      const bool anySection = t.a == 0 && t.b == 0;
      if (!anySection && !SamePair(r.v[k - 1].station, r.v[k].station, t.a, t.b)) continue;
      d.otherCompanyFare += t.fare;
      d.otherCompanyExtra += t.extra;
      std::int32_t reduction = 0;
      if (t.reducible && k == 2) {
        for (const ResolvedThirdSectorReduction& red : rules.thirdSectorReductions) {
          if (ReductionApplies(r, red)) {
            reduction = red.reduction;
            break;
          }
        }
      }
      if (reduction > 0) {
        d.otherCompanyFare -= reduction;
      } else {
        d.companySectionCount += t.sections;
      }
      break;
    }
  }
}

std::int32_t ComputeFixedAdditions(const RouteRecord& r, std::array<std::int16_t, 5>& additions) {
  additions = {};
  std::array<bool, 5> done{};
  std::int32_t sum = 0;
  const std::size_t nov = Rows(r);
  for (const ResolvedFixedAddition& a : ResolvedAssemblyRules().additions) {
    if (a.slot < 1 || a.slot > 4 || done[static_cast<std::size_t>(a.slot)]) continue;
    if (a.stretch.whole) continue;
    for (std::size_t k = 1; k <= nov; ++k) {
      // Most rows are on another line: their stations need not be placed.
      if (RowLineOf(r, Row(k)) != a.stretch.line) continue;
      const std::optional<RowStretch> t = RowStretchOf(r, Row(k));
      if (!t) continue;
      const KmTenths lo = std::min(t->from, t->to);
      const KmTenths hi = std::max(t->from, t->to);
      if (lo <= a.stretch.lo && a.stretch.hi <= hi && lo < hi) {
        additions[static_cast<std::size_t>(a.slot)] = static_cast<std::int16_t>(a.amount);
        done[static_cast<std::size_t>(a.slot)] = true;
        sum += a.amount;
        break;
      }
    }
  }
  return sum;
}

void FixedAdditions(const RouteRecord& r, datamixhoi& d) {
  d.jrFare += ComputeFixedAdditions(r, d.additions);
}

DataStatus RuleCaseTable(const RouteRecord& r, datamixhoi& d) {
  d.ruleFlags[0] = 0;
  const DataResult<RouteFareSearch> found = FindRouteFare(r);
  if (!found.ok()) return found.status;
  if (found.value.found) {
    d.jtFare = found.value.fare;
    d.ruleFlags[0] = 1;
  }
  return DataOk();
}

void MainFare(const RouteRecord& r, datamixhoi& d, std::int32_t total, std::int32_t hokkaido,
              const ZoneContext& z) {
  d.ruleFlags[1] = 0;
  if (d.ruleFlags[0]) return;
  const std::int32_t kind = d.fareKind;
  const std::int32_t ordinary =
      JRFare(kind, total, hokkaido, Km(r.kk[kCompanyShikoku]), Km(r.kk[kCompanyKyushu]),
             Km(r.ek[kCompanyShikoku]), Km(r.ek[kCompanyKyushu]));
  // A company's own tariff prices its journeys itself. A journey into
  // other companies priced with the company's addition keeps that fare:
  // the addition is for the kilometres of the route as travelled.
  std::int32_t own = 0;
  const bool byOwn = OwnTariffFare(r, d, total, ordinary, own);
  if (byOwn && d.ownTariff != 1) {
    d.jrFare += own;
    return;
  }
  const std::int32_t fare = byOwn ? own : ordinary;
  // The Rule 114 estimate at a fixed distance (10-yen units): from the own
  // table of a journey wholly on the company (nothing when the table has
  // no band there), else the built-in fare `builtIn` gives.
  std::optional<TariffBand> ownBand;
  auto estimate = [&](std::int32_t km, auto builtIn) -> std::optional<std::int32_t> {
    if (!byOwn) return builtIn();
    ownBand = OwnTableBand(ActiveTariff(),
                           DecodeFareKind(kind).base == kFareBaseLocal ? TariffTable::kLocal : TariffTable::kTrunk, km);
    if (!ownBand) return std::nullopt;
    return ownBand->ticketYen / 10;
  };
  auto take = [&](std::int32_t estimated) {
    d.jrFare += estimated;
    d.ruleFlags[1] = 1;
    if (ownBand) {
      d.ownIcYen = ownBand->icYen;
      d.ownRowDerived = ownBand->derived ? 1 : 0;
      d.ownRowSecondCandidate = ownBand->altYen > 0 ? 1 : 0;
    }
  };
  const bool candidate = (z.depZone == 0 && z.depMember != 0) || (z.arrZone == 0 && z.arrMember != 0);
  const KmTenths ttlkk = r.kk[0];
  if (candidate && (ttlkk > kRule114LongLimit ||
                    (ttlkk > kRule114KyushuLimit && z.kyushuKmAtZone < r.kk[kCompanyKyushu]))) {
    const double kyushu = ttlkk == r.kk[kCompanyKyushu] ? static_cast<double>(kRule114LongKm)
                                                         : Km(z.kyushuKmAtZone);
    const std::optional<std::int32_t> at200 = estimate(
        kRule114LongKm, [&] { return JRFare(kind, kRule114LongKm, hokkaido, 0.0, kyushu, 0.0, kyushu); });
    if (at200 && *at200 < fare)
      take(*at200);
    else
      d.jrFare += fare;
    return;
  }
  const bool oneYamanote = (z.depMember == z.yamanoteZone && z.arrMember == 0) ||
                           (z.arrMember == z.yamanoteZone && z.depMember == 0);
  if (candidate && ttlkk > kRule114ShortLimit && z.yamanoteZone != 0 && oneYamanote) {
    if (const std::optional<std::int32_t> at100 =
            estimate(kRule114ShortKm, [&] { return JRFare(kind, kRule114ShortKm); })) {
      take(*at100);
      return;
    }
  }
  d.jrFare += fare;
}

void RoundTripFlags(const RouteRecord& r, datamixhoi& d, const ZoneContext& z) {
  d.ruleFlags[4] = 1;
  if (r.dscs > 0) {
    for (std::size_t i = 2; i <= Sections(r); ++i) {
      if (r.ls[i].from == r.dscs) {
        d.ruleFlags[4] = 0;
        break;
      }
    }
  }
  const int y = z.yamanoteZone;
  const int w = z.tokyoWardsZone;
  const bool zonesSet = y != 0 && w != 0;
  if (r.ssk == r.dsk ||
      (zonesSet && ((z.depZone == w && z.arrZone == y) || (z.depZone == y && z.arrZone == w))) ||
      (z.depZone > 0 && z.depZone == z.arrMember) ||
      (zonesSet && z.depZone == w && z.arrMember == y) ||
      (z.arrZone > 0 && z.arrZone == z.depMember) ||
      (zonesSet && z.arrZone == w && z.depMember == y)) {
    d.ruleFlags[4] = 1;
  }
  // No round-trip ticket is sold under a tariff without them.
  if (!ActiveTariff().roundTrip) d.ruleFlags[4] = 0;
  const KmTenths km = r.ek[0] + r.ek[kCompanyBrt];
  d.ruleFlags[6] = km > kStudentDiscountKm ? 1 : 0;
  d.ruleFlags[5] = (km > kRoundTripDiscountKm && d.ruleFlags[4]) ? 1 : 0;
}

void AreaSurcharge(const RouteRecord& r, datamixhoi& d) {
  d.barrierFreeFee = 0;
  // The electric-train and Yamanote-zone tables are published with their
  // company's fee in them (JRFare adds it): no second fee.
  if (d.fareKind >= 0 && d.fareKind % 100 <= kFareBaseCityTrain) return;
  for (const BarrierFreeArea& area : ResolvedAssemblyRules().barrierFree) {
    if (!RouteInArea(r, area)) continue;
    d.barrierFreeFee = area.adult;
    d.jrFare += area.adult;
    return;
  }
}

namespace {

// The positions of a journey's ends (side 0 departure, 1 arrival) on the
// lines asked for: its own position on its end line, or the connecting
// station's. Each line is looked up once per journey.
class EndPositions {
 public:
  explicit EndPositions(const RouteRecord& r) : r_(r) {}

  std::optional<KmTenths> On(int side, LineCode line) {
    if (line < 0 || line > kMaxLine) return std::nullopt;
    const std::size_t at = static_cast<std::size_t>(side != 0) * (kMaxLine + 1) + static_cast<std::size_t>(line);
    // Only the lines asked for are marked and kept: the marks are a few
    // words to clear, the positions none.
    if (!asked_.test(at)) {
      asked_.set(at);
      known_[at] = Look(side, line);
    }
    if (known_[at] == kNotOnLine) return std::nullopt;
    return static_cast<KmTenths>(known_[at]);
  }

 private:
  static constexpr std::int32_t kNotOnLine = INT32_MIN;

  std::int32_t Look(int side, LineCode line) const {
    const LineCode endLine = side == 0 ? r_.ssl : r_.dsl;
    if (endLine == line) return side == 0 ? r_.ssn : r_.dsn;
    const ConnectingStationCode cs = side == 0 ? r_.sscs : r_.dscs;
    if (cs < 1) return kNotOnLine;
    if (const std::optional<KmPair> p = TryCStoKm(line, cs)) return p->operating;
    return kNotOnLine;
  }

  const RouteRecord& r_;
  std::bitset<2 * (kMaxLine + 1)> asked_;
  std::array<std::int32_t, 2 * (kMaxLine + 1)> known_;  // set where asked_ is
};

// The journey runs between the two ends of a special section whose fare
// is not in the data set (on a route of at most its rows), or between two
// stations inside such a section of one line.
bool InUnknownSpecialSection(const RouteRecord& r) {
  const int rows = static_cast<int>(Rows(r));
  if (rows < 1) return false;
  EndPositions ends(r);
  // An end that is not a connecting station lies on its own line only: a
  // section on neither of the departure's possible lines is passed over
  // without looking anything up.
  const auto mayLieOn = [&r](LineCode line) { return line == r.ssl || r.sscs >= 1; };
  for (const UnknownSpecialSection& u : UnknownSpecialSections()) {
    if (rows > u.maxRows) continue;
    if (!mayLieOn(u.lineA) && !mayLieOn(u.lineB)) continue;
    auto at = [&](int side, LineCode line, KmTenths p) { return ends.On(side, line) == p; };
    if ((at(0, u.lineA, u.positionA) && at(1, u.lineB, u.positionB)) ||
        (at(0, u.lineB, u.positionB) && at(1, u.lineA, u.positionA)))
      return true;
    if (u.lineA != u.lineB) continue;
    const KmTenths lo = std::min(u.positionA, u.positionB), hi = std::max(u.positionA, u.positionB);
    const std::optional<KmTenths> a = ends.On(0, u.lineA), b = ends.On(1, u.lineA);
    if (a && b && *a >= lo && *a <= hi && *b >= lo && *b <= hi) return true;
  }
  return false;
}

}  // namespace

DataStatus SpecialFares(const RouteRecord& r, datamixhoi& d) {
  const DataResult<SectionFareSearch> found = FindSectionFare(r);
  if (!found.ok()) return found.status;
  // A journey priced wholly by a company's own tariff takes the special
  // sections that tariff keeps, at its fares; an abolished one pays the
  // distance fare; a kept one without a known fare, or one of the data
  // set's sections the tariff does not list, pays the distance fare with a
  // note.
  if (d.ownTariff == 1) {
    const TariffPair* pair = nullptr;
    for (const TariffPair& p : ActiveTariff().pairs)
      if ((p.a == r.ssk && p.b == r.dsk) || (p.a == r.dsk && p.b == r.ssk)) pair = &p;
    const bool listedSection = found.value.found || InUnknownSpecialSection(r);
    d.specialFareUnknown = (pair && pair->kept && pair->ticketYen <= 0) || (!pair && listedSection) ? 1 : 0;
    if (pair && pair->kept && pair->ticketYen > 0 && pair->ticketYen / 10 < d.jrFare) {
      d.jrFare = pair->ticketYen / 10;
      d.ruleFlags[3] = 1;
      d.specialFareIc = pair->icYen;
      d.barrierFreeFee = 0;
    }
    return DataOk();
  }
  // A known special fare of the journey says all; otherwise a section
  // known by name only is noted (the fare stays the distance fare).
  d.specialFareUnknown = !found.value.found && InUnknownSpecialSection(r) ? 1 : 0;
  if (found.value.elsewhereFare > 0) d.specialFareElsewhere = found.value.elsewhereFare;
  if (found.value.found) {
    d.ruleFlags[3] = found.value.fare < d.jrFare ? 1 : 0;
    d.jrFare = std::min(found.value.fare, d.jrFare);
    if (d.ruleFlags[3]) {
      // The special fare holds any fee itself.
      d.specialFareIc = found.value.icYen;
      d.barrierFreeFee = 0;
    }
  }
  return DataOk();
}

std::optional<std::int32_t> OwnTableFare(const RouteRecord& r, KmTenths operatingKm, std::int32_t fareKind,
                                         std::int32_t wholeKm) {
  const TariffInForce& t = ActiveTariff();
  if (t.ownCompany <= 0 || t.ownCompany >= kCompanyCount || operatingKm <= 0) return std::nullopt;
  const FareKindParts kind = DecodeFareKind(fareKind);
  if (kind.base < kFareBaseYamanote || kind.base > kFareBaseLocal) return std::nullopt;
  if (ShareOfCompany(r, t.ownCompany).operating < operatingKm) return std::nullopt;
  const std::optional<TariffBand> band =
      OwnTableBand(t, kind.base == kFareBaseLocal ? TariffTable::kLocal : TariffTable::kTrunk, wholeKm);
  if (!band) return std::nullopt;
  return band->ticketYen / 10;
}

int IcArea(LineCode line, KmTenths p, ConnectingStationCode cs) {
  if (cs >= 1) {
    for (const ResolvedIcStation& s : ResolvedAssemblyRules().icStations) {
      if (s.station == cs) return s.area;
    }
  }
  if (const int a = IcAreaOfPoint(line, p)) return a;
  if (cs < 1) return 0;
  for (const JunctionEntry& j : LineJunctions(line)) {
    if (j.stationCode != cs) continue;
    if (const std::optional<KmTenths> q = PositionOn(j.otherLine, cs)) {
      if (const int a = IcAreaOfPoint(j.otherLine, *q)) return a;
    }
  }
  return 0;
}

DataStatus IcFare(const RouteRecord& r, datamixhoi& d, bool withinSection, int sectionNo) {
  d.icFare = 0;
  int a = IcArea(r.ssl, r.ssn, r.sscs);
  int b = IcArea(r.dsl, r.dsn, r.dscs);
  auto standalone = [](int area) {
    const IcAreaInfo* info = IcAreaByNumber(area);
    return info != nullptr && info->standalone;
  };
  if (standalone(a)) {
    const std::size_t n = Sections(r);
    // A Shinkansen section anywhere, the first included, rules the IC fare
    // out (the loop below would take the area up again after the first).
    if (n >= 1 && IsShinkansenLine(r.ls[1].line)) {
      a = 0;
      b = 0;
    }
    for (std::size_t i = 2; i <= n; ++i) {
      const SegmentEntry& s = r.ls[i];
      const std::optional<KmTenths> p = PositionOn(s.line, s.from);
      a = p ? IcArea(s.line, *p, s.from) : 0;
      if (a != b || IsShinkansenLine(s.line)) {
        a = 0;
        b = 0;
      }
    }
  }
  const SuburbanSectionInfo* section = SuburbanSectionByNumber(sectionNo);
  const bool sectionIc = withinSection && section != nullptr && section->icFare;
  if (!((sectionIc || standalone(a)) && a == b && a > 0)) return DataOk();
  // A special fare with an IC-card fare of its own.
  if (d.ruleFlags[3] && d.specialFareIc > 0) {
    d.icFare = d.specialFareIc;
    return DataOk();
  }
  // A company's own table gives its IC-card fare; a journey priced with a
  // company's addition has none known.
  if (d.ownTariff == 1 && !d.ruleFlags[3] && d.ownIcYen > 0) {
    d.icFare = d.ownIcYen + 10 * d.barrierFreeFee;
    return DataOk();
  }
  if (d.ownTariff != 0) return DataOk();
  const std::int32_t mode = d.ruleFlags[3] ? 9 : d.fareKind;
  const bool cityTrain = d.fareKind % 100 <= kFareBaseCityTrain;
  // In the Yamanote zone and the electric-train sections the paper fare
  // holds the barrier-free fee of the table's company, which is taken off
  // before the conversion and put back after it. A fee charged on top of
  // the table is taken off the same way.
  const std::int32_t fee = 10 * (cityTrain ? HeldBarrierFreeFee(d.fareKind) : d.barrierFreeFee);
  const std::int32_t paper = 10 * d.jrFare - fee;
  const std::optional<std::int32_t> net = TQ_ZeikomiToZeinuki(paper, mode);
  // A special fare whose IC-card fare is neither in the data nor
  // convertible has no IC-card fare line.
  if (!net && d.ruleFlags[3]) return DataOk();
  if (!net) {
    DataStatus s;
    s.ok = false;
    s.text = "IC運賃を求められません。";
    s.detail = "TQ_ZeikomiToZeinuki(" + std::to_string(paper) + ", " + std::to_string(mode) + ")";
    return s;
  }
  d.icFare = static_cast<std::int32_t>(WithTax(*net)) + fee;
  return DataOk();
}

}  // namespace tavo

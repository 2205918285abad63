#include "engine/calc_fare.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "data/types.h"
#include "engine/analyse.h"
#include "engine/assembly.h"
#include "engine/city_zones.h"
#include "engine/fare_kind.h"
#include "engine/fare_lines.h"
#include "engine/rules_assembly.h"
#include "engine/suburban.h"
#include "fare/fare_kind_util.h"
#include "fare/jr_fare.h"

namespace tavo {

namespace {

// Kilometres of a ticket that a day of validity covers beyond the first
// 100 km, and the distance that the first day covers alone.
constexpr std::int64_t kOneDayKm = 100;
constexpr std::int64_t kKmPerExtraDay = 200;

// Whole kilometres rounded up, for sums that may pass the 32-bit range.
std::int64_t WholeKm(std::int64_t tenths) { return tenths <= 0 ? 0 : (tenths + 9) / 10; }

CalcOutcome FareRefusal(std::string_view what) {
  std::cerr << "CalcFare: " << what << "\n";
  return {false, std::string(kFareDataMessage), 0};
}

std::string Detail(const DataStatus& s) { return s.text + (s.detail.empty() ? "" : " (" + s.detail + ")"); }

// The fare fixed for a one-row journey between two stations, or nothing.
std::optional<std::int32_t> StationPairFareOf(const RouteRecord& r) {
  if (r.nov != 1) return std::nullopt;
  for (const StationPairFare& p : ResolvedAnalyseRules().stationPairFares) {
    if (p.line == 0 || r.ssl != p.line) continue;
    if ((r.ssn == p.a && r.dsn == p.b) || (r.ssn == p.b && r.dsn == p.a)) return p.fare;
  }
  return std::nullopt;
}

}  // namespace

std::int16_t ValidityDays(const RouteRecord& r, bool withinOneSection) {
  if (withinOneSection) return 1;
  const std::int64_t k = WholeKm(static_cast<std::int64_t>(r.ek[0]) + r.ek[kCompanyBrt]) +
                         WholeKm(r.ek[kCompanyThirdSector]);
  if (k <= kOneDayKm) return 1;
  const std::int64_t days = (k - 1) / kKmPerExtraDay + 2;
  return static_cast<std::int16_t>(std::min<std::int64_t>(days, std::numeric_limits<std::int16_t>::max()));
}

namespace {

// The result as it stood before a calculation, put back when the
// calculation is refused: kept per calculation context (a calculation does
// not run inside another) rather than copied onto the stack each time.
struct ResultBefore {
  datamixhoi result;
};

}  // namespace

CalcOutcome CalcFare() {
  const RouteRecord& r = CurrentRoute();
  datamixhoi& d = CurrentResult();
  datamixhoi& before = Calc().parts.Get<ResultBefore>().result;
  AssignResult(before, d);
  const SuburbanStateData suburbanBefore = SuburbanState();
  auto refuse = [&](std::string_view what) {
    AssignResult(d, before);
    SuburbanState() = suburbanBefore;
    return FareRefusal(what);
  };

  // A new result.
  SuburbanState().shortestRouteOffered = false;
  ResetResult(d);

  // BRT and third-sector fares.
  if (r.ek[kCompanyBrt] > 0) BrtFares(r, d);
  const bool brtDiscount = BrtDiscountEligible(r, d);
  ThirdSectorFares(r, d);

  // The fare table.
  d.fareKind = FareTableKind();

  // The kilometres priced: fare-calculation kilometres on the trunk
  // table, operating kilometres otherwise.
  const bool onFareCalculationKm = d.fareKind % 100 == kFareBaseTrunk;
  const KmTenths total = (onFareCalculationKm ? r.kk[0] : r.ek[0]) - KitashinchiReduction(r);
  const KmTenths hokkaido = onFareCalculationKm ? r.kk[kCompanyHokkaido] : r.ek[kCompanyHokkaido];
  const std::int32_t totalKm = RoundUpKm(total);
  const std::int32_t hokkaidoKm = RoundUpKm(hokkaido);
  if (totalKm > 0 && JRFare(d.fareKind, totalKm) == kNoFare)
    return refuse("運賃表の種別 " + std::to_string(d.fareKind) + " で " + std::to_string(totalKm) +
                  " km の運賃がありません");

  // Fixed additions.
  FixedAdditions(r, d);

  // The city zones of both ends, for Rule 114.
  const CityZoneStateData& zones = CityZoneState();
  ZoneContext z;
  z.depZone = zones.depZone;
  z.arrZone = zones.arrZone;
  z.depMember = ZoneOfStation(r.ssl, r.ssn);
  z.arrMember = ZoneOfStation(r.dsl, r.dsn);
  z.kyushuKmAtZone = zones.kyushuKmAtZone;
  z.yamanoteZone = kZoneYamanote;
  z.tokyoWardsZone = kZoneTokyoWards;

  // Rule 114 by case table, or the main fare.
  if (const DataStatus s = RuleCaseTable(r, d); !s) return refuse(Detail(s));
  MainFare(r, d, totalKm, hokkaidoKm, z);

  // Inside one large-city suburban section.
  d.ruleFlags[2] = WithinOneSection() ? 1 : 0;
  const int sectionNo = d.ruleFlags[2] ? SuburbanSection(r.ssl, r.ssn) : 0;

  // Station pairs with a fare of their own.
  if (const auto fare = StationPairFareOf(r)) d.jrFare = *fare;

  // Round trip and student, the area addition, special fares.
  RoundTripFlags(r, d, z);
  AreaSurcharge(r, d);
  if (const DataStatus s = SpecialFares(r, d); !s) return refuse(Detail(s));

  // The case table's fare replaces everything; the BRT through
  // discount.
  if (d.ruleFlags[0]) d.jrFare = d.jtFare;
  if (brtDiscount) d.jrFare -= kBrtThroughDiscount;

  // IC fare and fare lines.
  if (const DataStatus s = IcFare(r, d, d.ruleFlags[2] != 0, sectionNo); !s) return refuse(Detail(s));
  if (!BuildFareLines(d)) return refuse("運賃表の行を作れません");

  // Validity.
  d.validityDays = ValidityDays(r, d.ruleFlags[2] != 0);
  return {};
}

CalcOutcome CalculateCompleteRoute() {
  EngineState& engine = Engine();
  const RouteRecord route = engine.route;
  const datamixhoi result = engine.result;
  const auto buffers = engine.buffers;
  const CityZoneStateData zones = CityZoneState();
  const SuburbanStateData suburban = SuburbanState();
  auto putBack = [&] {
    engine.route = route;
    engine.result = result;
    engine.buffers = buffers;
    CityZoneState() = zones;
    SuburbanState() = suburban;
  };

  // Analysis; then the later checks of route entry, the last refusal
  // that applies being the one shown.
  const AnalysisVerdict verdict = AnalyseRoute();
  if (verdict.dataFault) {
    putBack();
    return {false, verdict.message, 0};
  }
  CalcOutcome outcome;
  if (!verdict) outcome = {false, verdict.message, verdict.code == kAnalysisRefusedAtCell ? verdict.cell : 0};
  if (const int row = CheckRouteOverlap(); row > 0)
    outcome = {false, std::string(kOverlapMessagePrefix) + std::to_string(row) + " 行目付近)", 2 * row - 1};
  const RouteRecord& r = CurrentRoute();
  if (r.nov == 1 && r.ssk == r.dsk) outcome = {false, std::string(kNoJourneyMessage), 1};
  if (!outcome) return outcome;

  // City zones and 大阪・新大阪, then the fares.
  ResetCityZones();
  CityZones();
  OsakaShinOsaka();
  outcome = CalcFare();
  if (!outcome) putBack();
  return outcome;
}

}  // namespace tavo

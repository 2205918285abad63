// The steps of the fare assembly that are more than a table look-up, in
// the order in which the calculation runs them: BRT fares, the BRT
// through discount, third-sector fares (第三セクター連絡運賃), fixed additions
// (加算運賃), Rule 114 (規程114条) by case table and by estimate, special
// fares (特定運賃), round-trip and student flags, the 10-yen area addition
// and the IC-card fare.
//
// Every step reads a route record and writes a result record; amounts are
// in units of 10 yen unless marked yen, distances in tenths of a km.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "data/data_status.h"
#include "data/types.h"
#include "engine/records.h"

namespace tavo {

// Rule 114 (規程114条) thresholds, in tenths of a km, and the distances at
// which the fare is then taken, in whole km.
inline constexpr KmTenths kRule114LongLimit = 2200;    // over 220 km
inline constexpr KmTenths kRule114KyushuLimit = 2000;  // over 200 km
inline constexpr KmTenths kRule114ShortLimit = 1200;   // over 120 km
inline constexpr std::int32_t kRule114LongKm = 201;
inline constexpr std::int32_t kRule114ShortKm = 101;
// Round-trip discount (往復割引) over 600 km, student discount (学割) over
// 100 km, in tenths.
inline constexpr KmTenths kRoundTripDiscountKm = 6000;
inline constexpr KmTenths kStudentDiscountKm = 1000;

// The city zones at the two ends of a route, as the city-zone step left
// them: the zone applied at each end (0 none, 255 refused) and the zone
// each end station belongs to (0 none), with the ＪＲ九州 kilometres of a
// zone-measured route that was too short to keep.
struct ZoneContext {
  int depZone = 0;
  int arrZone = 0;
  int depMember = 0;
  int arrMember = 0;
  KmTenths kyushuKmAtZone = 0;
  // The zone numbers of the Yamanote zone (山手線内) and of the Tokyo wards
  // (東京都区内), which contains it.
  int yamanoteZone = 0;
  int tokyoWardsZone = 0;
};

// BRT kilometres (ek[8]) priced on the local-line table, as one fare or,
// when both ends are on BRT lines and the railway lies between, as two.
void BrtFares(const RouteRecord& route, datamixhoi& result);
// A route that joins a BRT line to the railway in the listed sections.
bool BrtDiscountEligible(const RouteRecord& route, const datamixhoi& result);
// The operating and fare-calculation kilometres of a route on the
// stretches a company owns (by the rows as entered).
struct CompanyShare {
  KmTenths operating = 0;
  KmTenths fare = 0;
};
CompanyShare ShareOfCompany(const RouteRecord& route, int company);
// The fare (10-yen units) of a journey under a tariff with a company's own
// tables, from the company's share of it and the journey's JR kilometres
// `jrKm`: wholly on the company, its own 幹線 or 地方交通線 table on
// `totalKm`; into other companies, the built-in fare of the whole journey
// (`builtIn`, with the other companies' additions) plus the company's
// addition for its kilometres (運賃計算キロ on the 幹線 addition, 営業キロ on
// the 地方交通線 one for a journey wholly on local lines). Sets the own-
// table fields of `result`. False when the tariff has no own tables, the
// journey does not touch the company or a table ends.
bool OwnTariffFareOfShare(const CompanyShare& own, KmTenths jrKm, datamixhoi& result, std::int32_t totalKm,
                          std::int32_t builtIn, std::int32_t& fare);

// Fares of third-sector companies on the middle rows of the route.
void ThirdSectorFares(const RouteRecord& route, datamixhoi& result);
// The fixed additions of a route into `additions` [1..4]; returns their sum.
std::int32_t ComputeFixedAdditions(const RouteRecord& route, std::array<std::int16_t, 5>& additions);
// The same into the result, each also added to jrFare.
void FixedAdditions(const RouteRecord& route, datamixhoi& result);
// Rule 114 by the case table (TAVO_JT.DAT): may set ruleFlags[0] and
// jtFare. An unreadable file is an error result.
DataStatus RuleCaseTable(const RouteRecord& route, datamixhoi& result);
// The main fare: the ordinary fare of the route or a Rule 114 estimate,
// added to jrFare (skipped when the case table decided). `total` and
// `hokkaido` are the whole kilometres of the fare-table kind.
void MainFare(const RouteRecord& route, datamixhoi& result, std::int32_t total,
              std::int32_t hokkaido, const ZoneContext& zones);
// ruleFlags[4] (round trip offered), [5] (round-trip discount), [6]
// (student discount).
void RoundTripFlags(const RouteRecord& route, datamixhoi& result, const ZoneContext& zones);
// The barrier-free fee of a route that lies wholly in one company's fee
// area (the data set's areas), unless its fare table already holds the fee;
// added to jrFare and kept in barrierFreeFee.
void AreaSurcharge(const RouteRecord& route, datamixhoi& result);
// Special fares between station pairs (TAVO_SF.DAT): may lower jrFare and
// set ruleFlags[3], or remember a fare of another route. An unreadable
// file is an error result.
DataStatus SpecialFares(const RouteRecord& route, datamixhoi& result);
// The IC-card fare (yen) of a route, given whether it lies inside one
// large-city suburban section and that section's number. A fare that
// cannot be converted is an error result (icFare 0).
DataStatus IcFare(const RouteRecord& route, datamixhoi& result, bool withinSection,
                  int sectionNo);

// The fare (10-yen units) of a journey along the route's rows on the own
// table of the tariff in force, when the tariff has own tables and the
// rows (`operatingKm` long) lie wholly on that company; `wholeKm` is the
// distance priced. Nothing otherwise.
std::optional<std::int32_t> OwnTableFare(const RouteRecord& route, KmTenths operatingKm, std::int32_t fareKind,
                                         std::int32_t wholeKm);

// Area tests of a point (line, operating position, its connecting-station
// code or 0).
int IcArea(LineCode line, KmTenths position, ConnectingStationCode cs);

}  // namespace tavo

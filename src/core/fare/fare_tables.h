// The JR base fare tables: every amount, rate, band and addition of the
// passenger tariff's distance fares, kept here as data and nowhere else.
// Fares are in units of 10 yen, tax included, unless a row says otherwise.
// These are the fares of the tariff era below. The published fares of the
// Tokyo and Osaka electric-train sections and of the Yamanote zone hold
// the barrier-free fee of their company's area; the figures here are
// without it, and the fee is added from the data set's fee areas (see
// BaseKindEntry::feeCompany).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "data/types.h"

namespace tavo::fare_tables {

// The period in which these tables are the tariff: from the ＪＲ西日本
// revision of 2025-04-01 (大阪環状線内 table merged into the 電車特定区間)
// to the day before the ＪＲ東日本 revision of 2026-03-14.
struct TariffEra {
  std::string_view name;
  std::string_view firstDay;  // ISO dates, both days included
  std::string_view lastDay;
};
inline constexpr TariffEra kTariffEra = {"JR旅客営業規則 運賃表", "2025-04-01", "2026-03-13"};

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// Fixed fares up to 10 km.

enum ShortFareColumn : int {
  kShortTokyoCity = 0,  // Yamanote zone and Tokyo electric-train section
  kShortOsakaCity = 1,  // Osaka Loop zone and Osaka electric-train section
  kShortTrunk = 2,
  kShortLocal = 3,
};

struct ShortFareRow {
  double upToKm;                     // row applies over the previous row up to this
  std::array<std::int32_t, 4> fare;  // by ShortFareColumn
};

inline constexpr auto kShortFares = std::to_array<ShortFareRow>({
    {3.0, {14, 14, 15, 15}},
    {6.0, {16, 17, 19, 19}},
    {10.0, {17, 19, 20, 21}},
});

// The distance up to which the fixed fares apply.
inline constexpr double kShortFareLimitKm = 10.0;

// ---------------------------------------------------------------------------
// Band kilometres: a distance is priced at a fixed point of its band.

struct BandWidthRow {
  double upToKm;  // distances over the previous row up to this
  int width;      // band width w in km
  int pricePoint; // m: offset of the priced point within the band
};

inline constexpr auto kBandWidths = std::to_array<BandWidthRow>({
    {50.0, 5, 3},
    {100.0, 10, 5},
    {300.0, 20, 10},
    {600.0, 20, 10},
    {kUnbounded, 40, 20},
});

// ---------------------------------------------------------------------------
// Rates over 10 km (units of 10 yen per km, before tax) and how the
// amount is rounded.

struct RateBand {
  double fromKm;        // the band covers distances over this
  double amountAtFrom;  // amount already reached at fromKm
  double rate;          // per km over fromKm
};

struct DistanceTable {
  std::array<RateBand, 3> bands;
  int bandCount;
  double lastKm;        // no fare is defined beyond this distance
  // Tax-included amount rounded up to 10 yen (Tokyo area) instead of to
  // the nearest 10 yen. No table that rounds up reaches past 600 km, where
  // the ordinary rounding holds.
  bool roundUpWithTax;
  // Distance up to which the amount is rounded to 10 yen; beyond it to
  // 100 yen.
  double tenYenRoundingUpToKm;
};

inline constexpr double kTenYenRoundingUpToKm = 100.0;

// Yamanote zone (幹線 rate, Tokyo rounding).
inline constexpr DistanceTable kYamanoteTable = {
    {{{0.0, 0.0, 1.325}, {}, {}}}, 1, 300.0, true, kTenYenRoundingUpToKm};
// Osaka Loop zone: the Yamanote-zone rate with ordinary rounding.
inline constexpr DistanceTable kOsakaLoopTable = {
    {{{0.0, 0.0, 1.325}, {}, {}}}, 1, 300.0, false, kTenYenRoundingUpToKm};
// Tokyo electric-train section.
inline constexpr DistanceTable kTokyoTrainTable = {
    {{{0.0, 0.0, 1.53}, {300.0, 459.0, 1.215}, {}}}, 2, 600.0, true,
    kTenYenRoundingUpToKm};
// Osaka electric-train section (the second rate also holds over 600 km).
inline constexpr DistanceTable kOsakaTrainTable = {
    {{{0.0, 0.0, 1.55}, {300.0, 465.0, 1.23}, {}}}, 2, kUnbounded, false,
    kTenYenRoundingUpToKm};
// Trunk lines (幹線).
inline constexpr DistanceTable kTrunkTable = {
    {{{0.0, 0.0, 1.62}, {300.0, 486.0, 1.285}, {600.0, 871.5, 0.705}}}, 3,
    kUnbounded, false, kTenYenRoundingUpToKm};

// Which tables price a base kind (1 Yamanote zone, 2 electric-train
// section, 3 trunk, 4 local) in the Tokyo or the Osaka area. `table` null:
// the local-line table below prices the distance over 10 km. `feeCompany`:
// the company (CompanyCode) whose barrier-free fee every fare of the table
// holds, 0 for none.
struct BaseKindEntry {
  std::int32_t base;
  bool osaka;
  ShortFareColumn shortColumn;
  const DistanceTable* table;
  int feeCompany;
};

inline constexpr auto kBaseKinds = std::to_array<BaseKindEntry>({
    {1, false, kShortTokyoCity, &kYamanoteTable, kCompanyEast},
    {1, true, kShortOsakaCity, &kOsakaLoopTable, kCompanyWest},
    {2, false, kShortTokyoCity, &kTokyoTrainTable, kCompanyEast},
    {2, true, kShortOsakaCity, &kOsakaTrainTable, kCompanyWest},
    {3, false, kShortTrunk, &kTrunkTable, 0},
    {3, true, kShortTrunk, &kTrunkTable, 0},
    {4, false, kShortLocal, nullptr, 0},
    {4, true, kShortLocal, nullptr, 0},
});

// ---------------------------------------------------------------------------
// Local lines (地方交通線) over 10 km, by whole kilometres k.

struct KmRangeFare {
  std::int32_t fromKm;
  std::int32_t toKm;
  std::int32_t fare;
};

// Bands whose fare is fixed outright.
inline constexpr auto kLocalFixedFares = std::to_array<KmRangeFare>({
    {11, 15, 24},
    {16, 20, 33},
    {92, 100, 188},
    {547, 582, 968},
    {729, 764, 1122},
});

// The last kilometre of a local band that is priced as the trunk fare of
// 1.1 x k - 1 km (so that it stays in the band below); every other k is
// priced as the trunk fare of 1.1 x k km.
inline constexpr auto kLocalBandEnds = std::to_array<std::int32_t>({
    23,  28,  32,  37,  41,  46,  55,  64,  73,  82,  91,  110, 128, 146,
    164, 182, 219, 237, 255, 273, 291, 310, 328, 346, 364, 382, 419, 437,
    455, 473, 491, 510, 528, 546, 619, 655, 691, 728, 837, 873});

inline constexpr double kLocalToTrunkFactor = 1.1;
inline constexpr double kLocalBandEndReductionKm = 1.0;

// ---------------------------------------------------------------------------
// Company additions.

// ＪＲ北海道: addition by the fare of the ＪＲ北海道 kilometres alone.
struct KeyRangeAddition {
  std::int32_t fromKey;
  std::int32_t toKey;
  std::int32_t addition;
};

inline constexpr auto kHokkaidoAdditions = std::to_array<KeyRangeAddition>({
    {15, 15, 6},     {19, 19, 8},     {20, 21, 11},   {24, 24, 12},
    {33, 33, 14},    {42, 42, 16},    {51, 51, 17},   {59, 59, 21},
    {68, 68, 24},    {77, 77, 27},    {86, 86, 35},   {99, 99, 39},
    {117, 117, 42},  {134, 134, 46},  {152, 152, 50}, {169, 169, 55},
    {188, 188, 60},  {198, 198, 55},  {231, 231, 77}, {264, 308, 88},
    {341, 341, 99},  {342, 30000, 110},
});

// ＪＲ九州 and ＪＲ四国: addition by whole kilometres on the company;
// nothing beyond the last row.
inline constexpr auto kKyushuAdditions = std::to_array<KmRangeFare>({
    {1, 6, 5},      {7, 10, 7},     {11, 15, 10},   {16, 20, 12},
    {21, 25, 14},   {26, 30, 15},   {31, 35, 17},   {36, 40, 19},
    {41, 45, 22},   {46, 50, 23},   {51, 60, 31},   {61, 70, 34},
    {71, 80, 39},   {81, 90, 41},   {91, 120, 44},  {121, 140, 55},
    {141, 180, 66}, {181, 220, 77}, {221, 260, 88}, {261, 280, 99},
    {281, 2000, 110},
});

inline constexpr auto kShikokuAdditions = std::to_array<KmRangeFare>({
    {1, 3, 4},      {4, 6, 5},      {7, 10, 8},     {11, 15, 9},
    {16, 20, 10},   {21, 25, 11},   {26, 30, 12},   {31, 35, 15},
    {36, 40, 17},   {41, 45, 21},   {46, 50, 22},   {51, 60, 25},
    {61, 70, 26},   {71, 80, 30},   {81, 90, 31},   {91, 100, 32},
    {101, 120, 33}, {121, 140, 44}, {141, 200, 55}, {201, 1000, 66},
});

// ＪＲ九州 own fares, replacing the whole fare of a journey wholly on the
// company. k5: whole kilometres on ＪＲ九州 as priced; k7: whole
// operating kilometres on ＪＲ九州.
enum class OperatingKmTest { kAny, kEquals, kBelow };

struct KyushuOwnFare {
  std::int32_t fromK5;
  std::int32_t toK5;
  OperatingKmTest test;
  std::int32_t k7;
  std::int32_t fare;
};

// Any journey wholly on ＪＲ九州.
inline constexpr auto kKyushuSingleFares = std::to_array<KyushuOwnFare>({
    {4, 4, OperatingKmTest::kEquals, 3, 21},
    {11, 11, OperatingKmTest::kEquals, 10, 32},
});

// Journeys wholly on ＪＲ九州 local lines of the island (applied after the
// rows above).
inline constexpr auto kKyushuIslandLocalFares = std::to_array<KyushuOwnFare>({
    {4, 4, OperatingKmTest::kEquals, 3, 21},
    {11, 11, OperatingKmTest::kAny, 0, 32},
    {16, 17, OperatingKmTest::kBelow, 16, 36},
    {21, 22, OperatingKmTest::kAny, 0, 47},
    {26, 26, OperatingKmTest::kEquals, 23, 58},
    {31, 31, OperatingKmTest::kEquals, 28, 70},
    {36, 36, OperatingKmTest::kEquals, 32, 84},
    {41, 41, OperatingKmTest::kEquals, 37, 94},
    {46, 46, OperatingKmTest::kEquals, 41, 107},
    {51, 51, OperatingKmTest::kEquals, 46, 117},
    {61, 61, OperatingKmTest::kEquals, 55, 138},
    {71, 71, OperatingKmTest::kEquals, 64, 161},
    {81, 81, OperatingKmTest::kEquals, 73, 173},
    {91, 91, OperatingKmTest::kEquals, 82, 195},
    {101, 101, OperatingKmTest::kEquals, 91, 213},
    {121, 121, OperatingKmTest::kAny, 0, 267},
    {141, 141, OperatingKmTest::kEquals, 128, 315},
    {161, 161, OperatingKmTest::kEquals, 146, 358},
    {181, 181, OperatingKmTest::kEquals, 164, 412},
});

// ---------------------------------------------------------------------------
// Tax-included paper fares (yen) back to their tax-exclusive amounts, for
// the IC-card fare. m is the fare-table kind mod 100, or 9 for a fare made
// cheaper by a special fare.

struct TaxPair {
  std::int32_t taxIncluded;
  std::int32_t taxExcluded;
};

// Special fares between station pairs.
inline constexpr auto kSpecialFareTaxPairs = std::to_array<TaxPair>({
    {220, 200}, {300, 267}, {310, 280}, {350, 315}, {400, 360}, {480, 430},
    {490, 439}, {570, 510}, {730, 660}, {820, 740}, {940, 850},
});
// Short distances in the Yamanote zone and electric-train sections (the
// paper fare without the barrier-free fee).
inline constexpr auto kCityShortTaxPairs = std::to_array<TaxPair>({
    {140, 124}, {160, 143}, {170, 153},
});
inline constexpr auto kTrunkShortTaxPairs = std::to_array<TaxPair>({
    {150, 134}, {190, 172}, {200, 181},
});
inline constexpr auto kLocalShortTaxPairs = std::to_array<TaxPair>({
    {150, 134}, {190, 172}, {210, 191},
});

// For m in fromM..toM and a fare up to maxFare the pairs alone decide (a
// fare that is not listed cannot be converted). Rows are tried in order.
struct TaxPairRule {
  std::int32_t fromM;
  std::int32_t toM;
  std::int32_t maxFare;
  std::span<const TaxPair> pairs;
};

inline constexpr auto kTaxPairRules = std::to_array<TaxPairRule>({
    {9, 9, std::numeric_limits<std::int32_t>::max(), kSpecialFareTaxPairs},
    {std::numeric_limits<std::int32_t>::min(), 2, 170, kCityShortTaxPairs},
    {3, 3, 200, kTrunkShortTaxPairs},
    {4, 4, 210, kLocalShortTaxPairs},
});

// Other fares: x = (fare + 0.99) / 1.1 / 10, then truncated or rounded to
// the nearest whole number, times 10. Any m not listed cannot be converted.
struct TaxFormulaRule {
  std::int32_t m;
  bool roundToNearest;
};

inline constexpr auto kTaxFormulaRules = std::to_array<TaxFormulaRule>({
    {1, false}, {2, false}, {3, true}, {4, true},
});

}  // namespace tavo::fare_tables

/*
 * Computes a JR fare from kilometre figures. Static assertions first check that the fare tables
 * have the shapes the lookups rely on. JRFare decodes the kind, finds its base-kind entry and
 * prices the distance through BaseFare and TableFare: short-distance rows, a local-line distance
 * converted to trunk kilometres, or a rate-band table. BaseFare adds the company fee read from
 * ActiveTariff. JRFare then adds the Hokkaido, Kyushu and Shikoku amounts and may substitute
 * Kyushu's own fares.
 */
#include "fare/jr_fare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "fare/fare_kind_util.h"
#include "fare/fare_tables.h"
#include "fare/tariff.h"

namespace tavo {

namespace {

namespace ft = fare_tables;

// ---------------------------------------------------------------------------
// Table checks made when the program is compiled.

template <typename Rows>
constexpr bool RangesAscend(const Rows& rows) {
  // Each range must be non-empty and start after the previous one ends, so no two rows overlap and
  // a first-match lookup finds the only matching row.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].fromKm > rows[i].toKm) return false;
    if (i > 0 && rows[i].fromKm <= rows[i - 1].toKm) return false;
  }
  return true;
}

template <typename Rows>
constexpr bool RangesContiguousFrom1(const Rows& rows) {
  // Rows 1..3 then 4..10 pass, but a gap such as 4..10 then 12..20 fails, so KmAddition finds a
  // row for every whole km from 1 to the last toKm.
  if (rows.empty() || rows[0].fromKm != 1) return false;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].fromKm != rows[i - 1].toKm + 1) return false;
  }
  return RangesAscend(rows);
}

constexpr bool HokkaidoKeysAscend() {
  const auto& rows = ft::kHokkaidoAdditions;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].fromKey > rows[i].toKey) return false;
    if (i > 0 && rows[i].fromKey <= rows[i - 1].toKey) return false;
  }
  return true;
}

constexpr bool BandEndsAscend() {
  const auto& ends = ft::kLocalBandEnds;
  for (std::size_t i = 1; i < ends.size(); ++i) {
    if (ends[i] <= ends[i - 1]) return false;
  }
  return true;
}

// LocalFare returns a fixed fare before it looks at band ends, so a band end inside a fixed range
// could never receive its reduction.
constexpr bool BandEndsOutsideFixedFares() {
  for (std::int32_t k : ft::kLocalBandEnds) {
    for (const auto& r : ft::kLocalFixedFares) {
      if (k >= r.fromKm && k <= r.toKm) return false;
    }
  }
  return true;
}

// Keeps the amount continuous across bands: with a previous band from 0 at amount 0 and rate 16.2,
// a band from 300 km must start at 4860 (within 1e-9).
constexpr bool DistanceTableSound(const ft::DistanceTable& t) {
  if (t.bandCount < 1 || t.bandCount > static_cast<int>(t.bands.size())) return false;
  if (t.bands[0].fromKm != 0.0 || t.bands[0].amountAtFrom != 0.0) return false;
  for (int i = 1; i < t.bandCount; ++i) {
    const auto& prev = t.bands[static_cast<std::size_t>(i - 1)];
    const auto& band = t.bands[static_cast<std::size_t>(i)];
    if (band.fromKm <= prev.fromKm) return false;
    // The amount at the start of a band continues the band below.
    const double reached = prev.amountAtFrom + (band.fromKm - prev.fromKm) * prev.rate;
    const double diff = reached - band.amountAtFrom;
    if (diff > 1e-9 || diff < -1e-9) return false;
  }
  return true;
}

static_assert(RangesAscend(ft::kLocalFixedFares));
static_assert(BandEndsAscend());
static_assert(BandEndsOutsideFixedFares());
static_assert(HokkaidoKeysAscend());
static_assert(RangesContiguousFrom1(ft::kKyushuAdditions));
static_assert(RangesContiguousFrom1(ft::kShikokuAdditions));
static_assert(DistanceTableSound(ft::kYamanoteTable));
static_assert(DistanceTableSound(ft::kOsakaLoopTable));
static_assert(DistanceTableSound(ft::kTokyoTrainTable));
static_assert(DistanceTableSound(ft::kOsakaTrainTable));
static_assert(DistanceTableSound(ft::kTrunkTable));
// With the last row ending exactly at the limit, TableFare's short-distance loop finds a row for
// every km up to that limit.
static_assert(ft::kShortFares.back().upToKm == ft::kShortFareLimitKm);

// ---------------------------------------------------------------------------

// A whole number held in a double to int32, saturating (and 0 for NaN).
std::int32_t ToInt32(double v) {
  // Converting NaN or an out-of-range double to an integer is undefined behaviour, so those values
  // are clamped first.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(v);
}

const ft::BaseKindEntry* FindBaseKind(std::int32_t base, bool osaka) {
  for (const auto& e : ft::kBaseKinds) {
    if (e.base == base && e.osaka == osaka) return &e;
  }
  return nullptr;
}

// Returns the first row whose upToKm reaches km; a distance past every row uses the widest, last
// row.
const ft::BandWidthRow& BandWidthFor(double km) {
  for (const auto& row : ft::kBandWidths) {
    if (km <= row.upToKm) return row;
  }
  return ft::kBandWidths.back();
}

std::int32_t DistanceFare(const ft::DistanceTable& t, double km) {
  // The negated test also rejects NaN.
  if (!(km <= t.lastKm)) return kNoFare;
  const ft::BandWidthRow& width = BandWidthFor(km);
  const double bandKm = BandKm(width.width, km);
  std::size_t bi = 0;
  // bi ends at the last band whose start lies strictly below km, so a km exactly at a band start
  // is priced in the band below.
  for (std::size_t i = 1; i < static_cast<std::size_t>(t.bandCount) && i < t.bands.size(); ++i) {
    if (km > t.bands[i].fromKm) bi = i;
  }
  const ft::RateBand& band = t.bands[bi];
  const double amount = band.amountAtFrom + (bandKm - band.fromKm) * band.rate;
  // Up to tenYenRoundingUpToKm the amount is rounded up to 10 yen; beyond it, to the nearest 100
  // yen.
  const int unit = km <= t.tenYenRoundingUpToKm ? 1 : 10;
  return FareRound(unit, t.roundUpWithTax, amount);
}

// Declared ahead of its definition because LocalFare prices through the trunk entry's BaseFare.
std::int32_t BaseFare(const ft::BaseKindEntry& kind, double km);

std::int32_t LocalFare(double km) {
  // Fixed fares take precedence; any other whole km is scaled to trunk km, and listed band ends
  // are shortened by a set reduction.
  const std::int32_t k = KmCeiling(km);
  for (const auto& r : ft::kLocalFixedFares) {
    if (k >= r.fromKm && k <= r.toKm) return r.fare;
  }
  double trunkKm = ft::kLocalToTrunkFactor * static_cast<double>(k);
  if (std::find(ft::kLocalBandEnds.begin(), ft::kLocalBandEnds.end(), k) !=
      ft::kLocalBandEnds.end()) {
    trunkKm -= ft::kLocalBandEndReductionKm;
  }
  const ft::BaseKindEntry* trunk = FindBaseKind(kFareBaseTrunk, false);
  return trunk ? BaseFare(*trunk, trunkKm) : kNoFare;
}

// The fare of the base table alone, without the barrier-free fee.
std::int32_t TableFare(const ft::BaseKindEntry& kind, double km) {
  // Short rows win over any table, and shortColumn selects the kind's column.
  if (km <= ft::kShortFareLimitKm) {
    for (const auto& row : ft::kShortFares) {
      if (km <= row.upToKm) return row.fare[static_cast<std::size_t>(kind.shortColumn)];
    }
  }
  if (kind.table == nullptr) return LocalFare(km);
  return DistanceFare(*kind.table, km);
}

// The fare of the base table with the fee it holds, without any company
// addition.
std::int32_t BaseFare(const ft::BaseKindEntry& kind, double km) {
  if (!(km <= kMaxFareKm)) return kNoFare;  // also a distance that is not a number
  if (km <= 0.0) return 0;
  const std::int32_t fare = TableFare(kind, km);
  // No fee is added to zero or kNoFare, or when feeCompany is outside 1..kCompanyCount-1.
  if (fare <= 0 || kind.feeCompany <= 0 || kind.feeCompany >= kCompanyCount) return fare;
  return fare + ActiveTariff().cityTableFee[static_cast<std::size_t>(kind.feeCompany)];
}

template <typename Rows>
std::int32_t KmAddition(const Rows& rows, std::int32_t k) {
  for (const auto& r : rows) {
    if (k >= r.fromKm && k <= r.toKm) return r.fare;
  }
  return 0;
}

// The own fare that replaces `fare`, or `fare` when no row matches.
template <typename Rows>
std::int32_t KyushuOwnFare(const Rows& rows, std::int32_t k5, std::int32_t k7,
                           std::int32_t fare) {
  // The first row whose k5 range and operating-km test both pass wins, so row order matters.
  for (const auto& r : rows) {
    if (k5 < r.fromK5 || k5 > r.toK5) continue;
    switch (r.test) {
      case ft::OperatingKmTest::kAny:
        return r.fare;
      case ft::OperatingKmTest::kEquals:
        if (k7 == r.k7) return r.fare;
        break;
      case ft::OperatingKmTest::kBelow:
        if (k7 < r.k7) return r.fare;
        break;
    }
  }
  return fare;
}

// The key is the base fare of the Hokkaido kilometres alone, using the same base table without the
// Osaka variant.
std::int32_t HokkaidoAddition(std::int32_t base, double hokkaidoKm) {
  const ft::BaseKindEntry* kind = FindBaseKind(base, false);
  const std::int32_t key = kind ? BaseFare(*kind, hokkaidoKm) : kNoFare;
  for (const auto& r : ft::kHokkaidoAdditions) {
    if (key >= r.fromKey && key <= r.toKey) return r.addition;
  }
  // An unmatched key, including kNoFare, adds nothing after this line is logged.
  std::fprintf(stderr, "JRFare: Exception \"N\" occured. jrn = %e, a = %6d\n", hokkaidoKm,
               static_cast<int>(key));
  std::fflush(stderr);
  return 0;
}

}  // namespace

std::int32_t HeldBarrierFreeFee(std::int32_t fareKind) {
  const FareKindParts kind = DecodeFareKind(fareKind);
  const ft::BaseKindEntry* table = FindBaseKind(kind.base, kind.osaka);
  if (table == nullptr || table->feeCompany <= 0 || table->feeCompany >= kCompanyCount) return 0;
  return ActiveTariff().cityTableFee[static_cast<std::size_t>(table->feeCompany)];
}

double BandKm(int w, double km) {
  for (const auto& row : ft::kBandWidths) {
    if (row.width == w) {
      // For w = 5: km 12 gives 5·trunc(11.9/5)=10 plus the price point 3, so 13; km 15 also gives
      // 13; km 16 gives 18. The −0.1 keeps a band's upper end inside it.
      return static_cast<double>(w) * std::trunc((km - 0.1) / static_cast<double>(w)) +
             static_cast<double>(row.pricePoint);
    }
  }
  return km;
}

std::int32_t FareRound(int unit, bool up, double amount) {
  double e;
  if (unit == 10) {
    // The ±0.001 offsets absorb floating error. With unit 1, an amount of 210.6 gives 211 and
    // 210.0 stays 210. The 1.1 tax turns 211 into 232.1, which gives 233 when rounding up and 232
    // otherwise.
    e = 10.0 * std::round(amount / 10.0 + 0.001);
  } else {
    e = std::trunc(amount - 0.001) + 1.0;
  }
  const double d = e * 1.1;
  const double r = up ? std::trunc(d - 0.099) + 1.0 : std::round(d + 0.001);
  return ToInt32(r);
}

std::int32_t KmCeiling(double x) {
  if (!(x > 0.0)) return 0;
  // 12.3 km gives trunc(12.25)+1 = 13; 12.0 km gives trunc(11.95)+1 = 12.
  return ToInt32(std::trunc(x - 0.05) + 1.0);
}

std::int32_t JRFare(std::int32_t fareKind, double km, double hokkaidoKm, double shikokuKm,
                    double kyushuKm, double shikokuOperatingKm, double kyushuOperatingKm) {
  if (std::isnan(km)) return kNoFare;
  if (km <= 0.0) return 0;

  const FareKindParts kind = DecodeFareKind(fareKind);
  // The local-line kind prices its Shikoku and Kyushu additions on operating kilometres.
  if (kind.base == kFareBaseLocal) {
    shikokuKm = shikokuOperatingKm;
    kyushuKm = kyushuOperatingKm;
  }
  const ft::BaseKindEntry* table = FindBaseKind(kind.base, kind.osaka);
  if (table == nullptr) return kNoFare;

  std::int32_t fare = BaseFare(*table, km);
  // A negative result is kNoFare and is returned without any additions.
  if (fare < 0) return fare;

  if (hokkaidoKm > 0.0) fare += HokkaidoAddition(kind.base, hokkaidoKm);

  if (kyushuKm > 0.0) {
    const std::int32_t k5 = KmCeiling(kyushuKm);
    const std::int32_t k7 = KmCeiling(kyushuOperatingKm);
    fare += KmAddition(ft::kKyushuAdditions, k5);
    // A matching own fare replaces the summed fare, including the Kyushu addition. For
    // island-local kinds a second table may replace it again, so the later table wins.
    if (kind.single) fare = KyushuOwnFare(ft::kKyushuSingleFares, k5, k7, fare);
    if (kind.single && kind.islandLocal) {
      fare = KyushuOwnFare(ft::kKyushuIslandLocalFares, k5, k7, fare);
    }
  }

  if (shikokuKm > 0.0) fare += KmAddition(ft::kShikokuAdditions, KmCeiling(shikokuKm));

  return fare;
}

}  // namespace tavo

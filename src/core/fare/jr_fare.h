// The adult one-way JR fare of a distance: the base fare of the fare
// table that the fare-table kind selects, the ＪＲ北海道, ＪＲ九州 and
// ＪＲ四国 additions, and ＪＲ九州's own fares for journeys wholly on it.
#pragma once

#include <cstdint>

namespace tavo {

// The fare of a kind that has no fare table (for example a route of BRT
// lines only) or of a distance beyond the table of its kind.
inline constexpr std::int32_t kNoFare = -1;

// The longest distance that is priced: the whole kilometres to which the
// largest 32-bit total in tenths rounds up. Longer distances (and
// distances that are not numbers) have no fare.
inline constexpr double kMaxFareKm = 214748365.0;

// Adult one-way fare, tax included, in units of 10 yen. km and hokkaidoKm
// are the total and the ＪＲ北海道 kilometres of the kind (fare-calculation
// kilometres for kind mod 100 = 3, operating kilometres otherwise);
// shikokuKm and kyushuKm are the fare-calculation kilometres on those
// companies, replaced by their operating kilometres for the local-line
// table. Returns 0 for a distance that is not positive, kNoFare for a kind
// without a fare table or a distance beyond its table.
// A ＪＲ北海道 fare missing from the addition table adds nothing and
// writes one diagnostic line to the standard error.
std::int32_t JRFare(std::int32_t fareKind, double km, double hokkaidoKm = 0.0,
                    double shikokuKm = 0.0, double kyushuKm = 0.0,
                    double shikokuOperatingKm = 0.0,
                    double kyushuOperatingKm = 0.0);

// The barrier-free fee (10-yen units) that every fare of the kind's table
// holds (the electric-train and Yamanote-zone tables: their company's fee
// in the tariff in force); 0 for other kinds.
std::int32_t HeldBarrierFreeFee(std::int32_t fareKind);

// The priced point of the band of width w (5, 10, 20 or 40 km) that holds
// km: 11..15 km -> 13 km for w = 5. A width without a band returns km.
double BandKm(int w, double km);

// Tax-included fare in units of 10 yen of an amount without tax: the
// amount is rounded up to 10 yen (unit 1) or to the nearest 100 yen
// (unit 10), taxed, and rounded up (up) or to the nearest 10 yen.
std::int32_t FareRound(int unit, bool up, double amount);

// Whole kilometres rounded up, a fraction of up to 0.05 km dropped; 0 for
// a value that is not positive.
std::int32_t KmCeiling(double x);

}  // namespace tavo

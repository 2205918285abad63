// Reading a fare-table kind and rounding kilometres for pricing.
#pragma once

#include <cstdint>

#include "data/types.h"

namespace tavo {

// Base kinds of a fare-table kind.
inline constexpr std::int32_t kFareBaseYamanote = 1;    // Yamanote / Osaka Loop zone
inline constexpr std::int32_t kFareBaseCityTrain = 2;   // electric-train section
inline constexpr std::int32_t kFareBaseTrunk = 3;       // trunk-line table
inline constexpr std::int32_t kFareBaseLocal = 4;       // local-line table

// Flag parts of a fare-table kind.
inline constexpr std::int32_t kFareKindSingleCompany = 1000;  // wholly on ＪＲ四国 or ＪＲ九州
inline constexpr std::int32_t kFareKindOsaka = 200;           // Osaka area
inline constexpr std::int32_t kFareKindIslandLocal = 100;     // Shikoku/Kyushu local lines

struct FareKindParts {
  bool single = false;       // the whole journey on one of ＪＲ四国, ＪＲ九州
  bool osaka = false;        // Osaka Loop zone / Osaka electric-train section
  bool islandLocal = false;  // local lines of Shikoku and Kyushu only
  std::int32_t base = 0;     // 1..4 for a kind with a fare table
};

// Splits a fare-table kind: over 1000 the single-company flag; of the
// rest, over 200 the Osaka flag, or else over 100 the island-local flag;
// what remains is the base kind (which may be outside 1..4, for example -1
// for a route of BRT lines only).
FareKindParts DecodeFareKind(std::int32_t fareKind);

// Whole kilometres, rounded up from tenths (120 -> 12, 121 -> 13).
std::int32_t RoundUpKm(KmTenths tenths);

}  // namespace tavo

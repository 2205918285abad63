#include "fare/fare_kind_util.h"

namespace tavo {

FareKindParts DecodeFareKind(std::int32_t fareKind) {
  FareKindParts p;
  std::int32_t rest = fareKind;
  if (rest > kFareKindSingleCompany) {
    p.single = true;
    rest -= kFareKindSingleCompany;
  }
  if (rest > kFareKindOsaka) {
    p.osaka = true;
    rest -= kFareKindOsaka;
  } else if (rest > kFareKindIslandLocal) {
    p.islandLocal = true;
    rest -= kFareKindIslandLocal;
  }
  p.base = rest;
  return p;
}

std::int32_t RoundUpKm(KmTenths tenths) {
  // Division truncates toward zero, which is already rounding up for a
  // negative remainder; only a positive remainder needs the next km.
  std::int32_t whole = tenths / 10;
  if (tenths % 10 > 0) ++whole;
  return whole;
}

}  // namespace tavo

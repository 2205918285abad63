#include "fare/tariff.h"

#include "data/context.h"

namespace tavo {

namespace {

// The tariff of the calculation under way: one per calculation context,
// as the route and result records are.
TariffInForce& State() { return Calc().parts.Get<TariffInForce>(); }

}  // namespace

const TariffInForce& ActiveTariff() { return State(); }
void SetActiveTariff(const TariffInForce& tariff) { State() = tariff; }

std::optional<TariffBand> OwnTableBand(const TariffInForce& tariff, TariffTable table, std::int32_t wholeKm) {
  if (tariff.ownCompany <= 0 || wholeKm <= 0) return std::nullopt;
  for (const TariffBand& b : tariff.bands)
    if (b.table == table && wholeKm >= b.kmFrom && wholeKm <= b.kmTo) return b;
  return std::nullopt;
}

}  // namespace tavo

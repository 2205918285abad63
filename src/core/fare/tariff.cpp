#include "fare/tariff.h"

namespace tavo {

namespace {

TariffInForce& State() {
  static TariffInForce state;
  return state;
}

}  // namespace

const TariffInForce& ActiveTariff() { return State(); }
void SetActiveTariff(const TariffInForce& tariff) { State() = tariff; }

}  // namespace tavo

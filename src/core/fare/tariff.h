// The tariff that prices the calculations: the day they are priced for
// and what of the data set is in force on it. The built-in tables of
// fare_tables.h are always read through it.
#pragma once

#include <array>
#include <cstdint>

#include "data/dates.h"
#include "data/types.h"

namespace tavo {

struct TariffInForce {
  DayNumber day = 0;
  // The barrier-free fee (10-yen units) that every fare of the
  // electric-train and Yamanote-zone tables of a company's area holds, by
  // CompanyCode: the adult amount of the company's fee area on the day.
  std::array<std::int32_t, kCompanyCount> cityTableFee{};
};

const TariffInForce& ActiveTariff();
void SetActiveTariff(const TariffInForce& tariff);

}  // namespace tavo

// The tariff that prices the calculations: the day they are priced for
// and the tariff of the data set in force on it. The built-in tables of
// fare_tables.h are the first tariff; a later tariff of one company
// replaces them for that company's own kilometres.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/dates.h"
#include "data/tariff_file.h"
#include "data/types.h"

namespace tavo {

// One per calculation context: each sets the day it prices for.
struct TariffInForce {
  DayNumber day = 0;
  // The data set and rules it was taken from (a count of their changes).
  int generation = 0;
  // The barrier-free fee (10-yen units) that every fare of the
  // electric-train and Yamanote-zone tables of a company's area holds, by
  // CompanyCode: the adult amount of the company's fee area on the day.
  std::array<std::int32_t, kCompanyCount> cityTableFee{};
  // The tariff: its name, first day, last day (0: still in force) and
  // confidence; round-trip tickets sold or not.
  std::string name;
  DayNumber firstDay = 0;
  DayNumber lastDay = 0;
  std::string confidence;
  bool roundTrip = true;
  // The BRT lines are priced by the own 地方交通線 table.
  bool brtByOwnLocal = false;
  // The company whose own tables price its kilometres (0: the built-in
  // tables price every kilometre), with those tables and its special
  // sections.
  int ownCompany = 0;
  std::vector<TariffBand> bands;
  std::vector<TariffPair> pairs;
  // 新幹線 stretches charged as lines of their own (operating positions on
  // the 新幹線 line, both included).
  struct Stretch {
    LineCode line = 0;
    KmTenths lo = 0;
    KmTenths hi = 0;
  };
  std::vector<Stretch> separate;
};

const TariffInForce& ActiveTariff();
void SetActiveTariff(const TariffInForce& tariff);

// The band of one of the own tables that holds `wholeKm`, or nothing (no
// own tables, or a distance beyond the table).
std::optional<TariffBand> OwnTableBand(const TariffInForce& tariff, TariffTable table, std::int32_t wholeKm);

}  // namespace tavo

// The tariffs of the data set (TAVO_TF.CSV, written by the data compiler
// from data/src/tariffs.tsv; the format is described in
// tools/datac/tariffs.cpp): each tariff with its first day and, for a
// company's own tariff, its fare tables by band and its special sections.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/csv.h"
#include "data/data_status.h"
#include "data/dates.h"

namespace tavo {

inline constexpr const char* kTariffFile = "TAVO_TF.CSV";

enum class TariffTable : int { kTrunk = 1, kLocal = 2, kTrunkAddition = 3, kLocalAddition = 4 };

// One band of a tariff's table: whole km from..to, amounts in yen.
struct TariffBand {
  TariffTable table = TariffTable::kTrunk;
  std::int32_t kmFrom = 0;
  std::int32_t kmTo = 0;
  std::int32_t ticketYen = 0;
  std::int32_t icYen = 0;
  bool derived = false;       // worked out from published fares, not read
  std::int32_t altYen = 0;    // a second candidate amount, 0 for none
};

// A special section (特定区間) of a tariff: kept (with its fare when known,
// 0 when not) or abolished.
struct TariffPair {
  std::string a;
  std::string b;
  bool kept = false;
  std::int32_t ticketYen = 0;
  std::int32_t icYen = 0;
};

// A 新幹線 stretch that the tariff charges as a line of its own, not as
// its parallel line: by names, resolved by the engine.
struct SeparateStretch {
  std::string line;
  std::string from;
  std::string to;
};

struct TariffRecord {
  std::string name;
  int company = 0;  // CompanyCode whose own fares it sets; 0 every JR company
  DayNumber firstDay = 0;
  std::string confidence;  // published / derived
  bool roundTrip = true;   // round-trip tickets and their discount sold
  // The BRT lines of the data set (ＪＲ東日本's 気仙沼線 and 大船渡線 BRT) are
  // priced by the tariff's own 地方交通線 table, not the built-in one.
  bool brtByOwnLocal = false;
  std::vector<TariffBand> bands;
  std::vector<TariffPair> pairs;
  std::vector<SeparateStretch> separate;
  // A tariff without tables of its own prices by the built-in tables.
  bool BuiltIn() const { return bands.empty(); }
};

// The tariffs in order of first day; empty when the data set has none (a
// set made by hand), in which case the built-in tables alone are priced.
std::span<const TariffRecord> LoadedTariffs();
// Reads TAVO_TF.CSV of the data directory; a missing file is an error only
// when `required`.
DataStatus LoadTariffs(bool required);
DataStatus LoadTariffsDocument(const CsvDocument& doc, std::string_view path);
void ResetTariffs();

}  // namespace tavo

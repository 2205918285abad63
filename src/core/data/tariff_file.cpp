/*
 * Parses the tariff CSV into TariffRecord values kept in the data context. After checking the
 * header row, each T row opens a new tariff. The R, P and S rows that follow attach bands, special
 * sections and separate stretches to the latest tariff, matched by its number. Everything is built
 * in a local vector and installed only when every row passes. LoadTariffs empties the state first,
 * so after a failed load no tariffs remain.
 */
#include "data/tariff_file.h"

#include <limits>

#include "data/context.h"
#include "data/data_files.h"
#include "data/types.h"
#include "data/word_file.h"

namespace tavo {

namespace {

struct TariffState {
  std::vector<TariffRecord> records;
};

std::vector<TariffRecord>& State() { return Data().parts.Get<TariffState>().records; }

constexpr std::string_view kMagic = "TAVO-TARIFFS";
// No amount of a tariff reaches this (yen).
constexpr long long kMaxYen = 10'000'000;
// The upper bound for the whole-km cells of a band.
constexpr long long kMaxKm = 100'000;

// Gives the integer only when the cell parses and lies in lo..hi inclusive. Every bound the
// callers pass fits in int32, so the cast keeps the value.
std::optional<std::int32_t> Whole(std::string_view text, long long lo, long long hi) {
  const std::optional<long long> v = ParseCellInteger(text);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

// An amount cell that may be empty (0).
std::optional<std::int32_t> OptionalYen(std::string_view text) {
  // An empty cell means no amount (0). A written amount must be 1..kMaxYen, so an explicit 0 is
  // rejected.
  if (text.empty()) return 0;
  return Whole(text, 1, kMaxYen);
}

}  // namespace

std::span<const TariffRecord> LoadedTariffs() { return State(); }
void ResetTariffs() { State().clear(); }

DataStatus LoadTariffsDocument(const CsvDocument& doc, std::string_view path) {
  std::vector<TariffRecord> tariffs;
  // Row 0 must carry the marker in cell 0 and the format number "1" in cell 1.
  if (doc.RowCount() < 1 || doc.Cell(0, 0) != kMagic || doc.Cell(1, 0) != "1")
    return DataFileInvalid(path, "not a tariff file of this format");
  for (int row = 1; row < doc.RowCount(); ++row) {
    const std::string_view kind = doc.Cell(0, row);
    // A row with an empty kind and at most one cell counts as blank and is skipped.
    if (kind.empty() && doc.CellCount(row) <= 1) continue;
    // Error messages count rows from 1.
    const std::string where = "row " + std::to_string(row + 1) + " (" + std::string(kind) + ")";
    const auto invalid = [&](std::string what) { return DataFileInvalid(path, where + ": " + what); };
    // Every kind reads cell 1 as a number. A T row gives its own tariff number there; a detail row
    // names the tariff it belongs to.
    const std::optional<std::int32_t> no = Whole(doc.Cell(1, row), 1, std::numeric_limits<std::int32_t>::max());
    if (kind == "T") {
      TariffRecord t;
      t.name = std::string(doc.Cell(2, row));
      const std::optional<std::int32_t> company = Whole(doc.Cell(3, row), 0, kCompanyCount - 1);
      const std::optional<DayNumber> day = ParseIsoDay(doc.Cell(4, row));
      t.confidence = std::string(doc.Cell(5, row));
      const std::optional<std::int32_t> roundTrip = Whole(doc.Cell(6, row), 0, 1);
      // The BRT cell came later: a file without it prices the BRT as before.
      const std::optional<std::int32_t> brt = doc.Cell(7, row).empty() ? 0 : Whole(doc.Cell(7, row), 0, 1);
      // Numbers must run 1, 2, 3… in file order, one more than the tariffs read so far.
      if (!no || *no != static_cast<std::int32_t>(tariffs.size()) + 1 || t.name.empty() || !company || !day ||
          t.confidence.empty() || !roundTrip || !brt)
        return invalid("tariff number, name, company, first day, confidence, round trip or BRT wrong");
      // First days must rise strictly, so two tariffs with the same first day are rejected.
      if (!tariffs.empty() && *day <= tariffs.back().firstDay) return invalid("tariffs out of day order");
      t.company = *company;
      t.firstDay = *day;
      t.roundTrip = *roundTrip == 1;
      t.brtByOwnLocal = *brt == 1;
      tariffs.push_back(std::move(t));
      continue;
    }
    if (kind != "R" && kind != "P" && kind != "S") continue;  // rows of later formats
    // A detail row must name the latest tariff. Before any T row the expected number is 0, which
    // no valid cell can hold, so tariffs.back() is never reached on an empty vector.
    if (!no || *no != static_cast<std::int32_t>(tariffs.size())) return invalid("not a row of the tariff above");
    TariffRecord& t = tariffs.back();
    if (kind == "S") {
      SeparateStretch s{std::string(doc.Cell(2, row)), std::string(doc.Cell(3, row)), std::string(doc.Cell(4, row))};
      if (s.line.empty() || s.from.empty() || s.to.empty()) return invalid("separate stretch cells missing");
      t.separate.push_back(std::move(s));
    } else if (kind == "R") {
      TariffBand b;
      const std::optional<std::int32_t> table = Whole(doc.Cell(2, row), 1, 4);
      const std::optional<std::int32_t> from = Whole(doc.Cell(3, row), 1, kMaxKm);
      const std::optional<std::int32_t> to = Whole(doc.Cell(4, row), 1, kMaxKm);
      // Ticket and IC amounts may be 0 here, unlike the optional alternative amount.
      const std::optional<std::int32_t> ticket = Whole(doc.Cell(5, row), 0, kMaxYen);
      const std::optional<std::int32_t> ic = Whole(doc.Cell(6, row), 0, kMaxYen);
      const std::optional<std::int32_t> derived = Whole(doc.Cell(7, row), 0, 1);
      const std::optional<std::int32_t> alt = OptionalYen(doc.Cell(8, row));
      if (!table || !from || !to || *to < *from || !ticket || !ic || !derived || !alt)
        return invalid("band cells missing or out of range");
      b.table = static_cast<TariffTable>(*table);
      b.kmFrom = *from;
      b.kmTo = *to;
      b.ticketYen = *ticket;
      b.icYen = *ic;
      b.derived = *derived == 1;
      b.altYen = *alt;
      // The bands of a table follow each other from 1 km.
      std::int32_t last = 0;
      // `last` ends as the kmTo of the latest band of the same table, so a table's first band must
      // start at 1 km. Example: after bands 1–3 and 4–6 the next must start at 7.
      for (const TariffBand& o : t.bands)
        if (o.table == b.table) last = o.kmTo;
      if (b.kmFrom != last + 1) return invalid("band does not follow the band before it");
      t.bands.push_back(b);
    } else {
      TariffPair p;
      p.a = std::string(doc.Cell(2, row));
      p.b = std::string(doc.Cell(3, row));
      const std::optional<std::int32_t> kept = Whole(doc.Cell(4, row), 0, 1);
      const std::optional<std::int32_t> ticket = OptionalYen(doc.Cell(5, row));
      const std::optional<std::int32_t> ic = OptionalYen(doc.Cell(6, row));
      if (p.a.empty() || p.b.empty() || !kept || !ticket || !ic) return invalid("special section cells wrong");
      p.kept = *kept == 1;
      p.ticketYen = *ticket;
      p.icYen = *ic;
      t.pairs.push_back(std::move(p));
    }
  }
  // A file with only the header row is rejected.
  if (tariffs.empty()) return DataFileInvalid(path, "no tariff");
  State() = std::move(tariffs);
  return DataOk();
}

DataStatus LoadTariffs(bool required) {
  ResetTariffs();
  const std::string path = DataFilePath(kTariffFile);
  // An optional file that is absent loads as no tariffs, the state having just been emptied.
  if (!required && !DataFileExists(path)) return DataOk();
  const auto doc = LoadCsvFile(path);
  if (!doc) return DataFileNotReadable(path, "open or read failed");
  return LoadTariffsDocument(*doc, path);
}

}  // namespace tavo

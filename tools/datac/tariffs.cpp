// The tariffs (運賃の体系) as the data compiler builds them from
// data/src/tariffs.tsv and the tables each names: TAVO_TF.CSV.
//
//   TAVO-TARIFFS,1
//   T,<no>,<name>,<company>,<first day>,<confidence>,<round trip 0/1>,<BRT 0/1>
//       a tariff (no from 1, in order of first day), the company whose own
//       fares it sets (CompanyCode, 0 for every JR company), its first day
//       (YYYY-MM-DD), confidence (published / derived) and whether round-trip
//       tickets are sold; BRT 1: the BRT lines are priced by the tariff's
//       own 地方交通線 table (an empty cell reads as 0). A tariff without R
//       rows is the built-in tables.
//   R,<no>,<table>,<km from>,<km to>,<ticket yen>,<IC yen>,<derived 0/1>,<second candidate yen or empty>
//       a band of one of the tariff's tables: 1 幹線, 2 地方交通線 (ticket and
//       IC), 3 加算額 on 幹線 km, 4 加算額 on 地方交通線 km (ticket only, IC =
//       ticket); whole km from..to.
//   S,<no>,<line>,<station>,<station>
//       a 新幹線 stretch the tariff no longer charges as its parallel line.
//   P,<no>,<station>,<station>,<kept 0/1>,<ticket yen or empty>,<IC yen or empty>
//       a special section (特定区間) of the company: kept with its fare
//       (empty: not known) or abolished.
#include <algorithm>
#include <string>
#include <vector>

#include "data/dates.h"
#include "fares_tsv.h"
#include "network.h"

namespace tavo::datac {
namespace {

constexpr const char* kTariffsFile = "tariffs.tsv";

struct CompanyName {
  const char* name;
  int code;
};
constexpr CompanyName kCompanies[] = {{"JR各社", 0},   {"JR北海道", 1}, {"JR東日本", 2}, {"JR東海", 3},
                                      {"JR西日本", 4}, {"JR四国", 5},   {"JR九州", 6}};

int CompanyCodeOf(const std::string& name) {
  for (const CompanyName& c : kCompanies)
    if (name == c.name) return c.code;
  return -1;
}

bool StationKnown(const Network& network, const std::string& name) {
  for (const Line& line : network.lines)
    if (network.FindStation(line.name, name)) return true;
  return false;
}

bool Amount(const std::string& text, int* value) { return ParseWholeNumber(text, value) && *value >= 0; }

// The band rows of one table file into R rows.
struct BandColumns {
  const char* suffix;   // file name after the prefix
  int table;            // R row table code
  const char* ticket;   // column of the ticket amount
  const char* ic;       // column of the IC amount, or nullptr (= ticket)
  const char* status;   // column read / derived
  const char* alt;      // column of the second candidate
};
constexpr BandColumns kBandTables[] = {
    {"-trunk.tsv", 1, "fare_ticket", "fare_ic", "status", "alt_ticket"},
    {"-local.tsv", 2, "fare_ticket", "fare_ic", "status", "alt_ticket"},
    {"-addition.tsv", 3, "addition_ticket", nullptr, "status", "alt_addition_ticket"},
    {"-local.tsv", 4, "addition_ticket", nullptr, "status", ""},
};

bool WriteBands(const CompileContext& context, const std::string& prefix, int no, std::string* out) {
  Diagnostics* diagnostics = context.diagnostics;
  bool ok = true;
  for (const BandColumns& b : kBandTables) {
    const std::string file = prefix + b.suffix;
    TsvTable table;
    bool missing = false;
    std::vector<std::string> required = {"km_from", "km_to", b.ticket, b.status};
    if (b.ic) required.emplace_back(b.ic);
    if (!ReadTsvFile(context.sourceDir, file, required, &table, &missing, diagnostics)) {
      if (missing) diagnostics->Error(file + " is missing (named in " + kTariffsFile + ")");
      return false;
    }
    int lastTo = 0;
    for (const TsvRow& row : table.rows) {
      const std::string where = table.Where(row);
      int from = 0, to = 0, ticket = 0, ic = 0, alt = 0;
      if (!Amount(table.Cell(row, "km_from"), &from) || !Amount(table.Cell(row, "km_to"), &to) ||
          from != lastTo + 1 || to < from) {
        diagnostics->Error(where + ": the bands must follow each other from 1 km");
        ok = false;
        continue;
      }
      lastTo = to;
      if (!Amount(table.Cell(row, b.ticket), &ticket) || (b.ic && !Amount(table.Cell(row, b.ic), &ic))) {
        diagnostics->Error(where + ": amount missing or not a whole number of yen");
        ok = false;
        continue;
      }
      if (!b.ic) ic = ticket;
      const std::string& altText = *b.alt ? table.Cell(row, b.alt) : std::string();
      if (!altText.empty() && !Amount(altText, &alt)) {
        diagnostics->Error(where + ": second candidate \"" + altText + "\" is not a whole number of yen");
        ok = false;
        continue;
      }
      // A row read in a source (also one whose table was derived and then
      // confirmed by published fares) is not derived.
      const std::string& status = table.Cell(row, b.status);
      const bool derived = status.find("derived") != std::string::npos && status.find("read") == std::string::npos;
      *out += "R," + std::to_string(no) + "," + std::to_string(b.table) + "," + std::to_string(from) + "," +
              std::to_string(to) + "," + std::to_string(ticket) + "," + std::to_string(ic) + "," +
              (derived ? "1" : "0") + "," + altText + "\n";
    }
  }
  return ok;
}

bool WriteSpecialPairs(const CompileContext& context, const std::string& prefix, int no, std::string* out) {
  Diagnostics* diagnostics = context.diagnostics;
  const std::string file = prefix + "-special-pairs.tsv";
  TsvTable table;
  bool missing = false;
  if (!ReadTsvFile(context.sourceDir, file, {"from", "to", "fare_ticket", "fare_ic", "status_2026_03_14"}, &table,
                   &missing, diagnostics)) {
    if (missing) return true;  // a tariff without special sections of its own
    return false;
  }
  bool ok = true;
  for (const TsvRow& row : table.rows) {
    const std::string& status = table.Cell(row, "status_2026_03_14");
    const bool kept = status == "kept";
    if (!kept && status.rfind("abolished", 0) != 0) continue;  // commuter-pass-only rows
    const std::string& from = table.Cell(row, "from");
    const std::string& to = table.Cell(row, "to");
    if (!StationKnown(*context.network, from) || !StationKnown(*context.network, to)) {
      diagnostics->Error(table.Where(row) + ": station " + from + " or " + to + " is not in the data set");
      ok = false;
      continue;
    }
    int ticket = 0, ic = 0;
    const std::string& t = table.Cell(row, "fare_ticket");
    const std::string& i = table.Cell(row, "fare_ic");
    if ((!t.empty() && !Amount(t, &ticket)) || (!i.empty() && !Amount(i, &ic))) {
      diagnostics->Error(table.Where(row) + ": fare is not a whole number of yen");
      ok = false;
      continue;
    }
    *out += "P," + std::to_string(no) + "," + from + "," + to + "," + (kept ? "1" : "0") + "," +
            (kept ? t : std::string()) + "," + (kept ? i : std::string()) + "\n";
  }
  return ok;
}

bool WriteTariffs(const CompileContext& context) {
  Diagnostics* diagnostics = context.diagnostics;
  TsvTable table;
  bool missing = false;
  if (!ReadTsvFile(context.sourceDir, kTariffsFile,
                   {"name", "company", "effective_from", "confidence", "tables", "round_trip"}, &table, &missing,
                   diagnostics)) {
    if (missing) diagnostics->Error(std::string(kTariffsFile) + " is missing: no tariff to price by");
    return false;
  }
  std::string text = "TAVO-TARIFFS,1\n";
  std::string rows;
  bool ok = true;
  DayNumber lastDay = 0;
  int no = 0;
  for (const TsvRow& row : table.rows) {
    const std::string where = table.Where(row);
    const std::string& name = table.Cell(row, "name");
    const int company = CompanyCodeOf(table.Cell(row, "company"));
    const std::string& first = table.Cell(row, "effective_from");
    const std::optional<DayNumber> day = ParseIsoDay(first);
    const std::string& confidence = table.Cell(row, "confidence");
    const std::string& tables = table.Cell(row, "tables");
    const std::string& roundTrip = table.Cell(row, "round_trip");
    const std::string& brt = table.Cell(row, "brt");
    if (name.empty() || name.find(',') != std::string::npos || company < 0 || !day || *day <= lastDay ||
        (confidence != "published" && confidence != "derived") || tables.empty() ||
        (roundTrip != "yes" && roundTrip != "no") || (!brt.empty() && brt != "built-in" && brt != "local") ||
        (brt == "local" && tables == "built-in")) {
      diagnostics->Error(where + ": a tariff needs a name without commas, a JR company, a first day after the "
                                 "previous tariff's, confidence published or derived, tables, round_trip yes/no "
                                 "and brt empty, built-in or local (local only with tables of its own)");
      ok = false;
      continue;
    }
    lastDay = *day;
    ++no;
    rows += "T," + std::to_string(no) + "," + name + "," + std::to_string(company) + "," + first + "," + confidence +
            "," + (roundTrip == "yes" ? "1" : "0") + "," + (brt == "local" ? "1" : "0") + "\n";
    // 新幹線 stretches charged as lines of their own.
    std::string separate = table.Cell(row, "separate_lines");
    std::size_t start = 0;
    while (start < separate.size()) {
      const std::size_t end = std::min(separate.find(';', start), separate.size());
      std::vector<std::string> words;
      std::string word;
      for (std::size_t i = start; i <= end; ++i) {
        if (i == end || separate[i] == ' ') {
          if (!word.empty()) words.push_back(word);
          word.clear();
        } else {
          word += separate[i];
        }
      }
      start = end + 1;
      if (words.empty()) continue;
      if (words.size() != 3 || !context.network->FindStation(words[0], words[1]) ||
          !context.network->FindStation(words[0], words[2])) {
        diagnostics->Error(where + ": separate_lines wants `line from to` of the data set");
        ok = false;
        continue;
      }
      rows += "S," + std::to_string(no) + "," + words[0] + "," + words[1] + "," + words[2] + "\n";
    }
    if (tables == "built-in") continue;
    if (company == 0) {
      diagnostics->Error(where + ": tables of every JR company cannot come from one file set");
      ok = false;
      continue;
    }
    ok = WriteBands(context, tables, no, &rows) && ok;
    ok = WriteSpecialPairs(context, tables, no, &rows) && ok;
  }
  if (no == 0) {
    diagnostics->Error(std::string(kTariffsFile) + " lists no tariff");
    ok = false;
  }
  if (!ok) return false;
  context.output->files["TAVO_TF.CSV"] = text + rows;
  return true;
}

const bool kRegistered = RegisterExtraWriter("tariffs", 40, &WriteTariffs);

}  // namespace
}  // namespace tavo::datac

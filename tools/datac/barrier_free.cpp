// The barrier-free fee areas (鉄道駅バリアフリー料金) as the data compiler
// builds them from data/src/barrier-free-areas.tsv: one 'F' row of
// TAVO_LX.CSV per line stretch, with the company whose area it is and the
// adult addition.
#include <algorithm>
#include <string>

#include "data/dates.h"
#include "fares_tsv.h"
#include "network.h"

namespace tavo::datac {
namespace {

// The file is looked up in the context's source directory. Its absence is tolerated below.
constexpr const char* kBarrierFreeFile = "barrier-free-areas.tsv";

// The company names of the table and their company codes.
struct CompanyName {
  const char* name;
  int code;
};
// Only these six company names are accepted. Any other name in the company column is an error.
constexpr CompanyName kCompanies[] = {
    {"JR北海道", 1}, {"JR東日本", 2}, {"JR東海", 3}, {"JR西日本", 4}, {"JR四国", 5}, {"JR九州", 6},
};

// 0 means "not listed". The row loop treats it as an error, since no listed code is 0.
int CompanyCodeOf(const std::string& name) {
  for (const CompanyName& c : kCompanies)
    if (name == c.name) return c.code;
  return 0;
}

// Each row is checked in turn. A faulty row reports an error, clears ok and is skipped, so one run
// reports every bad row and writes rows only for the good ones. A missing file is a warning with
// success, so the compile goes on with no fee rows. Any other read failure returns false at once.
bool WriteBarrierFreeAreas(const CompileContext& context) {
  Diagnostics* diagnostics = context.diagnostics;
  const Network& network = *context.network;
  TsvTable table;
  bool missing = false;
  if (!ReadTsvFile(context.sourceDir, kBarrierFreeFile, {"company", "line", "from", "to", "adult_yen"}, &table,
                   &missing, diagnostics)) {
    if (!missing) return false;
    diagnostics->Warning(std::string(kBarrierFreeFile) + " is missing: no barrier-free fee is charged");
    return true;
  }
  bool ok = true;
  for (const TsvRow& row : table.rows) {
    const std::string where = table.Where(row);
    const int company = CompanyCodeOf(table.Cell(row, "company"));
    if (company == 0) {
      diagnostics->Error(where + ": company " + table.Cell(row, "company") + " is not a JR company");
      ok = false;
      continue;
    }
    int yen = 0;
    const std::string& yenText = table.Cell(row, "adult_yen");
    // The fee must be positive and a whole multiple of 10 yen. It is written in units of 10: 120
    // yen becomes 12 in the row.
    if (!ParseWholeNumber(yenText, &yen) || yen <= 0 || yen % 10 != 0) {
      diagnostics->Error(where + ": adult_yen \"" + yenText + "\" is not a positive amount in whole 10 yen");
      ok = false;
      continue;
    }
    const std::string& lineName = table.Cell(row, "line");
    const std::string& from = table.Cell(row, "from");
    const std::string& to = table.Cell(row, "to");
    const Line* line = network.FindLine(lineName);
    if (line == nullptr) {
      diagnostics->Error(where + ": line " + lineName + " is not in the data set");
      ok = false;
      continue;
    }
    KmTenths lo = 0, hi = 0;
    // Exactly one end station given is refused, because it leaves the stretch undefined.
    if (from.empty() != to.empty()) {
      diagnostics->Error(where + ": give both end stations of the stretch on " + lineName + ", or neither");
      ok = false;
      continue;
    }
    if (from.empty()) {
      // Without named ends, the stretch is the whole line from its first to its last station
      // position. That is allowed only for a line built from one source line.
      if (line->sourceNames.size() > 1 || line->stations.empty()) {
        diagnostics->Error(where + ": line " + lineName + " joins several source lines; name the two end stations");
        ok = false;
        continue;
      }
      lo = line->stations.front().position;
      hi = line->stations.back().position;
    } else {
      const std::optional<StationRef> a = network.FindStation(lineName, from);
      const std::optional<StationRef> b = network.FindStation(lineName, to);
      if (!a || !b) {
        // When both stations are missing, only the from station is named in the message.
        diagnostics->Error(where + ": station " + (a ? to : from) + " is not on line " + lineName);
        ok = false;
        continue;
      }
      // The ends may be given in either order along the line: lo and hi are sorted here.
      lo = std::min(a->position, b->position);
      hi = std::max(a->position, b->position);
    }
    // The days the fee is charged on: since and until, both included,
    // empty for an open end.
    std::string days[2];
    const char* dayColumns[2] = {"since", "until"};
    bool daysOk = true;
    // Both day columns are checked before the row is skipped, so two bad days give two errors. An
    // empty cell stays empty in the output as an open end.
    for (int i = 0; i < 2; ++i) {
      const std::string& text = table.Cell(row, dayColumns[i]);
      if (text.empty()) continue;
      if (!ParseIsoDay(text)) {
        diagnostics->Error(where + ": " + dayColumns[i] + " \"" + text + "\" is not a day YYYY-MM-DD");
        daysOk = false;
      }
      days[i] = text;
    }
    if (!daysOk) {
      ok = false;
      continue;
    }
    // Row layout: F, company code, line code, low and high positions, fee in 10 yen, since, until.
    context.output->extraLineExtraRows.push_back("F," + std::to_string(company) + "," + std::to_string(line->code) +
                                                 "," + std::to_string(lo) + "," + std::to_string(hi) + "," +
                                                 std::to_string(yen / 10) + "," + days[0] + "," + days[1]);
  }
  return ok;
}

// The initializer runs the registration when this translation unit is statically initialized. The
// flag's value is not read here.
const bool kRegistered = RegisterExtraWriter("barrier-free", 30, &WriteBarrierFreeAreas);

}  // namespace
}  // namespace tavo::datac

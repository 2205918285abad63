#include "ic_areas.h"

#include <algorithm>
#include <map>

#include "fares_tsv.h"
#include "network.h"
#include "text.h"

namespace tavo::datac {

namespace {

// Numbers are handed out from 1, so once 99 areas are accepted the next valid row stops the whole
// writer, even if it would have been a duplicate.
constexpr int kMaxIcAreas = 99;

struct IcArea {
  int number = 0;
  bool standalone = false;
};

// The line and the two positions (lower first) of a stretch; the whole
// line when both stations are blank.
bool ResolveIcStretch(const Network& network, const TsvTable& table, const TsvRow& row, LineCode* line,
                      KmTenths* lo, KmTenths* hi, Diagnostics* diagnostics) {
  const std::string& lineName = table.Cell(row, "line");
  const std::string& from = table.Cell(row, "from");
  const std::string& to = table.Cell(row, "to");
  const Line* found = network.FindLine(lineName);
  if (found == nullptr) {
    diagnostics->Error(table.Where(row) + ": line " + lineName + " is not in the data set");
    return false;
  }
  // Exactly one blank end is rejected; two blank ends select the whole line below.
  if (from.empty() != to.empty()) {
    diagnostics->Error(table.Where(row) + ": give both end stations on " + lineName +
                       ", or neither for the whole line");
    return false;
  }
  *line = found->code;
  if (from.empty()) {
    // The whole-line form reads front() and back() of the stations, so it is accepted only for a
    // line with at least one station and at most one source name.
    if (found->sourceNames.size() > 1 || found->stations.empty()) {
      diagnostics->Error(table.Where(row) + ": line " + lineName +
                         " joins several source lines; name the two end stations");
      return false;
    }
    *lo = found->stations.front().position;
    *hi = found->stations.back().position;
    return true;
  }
  const std::optional<StationRef> a = network.FindStation(lineName, from);
  const std::optional<StationRef> b = network.FindStation(lineName, to);
  if (!a || !b) {
    // Names whichever end failed to resolve; when both fail, the from station is named.
    diagnostics->Error(table.Where(row) + ": station " + (a ? to : from) + " is not on line " + lineName);
    return false;
  }
  *lo = std::min(a->position, b->position);
  *hi = std::max(a->position, b->position);
  return true;
}

}  // namespace

bool WriteIcAreas(const CompileContext& context) {
  Diagnostics* diagnostics = context.diagnostics;
  TsvTable kinds;
  TsvTable stretches;
  bool missingKinds = false;
  bool missingStretches = false;
  const bool kindsRead = ReadTsvFile(context.sourceDir, kIcAreaKindsFile, {"area", "standalone"}, &kinds,
                                     &missingKinds, diagnostics);
  const bool stretchesRead = ReadTsvFile(context.sourceDir, kIcAreasFile, {"area", "line", "from", "to"},
                                         &stretches, &missingStretches, diagnostics);
  // Both tables absent is not an error: a warning, no rows, and success.
  if (missingKinds && missingStretches) {
    diagnostics->Warning(std::string(kIcAreasFile) + " is missing: no IC-card fare areas are written");
    return true;
  }
  // Any failed read fails the writer; the pairing message is added only when one of the two files
  // is reported missing.
  if (!kindsRead || !stretchesRead) {
    if (missingKinds || missingStretches)
      diagnostics->Error(std::string(kIcAreasFile) + " and " + kIcAreaKindsFile + " come together");
    return false;
  }
  std::map<std::string, IcArea> areas;
  std::vector<std::string> rows;
  for (const TsvRow& row : kinds.rows) {
    const std::string& name = kinds.Cell(row, "area");
    const std::string& standalone = kinds.Cell(row, "standalone");
    if (name.empty() || (standalone != "0" && standalone != "1")) {
      diagnostics->Error(kinds.Where(row) + ": an area name and standalone 0 or 1");
      continue;
    }
    // Only accepted rows use a number: rows A, a bad row, then B give A 1 and B 2.
    const int number = static_cast<int>(areas.size()) + 1;
    if (number > kMaxIcAreas) {
      diagnostics->Error(kinds.Where(row) + ": more than " + std::to_string(kMaxIcAreas) + " IC areas");
      return false;
    }
    // A repeated name keeps its first number and gets no second C row.
    if (!areas.emplace(name, IcArea{number, standalone == "1"}).second) {
      diagnostics->Error(kinds.Where(row) + ": area " + name + " listed twice");
      continue;
    }
    rows.push_back("C," + std::to_string(number) + "," + standalone + "," + CsvCell(name));
  }
  struct Placed {
    int area = 0;
    KmTenths lo = 0;
    KmTenths hi = 0;
  };
  std::map<LineCode, std::vector<Placed>> placed;
  for (const TsvRow& row : stretches.rows) {
    // Stretches are handled in file order and must name an area accepted from the kinds table.
    const auto area = areas.find(stretches.Cell(row, "area"));
    if (area == areas.end()) {
      diagnostics->Error(stretches.Where(row) + ": area " + stretches.Cell(row, "area") + " is not in " +
                         kIcAreaKindsFile);
      continue;
    }
    LineCode line = 0;
    KmTenths lo = 0;
    KmTenths hi = 0;
    if (!ResolveIcStretch(*context.network, stretches, row, &line, &lo, &hi, diagnostics)) continue;
    // A point lies in one area at most: the fare engine takes the first
    // stretch that holds it.
    for (const Placed& p : placed[line]) {
      // Closed ranges overlap when each starts no later than the other ends: 0–100 and 100–250
      // share position 100 and are reported. Stretches of the same area may overlap.
      if (p.area != area->second.number && p.lo <= hi && lo <= p.hi) {
        diagnostics->Error(stretches.Where(row) + ": overlaps a stretch of another IC area on " +
                           stretches.Cell(row, "line"));
      }
    }
    // Recorded even after an overlap error, so later rows are compared against it as well.
    placed[line].push_back({area->second.number, lo, hi});
    rows.push_back("I," + std::to_string(area->second.number) + "," + std::to_string(line) + "," +
                   std::to_string(lo) + "," + std::to_string(hi));
  }
  // The diagnostics are shared by every writer, so an error recorded before this writer ran also
  // keeps these rows out.
  if (!diagnostics->Ok()) return false;
  for (std::string& r : rows) context.output->extraLineExtraRows.push_back(std::move(r));
  return true;
}

namespace {
// Registration runs during static initialisation of this file.
const bool kRegistered = RegisterExtraWriter("ic-areas", 30, &WriteIcAreas);
}  // namespace

}  // namespace tavo::datac

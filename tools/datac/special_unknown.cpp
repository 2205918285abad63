// The special sections whose fare is not known (data/src/special-fares-
// unknown.tsv) as the data compiler writes them: one 'U' row of
// TAVO_LX.CSV per section, `U,<line a>,<position a>,<line b>,<position b>,
// <max rows>`, positions in operating km from the line's origin. The fare
// engine uses them only to say that a journey's special fare is missing.
#include <string>

#include "fares_tsv.h"
#include "network.h"

namespace tavo::datac {
namespace {

constexpr const char* kUnknownSpecialFile = "special-fares-unknown.tsv";

bool WriteUnknownSpecialSections(const CompileContext& context) {
  Diagnostics* diagnostics = context.diagnostics;
  const Network& network = *context.network;
  TsvTable table;
  bool missing = false;
  if (!ReadTsvFile(context.sourceDir, kUnknownSpecialFile, {"line_a", "station_a", "line_b", "station_b", "max_rows"},
                   &table, &missing, diagnostics)) {
    if (!missing) return false;
    diagnostics->Warning(std::string(kUnknownSpecialFile) +
                         " is missing: no journey is told that its special fare is unknown");
    return true;
  }
  bool ok = true;
  for (const TsvRow& row : table.rows) {
    const std::string where = table.Where(row);
    std::string cells;
    for (const char* side : {"a", "b"}) {
      const std::string& lineName = table.Cell(row, std::string("line_") + side);
      const std::string& station = table.Cell(row, std::string("station_") + side);
      const Line* line = network.FindLine(lineName);
      const std::optional<StationRef> at = line != nullptr ? network.FindStation(lineName, station) : std::nullopt;
      if (!at) {
        diagnostics->Error(where + ": station " + station + " is not on line " + lineName);
        ok = false;
        break;
      }
      cells += "," + std::to_string(line->code) + "," + std::to_string(at->position);
    }
    int maxRows = 0;
    const std::string& rowsText = table.Cell(row, "max_rows");
    if (!ParseWholeNumber(rowsText, &maxRows) || maxRows < 1 || maxRows > 9) {
      diagnostics->Error(where + ": max_rows \"" + rowsText + "\" is not a number from 1 to 9");
      ok = false;
    }
    if (ok) context.output->extraLineExtraRows.push_back("U" + cells + "," + std::to_string(maxRows));
  }
  return ok;
}

const bool kRegistered = RegisterExtraWriter("special-unknown", 31, &WriteUnknownSpecialSections);

}  // namespace
}  // namespace tavo::datac

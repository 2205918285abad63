/*
 * Turns the special-fare and Rule 114 source tables into the word files the fare engine reads. The
 * two end points of each row are resolved to line positions through the network and put in
 * lower-then-upper order. The fare is checked and converted to 10-yen units, and the rows become
 * records in table order; special fares also gain derived inner-section records at the end. The
 * Encode functions write the records as 16-bit little-endian words. WriteFareTables ties reading,
 * compiling and encoding together as an extra writer registered at static initialisation.
 */
#include "fares.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "fares_tsv.h"

namespace tavo::datac {

namespace {

// Columns both tables require; each caller appends its own extra column to a copy.
const std::vector<std::string> kEndColumns = {"line_a", "station_a", "station_a_to",
                                              "line_b", "station_b", "station_b_to",
                                              "fare_yen"};

constexpr int kMaxRows = 99;  // mode mod 100 holds the row limit
constexpr int kMaxFareUnits = 32767;

// One resolved end point; exact stays true only when the to-column is empty, even if that column
// names the same station.
struct ResolvedEnd {
  EndRange range;
  bool exact = true;  // one station, not a range
};

bool ResolveEnd(const Network& network, const TsvTable& table, const TsvRow& row,
                const char* lineColumn, const char* stationColumn, const char* toColumn,
                ResolvedEnd* end, Diagnostics* diagnostics) {
  const std::string& line = table.Cell(row, lineColumn);
  const std::string& station = table.Cell(row, stationColumn);
  const std::string& to = table.Cell(row, toColumn);
  if (line.empty() || station.empty()) {
    diagnostics->Error(table.Where(row) + ": " + lineColumn + " and " + stationColumn +
                       " must be given");
    return false;
  }
  if (network.FindLine(line) == nullptr) {
    diagnostics->Error(table.Where(row) + ": line " + line + " is not in the data set");
    return false;
  }
  std::optional<StationRef> first = network.FindStation(line, station);
  if (!first) {
    diagnostics->Error(table.Where(row) + ": station " + station + " is not on line " + line);
    return false;
  }
  // Starts as a one-station range; a given to-station widens it in either written order: a station
  // at 123 with to at 45 gives from 45, to 123.
  end->range = EndRange{first->line, first->position, first->position};
  end->exact = to.empty();
  if (!to.empty()) {
    std::optional<StationRef> last = network.FindStation(line, to);
    if (!last) {
      diagnostics->Error(table.Where(row) + ": station " + to + " is not on line " + line);
      return false;
    }
    end->range.from = std::min(first->position, last->position);
    end->range.to = std::max(first->position, last->position);
  }
  return true;
}

bool ResolveEnds(const Network& network, const TsvTable& table, const TsvRow& row,
                 ResolvedEnd* a, ResolvedEnd* b, bool* swapped, Diagnostics* diagnostics) {
  // Both ends are resolved before the result is tested, so one row reports the errors of both ends
  // at once.
  bool okA = ResolveEnd(network, table, row, "line_a", "station_a", "station_a_to", a,
                        diagnostics);
  bool okB = ResolveEnd(network, table, row, "line_b", "station_b", "station_b_to", b,
                        diagnostics);
  if (!okA || !okB) return false;
  *swapped = std::tie(b->range.line, b->range.from) < std::tie(a->range.line, a->range.from);
  if (*swapped) std::swap(*a, *b);
  // After ordering, ends on one line must not touch: a at 10..40 with b from 30 fails, b from 41
  // passes, and equal starts always fail.
  if (a->range.line == b->range.line && b->range.from <= a->range.to) {
    diagnostics->Error(table.Where(row) + ": the two end points overlap on one line");
    return false;
  }
  return true;
}

bool ParseFare(const TsvTable& table, const TsvRow& row, int* units,
               Diagnostics* diagnostics) {
  const std::string& text = table.Cell(row, "fare_yen");
  int yen = 0;
  // Only whole multiples of 10 yen up to 327670 are accepted: 1230 gives 123 units, while 1235 and
  // 0 fail.
  if (!ParseWholeNumber(text, &yen) || yen <= 0 || yen % 10 != 0 ||
      yen / 10 > kMaxFareUnits) {
    diagnostics->Error(table.Where(row) + ": fare_yen \"" + text +
                       "\" is not a positive fare in whole 10 yen");
    return false;
  }
  *units = yen / 10;
  return true;
}

// Splits at every ';' and trims spaces only at both ends of each part: "A; X ;B" gives A, X, B. An
// empty text gives one empty part and ";;" gives three, which the route checks reject.
std::vector<std::string> SplitRoute(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(';', start);
    std::string part =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t first = part.find_first_not_of(' ');
    std::size_t last = part.find_last_not_of(' ');
    parts.push_back(first == std::string::npos ? std::string()
                                               : part.substr(first, last - first + 1));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

bool StationOnLine(const ConnectingStation& station, LineCode line) {
  for (const ConnectingStation::At& at : station.lines) {
    if (at.line == line) return true;
  }
  return false;
}

// Truncates to 16 bits in two's complement, low byte first: 300 becomes 2C 01 and -1 becomes FF
// FF.
void PutWord(std::string* bytes, std::int32_t value) {
  const std::uint16_t word = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  bytes->push_back(static_cast<char>(word & 0xFF));
  bytes->push_back(static_cast<char>(word >> 8));
}

void PutEnds(std::string* bytes, const EndRange& a, const EndRange& b) {
  PutWord(bytes, a.line);
  PutWord(bytes, a.from);
  PutWord(bytes, a.to);
  PutWord(bytes, b.line);
  PutWord(bytes, b.from);
  PutWord(bytes, b.to);
}

}  // namespace

bool CompileSpecialFares(const Network& network, std::string_view text,
                         std::vector<SpecialFareRecord>* records, Diagnostics* diagnostics) {
  std::vector<std::string> columns = kEndColumns;
  // ic_yen is not required: without that column Cell returns empty and the record gets no IC fare.
  columns.push_back("max_rows");
  TsvTable table;
  if (!ParseTsv(text, kSpecialFaresFile, columns, &table, diagnostics)) return false;
  bool ok = true;
  for (const TsvRow& row : table.rows) {
    ResolvedEnd a;
    ResolvedEnd b;
    bool swapped = false;
    int fare = 0;
    bool rowOk = ResolveEnds(network, table, row, &a, &b, &swapped, diagnostics);
    // ParseFare runs even when the ends failed, so every error of a row is reported; putting the
    // call before && keeps it from being skipped.
    rowOk = ParseFare(table, row, &fare, diagnostics) && rowOk;
    const std::string& rowsText = table.Cell(row, "max_rows");
    int maxRows = 0;
    if (!ParseWholeNumber(rowsText, &maxRows) || maxRows < 1 || maxRows > kMaxRows) {
      diagnostics->Error(table.Where(row) + ": max_rows \"" + rowsText +
                         "\" is not a number from 1 to 99");
      rowOk = false;
    }
    // A bad row is left out and the loop goes on, so all rows are checked before the whole table
    // fails.
    if (!rowOk) {
      ok = false;
      continue;
    }
    int icYen = 0;
    const std::string& icText = table.Cell(row, "ic_yen");
    // ic_yen is in whole yen, not 10-yen units, and must fit the same word limit of 1 to 32767.
    if (!icText.empty() && (!ParseWholeNumber(icText, &icYen) || icYen <= 0 || icYen > kMaxFareUnits)) {
      diagnostics->Error(table.Where(row) + ": ic_yen \"" + icText + "\" is not a positive fare in yen");
      ok = false;
      continue;
    }
    SpecialFareRecord record;
    record.a = a.range;
    record.b = b.range;
    // 100 is added only when both ends are single stations: exact ends with max_rows 3 give mode
    // 103, and any range gives 3.
    record.mode = (a.exact && b.exact) ? 100 + maxRows : maxRows;
    record.fare = fare;
    record.icYen = icYen;
    records->push_back(record);
  }
  if (!ok) return false;

  // 内方調整: a journey between two stations that both lie between the two
  // ends of a one-line section pays at most the section's fare. One record
  // per such section whose two ranges are the whole stretch, after every
  // record of the table (an exact pair is matched first), the cheapest
  // first so that the first record that applies is the lowest fare.
  std::vector<SpecialFareRecord> inner;
  for (const SpecialFareRecord& r : *records) {
    // Only exact pairs on one line make a section; because the ends are ordered and do not
    // overlap, a.from is below b.from.
    if (r.mode < 100 || r.a.line != r.b.line) continue;
    SpecialFareRecord in = r;
    // Both ends become the whole stretch: exact 7:120 and 7:480 with mode 102 and fare 50 give a
    // record whose ends are both 7:120..480, with mode 2 and fare 50.
    in.a = EndRange{r.a.line, r.a.from, r.b.from};
    in.b = in.a;
    in.mode = r.mode - 100;
    inner.push_back(in);
  }
  // stable_sort keeps table order among equal fares.
  std::stable_sort(inner.begin(), inner.end(),
                   [](const SpecialFareRecord& x, const SpecialFareRecord& y) { return x.fare < y.fare; });
  records->insert(records->end(), inner.begin(), inner.end());
  return true;
}

bool CompileRouteFares(const Network& network, std::string_view text,
                       std::vector<RouteFareRecord>* records, Diagnostics* diagnostics) {
  std::vector<std::string> columns = kEndColumns;
  columns.push_back("route");
  TsvTable table;
  if (!ParseTsv(text, kRule114File, columns, &table, diagnostics)) return false;
  bool ok = true;
  for (const TsvRow& row : table.rows) {
    ResolvedEnd a;
    ResolvedEnd b;
    bool swapped = false;
    int fare = 0;
    bool rowOk = ResolveEnds(network, table, row, &a, &b, &swapped, diagnostics);
    rowOk = ParseFare(table, row, &fare, diagnostics) && rowOk;
    if (!rowOk) {
      ok = false;
      continue;
    }
    // The route as written, from station_a to station_b: line; station;
    // line; ...; line.
    std::vector<std::string> parts = SplitRoute(table.Cell(row, "route"));
    // An odd count of at most 197 parts allows 1 to 99 lines, the same limit as max_rows:
    // "L1;S;L2" is two lines joined at S.
    if (parts.size() % 2 == 0 || parts.size() > 2 * static_cast<std::size_t>(kMaxRows) - 1) {
      diagnostics->Error(table.Where(row) +
                         ": route must alternate lines and connecting stations, "
                         "beginning and ending with a line");
      ok = false;
      continue;
    }
    std::vector<LineCode> lines;
    std::vector<ConnectingStationCode> stations;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i % 2 == 0) {
        const Line* line = parts[i].empty() ? nullptr : network.FindLine(parts[i]);
        if (line == nullptr) {
          diagnostics->Error(table.Where(row) + ": route line \"" + parts[i] +
                             "\" is not in the data set");
          rowOk = false;
          break;
        }
        lines.push_back(line->code);
      } else {
        const ConnectingStation* cs =
            parts[i].empty() ? nullptr : network.FindConnectingStation(parts[i]);
        if (cs == nullptr) {
          diagnostics->Error(table.Where(row) + ": route station \"" + parts[i] +
                             "\" is not a connecting station of the data set");
          rowOk = false;
          break;
        }
        stations.push_back(cs->code);
      }
    }
    if (rowOk) {
      // Written from station_a: its line first, station_b's line last.
      LineCode first = swapped ? b.range.line : a.range.line;
      LineCode last = swapped ? a.range.line : b.range.line;
      if (lines.front() != first || lines.back() != last) {
        diagnostics->Error(table.Where(row) +
                           ": route must begin with line_a and end with line_b");
        rowOk = false;
      }
      for (std::size_t k = 0; rowOk && k < stations.size(); ++k) {
        // Connecting station k must lie on the lines before and after it, lines[k] and lines[k +
        // 1]; parts[2k+1] is its written name.
        const ConnectingStation* cs = network.StationByCode(stations[k]);
        if (cs == nullptr || !StationOnLine(*cs, lines[k]) || !StationOnLine(*cs, lines[k + 1])) {
          diagnostics->Error(table.Where(row) + ": route station \"" + parts[2 * k + 1] +
                             "\" does not join " + parts[2 * k] + " and " + parts[2 * k + 2]);
          rowOk = false;
        }
      }
    }
    if (!rowOk) {
      ok = false;
      continue;
    }
    // Reversed so the route reads from the lower end point, matching a and b.
    if (swapped) {
      std::reverse(lines.begin(), lines.end());
      std::reverse(stations.begin(), stations.end());
    }
    RouteFareRecord record;
    record.a = a.range;
    record.b = b.range;
    record.rows = static_cast<int>(lines.size());
    record.fare = fare;
    if (stations.empty()) {
      record.body.push_back(0);
    } else {
      record.body.push_back(static_cast<std::int16_t>(stations[0]));
      for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
        record.body.push_back(static_cast<std::int16_t>(lines[k]));
        record.body.push_back(static_cast<std::int16_t>(stations[k]));
      }
    }
    records->push_back(std::move(record));
  }
  return ok;
}

std::string EncodeSpecialFares(const std::vector<SpecialFareRecord>& records) {
  std::string bytes;
  for (const SpecialFareRecord& r : records) {
    PutEnds(&bytes, r.a, r.b);
    PutWord(&bytes, r.mode);
    PutWord(&bytes, r.fare);
  }
  return bytes;
}

std::string EncodeSpecialFareIc(const std::vector<SpecialFareRecord>& records) {
  std::string bytes;
  // One word per record in the same order, inner records included, so entry k belongs to record k
  // of TAVO_SF.DAT.
  for (const SpecialFareRecord& r : records) PutWord(&bytes, r.icYen);
  return bytes;
}

// Records differ in length; a reader finds the body length from rows.
std::string EncodeRouteFares(const std::vector<RouteFareRecord>& records) {
  std::string bytes;
  for (const RouteFareRecord& r : records) {
    PutEnds(&bytes, r.a, r.b);
    PutWord(&bytes, r.rows);
    PutWord(&bytes, r.fare);
    for (std::int16_t word : r.body) PutWord(&bytes, word);
  }
  return bytes;
}

bool WriteFareTables(const CompileContext& context) {
  Diagnostics* diagnostics = context.diagnostics;
  bool ok = true;
  std::string text;
  bool missing = false;

  std::vector<SpecialFareRecord> special;
  if (ReadSourceText(context.sourceDir, kSpecialFaresFile, &text, &missing, diagnostics)) {
    ok = CompileSpecialFares(*context.network, text, &special, diagnostics) && ok;
  } else if (missing) {
    diagnostics->Warning(std::string(kSpecialFaresFile) +
                         " is missing: TAVO_SF.DAT is written empty");
  } else {
    ok = false;
  }

  std::vector<RouteFareRecord> route;
  if (ReadSourceText(context.sourceDir, kRule114File, &text, &missing, diagnostics)) {
    ok = CompileRouteFares(*context.network, text, &route, diagnostics) && ok;
  } else if (missing) {
    diagnostics->Warning(std::string(kRule114File) + " is missing: TAVO_JT.DAT is written empty");
  } else {
    ok = false;
  }

  if (!ok) return false;
  context.output->files["TAVO_SF.DAT"] = EncodeSpecialFares(special);
  context.output->files["TAVO_SFI.DAT"] = EncodeSpecialFareIc(special);
  context.output->files["TAVO_JT.DAT"] = EncodeRouteFares(route);
  return true;
}

namespace {
// Registers WriteFareTables with the compiler when this file's statics are initialised; the
// constant only holds the call's result.
const bool kRegistered = RegisterExtraWriter("fares", 20, &WriteFareTables);
}  // namespace

}  // namespace tavo::datac

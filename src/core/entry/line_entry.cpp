#include "entry/line_entry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "data/connection_tables.h"
#include "data/context.h"
#include "data/data_files.h"
#include "data/decimal_text.h"
#include "data/hooks.h"
#include "data/settings_record.h"
#include "data/station_master.h"
#include "data/user_files.h"
#include "engine/records.h"
#include "engine/route_sections.h"
#include "engine/rule_names.h"
#include "entry/route_sets.h"
#include "entry/text_utils.h"
#include "entry/typed_names.h"
#include "entry/typed_route.h"
#include "entry/typed_text.h"

namespace tavo {
namespace {

// One entry per alias line code 221..250.
struct AliasLine {
  bool inUse = false;
  std::int16_t routeSetStart = 0;   // first word of the entry in TAVO_URT.DAT
  std::int16_t routeSetLength = 0;  // word pairs, once read by the expansion
};

struct AliasLineTable {
  std::array<AliasLine, kAliasLineCodes> lines{};
  int count = 0;
};

AliasLineTable& Aliases() {
  return Calc().parts.Get<AliasLineTable>();
}

AliasLine& Alias(LineCode code) { return Aliases().lines[static_cast<std::size_t>(code - kFirstAliasLine)]; }

std::string& NameOf(LineCode code) { return LineNames()[static_cast<std::size_t>(code)]; }

RouteRow& Row(int k) { return CurrentRoute().v[static_cast<std::size_t>(k)]; }

std::string Head(std::string_view text, int n) { return Utf8SafeCopy(text, 1, static_cast<std::int16_t>(n)); }

// The typed text as the key of a reading search: katakana, at most 30
// bytes of whole characters.
std::string SearchKey(std::string_view text) { return Head(TypedReadingKey(text), 30); }

bool ReadingSortsAfter(std::string_view reading, const std::string& key) {
  return reading.substr(0, key.size()) > std::string_view(key);
}

// Master rows of the line section (column 0) or the connecting-station
// section (column 1) whose reading starts with the key; real codes only.
void ScanMasterSection(int column, const std::string& key, std::vector<int>& codes) {
  const int first = column == kLineColumn ? kFirstLineRow : kFirstConnectingRow;
  const int last = std::min(column == kLineColumn ? kLastLineRow : kLastConnectingRow,
                            MasterRowCount(MasterSource::kStationMaster) - 1);
  if (last < first) return;
  for (int row = FindRowByReading(MasterSource::kStationMaster, key, first, last);
       row <= last && static_cast<int>(codes.size()) < kMaxRouteCandidates; ++row) {
    const StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
    if (ReadingSortsAfter(rec.reading, key)) break;
    if (Head(rec.reading, static_cast<int>(key.size())) != key) continue;
    const int code = column == kLineColumn ? rec.lineCode : rec.number;
    const bool valid = column == kLineColumn ? IsValidLineCode(code) : IsValidConnectingStationCode(code);
    if (valid) codes.push_back(code);
  }
}

// Line aliases and route sets (the alias rows after the station aliases)
// whose reading starts with the key: each gets an alias line code.
void ScanLineAliases(const std::string& key, std::vector<int>& codes) {
  if (!UserFilesAvailable()) return;
  if (AliasLineCount() > kAliasCompactThreshold) CompactAliasLines();
  const int first = std::max(StationAliasCount(), 0) + 1;
  const int last = MasterRowCount(MasterSource::kUserAliases) - 1;
  if (last < first) return;
  const std::size_t firstAlias = codes.size();
  for (int row = FindRowByReading(MasterSource::kUserAliases, key, first, last);
       row <= last && static_cast<int>(codes.size()) < kMaxRouteCandidates; ++row) {
    const StationMasterRecord rec = ReadMasterRow(MasterSource::kUserAliases, row);
    if (ReadingSortsAfter(rec.reading, key)) break;
    if (Head(rec.reading, static_cast<int>(key.size())) != key) continue;
    const LineCode c = AllocateAliasLineFor(rec.lineCode, rec.name, rec.number);
    if (c == 0) break;
    codes.push_back(c);
  }
  // In name order (colour marker included), each name and route set once.
  for (std::size_t a = firstAlias; a + 1 < codes.size(); ++a)
    for (std::size_t b = a + 1; b < codes.size(); ++b)
      if (NameOf(codes[a]) > NameOf(codes[b])) std::swap(codes[a], codes[b]);
  for (std::size_t a = firstAlias; a + 1 < codes.size();) {
    const LineCode x = codes[a], y = codes[a + 1];
    if (RouteSetStart(x) == RouteSetStart(y) && NameOf(x) == NameOf(y)) {
      // The copy offers nothing new: its code is free again at once.
      ReleaseAliasLine(y);
      codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(a) + 1);
    } else {
      ++a;
    }
  }
}

// The candidates offered after narrowing by the connection rule, and the
// code taken without a question when exactly one passes.
struct Narrowed {
  std::vector<int> listed;
  int single = 0;
};

Narrowed Narrow(int row, int column, const std::vector<int>& codes) {
  Narrowed out;
  const int limit = CurrentSettings().LimitViaInput;
  const std::optional<std::vector<int>> admitted = limit > 0 ? ConnectionRuleSet(row, column) : std::nullopt;
  if (!admitted) {
    out.listed = codes;
    return out;
  }
  std::vector<int> marked;
  for (int code : codes) {
    const bool inSet = std::find(admitted->begin(), admitted->end(), code) != admitted->end();
    const bool aliasKept = column == kLineColumn && limit == 1 && code > kMaxLine;
    if (inSet || aliasKept) marked.push_back(code);
  }
  if (marked.size() == 1) {
    out.single = marked.front();
    out.listed = std::move(marked);
  } else {
    out.listed = marked.empty() ? codes : std::move(marked);
  }
  return out;
}

std::string CandidateText(int column, int code) {
  return column == kLineColumn ? NameOf(code) : ConnectingStationNames()[static_cast<std::size_t>(code)];
}

std::string StationNotOnLineMessage(ConnectingStationCode station, LineCode line) {
  return "再考　" + ConnectingStationNames()[static_cast<std::size_t>(station)] + " は " + LineDisplayName(line) +
         " の接続駅ではありません";
}

}  // namespace

// ---- names ------------------------------------------------------------------

std::string StripColourMarker(std::string_view text) {
  if (text.size() >= 3 && text[0] == '\\') return std::string(text.substr(2));
  return std::string(text);
}

std::string LineDisplayName(LineCode code) {
  if (code < 0 || code > kLastAliasLine) return {};
  return StripColourMarker(NameOf(code));
}

// ---- alias line codes ------------------------------------------------------------

LineCode AllocateAliasLine() {
  AliasLineTable& t = Aliases();
  for (LineCode c = kFirstAliasLine; c <= kLastAliasLine; ++c) {
    AliasLine& a = Alias(c);
    if (a.inUse) continue;
    a = {true, 0, 0};
    ++t.count;
    Hooks().SetMessage("");
    return c;
  }
  Hooks().SetMessage(kAliasShortageMessage);
  return 0;
}

LineCode AllocateAliasLineFor(int colourDigit, std::string_view name, int routeSetStart) {
  const LineCode c = AllocateAliasLine();
  if (c == 0) return 0;
  // The marker is "\" and one digit; a colour outside 0..9 would not make
  // a one-byte marker and is shown without colour.
  const char digit = static_cast<char>('0' + (colourDigit >= 0 && colourDigit <= 9 ? colourDigit : 0));
  NameOf(c) = CutToBytes(std::string("\\") + digit + std::string(name), kNameBytes);
  Alias(c).routeSetStart = static_cast<std::int16_t>(routeSetStart);
  return c;
}

void ReleaseAliasLine(LineCode code) {
  if (!IsAliasLine(code)) return;
  AliasLine& a = Alias(code);
  if (!a.inUse) return;
  a = {};
  --Aliases().count;
}

void ReleaseAllAliasLines() { Aliases() = {}; }

void CompactAliasLines() {
  std::array<bool, kAliasLineCodes> seen{};
  std::vector<LineCode> kept;
  const auto seenOf = [&seen](LineCode c) -> bool& { return seen[static_cast<std::size_t>(c - kFirstAliasLine)]; };
  for (int k = 1; k <= kMaxRouteRows; ++k) {
    const LineCode l = Row(k).line;
    if (!IsAliasLine(l) || seenOf(l)) continue;
    seenOf(l) = true;
    const auto same = std::find_if(kept.begin(), kept.end(), [l](LineCode k2) {
      return k2 != l && RouteSetStart(k2) == RouteSetStart(l) && NameOf(k2) == NameOf(l);
    });
    if (same != kept.end()) {
      Row(k).line = static_cast<std::int16_t>(*same);
      seenOf(l) = false;
    } else {
      kept.push_back(l);
    }
  }
  for (LineCode c = kFirstAliasLine; c <= kLastAliasLine; ++c)
    if (!seenOf(c)) ReleaseAliasLine(c);
}

int AliasLineCount() { return Aliases().count; }
bool AliasLineInUse(LineCode code) { return IsAliasLine(code) && Alias(code).inUse; }
int RouteSetStart(LineCode code) { return AliasLineInUse(code) ? Alias(code).routeSetStart : 0; }
int RouteSetLength(LineCode code) { return AliasLineInUse(code) ? Alias(code).routeSetLength : 0; }
void SetRouteSetLength(LineCode code, int pairs) {
  if (AliasLineInUse(code)) Alias(code).routeSetLength = static_cast<std::int16_t>(std::clamp(pairs, 0, 32767));
}

// ---- candidates ---------------------------------------------------------------

std::optional<std::vector<int>> ConnectionRuleSet(int row, int column) {
  if (row < 1 || row > kMaxRouteRows) return std::nullopt;
  std::vector<int> set;
  if (column == kLineColumn) {
    const LineCode previous = Row(row - 1).line;
    if (!IsValidLineCode(previous)) return std::nullopt;
    for (const JunctionEntry& j : LineJunctions(previous)) set.push_back(j.otherLine);
    return set;
  }
  if (column != kStationColumn) return std::nullopt;
  const LineCode line = Row(row).line;
  if (!IsValidLineCode(line)) return std::nullopt;
  const LineCode next = row < kMaxRouteRows ? Row(row + 1).line : 0;
  if (next != 0 && !IsValidLineCode(next)) return std::nullopt;
  for (const JunctionEntry& j : LineJunctions(line))
    if (next == 0 || j.otherLine == next) set.push_back(j.stationCode);
  return set;
}

std::vector<int> FindRouteCodeCandidates(int column, std::string_view text) {
  std::vector<int> codes;
  const std::string key = SearchKey(text);
  if (key.empty() || (column != kLineColumn && column != kStationColumn)) return codes;
  ScanMasterSection(column, key, codes);
  return codes;
}

std::vector<LineCode> LinesNamed(std::string_view name) {
  std::vector<LineCode> codes;
  if (name.empty()) return codes;
  for (LineCode c = 1; c <= kMaxLine; ++c)
    if (NameOf(c) == name) codes.push_back(c);
  return codes;
}

std::vector<ConnectingStationCode> ConnectingStationsNamed(std::string_view name) {
  std::vector<ConnectingStationCode> codes;
  if (name.empty()) return codes;
  for (ConnectingStationCode c = 1; c <= kMaxConnectingStation; ++c)
    if (ConnectingStationNames()[static_cast<std::size_t>(c)] == name) codes.push_back(c);
  return codes;
}

namespace {

// The list question of a cell: the listed codes by name; a cancelled list
// takes its first entry.
int AskAmong(int column, const std::vector<int>& listed) {
  std::vector<std::string> entries;
  for (int code : listed) entries.push_back(CandidateText(column, code));
  const int pick =
      Hooks().SelectFromList(column == kLineColumn ? kLineListTitle : kConnectingStationListTitle, entries, 1);
  return listed[pick >= 1 && pick <= static_cast<int>(listed.size()) ? static_cast<std::size_t>(pick) - 1 : 0];
}

// The code of one cell among candidates: the one the route admits, else
// narrowed by the connection rule, else asked.
int ChooseForCell(int row, int column, const std::vector<int>& codes, const std::vector<int>& admitted) {
  if (codes.size() == 1) return codes.front();
  if (admitted.size() == 1) return admitted.front();
  const Narrowed n = Narrow(row, column, admitted.empty() ? codes : admitted);
  if (n.single != 0) return n.single;
  return AskAmong(column, n.listed);
}

// A line cell: the user's line aliases and route sets (alias line codes)
// and the real lines the text names. Alias line codes that are not chosen
// are freed again.
int FindLineCode(int row, std::string_view text) {
  std::vector<int> codes;
  ScanLineAliases(SearchKey(text), codes);
  const std::size_t aliasCount = codes.size();
  const LineNameMatch lines = LinesForText(text);
  for (LineCode l : lines.codes)
    if (static_cast<int>(codes.size()) < kMaxRouteCandidates) codes.push_back(l);
  if (codes.empty()) return 0;

  // The real lines the route as it stands admits (or the exactly named one).
  std::vector<int> admitted;
  if (aliasCount == 0) {
    const std::vector<LineCode> real(codes.begin(), codes.end());
    if (CurrentSettings().LimitViaInput > 0)
      admitted = NarrowLinesForRow(row, real, lines.preferred);
    else if (lines.preferred != 0)
      admitted = {lines.preferred};
  }
  const int chosen = ChooseForCell(row, kLineColumn, codes, admitted);
  for (int code : codes)
    if (code != chosen && IsAliasLine(code)) ReleaseAliasLine(code);

  if (IsAliasLine(chosen)) {
    // An alias whose entry cannot be expanded is not taken into the route.
    const DataResult<std::vector<RouteSetPair>> set = CheckedRouteSet(chosen);
    if (!set.ok()) {
      ReleaseAliasLine(chosen);
      Hooks().SetMessage(set.status.text);
      return 0;
    }
  }
  return chosen;
}

// A station cell: connecting-station codes only (they share the numbers
// 221..250 with the alias line codes, which have nothing to do with them).
int FindConnectingStationCode(int row, std::string_view text) {
  const std::vector<ConnectingStationCode> codes = ConnectingStationsForText(text);
  if (codes.empty()) return 0;
  const std::vector<int> admitted =
      CurrentSettings().LimitViaInput > 0 ? NarrowStationsForRow(row, codes) : std::vector<int>{};
  return ChooseForCell(row, kStationColumn, codes, admitted.size() < codes.size() ? admitted : std::vector<int>{});
}

}  // namespace

int FindRouteCode(int row, int column, std::string_view text) {
  if (SearchKey(text).empty()) return -1;
  if (row < 1 || row > kMaxRouteRows) return 0;
  if (column == kLineColumn) return FindLineCode(row, text);
  if (column == kStationColumn) return FindConnectingStationCode(row, text);
  return 0;
}

bool IsKnownLine(LineCode line) {
  if (!IsValidLineCode(line) || NameOf(line).empty()) return false;
  return ConnectionRecordAtOrAfter(line, 0).lineCode == line;
}

bool IsKnownConnectingStation(ConnectingStationCode station) {
  return IsValidConnectingStationCode(station) && !ConnectingStationNames()[static_cast<std::size_t>(station)].empty();
}

int ResolveRouteCell(int row, int column, std::string_view text) {
  if (row < 1 || row > kMaxRouteRows || (column != kLineColumn && column != kStationColumn)) return 0;
  RouteRow& r = Row(row);
  std::int16_t& stored = column == kLineColumn ? r.line : r.station;
  const int number = ParseDecimal(text).value_or(-1);
  int code = 0;
  if (column == kLineColumn && IsValidLineCode(number)) {
    if (!IsKnownLine(number)) {
      Hooks().SetMessage("再考　路線番号 " + std::to_string(number) + " は登録されていません");
      return 0;
    }
    code = number;
  } else if (column == kStationColumn && IsValidConnectingStationCode(number)) {
    if (!IsKnownConnectingStation(number)) {
      Hooks().SetMessage("再考　接続駅番号 " + std::to_string(number) + " は登録されていません");
      return 0;
    }
    code = number;
  } else {
    code = text.empty() ? -1 : FindRouteCode(row, column, text);
    if (code <= 0) {
      if (stored <= 0) stored = 0;
      return code;
    }
    if (column == kLineColumn && !IsAliasLine(code) && !IsKnownLine(code)) {
      Hooks().SetMessage("再考　路線番号 " + std::to_string(code) + " は登録されていません");
      return 0;
    }
  }
  if (column == kStationColumn && IsValidLineCode(r.line) && !HasConnection(r.line, code)) {
    Hooks().SetMessage(StationNotOnLineMessage(code, r.line));
    return 0;
  }
  stored = static_cast<std::int16_t>(code);
  return code;
}

// ---- whole-route edits ---------------------------------------------------------

void NormaliseRoute() {
  RouteRecord& route = CurrentRoute();
  auto row = [&route](int k) -> const RouteRow& { return route.v[static_cast<std::size_t>(k)]; };
  route.nov = static_cast<std::int16_t>(std::max(1, HighestUsedRow(route)));
  int i = 0;
  while (i < route.nov) {
    bool deleted = true;
    if (row(i + 1).line == 0)
      deleted = DeleteRouteRow(i + 1);
    else if (row(i + 1).line != row(i).line)
      ++i;
    else
      deleted = DeleteRouteRow(i);  // the later row keeps its connecting station
    if (!deleted) break;
  }
}

int DoubledBackRow() {
  const RouteRecord& route = CurrentRoute();
  // The used rows, empty ones skipped as the merging skips them. A row that
  // is left where the row before it was left goes nowhere: the clean-up of
  // the rows drops it and then merges its neighbours when they share a line,
  // so it is skipped here too (大船渡線:気仙沼 気仙沼線:気仙沼 大船渡線:一ノ関 runs
  // back along the 大船渡線 and must not shrink to nothing).
  // (Kept on the stack: this runs on every step of the route entry.)
  std::array<RouteRow, kMaxRouteRows> rowsKept;
  std::array<int, kMaxRouteRows> rowNumbers;
  std::size_t used = 0;
  const int highest = HighestUsedRow(route);
  for (int k = 1; k <= highest; ++k) {
    const RouteRow& row = route.v[static_cast<std::size_t>(k)];
    if (row.line < 1) continue;
    if (used > 0 && row.station > 0 && row.station == rowsKept[used - 1].station && row.line != rowsKept[used - 1].line)
      continue;
    rowsKept[used] = row;
    rowNumbers[used] = k;
    ++used;
  }
  const std::span<const RouteRow> rows(rowsKept.data(), used);
  auto endOn = [&](int side, LineCode line) -> std::optional<KmTenths> {
    for (std::size_t i = 1; i <= kStationLines; ++i) {
      const StationLineEntry& e = route.sdt[static_cast<std::size_t>(side)][i];
      if (e.line == 0) break;
      if (e.line == line) return e.position;
    }
    return std::nullopt;
  };
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const LineCode line = rows[i].line;
    if (rows[i + 1].line != line || rows[i].station <= 0) continue;
    const std::optional<KmTenths> before =
        i == 0 ? endOn(0, line) : ConnectingStationPosition(line, rows[i - 1].station);
    const std::optional<KmTenths> turn = ConnectingStationPosition(line, rows[i].station);
    const std::optional<KmTenths> after = i + 2 == rows.size() || rows[i + 1].station <= 0
                                              ? endOn(1, line)
                                              : ConnectingStationPosition(line, rows[i + 1].station);
    if (!before || !turn || !after) continue;
    if ((*turn > *before && *after < *turn) || (*turn < *before && *after > *turn)) return rowNumbers[i];
  }
  return 0;
}

void ReverseRoute() {
  RouteRecord& r = CurrentRoute();
  std::swap(r.ssl, r.dsl);
  std::swap(r.ssn, r.dsn);
  std::swap(r.ssek, r.dsek);
  std::swap(r.sskk, r.dskk);
  std::swap(r.sdt[0], r.sdt[1]);
  std::swap(r.ssk, r.dsk);
  std::swap(r.ssKana, r.dsKana);
  const int nov = std::clamp<int>(r.nov, 0, kMaxRouteRows);
  for (int i = 1; i <= nov / 2; ++i) std::swap(Row(i).line, Row(nov + 1 - i).line);
  for (int i = 1; i <= (nov - 1) / 2; ++i) std::swap(Row(i).station, Row(nov - i).station);
}

void ResetLineEntry() {
  ReleaseAllAliasLines();
  for (LineCode c = kFirstAliasLine; c <= kLastAliasLine; ++c) NameOf(c).clear();
}

}  // namespace tavo

/*
 * Parses the line-extras CSV into one table set held by the data context, and serves read-only
 * views of it. LoadLineExtras reads the file bytes and turns them into a document through
 * ExtrasDocument, which avoids splitting the coordinate rows. LoadLineExtrasDocument then fills a
 * local ExtrasState row by row. After all rows, it cross-checks IC areas, node numbers and
 * overlapping suburban stretches. Only when every check passes is the state moved into the context
 * and the generation counter raised. On any error the tables already loaded stay as they were. The
 * accessors guard code ranges and return empty or zero results for codes outside them.
 */
#include "data/line_extras.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "data/context.h"
#include "data/data_files.h"

namespace tavo {
namespace {

// A line without an 'L' row keeps company 0 and kLineClassNone.
struct LineInfo {
  int company = 0;
  LineClass lineClass = kLineClassNone;
};

// Per-line data is indexed by line code. Suburban stretches are kept twice: in file order, and
// grouped by line for the per-line lookup and the overlap check.
struct ExtrasState {
  std::array<LineInfo, kLineTableSize> lines{};
  std::array<std::vector<OwnerStretch>, kLineTableSize> owners{};
  std::vector<BoundaryCorrection> corrections;
  SuburbanAreaTable areas{};
  std::vector<SuburbanNode> nodes;
  // The node of each connecting station (the first 'N' row naming it), 0
  // for none: made once with the rows.
  std::array<int, kStationTableSize> nodeOfStation{};
  std::vector<SuburbanStretch> stretches;
  std::array<std::vector<SuburbanStretch>, kLineTableSize> stretchesByLine{};
  std::vector<BarrierFreeStretch> barrierFree;
  std::vector<UnknownSpecialSection> unknownSpecial;
  std::vector<LeftOutStation> leftOut;
  std::vector<IcAreaRecord> icAreas;
  std::vector<IcAreaStretch> icStretches;
  std::vector<std::pair<LineCode, std::string>> sourceNames;
};

// Read on every step of a calculation: kept inline.
[[gnu::always_inline]] inline ExtrasState& State() {
  return Data().parts.Get<ExtrasState>();
}

// One counter for the whole process rather than one per data context. It is atomic, so readers on
// other threads can read it.
std::atomic<std::uint64_t>& Generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

// Both bounds included.
bool InRange(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// The cells 1..count-1 of a row as integers within the 16-bit word range
// (count at most kMaxRowCells).
constexpr int kMaxRowCells = 8;
using RowValues = std::array<int, kMaxRowCells>;
std::optional<RowValues> RowNumbers(const CsvDocument& doc, int row, int count) {
  if (count > kMaxRowCells || doc.CellCount(row) < count) return std::nullopt;
  RowValues v{};
  for (int c = 1; c < count; ++c) {
    const auto n = ParseCellInteger(doc.Cell(c, row));
    if (!n || !InRange(*n, -32768, 32767)) return std::nullopt;
    v[static_cast<std::size_t>(c)] = static_cast<int>(*n);
  }
  return v;
}

// Number of cells each kind of row needs.
struct RowKind {
  std::string_view kind;
  int cells;
};
// The counts include the kind cell: "L" with 4 checks cells 1..3. The optional day cells of 'F'
// rows (6 and 7) lie beyond its 6 and are read separately.
constexpr RowKind kRowKinds[] = {{"L", 4}, {"O", 5}, {"B", 6}, {"A", 4}, {"N", 3},
                                 {"Z", 5}, {"I", 5}, {"C", 3}, {"F", 6}, {"U", 6}};
// The kinds above by their one letter (none for any other byte).
constexpr auto kRowKindByLetter = [] {
  // Indexed by the byte as unsigned char, so bytes above 127 stay in range.
  std::array<const RowKind*, 256> byLetter{};
  for (const RowKind& k : kRowKinds) byLetter[static_cast<unsigned char>(k.kind[0])] = &k;
  return byLetter;
}();
constexpr int kMaxIcArea = 99;

// A stretch of one section that overlaps a stretch of another section on
// the same line, or nothing.
const SuburbanStretch* OverlapOfSections(const std::vector<SuburbanStretch>& line) {
  // Compares every pair on the line with both ends included, so stretches that touch count. For
  // example, 0-50 in area 1 and 50-80 in area 2 overlap. Stretches of the same area may overlap.
  for (std::size_t i = 0; i < line.size(); ++i)
    for (std::size_t j = i + 1; j < line.size(); ++j)
      if (line[i].area != line[j].area && line[i].from <= line[j].to && line[j].from <= line[i].to)
        return &line[j];
  return nullptr;
}

}  // namespace

DataStatus LoadLineExtrasDocument(const CsvDocument& doc, std::string_view path) {
  // Built apart from the live state so that a rejected file changes nothing.
  ExtrasState st;
  // Starting at 1 skips the header row.
  for (int row = 1; row < doc.RowCount(); ++row) {
    if (doc.RowIsEmpty(row)) continue;
    const std::string_view kind = doc.Cell(0, row);
    // Every kind is one letter; rows of other kinds are not used here.
    if (kind.size() != 1) continue;
    const char letter = kind[0];
    if (letter == 'S') {
      const auto code = ParseCellInteger(doc.Cell(1, row));
      // An 'S' row with a bad or out-of-range code is skipped, not rejected.
      if (code && *code >= 1 && *code <= kMaxLine)
        st.sourceNames.emplace_back(static_cast<LineCode>(*code), std::string(doc.Cell(2, row)));
      continue;
    }
    if (letter == 'E') {
      // Name and reason must be present; the reading may be empty.
      if (doc.CellCount(row) < 4 || doc.Cell(1, row).empty() || doc.Cell(3, row).empty())
        return DataFileInvalid(path, "row " + std::to_string(row) + " (E): name or reason missing");
      st.leftOut.push_back({std::string(doc.Cell(1, row)), std::string(doc.Cell(2, row)),
                            std::string(doc.Cell(3, row))});
      continue;
    }
    const RowKind* rk = kRowKindByLetter[static_cast<unsigned char>(letter)];
    // Letters without a kind, such as 'G', are passed over.
    if (rk == nullptr) continue;
    // Made only for a message.
    const auto where = [&] { return "row " + std::to_string(row) + " (" + std::string(kind) + ")"; };
    const auto v = RowNumbers(doc, row, rk->cells);
    if (!v) return DataFileInvalid(path, where() + ": missing or non-numeric cell");
    const auto& f = *v;
    bool ok = false;
    if (letter == 'L') {
      ok = InRange(f[1], 1, kMaxLine) && InRange(f[2], 0, kCompanyCount - 1) &&
           InRange(f[3], kLineClassTrunk, kLineClassBrt);
      if (ok) st.lines[static_cast<std::size_t>(f[1])] = {f[2], static_cast<LineClass>(f[3])};
    } else if (letter == 'O') {
      ok = InRange(f[1], 1, kMaxLine) && InRange(f[4], 1, kCompanyCount - 1);
      if (ok) st.owners[static_cast<std::size_t>(f[1])].push_back({f[1], f[2], f[3], f[4]});
    } else if (letter == 'B') {
      ok = InRange(f[1], 1, kMaxLine) && InRange(f[2], 1, kMaxConnectingStation) && f[4] >= 0 &&
           InRange(f[5], 1, kCompanyCount - 1);
      if (ok) st.corrections.push_back({f[1], f[2], f[3], f[4], f[5]});
    } else if (letter == 'A') {
      ok = InRange(f[1], 1, kSuburbanAreaCount) && InRange(f[2], 1, 99) && f[3] >= 0;
      if (ok) st.areas[static_cast<std::size_t>(f[1])] = {f[2], f[3]};
    } else if (letter == 'N') {
      // The node splits as area x 100 + index: 305 is index 5 of area 3. The index is checked
      // against the area's node count after all rows are read.
      ok = InRange(f[1] / 100, 1, kSuburbanAreaCount) && InRange(f[1] % 100, 1, 99) &&
           InRange(f[2], 1, kMaxConnectingStation);
      if (ok) st.nodes.push_back({f[1], f[2]});
    } else if (letter == 'Z') {
      ok = InRange(f[1], 1, kSuburbanAreaCount) && InRange(f[2], 1, kMaxLine) && f[3] >= 0 &&
           f[3] <= f[4];
      if (ok) {
        const SuburbanStretch z{f[1], f[2], f[3], f[4]};
        st.stretches.push_back(z);
        st.stretchesByLine[static_cast<std::size_t>(z.line)].push_back(z);
      }
    } else if (letter == 'I') {
      ok = InRange(f[1], 1, kMaxIcArea) && InRange(f[2], 1, kMaxLine) && f[3] >= 0 && f[3] <= f[4];
      if (ok) st.icStretches.push_back({f[1], f[2], f[3], f[4]});
    } else if (letter == 'C') {
      ok = InRange(f[1], 1, kMaxIcArea) && InRange(f[2], 0, 1);
      if (ok) st.icAreas.push_back({f[1], f[2] == 1, std::string(doc.Cell(3, row))});
    } else if (letter == 'F') {
      ok = InRange(f[1], 1, kCompanyCount - 1) && InRange(f[2], 1, kMaxLine) && f[3] >= 0 && f[3] <= f[4] &&
           f[5] > 0;
      DayPeriod days;
      // Stops at the last cell present. An empty cell leaves that end of the period at 0, which
      // means open.
      for (int c = 6; ok && c <= 7 && c < doc.CellCount(row); ++c) {
        const std::string_view text = doc.Cell(c, row);
        if (text.empty()) continue;
        const std::optional<DayNumber> day = ParseIsoDay(text);
        if (!day) return DataFileInvalid(path, where() + ": day \"" + std::string(text) + "\" is not YYYY-MM-DD");
        (c == 6 ? days.from : days.until) = *day;
      }
      // The order of the two days is checked only when both are given.
      if (ok && days.from != 0 && days.until != 0 && days.from > days.until) ok = false;
      if (ok) st.barrierFree.push_back({f[1], f[2], f[3], f[4], f[5], days});
    } else if (letter == 'U') {
      ok = InRange(f[1], 1, kMaxLine) && f[2] >= 0 && InRange(f[3], 1, kMaxLine) && f[4] >= 0 &&
           InRange(f[5], 1, 99);
      if (ok) st.unknownSpecial.push_back({f[1], f[2], f[3], f[4], f[5]});
    }
    if (!ok) return DataFileInvalid(path, where() + ": value out of range");
  }
  // Run after all rows because a 'C' row may come after the 'I' rows that name its area.
  for (const IcAreaStretch& i : st.icStretches) {
    bool known = false;
    for (const IcAreaRecord& a : st.icAreas) known = known || a.area == i.area;
    if (!known) return DataFileInvalid(path, "IC area " + std::to_string(i.area) + " has no C row");
  }
  // An area without an 'A' row has 0 nodes, so any node of it is rejected.
  for (const SuburbanNode& n : st.nodes)
    if (n.node % 100 > st.areas[static_cast<std::size_t>(n.node / 100)].nodes)
      return DataFileInvalid(path, "node " + std::to_string(n.node) + " outside its area");
  for (const std::vector<SuburbanStretch>& line : st.stretchesByLine)
    if (const SuburbanStretch* z = OverlapOfSections(line))
      return DataFileInvalid(path, "line " + std::to_string(z->line) + ": the stretch " +
                                       std::to_string(z->from) + "-" + std::to_string(z->to) +
                                       " of suburban area " + std::to_string(z->area) +
                                       " overlaps a stretch of another area");
  // Done only after validation. When several 'N' rows name one station, the first row in file
  // order is kept.
  for (const SuburbanNode& n : st.nodes) {
    int& node = st.nodeOfStation[static_cast<std::size_t>(n.station)];
    if (node == 0) node = n.node;
  }
  // Raising the generation after the move lets anything worked out from the old tables see that
  // they changed.
  State() = std::move(st);
  ++Generation();
  return DataOk();
}

namespace {

// The file as LoadLineExtrasDocument reads it, its coordinate rows ('G',
// four in five rows, not read here) each kept whole as one cell: a cell
// that is no kind, so such a row is passed over as before, under the same
// row number. Only a text without quotes and CRs is cut so (it is its own
// document text, its cells found row by row); any other is parsed in full.
CsvDocument ExtrasDocument(LoadedBytes&& bytes) {
  const std::string_view text = bytes.view();
  // Cell positions are stored as 32-bit offsets, so a larger text goes to the full parser. Quotes
  // or CRs need real CSV parsing too.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max() ||
      std::memchr(text.data(), '"', text.size()) != nullptr || std::memchr(text.data(), '\r', text.size()) != nullptr)
    return ParseCsvBytes(std::move(bytes));
  CsvDocument doc;
  const char* const p = text.data();
  const std::size_t n = text.size();
  // Reserves one row start per line and, as an estimate, two cell ends per row.
  const std::size_t rows = CountByte(text, '\n') + 1;
  doc.rowStarts.reserve(rows);
  doc.cellEnds.reserve(2 * rows);
  for (std::size_t at = 0; at < n;) {
    const auto* lf = static_cast<const char*>(std::memchr(p + at, '\n', n - at));
    const std::size_t end = lf == nullptr ? n : static_cast<std::size_t>(lf - p);
    doc.rowStarts.push_back(static_cast<std::uint32_t>(doc.cellEnds.size()));
    // A row starting "G," gets no comma ends, so it becomes one cell. That cell's text is longer
    // than one byte, so the loader skips it.
    if (!(end - at >= 2 && p[at] == 'G' && p[at + 1] == ','))
      for (std::size_t i = at; i < end; ++i)
        if (p[i] == ',') doc.cellEnds.push_back(static_cast<std::uint32_t>(i));
    // Each row's last cell ends at the LF or at the end of the text.
    doc.cellEnds.push_back(static_cast<std::uint32_t>(end));
    // Skipping the LF means a final LF adds no empty row, because the loop stops at n.
    at = end + 1;
  }
  // The cell offsets point into this text, so the bytes must move into the document with them.
  doc.text = std::move(bytes);
  return doc;
}

}  // namespace

DataStatus LoadLineExtras() {
  const std::string path = DataFilePath(kLineExtrasFile);
  std::optional<LoadedBytes> bytes = ReadFileBytes(path, std::numeric_limits<std::size_t>::max() - 1);
  if (!bytes) return DataFileNotReadable(path, "open or read failed");
  return LoadLineExtrasDocument(ExtrasDocument(std::move(*bytes)), path);
}

int CompanyOfLine(LineCode line) {
  // Codes outside 0..kMaxLine give 0 instead of indexing past the table.
  return line >= 0 && line <= kMaxLine ? State().lines[static_cast<std::size_t>(line)].company : 0;
}

LineClass ClassOfLine(LineCode line) {
  return line >= 0 && line <= kMaxLine ? State().lines[static_cast<std::size_t>(line)].lineClass
                                       : kLineClassNone;
}

std::span<const OwnerStretch> OwnerStretches(LineCode line) {
  if (line < 0 || line > kMaxLine) return {};
  return State().owners[static_cast<std::size_t>(line)];
}

std::span<const BoundaryCorrection> BoundaryCorrections() { return State().corrections; }
const SuburbanAreaTable& SuburbanAreas() { return State().areas; }
std::span<const SuburbanNode> SuburbanNodes() { return State().nodes; }

// Codes outside 1..kMaxConnectingStation give 0, the same as a station that no 'N' row names.
int SuburbanNodeOfStation(ConnectingStationCode cs) {
  if (cs < 1 || cs > kMaxConnectingStation) return 0;
  return State().nodeOfStation[static_cast<std::size_t>(cs)];
}
std::span<const SuburbanStretch> SuburbanStretches() { return State().stretches; }

std::span<const SuburbanStretch> SuburbanStretches(LineCode line) {
  if (line < 0 || line > kMaxLine) return {};
  return State().stretchesByLine[static_cast<std::size_t>(line)];
}

std::span<const BarrierFreeStretch> BarrierFreeStretches() { return State().barrierFree; }
std::span<const UnknownSpecialSection> UnknownSpecialSections() { return State().unknownSpecial; }
std::span<const LeftOutStation> LeftOutStations() { return State().leftOut; }
std::span<const IcAreaRecord> IcAreaRecords() { return State().icAreas; }
std::span<const IcAreaStretch> IcAreaStretches() { return State().icStretches; }
std::span<const std::pair<LineCode, std::string>> SourceLineNameRows() { return State().sourceNames; }

void ResetLineExtras() {
  // Emptying also raises the generation, so derived data built from the old tables is seen as
  // stale.
  State() = ExtrasState{};
  ++Generation();
}

// A relaxed load gives only the counter's value, with no ordering against the tables it counts.
std::uint64_t LineExtrasGeneration() { return Generation().load(std::memory_order_relaxed); }

}  // namespace tavo

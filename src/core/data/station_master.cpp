/*
 * Holds one data set's station master and alias CSV documents, the line and connecting-station
 * name tables built from the master, and the station index read from a word file, all in one
 * MasterState reached through State(). LoadStationMaster must come before BuildNameTables, which
 * fills the names from fixed row ranges of the master and indexes them by name. Two process-wide
 * counters rise on each change of the names and of the index, so a cache can tell one set from
 * another. Index lookups narrow to one line through lineStart, then search by position.
 */
#include "data/station_master.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/context.h"
#include "data/data_files.h"
#include "data/word_file.h"

namespace tavo {
namespace {

// Everything of one data set; ResetStationMaster replaces it whole, keeping only the alias
// document.
struct MasterState {
  CsvDocument master;
  CsvDocument aliases;
  std::array<std::string, kLineNameTableSize> lineNames;
  std::array<std::string, kStationTableSize> stationNames;
  // The connecting stations by name: (name, code), sorted.
  std::vector<std::pair<std::string, ConnectingStationCode>> stationsByName;
  // Kept beside stationsByName so that the codes of one name can be handed out as one contiguous
  // span.
  std::vector<ConnectingStationCode> codesByName;  // the codes of stationsByName, in its order
  // A hash table over stationsByName: each slot 0 (empty) or 1 + the
  // position of the first entry of a name; a power of two in size.
  std::vector<std::uint32_t> nameSlots;
  // Record numbers start at 1, as in the file; with only this element IndexCount() is 0.
  std::vector<StationIndexRecord> index{StationIndexRecord{}};  // [0] unused
  // lineStart[l]: the first record (1..N+1) whose line is l or later, for
  // l = 0..220; the records of line l are lineStart[l] .. lineStart[l + 1] - 1.
  // Empty while no index is loaded.
  std::vector<int> lineStart;
};

// Read on every step of a calculation: kept inline.
[[gnu::always_inline]] inline MasterState& State() {
  return Data().parts.Get<MasterState>();
}

// Counts loads and resets of the station index in the whole process, as Generation does for the
// name tables.
std::atomic<std::uint64_t>& IndexGeneration() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

// Counts the changes of the name tables in the whole process, so that a
// cache made from one data set is never taken for another's.
std::atomic<std::uint64_t>& Generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

// The longest start of `text` of at most `maxBytes` bytes that ends on a
// character boundary.
std::string_view CutAtCharBoundary(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Steps back over UTF-8 continuation bytes (10xxxxxx): for "abc" followed by the two bytes of
  // "é" and maxBytes 4, text[4] is a continuation byte, so the result is "abc".
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::size_t NameHash(std::string_view name) { return std::hash<std::string_view>{}(name); }

// An empty or non-numeric cell reads as 0.
long long CellValue(std::string_view cell) { return ParseCellInteger(cell).value_or(0); }

int IndexCount() { return static_cast<int>(State().index.size()) - 1; }

// Orders by line first, then by position.
bool KeyLess(const StationIndexRecord& r, LineCode line, KmTenths position) {
  return std::tuple(int{r.lineCode}, int{r.position}) < std::tuple(line, position);
}

// The first record whose (line, position) is not less than the key, N when
// there is none. The records are strictly increasing, so the search runs
// over the key's own line only: a few records side by side.
int NarrowIndex(LineCode line, KmTenths position) {
  const MasterState& st = State();
  const int n = IndexCount();
  const std::vector<int>& start = st.lineStart;
  if (line < 0) return std::min(1, n);  // before every record
  // With no index loaded lineStart is empty, so every line lands here.
  if (static_cast<std::size_t>(line) + 1 >= start.size()) return n;
  const auto first = st.index.begin() + start[static_cast<std::size_t>(line)];
  const auto last = st.index.begin() + start[static_cast<std::size_t>(line) + 1];
  const auto at = std::partition_point(first, last, [&](const StationIndexRecord& r) { return r.position < position; });
  // When no record of the line reaches the position, at is lineStart[line + 1], which can be N +
  // 1.
  return std::min(static_cast<int>(at - st.index.begin()), n);
}

}  // namespace

const CsvDocument& MasterDocument(MasterSource source) {
  return source == MasterSource::kStationMaster ? State().master : State().aliases;
}

void SetMasterDocument(MasterSource source, CsvDocument document) {
  // Renaming makes caches built from the old names stale.
  ++Generation();
  (source == MasterSource::kStationMaster ? State().master : State().aliases) = std::move(document);
}

// Columns: 0 line code, 1 number, 2 name, 3 reading; the numbers are cast to the record's narrow
// types, and the texts are cut to their byte limits.
StationMasterRecord ReadMasterRow(MasterSource source, int row) {
  const CsvDocument& doc = MasterDocument(source);
  StationMasterRecord r;
  r.lineCode = static_cast<std::uint8_t>(CellValue(doc.Cell(0, row)));
  r.number = static_cast<std::int16_t>(CellValue(doc.Cell(1, row)));
  r.name = std::string(CutAtCharBoundary(doc.Cell(2, row), kNameBytes));
  r.reading = std::string(CutAtCharBoundary(doc.Cell(3, row), kReadingBytes));
  return r;
}

std::string_view MasterRowName(MasterSource source, int row) {
  return CutAtCharBoundary(MasterDocument(source).Cell(2, row), kNameBytes);
}

// Like ReadMasterRow, but the texts are views and nothing is copied.
MasterRowText ReadMasterRowText(MasterSource source, int row) {
  const CsvDocument& doc = MasterDocument(source);
  MasterRowText r;
  r.lineCode = static_cast<std::uint8_t>(CellValue(doc.Cell(0, row)));
  r.name = CutAtCharBoundary(doc.Cell(2, row), kNameBytes);
  r.reading = CutAtCharBoundary(doc.Cell(3, row), kReadingBytes);
  return r;
}

int MasterRowCount(MasterSource source) { return MasterDocument(source).RowCount(); }

// The first row in firstRow..lastRow whose reading is not less than key, or lastRow; readings must
// ascend over the range. Rows 10..14 read a..e with key "c": hi 12, lo 11, the search stops, and
// the walk moves from 11 to 12.
int FindRowByReading(MasterSource source, std::string_view key, int firstRow, int lastRow) {
  // An empty range gives lastRow.
  if (firstRow > lastRow) return lastRow;
  int lo = firstRow, hi = lastRow;
  while (true) {
    const int mid = lo + (hi - lo) / 2;
    if (mid == lo) break;
    if (ReadMasterRow(source, mid).reading < key) lo = mid; else hi = mid;
  }
  int row = std::min(lo, lastRow);
  while (row < lastRow && ReadMasterRowText(source, row).reading < key) ++row;
  return row;
}

std::array<std::string, kLineNameTableSize>& LineNames() { return State().lineNames; }
std::array<std::string, kStationTableSize>& ConnectingStationNames() { return State().stationNames; }

std::uint64_t NameTablesGeneration() { return Generation().load(std::memory_order_relaxed); }
std::uint64_t StationIndexGeneration() { return IndexGeneration().load(std::memory_order_relaxed); }

void BuildNameTables() {
  // Raised first, so no cache keeps names from the tables about to be cleared.
  ++Generation();
  auto& lines = LineNames();
  auto& stations = ConnectingStationNames();
  for (auto& s : lines) s.clear();
  for (auto& s : stations) s.clear();
  for (int row = kFirstLineRow; row <= kLastLineRow; ++row) {
    StationMasterRecord r = ReadMasterRow(MasterSource::kStationMaster, row);
    // Rows with a code outside 1..kMaxLine are skipped; a later row with the same code overwrites
    // an earlier one.
    if (r.lineCode >= 1 && r.lineCode <= kMaxLine) lines[r.lineCode] = std::move(r.name);
  }
  for (int row = kFirstConnectingRow; row <= kLastConnectingRow; ++row) {
    StationMasterRecord r = ReadMasterRow(MasterSource::kStationMaster, row);
    if (r.number >= 1 && r.number <= kMaxConnectingStation) stations[static_cast<std::size_t>(r.number)] = std::move(r.name);
  }
  auto& byName = State().stationsByName;
  byName.clear();
  byName.reserve(kMaxConnectingStation);
  for (int c = 1; c <= kMaxConnectingStation; ++c)
    if (const std::string& name = stations[static_cast<std::size_t>(c)]; !name.empty())
      byName.emplace_back(name, static_cast<ConnectingStationCode>(c));
  // Sorting the pairs groups each name, with its codes ascending.
  std::sort(byName.begin(), byName.end());
  State().codesByName.clear();
  for (const auto& entry : byName) State().codesByName.push_back(entry.second);
  // Each name once in the hash table, at its first entry; at most half the
  // slots are used, so that a probe ends soon.
  std::vector<std::uint32_t>& slots = State().nameSlots;
  // At least twice the entries: 100 names give 256 slots.
  std::size_t size = 16;
  while (size < 2 * byName.size()) size *= 2;
  slots.assign(size, 0);
  for (std::size_t i = 0; i < byName.size(); ++i) {
    // Only the first entry of a name goes in; the others follow it in byName.
    if (i > 0 && byName[i].first == byName[i - 1].first) continue;
    std::size_t at = NameHash(byName[i].first) & (size - 1);
    while (slots[at] != 0) at = (at + 1) & (size - 1);
    // Stored as position + 1, so that 0 marks an empty slot.
    slots[at] = static_cast<std::uint32_t>(i + 1);
  }
}

// Empty before BuildNameTables has run. A name held by codes 5 and 9 gives {5, 9}.
std::span<const ConnectingStationCode> ConnectingStationCodesNamed(std::string_view name) {
  if (name.empty()) return {};
  const MasterState& st = State();
  const auto& byName = st.stationsByName;
  const std::vector<std::uint32_t>& slots = st.nameSlots;
  if (slots.empty()) return {};
  const std::size_t mask = slots.size() - 1;
  // Linear probing stops at the first empty slot; the table is at most half full, so one exists.
  for (std::size_t at = NameHash(name) & mask; slots[at] != 0; at = (at + 1) & mask) {
    const std::size_t first = slots[at] - 1;
    // A slot of another name met while probing.
    if (first >= byName.size() || byName[first].first != name) continue;
    std::size_t last = first + 1;
    while (last < byName.size() && byName[last].first == name) ++last;
    // The span points into codesByName and holds only until the name tables are rebuilt or reset.
    return std::span<const ConnectingStationCode>(st.codesByName).subspan(first, last - first);
  }
  return {};
}

DataStatus LoadStationMaster() {
  const std::string path = DataFilePath(kStationMasterFile);
  auto doc = LoadCsvFile(path);
  // On failure the previous document stays in place.
  if (!doc) return DataFileNotReadable(path, "open or read failed");
  State().master = std::move(*doc);
  ++Generation();
  return DataOk();
}

// Four header words, word 3 the record count N, then record i in words 4i..4i+3. Line codes must
// lie in 1..kMaxLine, and (line, position) must strictly increase.
DataStatus LoadStationIndex() {
  const std::string path = DataFilePath(kStationIndexFile);
  auto file = ReadWordFile(path);
  if (!file) return DataFileNotReadable(path, "open or read failed");
  if (file->size() < 4) return DataFileNotReadable(path, "header incomplete");
  const int n = file->at(3);
  if (n < 1) return DataFileInvalid(path, "record count " + std::to_string(n));
  if (file->size() < 4 + 4 * static_cast<std::size_t>(n))
    return DataFileNotReadable(path, "ends before record " + std::to_string(n));
  std::vector<StationIndexRecord> index(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    const std::size_t w = 4 * static_cast<std::size_t>(i);
    StationIndexRecord& r = index[static_cast<std::size_t>(i)];
    r = {file->at(w), file->at(w + 1), file->at(w + 2), file->at(w + 3)};
    if (r.lineCode < 1 || r.lineCode > kMaxLine)
      return DataFileInvalid(path, "record " + std::to_string(i) + ": line " + std::to_string(r.lineCode));
    // Duplicates fail too, since KeyLess is strict.
    if (i > 1 && !KeyLess(index[static_cast<std::size_t>(i) - 1], r.lineCode, r.position))
      return DataFileInvalid(path, "record " + std::to_string(i) + " out of order");
  }
  std::vector<int> lineStart(static_cast<std::size_t>(kMaxLine) + 2, n + 1);
  for (int i = n; i >= 1; --i) lineStart[index[static_cast<std::size_t>(i)].lineCode] = i;
  for (int l = kMaxLine; l >= 0; --l)
    lineStart[static_cast<std::size_t>(l)] =
        std::min(lineStart[static_cast<std::size_t>(l)], lineStart[static_cast<std::size_t>(l) + 1]);
  // Installed only once every record has passed, so a bad file leaves the old index.
  State().index = std::move(index);
  State().lineStart = std::move(lineStart);
  ++IndexGeneration();
  return DataOk();
}

int StationIndexCount() { return IndexCount(); }

int FindStationIndexRecord(LineCode lineCode, KmTenths position) {
  if (lineCode > kMaxLine) std::exit(0);
  // 0 when no index is loaded.
  if (IndexCount() < 1) return 0;
  return NarrowIndex(lineCode, position);
}

std::optional<int> TryFindStationIndexRecord(LineCode lineCode, KmTenths position) {
  if (lineCode < 1 || lineCode > kMaxLine || IndexCount() < 1) return std::nullopt;
  return NarrowIndex(lineCode, position);
}

// A number outside 1..N gives a default-constructed record.
StationIndexRecord ReadStationIndexRecord(int recordNumber) {
  if (recordNumber < 1 || recordNumber > IndexCount()) return {};
  return State().index[static_cast<std::size_t>(recordNumber)];
}

// Walks forward from the found record to an exact (line, position) match, stopping before the last
// record.
StationKm StationPositions(LineCode lineCode, KmTenths position) {
  const int n = IndexCount();
  int number = FindStationIndexRecord(lineCode, position);
  StationIndexRecord r;
  while (true) {
    r = ReadStationIndexRecord(number);
    if ((r.lineCode == lineCode && r.position == position) || number + 1 >= n) break;
    ++number;
  }
  // A converted position of 0 gives back the plain position.
  return {r.position, r.convertedPosition != 0 ? r.convertedPosition : r.position};
}

std::optional<StationKm> TryStationPositions(LineCode lineCode, KmTenths position) {
  const auto number = TryFindStationIndexRecord(lineCode, position);
  if (!number) return std::nullopt;
  const StationIndexRecord r = ReadStationIndexRecord(*number);
  // Only an exact match counts; a nearby record is refused.
  if (r.lineCode != lineCode || r.position != position) return std::nullopt;
  return StationKm{r.position, r.convertedPosition != 0 ? r.convertedPosition : r.position};
}

// Both counters rise, so caches of either kind are dropped.
void ResetStationMaster() {
  ++Generation();
  ++IndexGeneration();
  CsvDocument aliases = std::move(State().aliases);
  State() = MasterState{};
  State().aliases = std::move(aliases);
}

}  // namespace tavo

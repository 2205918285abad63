/*
 * Loads two word files into the data set's connection part and answers lookups on them.
 * LoadConnectionKmTable checks the sorted records and then builds two indexes: a dense slot table
 * per line, keyed by station code, for the inline TryCStoKm path, and each line's first and last
 * slot for its records span. LoadLineJunctionTable stores the start words and the entry pairs.
 * Each load or reset moves a generation counter on, so anything worked out from the tables can
 * tell that they changed.
 */
#include "data/connection_tables.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "data/context.h"
#include "data/data_files.h"
#include "data/word_file.h"

namespace tavo {
namespace {

using connection_detail::kJunctionStartWords;

using connection_detail::ConnectionState;

// Read on every step of a calculation: kept inline.
[[gnu::always_inline]] inline ConnectionState& State() {
  return Data().parts.Get<ConnectionState>();
}

// This is one counter for the whole process, not a part of the data set. It only rises, so a value
// once seen does not come back after a later load or reset.
std::atomic<std::uint64_t>& Generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

// Slot 0 is the unused record, so N is the size less one, which is 0 for an empty state.
int Count() { return static_cast<int>(State().records.size()) - 1; }

bool Less(const ConnectionRecord& r, LineCode line, ConnectingStationCode cs) {
  return std::tuple(int{r.lineCode}, int{r.stationCode}) < std::tuple(line, cs);
}

// Binary narrowing over slots 1..N, then a forward scan to the first record
// not less than the key.
int Narrow(LineCode line, ConnectingStationCode cs) {
  const auto& recs = State().records;
  const int n = Count();
  // An empty table gives slot 0, and ReadConnectionRecord turns that into an empty record.
  if (n < 1) return 0;
  int lo = 1, hi = n, mid = 1;
  while (true) {
    mid = (lo + hi) / 2;
    const auto& r = recs[static_cast<std::size_t>(mid)];
    // The loop stops on an exact match or once mid rounds down to lo. hi moves only onto records
    // not less than the key, and lo only onto records less than it.
    if ((r.lineCode == line && r.stationCode == cs) || mid == lo) break;
    if (!Less(r, line, cs)) hi = mid; else lo = mid;
  }
  // The forward scan settles what the narrowing leaves open. With n = 2 and a key above both
  // records, mid 1 equals lo at once, and the scan steps to 2 and halts at n. So N comes back even
  // though record N is less than the key.
  int slot = mid;
  while (slot < n && Less(recs[static_cast<std::size_t>(slot)], line, cs)) ++slot;
  return slot;
}

// The slots of a line's records: [first, last], or nothing.
std::optional<std::pair<int, int>> LineSlots(LineCode line) {
  if (!IsValidLineCode(line)) return std::nullopt;
  const std::pair<int, int> slots = State().lineSlots[static_cast<std::size_t>(line)];
  if (slots.first < 1) return std::nullopt;
  return slots;
}

std::string RecordText(int i) { return "record " + std::to_string(i); }

}  // namespace

// Every check runs before the state is touched, so a failed load leaves the tables already in
// force unchanged.
DataStatus LoadConnectionKmTable() {
  const std::string path = DataFilePath(kConnectionKmFile);
  auto file = ReadWordFile(path);
  if (!file) return DataFileNotReadable(path, "open or read failed");
  if (file->size() < 4) return DataFileNotReadable(path, "header incomplete");
  // Header word index 2 holds N. Record i takes words 4i to 4i+3, so record 1 starts right after
  // the four header words.
  const int n = file->at(2);
  if (n < 1) return DataFileInvalid(path, "record count " + std::to_string(n));
  if (file->size() < 4 + 4 * static_cast<std::size_t>(n))
    return DataFileNotReadable(path, "ends before record " + std::to_string(n));
  std::vector<ConnectionRecord> recs(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    const std::size_t w = 4 * static_cast<std::size_t>(i);
    ConnectionRecord& r = recs[static_cast<std::size_t>(i)];
    r = {file->at(w), file->at(w + 1), file->at(w + 2), file->at(w + 3)};
    if (!IsValidLineCode(r.lineCode) || !IsValidConnectingStationCode(r.stationCode))
      return DataFileInvalid(path, RecordText(i) + ": line " + std::to_string(r.lineCode) +
                                       " station " + std::to_string(r.stationCode));
    // Less is strict, so a repeated (line, station) pair is also rejected as out of order.
    if (i > 1 && !Less(recs[static_cast<std::size_t>(i) - 1], r.lineCode, r.stationCode))
      return DataFileInvalid(path, RecordText(i) + " out of order");
  }
  // The records are in strict (line, station) order: a line's records
  // are together, its first and last hold its lowest and highest code.
  std::array<ConnectionState::LineRange, kMaxLine + 1> lineRange{};
  // cells counts the slotAt entries: for each line, one entry for every code from its first
  // station to its last.
  std::size_t cells = 0;
  for (int i = 1; i <= n; ++i) {
    const ConnectionRecord& r = recs[static_cast<std::size_t>(i)];
    auto& range = lineRange[static_cast<std::size_t>(r.lineCode)];
    if (range.first > range.last) {
      range.base = static_cast<std::uint32_t>(cells);
      range.first = r.stationCode;
    } else {
      cells -= static_cast<std::size_t>(range.last - range.first + 1);
    }
    range.last = r.stationCode;
    cells += static_cast<std::size_t>(range.last - range.first + 1);
  }
  // Codes inside a line's range that have no record keep 0, and Find reads that as no pair.
  std::vector<std::uint16_t> slotAt(cells, 0);
  for (int i = 1; i <= n; ++i) {
    const ConnectionRecord& r = recs[static_cast<std::size_t>(i)];
    const auto& range = lineRange[static_cast<std::size_t>(r.lineCode)];
    slotAt[range.base + static_cast<std::size_t>(r.stationCode - range.first)] = static_cast<std::uint16_t>(i);
  }
  std::array<std::pair<int, int>, kMaxLine + 1> lineSlots{};
  for (int i = 1; i <= n; ++i) {
    auto& slots = lineSlots[static_cast<std::size_t>(recs[static_cast<std::size_t>(i)].lineCode)];
    // Because the records are sorted, a line's slots are contiguous: its first and latest sight
    // bound them.
    if (slots.first == 0) slots.first = i;
    slots.second = i;
  }
  State().records = std::move(recs);
  State().lineRange = lineRange;
  State().slotAt = std::move(slotAt);
  State().lineSlots = lineSlots;
  ++Generation();
  return DataOk();
}

DataStatus LoadLineJunctionTable() {
  const std::string path = DataFilePath(kLineJunctionFile);
  auto file = ReadWordFile(path);
  if (!file) return DataFileNotReadable(path, "open or read failed");
  if (file->size() < kJunctionStartWords) return DataFileNotReadable(path, "start table incomplete");
  std::array<int, kJunctionStartWords + 1> start{};
  // File words 0 to 219 become start[1..220]. Each must be at least 1 and none below the one
  // before it.
  for (int l = 1; l <= kJunctionStartWords; ++l) {
    start[static_cast<std::size_t>(l)] = file->at(static_cast<std::size_t>(l) - 1);
    if (start[static_cast<std::size_t>(l)] < 1 ||
        (l > 1 && start[static_cast<std::size_t>(l)] < start[static_cast<std::size_t>(l) - 1]))
      return DataFileInvalid(path, "start word " + std::to_string(l) + " = " +
                                       std::to_string(start[static_cast<std::size_t>(l)]));
  }
  // The last start word is one past the final entry. Example: start[220] = 1 means no entries, and
  // the list holds only slot 0.
  const int entries = start[kJunctionStartWords] - 1;
  if (file->size() < kJunctionStartWords + 2 * static_cast<std::size_t>(entries))
    return DataFileNotReadable(path, "ends before entry " + std::to_string(entries));
  std::vector<JunctionEntry> list(static_cast<std::size_t>(entries) + 1);
  for (int e = 1; e <= entries; ++e) {
    // The list is indexed from 1, so the start words index it directly.
    const std::size_t w = kJunctionStartWords + 2 * (static_cast<std::size_t>(e) - 1);
    JunctionEntry& j = list[static_cast<std::size_t>(e)];
    j = {file->at(w), file->at(w + 1)};
    if (!IsValidLineCode(j.otherLine) || !IsValidConnectingStationCode(j.stationCode))
      return DataFileInvalid(path, "entry " + std::to_string(e) + ": line " + std::to_string(j.otherLine) +
                                       " station " + std::to_string(j.stationCode));
  }
  State().junctionStart = start;
  State().junctions = std::move(list);
  ++Generation();
  return DataOk();
}

// The span keeps the empty slot 0, so its index i is slot i.
std::span<const ConnectionRecord> ConnectionKmTable() { return State().records; }
int ConnectionRecordCount() { return Count(); }

std::span<const ConnectionRecord> LineConnectionRecords(LineCode lineCode) {
  const auto slots = LineSlots(lineCode);
  if (!slots) return {};
  return std::span<const ConnectionRecord>(State().records)
      .subspan(static_cast<std::size_t>(slots->first), static_cast<std::size_t>(slots->second - slots->first + 1));
}

int FindConnectionRecord(LineCode lineCode, ConnectingStationCode stationCode) {
  if (lineCode > kMaxLine || stationCode > kMaxConnectingStation) std::exit(0);
  return Narrow(lineCode, stationCode);
}

ConnectionRecord ReadConnectionRecord(int slot) {
  if (slot < 1 || slot > Count()) return {};
  return State().records[static_cast<std::size_t>(slot)];
}

ConnectionRecord ConnectionRecordAtOrAfter(LineCode lineCode, ConnectingStationCode stationCode) {
  return ReadConnectionRecord(FindConnectionRecord(lineCode, stationCode));
}

bool HasConnection(LineCode lineCode, ConnectingStationCode stationCode) {
  // This goes through the indexed inline lookup, not the search of FindConnectionRecord, so it
  // never ends the process.
  return TryCStoKm(lineCode, stationCode).has_value();
}

std::string CStoKmDiagnostic(const ConnectionRecord& found, LineCode lineCode,
                             ConnectingStationCode stationCode) {
  char buf[128];
  // The second line holds the found line and station, then the requested ones, each six characters
  // wide.
  std::snprintf(buf, sizeof buf, "In function TQ_CStoKm(%d,%d)\n%6d%6d%6d%6d\n", lineCode, stationCode,
                found.lineCode, found.stationCode, lineCode, stationCode);
  return buf;
}

KmPair TQ_CStoKm(LineCode lineCode, ConnectingStationCode stationCode) {
  // The search lands on the next record, or on N, when no record matches, and those codes differ
  // from the key.
  const ConnectionRecord r = ReadConnectionRecord(FindConnectionRecord(lineCode, stationCode));
  if (r.lineCode != lineCode || r.stationCode != stationCode) {
    std::fputs(CStoKmDiagnostic(r, lineCode, stationCode).c_str(), stdout);
    std::fflush(stdout);
    std::exit(0);
  }
  return {r.operatingPosition, r.convertedPosition};
}

KmPair ConnectionDistance(LineCode lineCode, ConnectingStationCode a, ConnectingStationCode b) {
  const KmPair pa = TQ_CStoKm(lineCode, a);
  const KmPair pb = TQ_CStoKm(lineCode, b);
  // Example: operating positions 123 and 45 give 78 in either order. A line without converted
  // kilometres gives a converted value of 0.
  return {std::abs(pa.operating - pb.operating), std::abs(pa.converted - pb.converted)};
}

std::optional<KmPair> TryConnectionDistance(LineCode lineCode, ConnectingStationCode a,
                                            ConnectingStationCode b) {
  const auto pa = TryCStoKm(lineCode, a);
  const auto pb = TryCStoKm(lineCode, b);
  if (!pa || !pb) return std::nullopt;
  return KmPair{std::abs(pa->operating - pb->operating), std::abs(pa->converted - pb->converted)};
}

std::optional<StationBracket> StationBrackets(LineCode lineCode, KmTenths position) {
  const std::span<const ConnectionRecord> records = LineConnectionRecords(lineCode);
  if (records.empty()) return std::nullopt;
  if (records.size() == 1) {
    if (records[0].operatingPosition != position) return std::nullopt;
    return StationBracket{records[0].stationCode, records[0].stationCode};
  }
  for (std::size_t s = 1; s < records.size(); ++s) {
    const ConnectionRecord& prev = records[s - 1];
    const ConnectionRecord& cur = records[s];
    // The product is computed in 64 bits because it can exceed 32 bits. A product of 0 or below
    // means the position lies between the two stations, whichever way the positions run. Example:
    // positions 100 and 250 at stations 4 and 9 give -5600 for position 180, so the result is {4,
    // 9}.
    const long long sign = (static_cast<long long>(prev.operatingPosition) - position) *
                           (static_cast<long long>(cur.operatingPosition) - position);
    if (sign > 0) continue;
    if (prev.operatingPosition == position) return StationBracket{prev.stationCode, prev.stationCode};
    if (cur.operatingPosition == position) return StationBracket{cur.stationCode, cur.stationCode};
    return StationBracket{std::min<int>(prev.stationCode, cur.stationCode),
                          std::max<int>(prev.stationCode, cur.stationCode)};
  }
  return std::nullopt;
}

std::span<const JunctionEntry> LineJunctions(LineCode lineCode) {
  if (!IsValidLineCode(lineCode)) return {};
  const auto& st = State();
  // Line L's entries run from start[L] to start[L+1]-1. Example: start[5] = 12 and start[6] = 15
  // give entries 12, 13 and 14.
  const int from = st.junctionStart[static_cast<std::size_t>(lineCode)];
  const int to = st.junctionStart[static_cast<std::size_t>(lineCode) + 1];
  if (from < 1 || to < from || to > static_cast<int>(st.junctions.size())) return {};
  return std::span<const JunctionEntry>(st.junctions).subspan(static_cast<std::size_t>(from),
                                                             static_cast<std::size_t>(to - from));
}

void ResetConnectionTables() {
  State() = ConnectionState{};
  ++Generation();
}

std::uint64_t ConnectionTablesGeneration() { return Generation().load(std::memory_order_relaxed); }

}  // namespace tavo

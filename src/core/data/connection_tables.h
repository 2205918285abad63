// The connection kilometre table (TAVO_CD.DAT) and the line junction table
// (TAVO_CS.DAT), and the lookups on them: where a connecting station lies
// on a line, distances along a line, the connecting stations around a
// station, and which lines meet where.
//
// TAVO_CD.DAT: words 1..4 header (word 3 = N), then N records of 4 words
// sorted by (line, station): line, connecting station, operating position,
// converted position (0 = line without converted kilometres, or position 0).
// TAVO_CS.DAT: words 1..220 JunctionStart[1..220], then JunctionStart[220]-1
// pairs (other line, connecting station); the entries of line L are
// JunctionStart[L] .. JunctionStart[L+1]-1.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/context.h"
#include "data/data_status.h"
#include "data/line_extras.h"
#include "data/types.h"

namespace tavo {

inline constexpr const char* kConnectionKmFile = "TAVO_CD.DAT";
inline constexpr const char* kLineJunctionFile = "TAVO_CS.DAT";

inline constexpr bool IsValidLineCode(LineCode line) { return line >= 1 && line <= kMaxLine; }
inline constexpr bool IsValidConnectingStationCode(ConnectingStationCode cs) {
  return cs >= 1 && cs <= kMaxConnectingStation;
}

struct ConnectionRecord {
  std::int16_t lineCode = 0;
  std::int16_t stationCode = 0;
  std::int16_t operatingPosition = 0;
  std::int16_t convertedPosition = 0;
  friend bool operator==(const ConnectionRecord&, const ConnectionRecord&) = default;
};

struct JunctionEntry {
  std::int16_t otherLine = 0;
  std::int16_t stationCode = 0;
  friend bool operator==(const JunctionEntry&, const JunctionEntry&) = default;
};

// Operating and converted kilometres (positions or distances).
struct KmPair {
  KmTenths operating = 0;
  KmTenths converted = 0;
  friend bool operator==(const KmPair&, const KmPair&) = default;
};

// The two connecting stations around a station, smaller code first; both
// the same when the station is itself a connecting station of the line.
struct StationBracket {
  ConnectingStationCode low = 0;
  ConnectingStationCode high = 0;
  friend bool operator==(const StationBracket&, const StationBracket&) = default;
};

// Loading (checked: counts, code ranges, order, start words).
DataStatus LoadConnectionKmTable();
DataStatus LoadLineJunctionTable();

// Slots 1..N of the connection kilometre table (slot 0 is an empty record).
std::span<const ConnectionRecord> ConnectionKmTable();
// The records of one line, in table order (ascending connecting-station
// code); empty for a line without any or a code out of range.
std::span<const ConnectionRecord> LineConnectionRecords(LineCode lineCode);
int ConnectionRecordCount();  // N

// The first slot 1..N whose (line, station) is not less than the key; N
// when there is none. A line above 219 or a station above 419 is an
// internal inconsistency: the process ends at once with exit code 0.
int FindConnectionRecord(LineCode lineCode, ConnectingStationCode stationCode);
// Slot 1..N; an empty record for any other slot.
ConnectionRecord ReadConnectionRecord(int slot);
ConnectionRecord ConnectionRecordAtOrAfter(LineCode lineCode, ConnectingStationCode stationCode);
// Whether the connecting station lies on the line (false for codes out of
// range; never ends the process).
bool HasConnection(LineCode lineCode, ConnectingStationCode stationCode);

// The stored positions of a connecting station on a line (a converted 0 is
// returned as 0). For a pair not in the table two diagnostic lines go to
// the standard output and the process ends with exit code 0.
KmPair TQ_CStoKm(LineCode lineCode, ConnectingStationCode stationCode);
// The two diagnostic lines (each ending in a line feed) for a requested
// pair and the record found in its place.
std::string CStoKmDiagnostic(const ConnectionRecord& found, LineCode lineCode,
                             ConnectingStationCode stationCode);
namespace connection_detail {

inline constexpr int kJunctionStartWords = kMaxLine + 1;  // JunctionStart[1..220]

// The loaded tables, a part of the data set (kept here so that the
// position lookup below is inline).
struct ConnectionState {
  std::vector<ConnectionRecord> records{ConnectionRecord{}};  // [0] unused
  std::array<int, kJunctionStartWords + 1> junctionStart{};   // [1..220]
  std::vector<JunctionEntry> junctions{JunctionEntry{}};      // [0] unused
  // The record's slot by (line, station): for each line the range of its
  // stations' codes, and for each code of that range the slot (0 = none)
  // at slotAt[base + code - first]. About 15 KB where a table of every
  // line and station would take 180 KB, all of it touched at every start.
  struct LineRange {
    std::uint32_t base = 0;
    std::int16_t first = 1;
    std::int16_t last = 0;  // first > last: no station
  };
  std::array<LineRange, kMaxLine + 1> lineRange{};
  std::vector<std::uint16_t> slotAt;
  // lineSlots[line]: the first and last slot of the line's records, {0, 0}
  // when it has none.
  std::array<std::pair<int, int>, kMaxLine + 1> lineSlots{};
};

}  // namespace connection_detail

// The loaded table, fetched once for a walk that asks for many pairs (the
// data set reached through the bound context costs a chain of loads).
class ConnectionLookup {
 public:
  ConnectionLookup() : st_(Data().parts.Get<connection_detail::ConnectionState>()) {}

  // Nothing for a pair not in the table.
  [[gnu::always_inline]] std::optional<KmPair> Find(LineCode lineCode, ConnectingStationCode stationCode) const {
    if (!IsValidLineCode(lineCode) || !IsValidConnectingStationCode(stationCode)) return std::nullopt;
    const auto& range = st_.lineRange[static_cast<std::size_t>(lineCode)];
    if (stationCode < range.first || stationCode > range.last) return std::nullopt;
    const std::size_t at = range.base + static_cast<std::size_t>(stationCode - range.first);
    if (at >= st_.slotAt.size()) return std::nullopt;
    const std::size_t slot = st_.slotAt[at];
    if (slot == 0 || slot >= st_.records.size()) return std::nullopt;
    const ConnectionRecord& r = st_.records[slot];
    if (r.lineCode != lineCode || r.stationCode != stationCode) return std::nullopt;
    return KmPair{r.operatingPosition, r.convertedPosition};
  }

 private:
  const connection_detail::ConnectionState& st_;
};

// The same without ending the process: nothing for a pair not in the table.
// Asked for on every step of a calculation: one look in the table indexed
// by line and station, inline.
[[gnu::always_inline]] inline std::optional<KmPair> TryCStoKm(LineCode lineCode, ConnectingStationCode stationCode) {
  if (!IsValidLineCode(lineCode) || !IsValidConnectingStationCode(stationCode)) return std::nullopt;
  return ConnectionLookup().Find(lineCode, stationCode);
}

// The operating positions of the last two (line, connecting station) pairs
// asked for: a walk over consecutive sections of a line asks for each
// station twice (as the end of one section and the start of the next).
// kNoPosition for a code below 1 or a pair not in the table. Plain numbers
// rather than optionals: a walk keeps several positions at once, and an
// optional written in parts and read whole stalls the processor.
inline constexpr KmTenths kNoPosition = INT32_MIN;

class RecentPositions {
 public:
  KmTenths operator()(LineCode line, ConnectingStationCode cs) {
    if (cs <= 0) return kNoPosition;
    if (known_[0].line == line && known_[0].cs == cs) return known_[0].position;
    if (known_[1].line == line && known_[1].cs == cs) return known_[1].position;
    Known& k = known_[older_];
    older_ ^= 1;
    k.line = line;
    k.cs = cs;
    const std::optional<KmPair> p = table_.Find(line, cs);
    k.position = p ? p->operating : kNoPosition;
    return k.position;
  }

 private:
  struct Known {
    LineCode line = -1;
    ConnectingStationCode cs = 0;
    KmTenths position = kNoPosition;
  };
  ConnectionLookup table_;
  Known known_[2];
  unsigned older_ = 0;
};

// |difference| of the operating and of the stored converted positions of
// two connecting stations of a line (converted 0 when the line has none).
// Ends the process like TQ_CStoKm for a pair not in the table.
KmPair ConnectionDistance(LineCode lineCode, ConnectingStationCode a, ConnectingStationCode b);
std::optional<KmPair> TryConnectionDistance(LineCode lineCode, ConnectingStationCode a,
                                            ConnectingStationCode b);

// The neighbouring connecting stations of the line between which the
// operating position lies (ends included). Nothing when the line has no
// connecting stations or the position lies outside the line's span.
std::optional<StationBracket> StationBrackets(LineCode lineCode, KmTenths position);

// The junction entries of a line in file order (empty for codes out of
// range).
std::span<const JunctionEntry> LineJunctions(LineCode lineCode);

void ResetConnectionTables();
// A number that changes whenever either table is loaded again or emptied
// (for what is worked out once from them).
std::uint64_t ConnectionTablesGeneration();

}  // namespace tavo

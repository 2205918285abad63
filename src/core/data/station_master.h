// The station master TAVO_SD.CSV (and the user alias document of the same
// layout), the line and connecting-station name tables, and the station
// index TAVO_NN.DAT.
//
// Master rows, counted from 0 (row 0 is never read):
//   1..219    lines:               line code, -, name, reading
//   220..638  connecting stations: -, station code, name, reading
//   639..     stations:            line code, position (km tenths), name, reading
// Each section is sorted by reading (bytes of the UTF-8 text).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/csv.h"
#include "data/data_status.h"
#include "data/types.h"

namespace tavo {

inline constexpr const char* kStationMasterFile = "TAVO_SD.CSV";
inline constexpr const char* kStationIndexFile = "TAVO_NN.DAT";

// Which document a lookup reads.
enum class MasterSource { kStationMaster, kUserAliases };

struct StationMasterRecord {
  std::uint8_t lineCode = 0;  // column 0, low 8 bits of its integer value
  std::int16_t number = 0;    // column 1
  std::string name;           // column 2, at most 33 bytes
  std::string reading;        // column 3, at most 30 bytes
  friend bool operator==(const StationMasterRecord&, const StationMasterRecord&) = default;
};

// The document of a source (empty until loaded).
const CsvDocument& MasterDocument(MasterSource source);
// Installs a document (the loaders use it; tests may too).
void SetMasterDocument(MasterSource source, CsvDocument document);

// Reads one row: numbers that are not valid integers read as 0, missing
// cells as empty texts; name and reading are cut to 33 and 30 bytes without
// splitting a character. Rows that do not exist read as an empty record.
StationMasterRecord ReadMasterRow(MasterSource source, int row);
// The same row's line code, name and reading as views into the document
// (cut as ReadMasterRow cuts them), valid while the document stays.
struct MasterRowText {
  std::uint8_t lineCode = 0;
  std::string_view name;
  std::string_view reading;
};
MasterRowText ReadMasterRowText(MasterSource source, int row);
// The row's name alone, as ReadMasterRowText gives it.
std::string_view MasterRowName(MasterSource source, int row);
// Rows of the document, row 0 included.
int MasterRowCount(MasterSource source);
// The first row of firstRow..lastRow whose reading is not less than `key`
// (bytewise), found by binary narrowing and a forward scan; lastRow when
// there is none (the caller still compares it). An empty range
// (firstRow > lastRow) gives lastRow without reading anything.
int FindRowByReading(MasterSource source, std::string_view key, int firstRow, int lastRow);

// Line names 0..250: real lines 1..219 from the master, 221..250 for the
// user's alias lines (set by the line entry); 0 and unused codes empty.
inline constexpr int kLineNameTableSize = kLastAliasLine + 1;
std::array<std::string, kLineNameTableSize>& LineNames();
std::array<std::string, kStationTableSize>& ConnectingStationNames();
// Fills both tables from the station master; rows whose code lies outside
// 1..219 (lines) or 1..419 (connecting stations) name nothing.
void BuildNameTables();
// A number that changes whenever the name tables are made again or the
// master changes (for what is worked out once from the names).
std::uint64_t NameTablesGeneration();
// The codes of the connecting stations of that name, ascending (none for
// an empty name), from the index BuildNameTables makes.
std::span<const ConnectingStationCode> ConnectingStationCodesNamed(std::string_view name);

DataStatus LoadStationMaster();  // DataFilePath(TAVO_SD.CSV)

// ---- station index TAVO_NN.DAT --------------------------------------------
// 4 header words (word 4 = N), then N records of 4 words sorted by
// (line, position): line, position, converted position (0 = same as the
// position), master line (the master row + 1). Held in memory after a
// checked load.

struct StationIndexRecord {
  std::int16_t lineCode = 0;
  std::int16_t position = 0;
  std::int16_t convertedPosition = 0;
  std::int16_t masterLine = 0;
  friend bool operator==(const StationIndexRecord&, const StationIndexRecord&) = default;
};

DataStatus LoadStationIndex();
int StationIndexCount();  // N
// A number that changes whenever the index is loaded again or emptied (for
// what is worked out once from it).
std::uint64_t StationIndexGeneration();

// The first record (1..N) whose (line, position) is not less than the key;
// N when there is none. A line code above 219 is an internal inconsistency:
// the process ends at once with exit code 0.
int FindStationIndexRecord(LineCode lineCode, KmTenths position);
// The same without ending the process: nothing for a line code outside
// 1..219 or an empty index.
std::optional<int> TryFindStationIndexRecord(LineCode lineCode, KmTenths position);
// Record 1..N; an all-zero record for any other number.
StationIndexRecord ReadStationIndexRecord(int recordNumber);

struct StationKm {
  KmTenths operating = 0;
  KmTenths converted = 0;  // a stored 0 is already replaced by `operating`
  friend bool operator==(const StationKm&, const StationKm&) = default;
};
// The positions of a station key. For a key that has no index record, the
// values of the last record examined are given (ends the process, like
// FindStationIndexRecord, for a line code above 219).
StationKm StationPositions(LineCode lineCode, KmTenths position);
// The same, with nothing for a key that has no index record.
std::optional<StationKm> TryStationPositions(LineCode lineCode, KmTenths position);

// Back to the empty state (no documents, names or index).
void ResetStationMaster();

}  // namespace tavo

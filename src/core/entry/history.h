// The station history: the last 20 stations chosen as departure or arrival
// station, kept in TAVOHISW.DAT in the data directory as fixed 100-byte
// records linked into a most-recently-used list.
//
// Record 0 is the header (empty name and reading; prev = newest entry,
// next = oldest entry, both 0 when the history is empty); records 1..20
// are entries. Following prev from the header visits the entries from the
// newest to the oldest and comes back to the header; next goes the other
// way. Record layout (little-endian):
//   0      name length (0..33)      1..33   name (UTF-8)
//   34     reading length (0..30)   35..64  reading (katakana, UTF-8)
//   65     prev                     66      next
//   67     filler
//   68..99 8 x {line (8-bit), filler, operating position (signed 16-bit)}
//
// The file is opened once and kept open; AddToHistory updates it record by
// record. Because an update is several record writes, the records an
// update changes are first written whole to the journal TAVOHISW.JNL and
// the journal removed after them; OpenHistory finishes an update that a
// stopped run left in its journal, so the file holds the list before or
// after each update, never half of one. OpenHistory also checks the file
// and rebuilds the list when it finds it damaged (see there).
// Input/output failures are returned as results, never thrown.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/records.h"

namespace tavo {

inline constexpr const char* kHistoryFileName = "TAVOHISW.DAT";
inline constexpr const char* kHistoryJournalName = "TAVOHISW.JNL";
inline constexpr int kHistoryRecordBytes = 100;
inline constexpr int kHistoryEntries = 20;                    // records 1..20
inline constexpr int kHistoryRecords = kHistoryEntries + 1;   // with the header

struct HistoryRecord {
  std::string name;     // at most 33 bytes
  std::string reading;  // at most 30 bytes
  std::uint8_t prev = 0;
  std::uint8_t next = 0;
  std::array<StationLineEntry, kStationLines + 1> lines{};  // entries 1..8
  friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

enum class HistoryStatus {
  kOk,
  kRepaired,  // opened; the file was damaged and has been rebuilt
  kFailed,    // the file could not be opened, created, read or written
};

// Opens TAVOHISW.DAT in DataDirectory(), creating it with a blank header
// when it is missing, after finishing an update left in the journal
// (kRepaired then). A file that is not a sound list is rebuilt before
// use: a length of 0 or not a multiple of 100 bytes, more than 21 records,
// a header with a name, an entry with an empty or over-long name or
// reading, links outside the file, links that do not pair up both ways, a
// cycle that does not come back to the header, entries outside the list
// or duplicate entries. The rebuilt list keeps the readable entries, newest
// first as far as the links tell, without duplicates, at most 20 (an empty
// list when nothing is readable); it replaces the file through a temporary
// file so that a failure leaves the old file as it was. On kFailed the
// history stays closed and HistoryErrorText() tells why.
HistoryStatus OpenHistory();
// Closes the file; then, when the RemoveHistory setting is on, deletes it.
// False when the file could not be deleted.
bool CloseHistory();
bool HistoryIsOpen();
// The reason of the last kFailed (or failed write), for an error message.
const std::string& HistoryErrorText();

HistoryRecord BlankHistoryRecord();
// Makes `entry` (its name, reading and line pairs) the newest entry: an
// entry with the same name and reading is moved to the newest end, a new
// one is added, replacing the oldest when 20 are held. Choosing the newest
// entry again writes nothing. Name and reading are cut to 33 and 30 bytes;
// an entry with an empty name is not stored (it would read as the header).
// Returns false when the history is not open or a record cannot be
// written.
bool AddToHistory(const HistoryRecord& entry);
// Record n; a blank record when n is outside the file or cannot be read.
HistoryRecord ReadHistoryRecord(int n);
// Moves the cursor (a record number, 0 = the header) to the prev (next)
// of the record at the cursor and returns the record there. From the
// header HistoryPrevious gives the newest entry, then older ones, then the
// header again. A cursor outside the file moves to the header.
HistoryRecord HistoryPrevious(std::uint8_t& cursor);
HistoryRecord HistoryNext(std::uint8_t& cursor);

// Fault injection for the tests: after `writes` more writes (the journal
// of an update counts as one, then each record) every further write
// fails, as if the program had stopped there (a negative
// number lifts the limit). The limit is lifted by OpenHistory.
void LimitHistoryWritesForTest(int writes);

}  // namespace tavo

// The large-city suburban section network TAVO_DKK.DAT: a path matrix with
// one word per unordered pair of distinct nodes of an area, followed by
// segment records of 4 words. Read on first use and kept in memory.
//
// Area k has n(k) nodes k x 100 + 1 .. k x 100 + n(k); for nodes i < j of
// area k the pair's entry number (from 1) is
//   d(k) + (i - 1)(2 n(k) - i) / 2 + (j - i)
// and its word is that number minus 1 (from 0). The segment records start
// at the word after the matrix (the largest d(k) + n(k)(n(k) - 1) / 2).
// Entry value v: v < 0 one segment, record -v; v > 0 the path passes
// connecting station v; v = 0 no path known.
#pragma once

#include <cstdint>
#include <optional>

#include "data/data_status.h"
#include "data/line_extras.h"

namespace tavo {

inline constexpr const char* kSuburbanNetworkFile = "TAVO_DKK.DAT";
// The kilometres taken for a pair whose matrix entry is 0.
inline constexpr KmTenths kNoPathKm = 10000;

struct SegmentRecord {
  std::int16_t line = 0;
  std::int16_t operatingKm = 0;
  std::int16_t convertedKm = 0;
  std::int16_t segmentClass = 0;  // the fare tables the segment rules out
  friend bool operator==(const SegmentRecord&, const SegmentRecord&) = default;
};

// The word (from 0) of the matrix entry of two nodes of one area (the area
// is the first node's); nothing when the nodes are not two distinct nodes
// of one area of `areas`.
std::optional<int> PathEntryWord(int firstNode, int secondNode, const SuburbanAreaTable& areas);
// Words in the path matrix: where the segment records begin.
int PathMatrixWords(const SuburbanAreaTable& areas);

// The matrix word of a pair of nodes. Errors: nodes outside the areas, or a
// file that is missing, unreadable or too short (the data-file message
// naming TAVO_DKK.DAT).
DataResult<std::int16_t> ReadPathEntry(int firstNode, int secondNode, const SuburbanAreaTable& areas);
DataResult<std::int16_t> ReadPathEntry(int firstNode, int secondNode);  // areas of TAVO_LX.CSV
// Segment record `number` (from 1).
DataResult<SegmentRecord> ReadSegmentRecord(int number, const SuburbanAreaTable& areas);
DataResult<SegmentRecord> ReadSegmentRecord(int number);

// Reads the file (when not read yet) and checks that it holds at least the
// path matrix of the areas of TAVO_LX.CSV; the data-file error otherwise.
DataStatus CheckSuburbanNetwork();

// Forgets the file read (the next use reads it again).
void ResetSuburbanNetwork();
// A number that changes whenever the file is read again or forgotten (for
// what is worked out once from it).
std::uint64_t SuburbanNetworkGeneration();

}  // namespace tavo

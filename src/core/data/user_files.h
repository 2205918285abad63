// The user's files: the alias document TAVO_USD.CSV (read like the station
// master, with MasterSource::kUserAliases) and the route-set store
// TAVO_URT.DAT (16-bit words, word 1 first, no header).
//
// Alias rows: row 0 column 1 = N, the number of station aliases; rows 1..N
// station aliases (line, position, -, reading); rows N+1.. line aliases and
// route sets (colour digit, first word in TAVO_URT.DAT, name, reading).
// A route-set entry is a run of word pairs ending with the first pair
// whose second word is 0: (s1, L1) .. (sn, 0) for a route set, (L, 0) for
// a line alias.
#pragma once

#include <cstdint>
#include <vector>

#include "data/data_status.h"

namespace tavo {

inline constexpr const char* kUserAliasFile = "TAVO_USD.CSV";
inline constexpr const char* kUserRouteSetFile = "TAVO_URT.DAT";

// Reads both files when UserFilesAvailable is set (nothing to do
// otherwise). Errors: the data-file message naming the file that cannot be
// read, or an alias count that is negative or larger than the rows that
// follow the header.
// (app/load_data.h has the load that ends the program on an error.)
DataStatus TryLoadUserFiles();

int StationAliasCount();

struct RouteSetPair {
  std::int16_t a = 0;
  std::int16_t b = 0;  // 0 ends the entry
  friend bool operator==(const RouteSetPair&, const RouteSetPair&) = default;
};
// The pairs of the entry at word `start` (from 1), the terminating pair
// included. An error when start lies outside the file or the file ends
// before a terminating pair.
DataResult<std::vector<RouteSetPair>> ReadRouteSet(int start);

// Back to no user files (also empties the alias document).
void ResetUserFiles();

}  // namespace tavo

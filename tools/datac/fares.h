// Special fares (TAVO_SF.DAT) and Rule 114 cases (TAVO_JT.DAT) as the data
// compiler builds them from data/src/special-fares.tsv and
// data/src/rule114.tsv. Both files are little-endian signed 16-bit words
// without header, read in file order by the fare engine (the first record
// that applies wins, so the source order is kept).
//
// Common to both: an end point is (line, operating-km position); of the two
// end points of a record the lower one (smaller line code, or on one line
// the smaller position) comes first. Fares are written in units of 10 yen.
//
// TAVO_SF.DAT, 8 words per record: lineA, fromA, toA, lineB, fromB, toB,
// mode, fare. mode < 100: each end point may lie anywhere in its range
// from..to; mode >= 100: the end points are exactly fromA and fromB (toA,
// toB repeat them). mode mod 100: the largest number of route rows.
//
// TAVO_JT.DAT, variable records: the same 6 words of end points, then rows
// (lines of the route, counting both end lines), fare, then a body of
// 1 + 2 x max(rows - 2, 0) words: the first connecting station c1, then for
// each following line k = 2..rows-1 the pair (line k, connecting station
// ck), read from the lower end point. For rows = 1 the one body word is 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network.h"

namespace tavo::datac {

inline constexpr const char* kSpecialFaresFile = "special-fares.tsv";
inline constexpr const char* kRule114File = "rule114.tsv";

struct EndRange {
  LineCode line = 0;
  KmTenths from = 0;  // lowest position
  KmTenths to = 0;    // highest position (= from for one station)
};

struct SpecialFareRecord {
  EndRange a;  // lower
  EndRange b;  // upper
  int mode = 0;
  int fare = 0;  // 10-yen units
  int icYen = 0;  // the section's own IC-card fare in yen; 0 = none
};

struct RouteFareRecord {
  EndRange a;  // lower
  EndRange b;  // upper
  int rows = 0;
  int fare = 0;                     // 10-yen units
  std::vector<std::int16_t> body;   // 1 + 2 x max(rows - 2, 0) words
};

// Resolves the source tables (their texts) against the compiled network.
// A row whose line, station or connecting station does not resolve, or
// whose numbers are out of range, is an error naming the file and line.
bool CompileSpecialFares(const Network& network, std::string_view text,
                         std::vector<SpecialFareRecord>* records, Diagnostics* diagnostics);
bool CompileRouteFares(const Network& network, std::string_view text,
                       std::vector<RouteFareRecord>* records, Diagnostics* diagnostics);

std::string EncodeSpecialFares(const std::vector<SpecialFareRecord>& records);
// TAVO_SFI.DAT: one word per record of TAVO_SF.DAT, in the same order: the
// record's IC-card fare in yen, 0 when it has none.
std::string EncodeSpecialFareIc(const std::vector<SpecialFareRecord>& records);
std::string EncodeRouteFares(const std::vector<RouteFareRecord>& records);

// The writer run by the compiler: TAVO_SF.DAT, TAVO_SFI.DAT and TAVO_JT.DAT. A missing
// source table gives an empty file and a warning.
bool WriteFareTables(const CompileContext& context);

}  // namespace tavo::datac

// Reads the readable sources in data/src and compiles them into the
// in-memory network: lines with codes, stations with positions, connecting
// stations numbered so that codes are monotone along every line, company
// stretches and junction lists.
#pragma once

#include <string>
#include <vector>

#include "network.h"

namespace tavo::datac {

// Capacities of the data files.
inline constexpr int kConnectionRecordCount = 840;  // TAVO_CD.DAT records
inline constexpr int kJunctionStartCount = 220;     // TAVO_CS.DAT start words
// TAVO_CS.DAT pairs: a list that fits is padded to the classic 1092 pairs
// (2404 words); a longer one is written whole. The readers take the count
// from the last start word, so either form loads; the start words are
// 16-bit, which bounds the list.
inline constexpr int kJunctionPairCount = 1092;
inline constexpr int kMaxJunctionPairs = 32766;
inline constexpr int kMaxLinesPerStation = 8;

// What the build learned that the check report shows beside the network.
struct BuildInfo {
  struct LineLength {
    std::string sourceLine;
    KmTenths ours = 0;       // length of the source entry
    KmTenths end = 0;        // operating km of its last station (from the origin)
    std::string official;    // as written in line_lengths.tsv
    std::string verdict;
    std::string note;
  };
  struct LeftOut {
    std::string what;
    std::string reason;
  };
  int sourceRows = 0;
  int sourceLines = 0;
  std::vector<LeftOut> leftOutLines;
  std::vector<LeftOut> leftOutRows;
  std::vector<std::string> mergedDuplicates;
  std::vector<LineLength> lengths;
  std::vector<std::string> omittedJunctions;
  int namedStations = 0;
  int connectionRecords = 0;
  int junctionEntries = 0;
};

// Builds the network from the directory; errors and warnings go to diag.
// Returns false when an error was found (the network is then incomplete).
bool BuildNetwork(const std::string& sourceDir, Network* network, BuildInfo* info,
                  Diagnostics* diag);

}  // namespace tavo::datac

// The large-city suburban sections (大都市近郊区間) as the data compiler
// builds them: from the section table (data/src/suburban-sections.tsv) and
// the fare-zone table (data/src/suburban-fare-zones.tsv) to the network of
// each area, its shortest-path matrix, TAVO_DKK.DAT, and the A and N rows of
// TAVO_LX.CSV.
//
// TAVO_DKK.DAT, little-endian signed 16-bit words, no header:
//   part 1, the path matrix: for each area k = 1..5 in turn, one word per
//     unordered pair of its nodes i < j (nodes numbered from 1), at entry
//     d(k) + (i-1)(2n(k)-i)/2 + (j-i), counting entries from 1; d(1) = 0,
//     d(k+1) = d(k) + n(k)(n(k)-1)/2. A word v < 0: the shortest path is
//     segment record -v; v > 0: it passes the connecting station v (the path
//     to v, then the path from v); 0: no path.
//   part 2, the segment records, right after the last area's entries: 4
//     words each (line, operating km, converted km, segment class), numbered
//     from 1.
// A node is written k x 100 + i; node i of area k is the i-th connecting
// station of the area in ascending code order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <string>
#include <vector>

#include "network.h"

namespace tavo::datac {

inline constexpr int kSuburbanAreaCount = 5;
// Node numbers are area x 100 + i, so an area holds at most 99 nodes.
inline constexpr int kMaxSuburbanNodes = 99;

// What a segment allows (segmentClass of the segment records).
enum SegmentClass : int {
  kSegmentYamanoteZone = 1,   // trunk line inside 山手線内 / 大阪環状線内
  kSegmentElectricOnly = 2,   // trunk line inside a 電車特定区間
  kSegmentOtherTrunk = 3,     // any other trunk line
  kSegmentLocalLine = 4,      // 地方交通線
};

// A stretch of a line named in a source table.
struct LineStretchSource {
  int lineNumber = 0;  // in the source file, for messages
  std::string where;   // "file line N"
  std::string line;
  std::string from;  // both empty: the whole line
  std::string to;
};

struct SectionSource {
  int area = 0;  // 1..5
  LineStretchSource stretch;
};

enum class FareZone { kYamanote, kElectric };

struct FareZoneSource {
  FareZone zone = FareZone::kElectric;
  LineStretchSource stretch;
};

struct SuburbanSources {
  std::vector<SectionSource> sections;
  std::vector<FareZoneSource> zones;
};

inline constexpr const char* kSuburbanSectionsFile = "suburban-sections.tsv";
inline constexpr const char* kSuburbanZonesFile = "suburban-fare-zones.tsv";

// Parses the two source tables (their texts). Bad rows are errors naming
// the file and line.
bool ParseSuburbanSections(std::string_view text, SuburbanSources* sources,
                           Diagnostics* diagnostics);
bool ParseSuburbanZones(std::string_view text, SuburbanSources* sources,
                        Diagnostics* diagnostics);

struct SuburbanSegment {
  int area = 0;
  LineCode line = 0;
  ConnectingStationCode from = 0;  // lower position on the line
  ConnectingStationCode to = 0;
  KmTenths operatingKm = 0;
  KmTenths convertedKm = 0;
  int segmentClass = 0;
};

struct SuburbanArea {
  int number = 0;                                  // 1..5
  std::vector<ConnectingStationCode> nodes;        // node i+1 = nodes[i]
  std::int64_t firstPairOffset = 0;                // d(k)
  std::int64_t PairCount() const {
    const std::int64_t n = static_cast<std::int64_t>(nodes.size());
    return n * (n - 1) / 2;
  }
};

// A stretch of an area on one line, in operating positions (both ends
// included); the source rows of one line and area are merged.
struct SuburbanStretchRow {
  int area = 0;
  LineCode line = 0;
  KmTenths from = 0;
  KmTenths to = 0;
  friend bool operator==(const SuburbanStretchRow&, const SuburbanStretchRow&) = default;
};

struct SuburbanNetwork {
  std::array<SuburbanArea, kSuburbanAreaCount> areas;
  std::vector<SuburbanStretchRow> stretches;  // area after area, lines ascending
  std::vector<SuburbanSegment> segments;  // record r = segments[r-1]
  std::vector<std::int16_t> matrix;       // all pair entries, area after area
};

// Builds the network of every area from the compiled railway network: the
// nodes (every connecting station that lies inside a stretch of the area on
// one of its lines), the segments (consecutive nodes along each stretch),
// their classes, the path matrix, and the merged stretches of every area.
// A name that does not resolve, stretches of two areas that overlap on a
// line, a connecting station in two areas, or more than 99 nodes in an
// area is an error.
bool BuildSuburbanNetwork(const Network& network, const SuburbanSources& sources,
                          SuburbanNetwork* result, Diagnostics* diagnostics);

// The bytes of TAVO_DKK.DAT.
std::string EncodeSuburbanFile(const SuburbanNetwork& suburban);

// The rows for TAVO_LX.CSV: "A,k,n(k),d(k)" for every area k = 1..5 that
// has nodes, then "N,node,station" for every node, then
// "Z,k,line,from,to" for every stretch of every area.
std::vector<std::string> SuburbanLineExtraRows(const SuburbanNetwork& suburban);

// The writer run by the compiler: reads the sources from the context's
// source directory, builds the network and puts TAVO_DKK.DAT and the extra
// rows into the output. Without a section table it writes an empty network
// and a warning.
bool WriteSuburbanNetwork(const CompileContext& context);

}  // namespace tavo::datac

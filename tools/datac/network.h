// The compiled railway network as the data compiler holds it in memory,
// after the sources in data/src have been read, checked and numbered, and
// before any file is written. Every file writer (the station master, the
// kilometre and junction tables, the line extras, and the writers of the
// suburban network and the special-fare files) works from this one model.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"

namespace tavo::datac {

// Line class as written in the line extras (L rows).
enum class LineClass : int {
  kTrunk = 1,        // 幹線
  kLocal = 2,        // 地方交通線
  kShinkansen = 3,   // 新幹線
  kThirdSector = 4,  // 第三セクター
  kBrt = 5,          // BRT
};

// The owner (CompanyCode 1..8) of a stretch of a line between two operating
// positions, from < to.
struct CompanyStretch {
  KmTenths from = 0;
  KmTenths to = 0;
  int company = 0;
};

// One station of a line (one StationKey).
struct LineStation {
  std::string name;        // display name (same-name places made distinct)
  std::string reading;     // katakana
  std::string sourceName;  // the name in the source rows
  std::string identity;    // physical station: same identity = same station
  KmTenths position = 0;   // operating km from the line's origin
  KmTenths converted = 0;  // converted km position; 0 = equal to position
  ConnectingStationCode connecting = 0;  // 0 when not a connecting station
  bool hasCoordinates = false;
  double latitude = 0;
  double longitude = 0;
};

struct Line {
  LineCode code = 0;
  std::string name;                      // display name, at most 33 bytes
  std::string reading;                   // katakana
  std::vector<std::string> sourceNames;  // source line entries joined here
  LineClass lineClass = LineClass::kTrunk;
  int wholeCompany = 0;  // CompanyOfLine: 1, 5, 6, 7, 8, or 0
  std::vector<CompanyStretch> owners;  // covers the whole line, by position
  // Stations in ascending operating position.
  std::vector<LineStation> stations;
  // True when connecting-station codes fall along rising positions.
  bool codesFallAlongKm = false;
  bool HasConvertedKm() const { return lineClass == LineClass::kLocal; }
};

// A connecting station and where it lies.
struct ConnectingStation {
  ConnectingStationCode code = 0;
  std::string name;
  std::string reading;
  std::string identity;
  struct At {
    LineCode line = 0;
    KmTenths position = 0;
    KmTenths converted = 0;  // 0 = equal to position
  };
  std::vector<At> lines;  // ascending line code
};

// A stretch of a line that belongs to another company than the one the line
// is counted for (see the B rows of TAVO_LX.CSV).
struct BoundaryCorrection {
  LineCode line = 0;
  ConnectingStationCode station = 0;
  KmTenths position = 0;
  KmTenths km = 0;
  int company = 0;
};

// A station of the sources that is not in the compiled data on purpose
// (a row without operating km, a line or row of exclusions.tsv) and whose
// name no compiled station has: a search for it is told why it is missing.
struct LeftOutStation {
  std::string name;
  std::string reading;  // katakana
  std::string reason;   // shown to the user, Japanese
  friend bool operator==(const LeftOutStation&, const LeftOutStation&) = default;
};

// A resolved station on a line.
struct StationRef {
  LineCode line = 0;
  KmTenths position = 0;
  KmTenths converted = 0;  // 0 = equal to position
  ConnectingStationCode connecting = 0;
};

// One entry of a line's junction list: the other line and the connecting
// station where they meet.
struct Junction {
  LineCode other = 0;
  ConnectingStationCode station = 0;
};

struct Network {
  std::vector<Line> lines;  // ascending code, codes 1..n without gaps
  std::vector<ConnectingStation> connectingStations;  // ascending code 1..m
  std::vector<BoundaryCorrection> corrections;
  // junctions[code - 1]: the junction list of each line, by station code,
  // then other line (pairs left out by data/src/junction_omissions.tsv are
  // not here).
  std::vector<std::vector<Junction>> junctions;
  // By name, each name once (the E rows of TAVO_LX.CSV).
  std::vector<LeftOutStation> leftOutStations;

  // By code; nullptr when out of range.
  const Line* LineByCode(LineCode code) const;
  const ConnectingStation* StationByCode(ConnectingStationCode code) const;
  // A line by its display name or by any of its source names.
  const Line* FindLine(std::string_view name) const;
  // A connecting station by display name or by its name in the sources
  // (the latter only when it names one place).
  const ConnectingStation* FindConnectingStation(std::string_view name) const;
  // A station on a line: the line by display or source name, the station by
  // display name or source name.
  std::optional<StationRef> FindStation(std::string_view lineName,
                                        std::string_view stationName) const;
};

// Messages of a compilation: errors fail the build, warnings are listed.
struct Diagnostics {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  void Error(std::string text) { errors.push_back(std::move(text)); }
  void Warning(std::string text) { warnings.push_back(std::move(text)); }
  bool Ok() const { return errors.empty(); }
};

// What the writers produce: whole files, kept in memory until everything
// has been compiled, then written at once (so a failed run writes nothing).
struct CompileOutput {
  std::map<std::string, std::string> files;  // file name -> bytes
  // Extra rows for TAVO_LX.CSV (for instance A and N rows of the suburban
  // network), appended after the network's own rows in writer order.
  std::vector<std::string> extraLineExtraRows;
};

struct CompileContext {
  std::string sourceDir;  // data/src
  const Network* network = nullptr;
  CompileOutput* output = nullptr;
  Diagnostics* diagnostics = nullptr;
};

// Writers of further files (suburban network, special fares, ...) register
// themselves from their own source file:
//
//   namespace { const bool kRegistered = tavo::datac::RegisterExtraWriter(
//       "suburban", 10, &WriteSuburbanNetwork); }
//
// They run after the network is compiled, in ascending order (then name),
// and put their files into context.output->files. Returning false (with an
// error in context.diagnostics) fails the compilation. TAVO_SF.DAT,
// TAVO_JT.DAT and TAVO_DKK.DAT are written empty when no writer produced
// them.
using ExtraWriter = std::function<bool(const CompileContext&)>;
bool RegisterExtraWriter(std::string name, int order, ExtraWriter writer);
// Runs every registered writer (the compiler's main flow calls this).
bool RunExtraWriters(const CompileContext& context);

}  // namespace tavo::datac

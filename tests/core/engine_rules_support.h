// Shared helpers of the engine rule tests: loading the compiled data set,
// and building routes on it by line and station name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/connection_tables.h"
#include "data/data_files.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "engine/city_zones.h"
#include "engine/fare_kind.h"
#include "engine/records.h"
#include "engine/rewrite.h"
#include "engine/route_sections.h"
#include "engine/rule_names.h"

namespace tavo::test {

// Loads the real data set of the build and resolves the rule tables; false
// (with the reason) when the data set has not been compiled. The tables
// are loaded again when another test has loaded a data set of its own
// since.
inline bool LoadRealDataSet(std::string* why) {
  struct Loaded {
    bool tried = false;
    bool ok = false;
    std::string reason;
    int masterRows = 0;
    int connections = 0;
  };
  static Loaded loaded;
  const bool stillLoaded = loaded.ok && DataDirectory() == TAVO_DATA_DIR &&
                           MasterRowCount(MasterSource::kStationMaster) == loaded.masterRows &&
                           ConnectionRecordCount() == loaded.connections &&
                           !ResolvedRewriteRules().parallel.empty();
  if (!stillLoaded && !(loaded.tried && !loaded.ok)) {
    loaded.tried = true;
    const DataStatus s = LoadDataSet(TAVO_DATA_DIR);
    loaded.ok = static_cast<bool>(s);
    if (!loaded.ok) {
      loaded.reason = "the compiled data set is not in " + std::string(TAVO_DATA_DIR) + " (" + s.detail +
                      "); build with -DTAVO_BUILD_DATA=ON";
    } else {
      ResolveRuleTables();
      loaded.masterRows = MasterRowCount(MasterSource::kStationMaster);
      loaded.connections = ConnectionRecordCount();
    }
  }
  if (why != nullptr) *why = loaded.reason;
  return loaded.ok;
}

// Every test using the real data set starts with this.
#define TAVO_REQUIRE_REAL_DATA()                                              \
  do {                                                                        \
    std::string why_;                                                         \
    if (!::tavo::test::LoadRealDataSet(&why_)) GTEST_SKIP() << why_;          \
  } while (0)

// A route given by names: the departure (line, station), the rows after
// the first as (line, connecting station where the previous line is left),
// and the arrival station on the last line.
struct NamedRoute {
  std::string_view firstLine;
  std::string_view from;
  // Each further row: the station where the previous line is left and the
  // line taken from there.
  std::vector<std::pair<std::string_view, std::string_view>> changes;  // (station, next line)
  std::string_view to;
};

inline LineCode L(std::string_view name) {
  const LineCode c = LineCodeByName(name);
  EXPECT_NE(c, 0) << "no line " << name;
  return c;
}

inline ConnectingStationCode Cs(std::string_view line, std::string_view station) {
  const ConnectingStationCode c = ConnectingStationByName(LineCodeByName(line), station);
  EXPECT_NE(c, 0) << "no connecting station " << station << " on " << line;
  return c;
}

// A section given by names.
inline SegmentEntry Section(std::string_view line, std::string_view from, std::string_view to) {
  const LineCode l = LineCodeByName(line);
  return {static_cast<std::uint8_t>(l), static_cast<std::int16_t>(from.empty() ? 0 : ConnectingStationByName(l, from)),
          static_cast<std::int16_t>(to.empty() ? 0 : ConnectingStationByName(l, to))};
}

inline void SetEndStation(bool departure, LineCode line, std::string_view name) {
  RouteRecord& r = CurrentRoute();
  const auto pos = StationPositionByName(line, name);
  EXPECT_TRUE(pos.has_value()) << "no station " << name;
  const KmTenths p = pos.value_or(0);
  const StationKm km = TryStationPositions(line, p).value_or(StationKm{p, p});
  const ConnectingStationCode cs = ConnectingStationByName(line, name);
  if (departure) {
    r.ssk = std::string(name);
    r.ssl = static_cast<std::int16_t>(line);
    r.ssn = r.ssek = static_cast<std::int16_t>(km.operating);
    r.sskk = static_cast<std::int16_t>(km.converted);
    r.sscs = static_cast<std::int16_t>(cs);
  } else {
    r.dsk = std::string(name);
    r.dsl = static_cast<std::int16_t>(line);
    r.dsn = r.dsek = static_cast<std::int16_t>(km.operating);
    r.dskk = static_cast<std::int16_t>(km.converted);
    r.dscs = static_cast<std::int16_t>(cs);
  }
}

// Makes the route the current one, expanded and measured as route entry
// leaves it (before the rewriting steps).
inline void SetRoute(const NamedRoute& n) {
  ResetRouteRecord(CurrentRoute());
  RouteRecord& r = CurrentRoute();
  LineCode line = L(n.firstLine);
  SetEndStation(true, line, n.from);
  int row = 1;
  for (const auto& [station, next] : n.changes) {
    r.v[static_cast<std::size_t>(row)] = {static_cast<std::int16_t>(line),
                                          static_cast<std::int16_t>(ConnectingStationByName(line, station))};
    EXPECT_NE(r.v[static_cast<std::size_t>(row)].station, 0) << station;
    ++row;
    line = L(next);
  }
  r.v[static_cast<std::size_t>(row)] = {static_cast<std::int16_t>(line), 0};
  r.nov = static_cast<std::int16_t>(row);
  SetEndStation(false, line, n.to);
  EXPECT_TRUE(ExpandRouteSections().ok);
  EXPECT_TRUE(ComputeCompanyKm().ok);
}

// The route's rows as "line:station line:station ... line".
inline std::string RowsText() {
  const RouteRecord& r = CurrentRoute();
  std::string out;
  for (int k = 1; k <= r.nov; ++k) {
    if (k > 1) out += " ";
    out += LineNames()[static_cast<std::size_t>(r.v[static_cast<std::size_t>(k)].line)];
    if (k < r.nov) out += ":" + ConnectingStationNames()[static_cast<std::size_t>(r.v[static_cast<std::size_t>(k)].station)];
  }
  return out;
}

}  // namespace tavo::test

// Routes on the compiled railway data set, entered by station and line
// name the way route entry leaves them after completion: the end stations
// chosen through the station search (name, reading, the lines through the
// station, its connecting-station code), the rows with their connecting
// stations, the end positions on the first and last line, and the
// sections. Skipped until the data set has been compiled into
// TAVO_DATA_DIR.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/connection_tables.h"
#include "data/data_files.h"
#include "data/fare_files.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "data/suburban_network.h"
#include "engine/calc_fare.h"
#include "engine/city_zones.h"
#include "engine/records.h"
#include "engine/route_sections.h"
#include "engine/rule_names.h"
#include "engine/suburban.h"
#include "entry/station_search.h"

namespace tavo::test {

// One route row: its line, and the connecting station where it is left
// (empty in the last row).
struct NamedRow {
  std::string_view line;
  std::string_view leftAt;
};

struct RouteByName {
  std::string_view from;
  std::vector<NamedRow> rows;
  std::string_view to;
};

// The data set of the build with every rule table resolved; loaded for
// each test suite, emptied after it.
class RealDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = TAVO_DATA_DIR;
    available_ = std::filesystem::exists(dir + "TAVO_SD.CSV") && LoadDataSet(dir).ok;
    if (!available_) return;
    DataDirectory() = dir;
    missing_ = ResolveRuleTables();
  }
  static void TearDownTestSuite() {
    ResetRuleTables();
    ResetSourceLineNames();
    ResetSuburbanNetwork();
    ResetFareFiles();
    ResetRailwayData();
    DataDirectory().clear();
  }
  void SetUp() override {
    if (!available_) GTEST_SKIP() << "the compiled railway data set is not in " << TAVO_DATA_DIR;
    ResetRouteRecord(CurrentRoute());
    ResetResult(CurrentResult());
    ClearRouteBuffers();
    ResetCityZoneState();
    ResetSuburbanState();
  }

  static inline bool available_ = false;
  static inline std::vector<std::string> missing_;
};

inline LineCode LineNamed(std::string_view name) {
  const LineCode code = LineCodeByName(name);
  EXPECT_NE(code, 0) << "no line " << name;
  return code;
}

// Chooses a station as the station search does, taking the name group of
// the station that lies on `line`.
inline bool ChooseStationByName(StationSide side, std::string_view name, LineCode line) {
  StationMasterRecord wanted;
  for (int row = kFirstStationRow; row < MasterRowCount(MasterSource::kStationMaster); ++row) {
    StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
    if (rec.lineCode == line && StationNameMatches(rec.name, name)) {
      wanted = std::move(rec);
      break;
    }
  }
  if (wanted.name.empty()) {
    ADD_FAILURE() << "no station " << name << " on line " << line;
    return false;
  }
  const StationCandidates found = CollectStationCandidates(wanted.reading, true);
  for (int g = 1; g <= static_cast<int>(found.entries.size()); ++g) {
    const auto group = CandidatesOfGroup(found, g);
    if (group[1].name != wanted.name) continue;
    CommitStationChoice(side, group);
    return true;
  }
  ADD_FAILURE() << "the station search does not offer " << name;
  return false;
}

// The end position of a side on its end line, from the station's lines.
inline bool SetEndPosition(StationSide side) {
  RouteRecord& r = CurrentRoute();
  const bool dep = side == StationSide::kDeparture;
  const LineCode line = dep ? r.v[1].line : r.v[static_cast<std::size_t>(r.nov)].line;
  for (std::size_t i = 1; i <= kStationLines; ++i) {
    const StationLineEntry& e = r.sdt[static_cast<std::size_t>(side)][i];
    if (e.line == 0) break;
    if (e.line != line) continue;
    const StationKm km = StationPositions(line, e.position);
    if (dep) {
      r.ssl = static_cast<std::int16_t>(line);
      r.ssn = e.position;
      r.ssek = static_cast<std::int16_t>(km.operating);
      r.sskk = static_cast<std::int16_t>(km.converted);
    } else {
      r.dsl = static_cast<std::int16_t>(line);
      r.dsn = e.position;
      r.dsek = static_cast<std::int16_t>(km.operating);
      r.dskk = static_cast<std::int16_t>(km.converted);
    }
    return true;
  }
  ADD_FAILURE() << (dep ? r.ssk : r.dsk) << " does not lie on line " << line;
  return false;
}

// Makes the route the current one as route entry leaves it; false (with
// a test failure) when a name is not in the data set.
inline bool EnterRoute(const RouteByName& route) {
  ResetRouteRecord(CurrentRoute());
  RouteRecord& r = CurrentRoute();
  if (route.rows.empty()) return false;
  int k = 0;
  for (const NamedRow& row : route.rows) {
    ++k;
    const LineCode line = LineNamed(row.line);
    if (line == 0) return false;
    ConnectingStationCode cs = 0;
    if (k < static_cast<int>(route.rows.size())) {
      cs = ConnectingStationByName(line, row.leftAt);
      if (cs == 0) {
        ADD_FAILURE() << "no connecting station " << row.leftAt << " on " << row.line;
        return false;
      }
    }
    r.v[static_cast<std::size_t>(k)] = {static_cast<std::int16_t>(line), static_cast<std::int16_t>(cs)};
  }
  r.nov = static_cast<std::int16_t>(k);
  if (!ChooseStationByName(StationSide::kDeparture, route.from, r.v[1].line) ||
      !ChooseStationByName(StationSide::kArrival, route.to, r.v[static_cast<std::size_t>(k)].line) ||
      !SetEndPosition(StationSide::kDeparture) || !SetEndPosition(StationSide::kArrival))
    return false;
  const DataStatus s = ExpandRouteSections();
  EXPECT_TRUE(s.ok) << s.text << " " << s.detail;
  return s.ok;
}

// Enters the route and prices it whole; false (with a test failure) when
// it is refused.
inline bool PriceRoute(const RouteByName& route) {
  if (!EnterRoute(route)) return false;
  const CalcOutcome o = CalculateCompleteRoute();
  EXPECT_TRUE(o.ok) << o.message;
  return o.ok;
}

}  // namespace tavo::test

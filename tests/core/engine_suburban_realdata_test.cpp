// The suburban rules on the compiled railway data set: every name of the
// suburban and fare-assembly tables is known to the data set, and the
// shortest route is found in the Tokyo section. Skipped until the data set
// has been compiled into TAVO_DATA_DIR.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/fare_files.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "data/suburban_network.h"
#include "engine/rule_names.h"
#include "engine/suburban.h"

namespace tavo {
namespace {

class SuburbanRealDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(TAVO_DATA_DIR) + "TAVO_SD.CSV") ||
        !std::filesystem::exists(std::string(TAVO_DATA_DIR) + "TAVO_DKK.DAT"))
      GTEST_SKIP() << "the compiled railway data set is not in " << TAVO_DATA_DIR
                   << " (configure with -DTAVO_BUILD_DATA=ON)";
    ASSERT_TRUE(LoadDataSet(TAVO_DATA_DIR).ok);
    DataDirectory() = TAVO_DATA_DIR;
    ResetSuburbanNetwork();
    ResetSuburbanState();
    missing_ = ResolveRuleTables();
  }
  void TearDown() override {
    ResetRuleTables();
    ResetSuburbanNetwork();
    ResetSuburbanState();
    ResetFareFiles();
    ResetRailwayData();
  }
  std::vector<std::string> missing_;
};

TEST_F(SuburbanRealDataTest, EveryNameOfTheTablesIsInTheDataSet) {
  for (const char* table : {"大都市近郊区間", "最短経路の別経路", "北新地の営業キロ", "他社線の端区間",
                            "第三セクター運賃", "加算運賃", "10円加算区間", "IC運賃エリア",
                            "BRT乗継割引区間"}) {
    for (const std::string& m : missing_) EXPECT_EQ(m.find(table), std::string::npos) << m;
  }
}

struct TokyoCase {
  const char* what;
  const char* depLine;
  const char* dep;
  const char* arrLine;
  const char* arr;
  KmTenths km;
  std::int32_t fare;  // 10-yen units
};

TEST_F(SuburbanRealDataTest, ShortestRouteInTheTokyoSection) {
  const std::vector<TokyoCase> cases = {
      // 中野 → 東京 along 中央線, 14.7 km: electric-train section table,
      // band 11–15 km priced at 13 km x 15.3 yen = 198.9, rounded up to 200,
      // with tax 220, plus the 10-yen barrier-free addition: 230 yen.
      {"中野-東京", "中央線", "中野", "中央線", "東京", 147, 23},
      // 東京 → 新宿, 10.3 km inside the Yamanote zone: band 11–15 km priced
      // at 13 km x 13.25 yen = 172.25, rounded up to 180, with tax 198,
      // rounded up to 200, plus 10: 210 yen.
      {"東京-新宿", "中央線", "東京", "中央線", "新宿", 103, 21},
  };
  for (const TokyoCase& c : cases) {
    SCOPED_TRACE(c.what);
    const LineCode depLine = LineCodeByName(c.depLine);
    const LineCode arrLine = LineCodeByName(c.arrLine);
    const auto depPos = StationPositionByName(depLine, c.dep);
    const auto arrPos = StationPositionByName(arrLine, c.arr);
    ASSERT_TRUE(depPos && arrPos);
    const ShortestRouteResult r = FindShortestRoute(depLine, *depPos, arrLine, *arrPos);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.km, c.km);
    EXPECT_EQ(r.fare, c.fare);
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows.back().station, 0);
  }
}

}  // namespace
}  // namespace tavo

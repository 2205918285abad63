// The suburban rules on the compiled railway data set: the sections that
// the data set's stretches give to stations at and around their ends,
// every name of the suburban and fare-assembly tables is known to the data
// set, and the shortest route is found in the Tokyo section. Skipped until the data set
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
  for (const char* table : {"最短経路の別経路", "北新地の営業キロ", "他社線の端区間",
                            "第三セクター運賃", "加算運賃", "IC運賃エリア",
                            "BRT乗継割引区間"}) {
    for (const std::string& m : missing_) EXPECT_EQ(m.find(table), std::string::npos) << m;
  }
}

struct SectionCase {
  const char* line;
  const char* station;
  int section;  // 0 = none
};

TEST_F(SuburbanRealDataTest, SectionsOfStationsAtAndAroundTheirEnds) {
  const std::vector<SectionCase> cases = {
      // 東京: 中央線 to 塩尻, the whole 篠ノ井線, 大糸線 to 穂高.
      {"中央線", "東京", 1},
      {"中央線", "塩尻", 1},
      {"中央線", "木曽福島", 0},
      {"篠ノ井線", "松本", 1},
      {"篠ノ井線", "篠ノ井", 1},
      {"大糸線", "穂高", 1},
      {"大糸線", "信濃大町", 0},
      {"東海道線", "熱海", 1},
      {"東海道線", "静岡", 0},
      {"常磐線", "浪江", 1},
      {"常磐線", "小高", 5},
      {"東北線", "黒磯", 1},
      {"東北線", "新白河", 0},
      {"東北線", "矢吹", 5},
      {"東北線", "平泉", 5},
      {"東北線", "一ノ関", 5},
      {"東北線", "前沢", 0},
      // 大阪, 福岡, 新潟.
      {"東海道線", "米原", 2},
      {"関西線", "加茂", 2},
      {"関西線", "亀山", 0},
      {"鹿児島線", "博多", 3},
      {"鹿児島線", "鳥栖", 3},
      {"鹿児島線", "久留米", 0},
      {"越後線", "柏崎", 4},
      {"羽越線", "村上", 4},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + c.station);
    const LineCode line = LineCodeByName(c.line);
    ASSERT_NE(line, 0);
    const auto p = StationPositionByName(line, c.station);
    ASSERT_TRUE(p);
    EXPECT_EQ(SuburbanSection(line, *p), c.section);
  }
  // 会津若松 on the 只見線, which lies in no section, takes the section it
  // has on the 磐越西線 as a connecting station; 七日町, the next station
  // along the 只見線, does not.
  const LineCode tadami = LineCodeByName("只見線");
  ASSERT_NE(tadami, 0);
  const auto aizuWakamatsu = StationPositionByName(tadami, "会津若松");
  const auto nanukamachi = StationPositionByName(tadami, "七日町");
  ASSERT_TRUE(aizuWakamatsu && nanukamachi);
  EXPECT_EQ(SuburbanSection(tadami, *aizuWakamatsu), 0);
  EXPECT_EQ(SectionOfPoint(tadami, *aizuWakamatsu), 5);
  EXPECT_EQ(SectionOfPoint(tadami, *nanukamachi), 0);
  // 長野, the end of the 信越線 stretch from 篠ノ井, lies in the 東京 section
  // since the Suica 首都圏 area and the section reached it in spring 2025.
  const LineCode nagano = LineCodeByName("信越線(篠ノ井-長野)");
  ASSERT_NE(nagano, 0);
  const auto naganoStation = StationPositionByName(nagano, "長野");
  ASSERT_TRUE(naganoStation);
  EXPECT_EQ(SectionOfPoint(nagano, *naganoStation), 1);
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
      // 立川 → 奥多摩, 37.2 km: only 立川–青梅 of the 青梅線 is in the
      // electric-train section, so no route to 奥多摩 uses that table.
      // Trunk table, band
      // 36–40 km priced at 38 km x 16.2 yen = 615.6, rounded up to 620,
      // with tax 682, rounded to 680 yen (the electric-train table would
      // give 650 + 10).
      {"立川-奥多摩", "青梅線", "立川", "青梅線", "奥多摩", 372, 68},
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

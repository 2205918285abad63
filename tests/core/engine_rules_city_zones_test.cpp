// City zones, the 山手線内 zone, their refusals and the 大阪・新大阪 joint
// station, on the compiled data set.
#include <gtest/gtest.h>

#include "engine_rules_support.h"

namespace tavo {
namespace {

using test::NamedRoute;
using test::RowsText;
using test::SetRoute;

// What route entry runs before the zone steps, then the three zone steps.
void AnalyseAndZone(const NamedRoute& route, bool depSingle = false, bool arrSingle = false) {
  SetRoute(route);
  ReanalyseRouteForZones();
  ResetCityZoneState();
  CityZoneState().ssTaneki = depSingle;
  CityZoneState().dsTaneki = arrSingle;
  ResetCityZones();
  CityZones();
  OsakaShinOsaka();
}

TEST(CityZones, ZoneOfStationFollowsTheCityLimits) {
  TAVO_REQUIRE_REAL_DATA();
  struct Case {
    const char* line;
    const char* station;
    int zone;
  } cases[] = {
      {"山手線", "渋谷", 3},       {"中央線", "西荻窪", 4},     {"中央線", "吉祥寺", 0},
      {"東海道線", "蒲田", 4},     {"東海道線", "川崎", 5},     {"東海道線", "戸塚", 5},
      {"東海道線", "大船", 0},     {"南武線", "矢向", 5},       {"南武線", "鹿島田", 0},
      {"関西線", "春田", 6},       {"関西線", "蟹江", 0},       {"おおさか東線", "南吹田", 0},
      {"おおさか東線", "JR野江", 8}, {"おおさか東線", "高井田中央", 0}, {"JR東西線", "加島", 8},
      {"JR東西線", "尼崎", 0},     {"山陽線", "舞子", 9},       {"山陽線", "朝霧", 0},
      {"芸備線", "井原市", 10},    {"芸備線", "向原", 0},       {"日豊線", "朽網", 11},
      {"鹿児島線", "福工大前", 12}, {"鹿児島線", "新宮中央", 0}, {"札沼線", "あいの里公園", 1},
  };
  for (const Case& c : cases) {
    const LineCode line = test::L(c.line);
    const auto p = StationPositionByName(line, c.station);
    ASSERT_TRUE(p.has_value()) << c.station;
    EXPECT_EQ(ZoneOfStation(line, *p), c.zone) << c.line << " " << c.station;
  }
}

TEST(CityZones, BothEndsReplacedByTheirZones) {
  TAVO_REQUIRE_REAL_DATA();
  AnalyseAndZone({"東海道線", "東京", {}, "大阪"});
  EXPECT_EQ(CityZoneState().depZone, 4);  // 山手線内 gives way to 東京都区内 beyond 200 km
  EXPECT_EQ(CityZoneState().arrZone, 8);
  EXPECT_EQ(CurrentRoute().ssk, "[区]東京都区内");
  EXPECT_EQ(CurrentRoute().dsk, "[阪]大阪市内");
  EXPECT_EQ(CurrentRoute().ssKana, "トウキョウトクナイ");
  EXPECT_EQ(CurrentRoute().ek[0], 5564);
}

TEST(CityZones, StationInsideTheZoneIsMeasuredFromTheCentre) {
  TAVO_REQUIRE_REAL_DATA();
  // 蒲田 (東京都区内) to 大阪: measured from 東京.
  AnalyseAndZone({"東海道線", "蒲田", {}, "大阪"});
  EXPECT_EQ(CityZoneState().depZone, 4);
  EXPECT_EQ(CurrentRoute().ssk, "[区]東京都区内");
  EXPECT_EQ(CurrentRoute().ek[0], 5564);
  EXPECT_EQ(RowsText(), "東海道線");
}

TEST(CityZones, YamanoteZoneNeedsMoreThanOneHundredKilometresFromTheCentre) {
  TAVO_REQUIRE_REAL_DATA();
  // 渋谷 to 熱海: 104.6 km from 東京.
  AnalyseAndZone({"山手線", "渋谷", {{"品川", "東海道線"}}, "熱海"});
  EXPECT_EQ(CityZoneState().depZone, kZoneYamanote);
  EXPECT_EQ(CurrentRoute().ssk, "[山]山手線内");
  EXPECT_EQ(CurrentRoute().ek[0], 1046);
  // 渋谷 to 小田原: 83.9 km from 東京, the station stays.
  AnalyseAndZone({"山手線", "渋谷", {{"品川", "東海道線"}}, "小田原"});
  EXPECT_EQ(CityZoneState().depZone, 0);
  EXPECT_EQ(CurrentRoute().ssk, "渋谷");
  EXPECT_EQ(RowsText(), "山手線:品川 東海道線");
}

TEST(CityZones, RefusedZonesKeepTheirStations) {
  TAVO_REQUIRE_REAL_DATA();
  struct Case {
    const char* what;
    NamedRoute route;
    bool arrSingle;
    std::uint8_t arrZone;
    const char* dsk;
  } cases[] = {
      {"too short from the centre (名古屋→大阪, 190.4 km)", {"東海道線", "名古屋", {}, "大阪"}, false, 0, "大阪"},
      {"the single-station option", {"東海道線", "東京", {}, "大阪"}, true, kZoneRefused, "大阪"},
      {"entering 大阪市内 twice (through 大阪, out to 尼崎, back on the JR東西線)",
       {"東海道線", "東京", {{"尼崎", "JR東西線"}}, "北新地"}, false, kZoneRefused, "北新地"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnalyseAndZone(c.route, false, c.arrSingle);
    EXPECT_EQ(CityZoneState().arrZone, c.arrZone);
    EXPECT_EQ(CurrentRoute().dsk, c.dsk);
  }
  // The refused route is back as it was.
  AnalyseAndZone({"東海道線", "東京", {{"尼崎", "JR東西線"}}, "北新地"});
  EXPECT_EQ(RowsText(), "東海道線:尼崎 JR東西線");
}

TEST(CityZones, OsakaShinOsakaJointStation) {
  TAVO_REQUIRE_REAL_DATA();
  // From 大阪 over 新大阪 onto the Shinkansen towards 岡山: charged along
  // the 東海道線 and 山陽線 through 神戸, from "新大阪・大阪".
  AnalyseAndZone({"東海道線", "大阪", {{"新大阪", "山陽新幹線"}}, "岡山"});
  EXPECT_EQ(CurrentRoute().ssk, "新大阪・大阪");
  EXPECT_EQ(CurrentRoute().ssKana, "シンオオサカ・オオサ");
  EXPECT_EQ(RowsText(), "東海道線:神戸 山陽線");
  // From 新大阪 through 大阪 along the 東海道線: the 新大阪–大阪 stretch is
  // left out.
  AnalyseAndZone({"東海道線", "新大阪", {{"神戸", "山陽線"}}, "岡山"});
  EXPECT_EQ(CurrentRoute().ssk, "新大阪・大阪");
  EXPECT_EQ(CurrentRoute().ek[0], 1765);  // 大阪–神戸 33.1 + 神戸–岡山 143.4
  // Arriving the other way round.
  AnalyseAndZone({"山陽線", "岡山", {{"神戸", "東海道線"}}, "大阪"});
  EXPECT_EQ(CurrentRoute().dsk, "大阪・新大阪");
  // Not when 姫路 is not on the way.
  AnalyseAndZone({"東海道線", "大阪", {}, "京都"});
  EXPECT_EQ(CurrentRoute().ssk, "大阪");
}

TEST(CityZones, ShinKobeReachedThroughKobeKeepsItsName) {
  TAVO_REQUIRE_REAL_DATA();
  // From 須磨 (神戸市内) through 神戸 on the conventional line and back on the
  // Shinkansen: the arrival 新神戸 is not 神戸市内.
  AnalyseAndZone({"山陽線", "須磨", {{"神戸", "東海道線"}, {"新大阪", "山陽新幹線"}}, "新神戸"});
  EXPECT_EQ(CityZoneState().arrMember, kZoneKobe);
  EXPECT_EQ(CityZoneState().arrZone, kZoneRefused);
  EXPECT_EQ(CurrentRoute().dsk, "新神戸");
  // From outside 神戸市内 the rule does not apply (the zone is not tried:
  // the journey is short).
  AnalyseAndZone({"東海道線", "大阪", {{"新大阪", "山陽新幹線"}}, "新神戸"});
  EXPECT_EQ(CityZoneState().arrZone, 0);
}

TEST(CityZones, KitashinchiReduction) {
  TAVO_REQUIRE_REAL_DATA();
  struct Case {
    NamedRoute route;
    KmTenths reduction;
  } cases[] = {
      {{"JR東西線", "北新地", {{"尼崎", "福知山線"}}, "宝塚"}, 12},
      {{"JR東西線", "北新地", {{"尼崎", "東海道線"}}, "神戸"}, 12},
      {{"東海道線", "神戸", {{"尼崎", "JR東西線"}}, "北新地"}, 12},
      {{"JR東西線", "北新地", {{"尼崎", "東海道線"}}, "塚本"}, 0},
      {{"JR東西線", "北新地", {}, "京橋"}, 0},
  };
  for (const Case& c : cases) {
    SetRoute(c.route);
    EXPECT_EQ(KitashinchiReduction(CurrentRoute()), c.reduction) << RowsText() << " " << CurrentRoute().dsk;
  }
}

}  // namespace
}  // namespace tavo

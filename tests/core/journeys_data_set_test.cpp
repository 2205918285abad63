// Journeys that the data set of 2026-12 makes possible or changes, priced end
// to end on the compiled data set: stations that were refused for want of
// km (高崎線), the ガーラ湯沢 branch, and the IC-card fare at the edges of the
// Suica areas (present inside one area, absent beyond its last station and
// between two areas). Fares are those of the tariff era 2025-04-01 ..
// 2026-03-13: JR東日本's trunk-line table before its 2026-03-14 revision,
// paper and IC, as quoted in the railway press (tetsudo.com news 3287,
// news.yahoo.co.jp ed6c4d23…, livedoor 30677288 / 30710463, fuelle.jp
// 343043; gathered in the project's tariff notes). A station search for a
// station left out on purpose names it with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/hooks.h"
#include "engine/calc_fare.h"
#include "engine_route_by_name.h"
#include "entry/left_out_stations.h"
#include "entry/station_search.h"

namespace tavo {
namespace {

using test::EnterRoute;
using test::RouteByName;

struct Journey {
  const char* what;
  RouteByName route;
  KmTenths km;          // operating km (ttlek)
  std::int32_t fare;    // adult one-way, yen
  std::int32_t child;   // yen
  std::int32_t icFare;  // yen, 0 = no IC fare
};

class DataSetJourneyTest : public test::RealDataTest {
 protected:
  static void Check(const Journey& j) {
    SCOPED_TRACE(j.what);
    ASSERT_TRUE(EnterRoute(j.route));
    const CalcOutcome o = CalculateCompleteRoute();
    ASSERT_TRUE(o.ok) << o.message;
    const datamixhoi& d = CurrentResult();
    EXPECT_EQ(CurrentRoute().ek[0], j.km);
    EXPECT_EQ(d.fareTable[1][1], j.fare);
    EXPECT_EQ(d.fareTable[1][2], j.child);
    EXPECT_EQ(d.icFare, j.icFare);
  }
};

// Stations new to the data set. Trunk-line fares of JR東日本 in the era:
// 1-3 km 150 yen, 36-40 km 680 (IC 682), 81-90 km 1,520 (IC 1,518).
TEST_F(DataSetJourneyTest, NewStationsArePriced) {
  const std::vector<Journey> journeys = {
      // 東京–大宮 30.3 + 大宮–上尾 8.2 = 38.5 km: 680 yen, IC 682 (both ends
      // in the 首都圏 Suica area and the 東京 suburban section).
      {"東京 → 上尾", {"東京", {{"東北線", "大宮"}, {"高崎線", ""}}, "上尾"}, 385, 680, 340, 682},
      // 30.3 + 55.7 = 86.0 km: 1,520 yen, IC 1,518.
      {"東京 → 本庄", {"東京", {{"東北線", "大宮"}, {"高崎線", ""}}, "本庄"}, 860, 1520, 760, 1518},
      // The 1.8 km 上越線 branch: 150 yen, child 70; 越後湯沢 and ガーラ湯沢
      // are in no Suica area.
      {"越後湯沢 → ガーラ湯沢", {"越後湯沢", {{"上越線(ガーラ湯沢)", ""}}, "ガーラ湯沢"}, 18, 150, 70, 0},
  };
  for (const Journey& j : journeys) Check(j);
}

// The IC fare inside one Suica area and at its edges. Trunk-line fares of
// the era, paper / IC: 7-10 km 200 / 199, 16-20 km 330 / 330, 26-30 km 510
// / 506, 46-50 km 860 / 858, 51-60 km 990 / 990, 91-100 km 1,690 / 1,694.
// (仙山線 仙台–愛子 and 山形 are in the 仙台 area since before 2023.)
// Areas (railway facts, ic-areas.tsv): 仙台 with 奥羽線 かみのやま温泉–村山 and
// 左沢線 北山形–寒河江 since 2024-03-16 (kansai-jruser 51970830); 首都圏 with
// 篠ノ井線 篠ノ井–松本 since spring 2025 (kansai-jruser suica-nagano-2025);
// 盛岡 standalone, 北上–盛岡, since 2023-05-27 (railway-pressnet 46556).
TEST_F(DataSetJourneyTest, IcFaresAtTheEdgesOfTheSuicaAreas) {
  const std::vector<Journey> journeys = {
      // 奥羽線 87.1 → 113.5: 26.4 km.
      {"山形 → 村山, inside 仙台", {"山形", {{"奥羽線", ""}}, "村山"}, 264, 510, 250, 506},
      // One station beyond the area: 8.0 km, no IC fare.
      {"村山 → 袖崎, beyond 村山", {"村山", {{"奥羽線", ""}}, "袖崎"}, 80, 200, 100, 0},
      // 奥羽線 1.9 km and 左沢線 15.3 km (fare-calculation 16.8): 18.7 km on
      // the trunk table.
      {"山形 → 寒河江, inside 仙台", {"山形", {{"奥羽線", "北山形"}, {"左沢線", ""}}, "寒河江"}, 172, 330, 160, 330},
      // To the end of 左沢線: 1.9 + 26.7 = 28.6 km, no IC fare.
      {"山形 → 左沢, beyond 寒河江", {"山形", {{"奥羽線", "北山形"}, {"左沢線", ""}}, "左沢"}, 262, 510, 250, 0},
      // 仙山線 仙台–羽前千歳 58.0 and 奥羽線 羽前千歳–山形 4.8 km: 仙台 and 山形
      // both in the 仙台 area (61-70 km: 1,170 / 1,166).
      {"仙台 → 山形, inside 仙台", {"仙台", {{"仙山線", "羽前千歳"}, {"奥羽線", ""}}, "山形"}, 628, 1170, 580, 1166},
      // 篠ノ井線 53.4 → 3.8: 49.6 km.
      {"松本 → 稲荷山, inside 首都圏", {"松本", {{"篠ノ井線", ""}}, "稲荷山"}, 496, 860, 430, 858},
      // 東北線 535.3 → 487.5: 47.8 km, a standalone area.
      {"盛岡 → 北上, inside 盛岡", {"盛岡", {{"東北線", ""}}, "北上"}, 478, 860, 430, 858},
      // 54.2 km: 六原 is one station beyond 北上.
      {"盛岡 → 六原, beyond 北上", {"盛岡", {{"東北線", ""}}, "六原"}, 542, 990, 490, 0},
      // 90.2 km from the 盛岡 area into the 仙台 area (一ノ関): no IC fare
      // between two areas.
      {"盛岡 → 一ノ関, two areas", {"盛岡", {{"東北線", ""}}, "一ノ関"}, 902, 1690, 840, 0},
  };
  for (const Journey& j : journeys) Check(j);
}

// A station the data set leaves out on purpose answers with what it is and
// why; a name nobody has is still "該当駅なし".
TEST_F(DataSetJourneyTest, LeftOutStationsSaySo) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"けせんぬましりつびょういん", "再考  気仙沼市立病院は収録していません（営業キロが未確認のため）"},
      {"あきそうごうびょういんまえ", "再考  あき総合病院前は収録していません（運賃を計算できない第三セクター線の駅のため）"},
      {"むれ", "再考  牟礼は収録していません（運賃を計算できない第三セクター線の駅のため）"},
      {"じのもり", "再考  地ノ森は収録していません（営業キロが未確認のため）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LeftOutStationMessage(c.text, true), c.message);
  }
  EXPECT_EQ(LeftOutStationMessage("あげお", true), std::nullopt);  // 上尾 is in the data set
  EXPECT_EQ(LeftOutStationMessage("そんなえき", true), std::nullopt);
}

}  // namespace
}  // namespace tavo

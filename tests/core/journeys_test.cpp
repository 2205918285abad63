// Real journeys priced end to end on the compiled data set: each route is
// entered by name as route entry leaves it, then analysed, checked, given
// its city zones and priced (CalculateCompleteRoute). Fares are those in
// force from spring 2023 (the Tokyo electric-train and Yamanote fares with
// the 10-yen barrier-free addition). Each case states where its fare comes
// from: a published fare, or the tariff worked by hand from the data
// set's kilometres.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analyse.h"
#include "engine/calc_fare.h"
#include "engine/fare_lines.h"
#include "engine/suburban.h"
#include "engine_route_by_name.h"
#include "entry/report.h"

namespace tavo {
namespace {

using test::EnterRoute;
using test::RouteByName;

struct Journey {
  const char* what;
  RouteByName route;
  KmTenths km;              // operating km of the JR railway (ttlek)
  std::int32_t fare;        // adult one-way, yen (JR + other companies + BRT)
  std::int32_t child;       // yen
  std::int32_t icFare;      // yen, 0 = none
  int validityDays;
};

class JourneyTest : public test::RealDataTest {
 protected:
  // Prices the route; false (with a test failure) when it is refused.
  static bool Price(const RouteByName& route) { return test::PriceRoute(route); }
  static void Check(const Journey& j) {
    SCOPED_TRACE(j.what);
    ASSERT_TRUE(Price(j.route));
    const datamixhoi& d = CurrentResult();
    EXPECT_EQ(CurrentRoute().ek[0], j.km);
    EXPECT_EQ(d.fareTable[1][1], j.fare);
    EXPECT_EQ(d.fareTable[1][2], j.child);
    EXPECT_EQ(d.icFare, j.icFare);
    EXPECT_EQ(d.validityDays, j.validityDays);
  }
};

TEST_F(JourneyTest, PublishedAndHandWorkedFares) {
  const std::vector<Journey> journeys = {
      // Trunk line over 600 km between two city zones. Published: 東京都区内
      // → 広島市内 11,880 yen. By hand: 894.2 km, band 881-920 km priced at
      // 900 km: 8715 + 300 x 7.05 = 10830 yen, to 100 yen 10800, with tax
      // 11880. Child 5940. 801-1000 km: 6 days.
      {"東京 → 広島", {"東京", {{"東海道線", "神戸"}, {"山陽線", ""}}, "広島"}, 8942, 11880, 5940, 0, 6},
      // Yamanote zone. Published (2023): 東京–池袋 210 yen, IC 208 yen.
      // By hand: 12.3 km, band 11-15 priced at 13 km x 13.25 = 172.25, up to
      // 180, with tax 198, up to 200, plus 10: 210. IC: 200 without the
      // addition is 181.8 without tax, cut to 180, with tax 198, plus 10.
      {"東京 → 池袋", {"東京", {{"東北線", "田端"}, {"山手線", ""}}, "池袋"}, 123, 210, 100, 208, 1},
      // Tokyo electric-train section. Published (2023): 東京–立川 660 yen,
      // IC 659 yen. By hand: 37.5 km, band 36-40 at 38 km x 15.3 = 581.4, up
      // to 590, with tax 649, up to 650, plus 10.
      {"東京 → 立川", {"東京", {{"中央線", ""}}, "立川"}, 375, 660, 330, 659, 1},
      // City zones over 200 km. Published: 東京都区内 → 名古屋市内 6,380 yen.
      // By hand: 366.0 km, band 361-380 at 370 km: 4860 + 70 x 12.85 =
      // 5759.5 yen, to 100 yen 5800, with tax 6380. 201-400 km: 3 days.
      {"東京 → 名古屋", {"東京", {{"東海道線", ""}}, "名古屋"}, 3660, 6380, 3190, 0, 3},
      // Trunk and local line. By hand: 東北線 仙台–小牛田 43.2 km and 石巻線
      // 小牛田–女川 44.7 km (fare-calculation 49.2 km): 92.4 km, band 91-100
      // at 95 km x 16.2 = 1539 yen, up to 1540, with tax 1694, to 10 yen 1690.
      {"仙台 → 女川", {"仙台", {{"東北線", "小牛田"}, {"石巻線", ""}}, "女川"}, 879, 1690, 840, 0, 1},
      // ＪＲ北海道. By hand: 函館線 札幌–旭川 136.8 km, band 121-140 at 130
      // km x 16.2 = 2106 yen, to 100 yen 2100, with tax 2310; ＪＲ北海道
      // addition for a base fare of 2310 yen: 770 yen. 2 days.
      {"札幌 → 旭川", {"札幌", {{"函館線", ""}}, "旭川"}, 1368, 3080, 1540, 0, 2},
      // ＪＲ四国, the whole journey on the company. By hand: 予讃線 高松–松山
      // 194.4 km, band 181-200 at 190 km x 16.2 = 3078 yen, to 100 yen 3100,
      // with tax 3410; ＪＲ四国 addition for 141-200 km: 550 yen.
      {"高松 → 松山", {"高松", {{"予讃線", ""}}, "松山"}, 1944, 3960, 1980, 0, 2},
      // ＪＲ九州, the whole journey on the company. By hand: 鹿児島線 博多–熊本
      // 118.4 km, band 101-120 at 110 km x 16.2 = 1782 yen, to 100 yen 1800,
      // with tax 1980; ＪＲ九州 addition for 91-120 km: 440 yen.
      {"博多 → 熊本", {"博多", {{"鹿児島線", ""}}, "熊本"}, 1184, 2420, 1210, 0, 2},
      // Shinkansen charged as its parallel line. Published: 東京–小田原
      // 1,520 yen. By hand: 83.9 km, band 81-90 at 85 km x 16.2 = 1377 yen,
      // up to 1380, with tax 1518, to 10 yen 1520.
      {"東京 → 小田原 by 東海道新幹線", {"東京", {{"東海道新幹線", ""}}, "小田原"}, 839, 1520, 760, 0, 1},
      // Third-sector line sold through. By hand: JR 山陽線 姫路–上郡 34.8 km
      // and 因美線 智頭–鳥取 31.9 km (fare-calculation 35.1 km) priced
      // together: 69.9 km, band 61-70 at 65 km x 16.2 = 1053 yen, up to
      // 1060, with tax 1166, to 10 yen 1170; 智頭急行 上郡–智頭 1320 yen.
      // Child: 580 + 660. Valid for 2 days: 66.7 km of JR and 56.1 km of
      // 智頭急行 make 67 + 57 = 124 km.
      {"姫路 → 鳥取 by 智頭急行",
       {"姫路", {{"山陽線", "上郡"}, {"智頭急行智頭線", "智頭"}, {"因美線", ""}}, "鳥取"}, 667, 2490, 1240, 0, 2},
      // BRT beyond the railway. By hand: 気仙沼線 前谷地–柳津 17.5 km on the
      // local-line table (16-20 km): 330 yen; the BRT 柳津–気仙沼 55.3 km
      // priced apart on the local-line table: 56 km as 61.6 km on the trunk
      // table, band 61-70 at 65 km: 1170 yen.
      {"前谷地 → 気仙沼 (BRT)", {"前谷地", {{"気仙沼線", ""}}, "気仙沼"}, 175, 1500, 740, 0, 1},
  };
  for (const Journey& j : journeys) Check(j);
}

// The 気仙沼線 BRT (柳津–気仙沼) and the 大船渡線 BRT (気仙沼–盛) are kept
// as BRT stretches of their railway lines. Their kilometres are priced
// apart on the local-line table: one BRT fare, or two when the journey
// leaves on the BRT, takes the railway and comes back onto the BRT. A
// journey with the BRT at one end only and the railway within the
// sections around it has 100 yen taken off the JR fare.
TEST_F(JourneyTest, BrtFaresAndTheThroughDiscount) {
  struct Case {
    const char* what;
    RouteByName route;
    KmTenths km;                      // JR railway (ttlek)
    KmTenths brtKm;                   // ek[8]
    std::vector<std::int32_t> brt;    // the BRT fares, yen
    std::int32_t jr;                  // the JR fare, yen
    std::string_view fareLine;        // the report's one-way fare line
    int validityDays;
  };
  const std::vector<Case> cases = {
      // BRT 陸前横山–柳津 4.8 km on the local-line table (over 3 up to 6
      // km): 190 yen. Railway 柳津–前谷地 17.5, 石巻線 12.8 and 東北線
      // 小牛田–仙台 43.2 km: 73.5 km, fare-calculation 76.6 km on the trunk
      // table, band 71-80 at 75 km x 16.2 = 1215 yen, up to 1220, with tax
      // 1342, to 10 yen 1340. 仙台 lies in the section 仙台–有壁 and the
      // 石巻線 in the middle sections: 100 yen off, 1240. Child 620 + 90.
      {"陸前横山 → 仙台, the through discount",
       {"陸前横山", {{"気仙沼線", "前谷地"}, {"石巻線", "小牛田"}, {"東北線", ""}}, "仙台"},
       735, 48, {190}, 1240, "普通片道運賃　　　　　：大人  1430円  小児   710円", 1},
      {"仙台 → 陸前横山, the same the other way",
       {"仙台", {{"東北線", "小牛田"}, {"石巻線", "前谷地"}, {"気仙沼線", ""}}, "陸前横山"},
       735, 48, {190}, 1240, "普通片道運賃　　　　　：大人  1430円  小児   710円", 1},
      // 一ノ関 is beyond 有壁: no discount. Railway 80.4 km, fare-calculation
      // 83.5 km, band 81-90 at 85 km x 16.2 = 1377 yen, up to 1380, with
      // tax 1518, to 10 yen 1520; child 760 + 90.
      {"陸前横山 → 一ノ関, the railway end outside the sections",
       {"陸前横山", {{"気仙沼線", "前谷地"}, {"石巻線", "小牛田"}, {"東北線", ""}}, "一ノ関"},
       804, 48, {190}, 1520, "普通片道運賃　　　　　：大人  1710円  小児   850円", 1},
      // The BRT from 盛 (大船渡線 43.7 km) on through 気仙沼 (気仙沼線 55.3
      // km): 99.0 km, 92-100 km on the local-line table: 1880 yen. Railway
      // 柳津–前谷地 17.5 and 石巻線 前谷地–石巻 15.1 km, local lines only:
      // 33 km as 36.3 km on the trunk table, band 36-40 at 38 km x 16.2 =
      // 615.6 yen, up to 620, with tax 682, to 10 yen 680; 100 yen off:
      // 580. Over 100 km with the BRT: student 460 + 1500. 2 days.
      {"盛 → 石巻, BRT at the departure end over two lines",
       {"盛", {{"大船渡線", "気仙沼"}, {"気仙沼線", "前谷地"}, {"石巻線", ""}}, "石巻"},
       326, 990, {1880}, 580, "普通片道運賃　　　　　：大人  2460円  小児  1230円  学割  1960円", 2},
      // Railway at both ends, the BRT between: no discount. Railway 和渕–
      // 柳津 14.3 and 大船渡線 気仙沼–千厩 22.2 km, local lines only: 37 km
      // as 1.1 x 37 - 1 = 39.7 km, band 36-40 at 38 km: 680 yen. BRT 55.3
      // km: 56 km as 61.6 km, band 61-70 at 65 km x 16.2 = 1053 yen, up to
      // 1060, with tax 1166, to 10 yen 1170.
      {"和渕 → 千厩, the BRT in the middle",
       {"和渕", {{"気仙沼線", "気仙沼"}, {"大船渡線", ""}}, "千厩"},
       365, 553, {1170}, 680, "普通片道運賃　　　　　：大人  1850円  小児   920円", 1},
      // The BRT at both ends with the railway between: two BRT fares.
      // 本吉–柳津 34.0 km as 37.4 km, band 36-40 at 38 km: 680 yen;
      // 気仙沼–陸前高田 23.4 km, 24 km as 26.4 km, band 26-30 at 28 km x
      // 16.2 = 453.6 yen, up to 460, with tax 506, to 10 yen 510. Railway
      // 142.4 km, fare-calculation 151.7 km, band 141-160 at 150 km x 16.2
      // = 2430 yen, to 100 yen 2400, with tax 2640; both ends on the BRT:
      // no discount. Child 1320 + 340 + 250; student 2110 + 540 + 400.
      // 142.4 + 57.4 = 199.8 km: 2 days.
      {"本吉 → 陸前高田 round by 小牛田 and 一ノ関, two BRT fares",
       {"本吉", {{"気仙沼線", "前谷地"}, {"石巻線", "小牛田"}, {"東北線", "一ノ関"}, {"大船渡線", ""}}, "陸前高田"},
       1424, 574, {680, 510}, 2640, "普通片道運賃　　　　　：大人  3830円  小児  1910円  学割  3050円", 2},
      // BRT only, over both lines: 本吉–気仙沼 21.3 and 気仙沼–陸前高田 23.4
      // km, one fare: 45 km as 49.5 km, band 46-50 at 48 km x 16.2 = 777.6
      // yen, up to 780, with tax 858, to 10 yen 860. No JR fare table.
      {"本吉 → 陸前高田 by 気仙沼, BRT only",
       {"本吉", {{"気仙沼線", "気仙沼"}, {"大船渡線", ""}}, "陸前高田"},
       0, 447, {860}, 0, "普通片道運賃　　　　　：大人   860円  小児   430円", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Price(c.route));
    const RouteRecord& r = CurrentRoute();
    const datamixhoi& d = CurrentResult();
    EXPECT_EQ(r.ek[0], c.km);
    EXPECT_EQ(r.ek[kCompanyBrt], c.brtKm);
    EXPECT_EQ(CompanyKmLine(r, kCompanyBrt), "  JR東 BRT線営業キロ:" + KmText(c.brtKm) + "km");
    ASSERT_EQ(d.brtFareCount, static_cast<std::int32_t>(c.brt.size()));
    for (std::size_t i = 0; i < c.brt.size(); ++i) EXPECT_EQ(d.brtFares[i + 1] * 10, c.brt[i]) << i + 1;
    EXPECT_EQ(d.jrFare * 10, c.jr);
    EXPECT_EQ(d.fareKind == -1, c.km == 0);
    EXPECT_EQ(d.fareLines[1], c.fareLine);
    EXPECT_EQ(d.validityDays, c.validityDays);
  }
}

TEST_F(JourneyTest, RoundTripOver600KmIsDiscounted) {
  // Published: 東京都区内 → 新青森 10,340 yen, 往復割引 9,300 yen each way.
  // By hand: 東北新幹線 713.7 km, band 681-720 at 700 km: 8715 + 100 x 7.05
  // = 9420 yen, to 100 yen 9400, with tax 10340; 10% off: 9306, cut to 9300.
  ASSERT_TRUE(Price({"東京", {{"東北新幹線", ""}}, "新青森"}));
  const datamixhoi& d = CurrentResult();
  EXPECT_EQ(CurrentRoute().ek[0], 7137);
  EXPECT_EQ(d.fareTable[1][1], 10340);
  EXPECT_EQ(d.ruleFlags[4], 1);
  EXPECT_EQ(d.ruleFlags[5], 1);
  EXPECT_EQ(d.fareTable[2][1], 18600);
  EXPECT_EQ(d.fareLines[2].rfind(kDiscountRoundTripHeading, 0), 0u) << d.fareLines[2];
  EXPECT_EQ(d.validityDays, 5);  // 601-800 km
  // The ticket names the zone: 東京 became 東京都区内.
  EXPECT_EQ(CityZoneState().depZone, kZoneTokyoWards);
}

TEST_F(JourneyTest, ShinkansenSectionsChargedAsTheConventionalLine) {
  // 東京 → 小田原 by Shinkansen is charged along the 東海道線 and so no
  // longer counts as a journey inside the Tokyo suburban section.
  ASSERT_TRUE(Price({"東京", {{"東海道新幹線", ""}}, "小田原"}));
  const RouteRecord& r = CurrentRoute();
  ASSERT_EQ(r.nov, 1);
  EXPECT_EQ(r.v[1].line, LineCodeByName("東海道線"));
  EXPECT_EQ(r.sectionFlags[1], 1);
  EXPECT_EQ(CurrentResult().ruleFlags[2], 0);
  EXPECT_TRUE(SuburbanState().suburbanExcluded);

  // 広島 → 徳山 by Shinkansen: charged as the 山陽線, and 岩国–櫛ケ浜 then
  // along the shorter 岩徳線 (a local line). By hand: 山陽線 広島–岩国 41.4
  // km, 岩徳線 43.7 km (fare-calculation 48.1 km), 山陽線 櫛ケ浜–徳山 3.4 km:
  // 88.5 km, fare-calculation 92.9 km, band 91-100 at 95 km x 16.2 = 1539
  // yen, up to 1540, with tax 1694, to 10 yen 1690.
  ASSERT_TRUE(Price({"広島", {{"山陽新幹線", ""}}, "徳山"}));
  EXPECT_EQ(CurrentRoute().ek[0], 885);
  EXPECT_EQ(CurrentRoute().kk[0], 929);
  EXPECT_EQ(CurrentResult().fareTable[1][1], 1690);
}

TEST_F(JourneyTest, SuburbanJourneyIsOfferedTheCheaperShortestRoute) {
  // 東京 → 品川 → 渋谷 → 新宿, 17.4 km in the Yamanote zone: band 16-20 at
  // 18 km x 13.25 = 238.5, up to 240, with tax 264, up to 270, plus 10: 280
  // yen. The shortest route, 中央線 東京–新宿 10.3 km, costs 210 yen
  // (published), so it is offered.
  ASSERT_TRUE(Price({"東京", {{"東海道線", "品川"}, {"山手線", ""}}, "新宿"}));
  const RouteRecord& r = CurrentRoute();
  const datamixhoi& d = CurrentResult();
  EXPECT_EQ(r.ek[0], 174);
  EXPECT_EQ(d.jrFare, 28);
  EXPECT_EQ(d.ruleFlags[2], 1);
  std::int16_t km = 0;
  std::int32_t fare = 0;
  ASSERT_TRUE(DispShortestRoute(r.ssl, r.ssn, r.dsl, km, fare, false, r.dsn));
  EXPECT_EQ(fare, 21);
  EXPECT_EQ(km, 103);
  EXPECT_LT(fare, d.jrFare);
  const SuburbanStateData& found = SuburbanState();
  ASSERT_GE(found.foundCount, 1);
  EXPECT_EQ(found.found[static_cast<std::size_t>(found.foundCount)].station, 0);
}

TEST_F(JourneyTest, StudentFareOver100Km) {
  // 東京 → 名古屋 is over 100 km: a student fare, 20% off the JR fare:
  // 6380 x 0.8 = 5104, cut to 5100.
  ASSERT_TRUE(Price({"東京", {{"東海道線", ""}}, "名古屋"}));
  EXPECT_EQ(CurrentResult().ruleFlags[6], 1);
  EXPECT_EQ(CurrentResult().fareTable[1][3], 5100);
  EXPECT_EQ(CityZoneState().depZone, kZoneTokyoWards);
  EXPECT_NE(CityZoneState().arrZone, 0);
}

}  // namespace
}  // namespace tavo

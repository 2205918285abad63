// Route analysis: the ticketing refusals with their messages and cells,
// the overlap check, the link lines to Hokkaido and Shikoku, refusals for
// faulty data; and the calculation driver's validity period, suburban
// sections, BRT-only routes, the 北千住–綾瀬 fare and its refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/fare_files.h"
#include "engine/analyse.h"
#include "engine/calc_fare.h"
#include "engine_route_by_name.h"
#include "fare/jr_fare.h"
#include "test_support.h"

namespace tavo {
namespace {

using test::EnterRoute;
using test::LineNamed;
using test::RouteByName;

// The rows of the current route as "line:station line:station ... line".
std::string RowsText() {
  const RouteRecord& r = CurrentRoute();
  std::string out;
  for (int k = 1; k <= r.nov; ++k) {
    const RouteRow& row = r.v[static_cast<std::size_t>(k)];
    if (k > 1) out += " ";
    out += LineNames()[static_cast<std::size_t>(row.line)];
    if (k < r.nov) out += ":" + (row.station == 0 ? std::string("0") : ConnectingStationNames()[static_cast<std::size_t>(row.station)]);
  }
  return out;
}

// A route of the lines alone, as route entry has it before the link lines
// and the connecting stations are filled in.
void SetLines(const std::vector<const char*>& lines) {
  ResetRouteRecord(CurrentRoute());
  RouteRecord& r = CurrentRoute();
  for (const char* l : lines) r.v[static_cast<std::size_t>(++r.nov)] = {static_cast<std::int16_t>(LineNamed(l)), 0};
  r.ssl = r.v[1].line;
  r.dsl = r.v[static_cast<std::size_t>(r.nov)].line;
}

// ---- overlap check on a section list alone ------------------------------------------

class OverlapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRouteRecord(CurrentRoute());
    ResetAnalyseRules();
  }
  void TearDown() override {
    ResetRouteRecord(CurrentRoute());
    ResetAnalyseRules();
  }
  // Sections (line, from, to); rows follow the changes of line.
  static void SetSections(const std::vector<SegmentEntry>& sections) {
    RouteRecord& r = CurrentRoute();
    r.nols = static_cast<std::int16_t>(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) r.ls[i + 1] = sections[i];
    r.nov = 0;
    for (std::size_t i = 0; i < sections.size(); ++i)
      if (i == 0 || sections[i].line != sections[i - 1].line) ++r.nov;
    r.ssl = sections.front().line;
    r.dsl = sections.back().line;
  }
};

TEST_F(OverlapTest, SecondPassageOfAConnectingStationGivesItsRow) {
  // Line 1: 10 -> 11 -> 12, line 2: 12 -> 13, line 3: 13 -> 11 (again), -> 14.
  SetSections({{1, 10, 11}, {1, 11, 12}, {2, 12, 13}, {3, 13, 11}, {3, 11, 14}, {4, 14, 0}});
  EXPECT_EQ(CheckRouteOverlap(), 3);
}

TEST_F(OverlapTest, DepartureStationCountsAsPassed) {
  SetSections({{1, 10, 11}, {2, 11, 12}, {3, 12, 10}, {4, 10, 0}});
  CurrentRoute().sscs = 10;
  EXPECT_EQ(CheckRouteOverlap(), 3);
  CurrentRoute().sscs = 0;  // starting between stations: 10 is then met once
  EXPECT_EQ(CheckRouteOverlap(), 0);
}

TEST_F(OverlapTest, OneRowNeverOverlaps) {
  // The same connecting station twice in a list of one row cannot arise
  // from travel; the check is for routes of several rows.
  SetSections({{1, 10, 11}, {1, 11, 10}, {1, 10, 0}});
  EXPECT_EQ(CurrentRoute().nov, 1);
  EXPECT_EQ(CheckRouteOverlap(), 0);
}

TEST_F(OverlapTest, ShinkansenNextToTheSectionItRunsOver) {
  // Shinkansen 60 (31 - 32) runs over section 31 - 30 of line 70; line 80
  // beyond it makes a turn-back the tariff allows.
  AnalyseRules rules;
  rules.overlaps.push_back({{60, 31, 32}, {{70, 30, 31}}, {80}});
  SetAnalyseRules(rules);
  struct Case {
    const char* what;
    std::vector<SegmentEntry> sections;
    int row;
  };
  const std::vector<Case> cases = {
      {"conventional first", {{70, 29, 30}, {70, 30, 31}, {60, 31, 32}}, 1},
      {"conventional first, entered from the allowed line", {{80, 28, 30}, {70, 30, 31}, {60, 31, 32}}, 0},
      {"Shinkansen first", {{90, 27, 32}, {60, 32, 31}, {70, 31, 30}, {70, 30, 0}}, 2},
      {"Shinkansen first, on to the allowed line", {{90, 27, 32}, {60, 32, 31}, {70, 31, 30}, {80, 30, 0}}, 0},
      {"not next to each other", {{70, 30, 31}, {90, 31, 33}, {60, 33, 32}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSections(c.sections);
    EXPECT_EQ(CheckRouteOverlap(), c.row);
  }
}

// ---- the analysis on the compiled data set ---------------------------------------------

class AnalyseRouteTest : public test::RealDataTest {};

TEST_F(AnalyseRouteTest, EveryNameOfTheTablesIsInTheDataSet) {
  for (const char* table : {"連絡運輸の範囲", "新幹線と在来線の重複", "北海道・四国への連絡線", "駅間の特定の運賃"})
    for (const std::string& m : missing_) EXPECT_EQ(m.find(table), std::string::npos) << m;
  const AnalyseRules& rules = ResolvedAnalyseRules();
  EXPECT_EQ(rules.throughLimits.size(), ThroughLimitNames().size());
  EXPECT_EQ(rules.overlaps.size(), ShinkansenOverlapNames().size());
  EXPECT_EQ(rules.stationPairFares.size(), StationPairFareNames().size());
}

TEST_F(AnalyseRouteTest, JrLinesAreTakenFromTheDataSet) {
  EXPECT_TRUE(IsJrLine(LineNamed("東北線")));
  EXPECT_TRUE(IsJrLine(LineNamed("気仙沼線")));  // partly BRT, still JR
  EXPECT_FALSE(IsJrLine(LineNamed("青い森鉄道線")));
  EXPECT_FALSE(IsJrLine(LineNamed("土佐くろしお鉄道中村線")));
}

struct RefusalCase {
  const char* what;
  RouteByName route;
  int code;
  int cell;
  std::string message;
};

TEST_F(AnalyseRouteTest, RefusalsNameTheReasonAndTheRow) {
  const std::string echigo = "えちごトキめき鉄道の当該区間との連絡運輸には対応していません。";
  const std::string ainokaze = "あいの風とやま鉄道の当該区間との連絡運輸には対応していません。";
  const std::vector<RefusalCase> cases = {
      {"first line not JR",
       {"八戸", {{"青い森鉄道線", "青森"}, {"奥羽線", ""}}, "弘前"},
       kAnalysisRefused, 1, std::string(kNotJrAtEndMessage)},
      {"last line not JR",
       {"弘前", {{"奥羽線", "青森"}, {"青い森鉄道線", ""}}, "八戸"},
       kAnalysisRefused, 1, std::string(kNotJrAtEndMessage)},
      {"BRT with a third-sector line",
       {"陸前横山",
        {{"気仙沼線", "前谷地"}, {"石巻線", "小牛田"}, {"東北線", "盛岡"}, {"いわて銀河鉄道線", "好摩"}, {"花輪線", ""}},
        "大館"},
       kAnalysisRefusedAtCell, 7, BrtWithOtherCompanyMessage("いわて銀河鉄道線")},
      {"other companies twice",
       {"仙台",
        {{"東北線", "盛岡"}, {"いわて銀河鉄道線", "好摩"}, {"花輪線", "大館"}, {"奥羽線", "青森"},
         {"青い森鉄道線", "八戸"}, {"八戸線", ""}},
        "鮫"},
       kAnalysisRefusedAtCell, 9, std::string(kSecondCompanyMessage)},
      {"しなの鉄道",
       {"小淵沢", {{"小海線", "小諸"}, {"しなの鉄道線", "篠ノ井"}, {"篠ノ井線", ""}}, "松本"},
       kAnalysisRefusedAtCell, 3, "しなの鉄道との連絡運輸には対応していません。"},
      {"妙高はねうまライン followed by 日本海ひすいライン",
       {"長野", {{"北陸新幹線", "上越妙高"}, {"妙高はねうまライン", "直江津"}, {"日本海ひすいライン", "糸魚川"}, {"大糸線", ""}},
        "南小谷"},
       kAnalysisRefusedAtCell, 3, echigo},
      {"日本海ひすいライン beyond 糸魚川",
       {"南小谷", {{"大糸線", "糸魚川"}, {"日本海ひすいライン", "市振"}, {"あいの風とやま鉄道線", "富山"}, {"高山線", ""}},
        "越中八尾"},
       kAnalysisRefusedAtCell, 3, echigo},
      {"あいの風とやま鉄道 to 市振",
       {"越中八尾", {{"高山線", "富山"}, {"あいの風とやま鉄道線", "市振"}, {"日本海ひすいライン", "糸魚川"}, {"大糸線", ""}},
        "南小谷"},
       kAnalysisRefusedAtCell, 3, ainokaze},
      {"あいの風とやま鉄道 on to 金沢",
       {"越中八尾", {{"高山線", "富山"}, {"あいの風とやま鉄道線", "倶利伽羅"}, {"IRいしかわ鉄道線", "金沢"}, {"北陸新幹線", ""}},
        "福井"},
       kAnalysisRefusedAtCell, 3, ainokaze},
      {"あいの風とやま鉄道 to 高岡 for another line than 城端線 or 氷見線",
       {"越中八尾", {{"高山線", "富山"}, {"あいの風とやま鉄道線", "高岡"}, {"城端線", "新高岡"}, {"北陸新幹線", ""}},
        "金沢"},
       kAnalysisRefusedAtCell, 3, ainokaze},
      {"道南いさりび鉄道",
       {"函館", {{"函館線", "五稜郭"}, {"道南いさりび鉄道線", "木古内"}, {"北海道新幹線", ""}}, "新青森"},
       kAnalysisRefusedAtCell, 3, "道南いさりび鉄道との連絡運輸には対応していません。"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(EnterRoute(c.route));
    const AnalysisVerdict v = AnalyseRoute();
    EXPECT_EQ(v.code, c.code);
    if (c.code == kAnalysisRefusedAtCell) {
      EXPECT_EQ(v.cell, c.cell);
    }
    EXPECT_EQ(v.message, c.message);
    EXPECT_FALSE(v.dataFault);
  }
}

TEST_F(AnalyseRouteTest, ThroughTicketsWithinTheLimitsAreAccepted) {
  const std::vector<std::pair<const char*, RouteByName>> cases = {
      {"two third-sector lines in a row are one pass",
       {"仙台", {{"東北線", "盛岡"}, {"いわて銀河鉄道線", "目時"}, {"青い森鉄道線", "八戸"}, {"八戸線", ""}}, "鮫"}},
      {"上越妙高–直江津",
       {"長野", {{"北陸新幹線", "上越妙高"}, {"妙高はねうまライン", "直江津"}, {"信越線(直江津-新潟)", ""}}, "新潟"}},
      {"糸魚川–直江津", {"南小谷", {{"大糸線", "糸魚川"}, {"日本海ひすいライン", "直江津"}, {"信越線(直江津-新潟)", ""}}, "新潟"}},
      {"富山–倶利伽羅 on to the 七尾線",
       {"越中八尾", {{"高山線", "富山"}, {"あいの風とやま鉄道線", "倶利伽羅"}, {"IRいしかわ鉄道線", "津幡"}, {"七尾線", ""}},
        "和倉温泉"}},
      {"富山–高岡 for the 城端線", {"越中八尾", {{"高山線", "富山"}, {"あいの風とやま鉄道線", "高岡"}, {"城端線", ""}}, "城端"}},
      {"高岡–富山 from the 氷見線", {"氷見", {{"氷見線", "高岡"}, {"あいの風とやま鉄道線", "富山"}, {"高山線", ""}}, "越中八尾"}},
  };
  for (const auto& [what, route] : cases) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(EnterRoute(route));
    const AnalysisVerdict v = AnalyseRoute();
    EXPECT_EQ(v.code, kAnalysisAccepted) << v.message;
    EXPECT_TRUE(v.message.empty());
    EXPECT_GT(CurrentRoute().ek[kCompanyThirdSector], 0);
  }
}

TEST_F(AnalyseRouteTest, BrtRowsAreTheBrtStretchesOfTheirLine) {
  // 前谷地–柳津 is railway, 柳津–気仙沼 BRT.
  ASSERT_TRUE(EnterRoute({"前谷地", {{"気仙沼線", ""}}, "柳津"}));
  EXPECT_FALSE(RowOnBrt(CurrentRoute(), 1));
  ASSERT_TRUE(EnterRoute({"前谷地", {{"気仙沼線", ""}}, "陸前横山"}));
  EXPECT_TRUE(RowOnBrt(CurrentRoute(), 1));
  ASSERT_EQ(AnalyseRoute().code, kAnalysisAccepted);
  // 柳津–陸前横山 4.8 km on the BRT, 前谷地–柳津 17.5 km on the railway.
  EXPECT_EQ(CurrentRoute().ek[kCompanyBrt], 48);
  EXPECT_EQ(CurrentRoute().ek[0], 175);
}

TEST_F(AnalyseRouteTest, OverlapAtAConnectingStationAndOfTheEndSegments) {
  // 新宿 → 東京 → 品川 → back to 新宿: 代々木 is passed a second time on
  // the 山手線, the third row.
  ASSERT_TRUE(EnterRoute({"新宿", {{"中央線", "東京"}, {"東海道線", "品川"}, {"山手線", "新宿"}, {"中央線", ""}}, "立川"}));
  EXPECT_EQ(CheckRouteOverlap(), 3);
  CalcOutcome o = CalculateCompleteRoute();
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, "再考　経路重複 (経由 3 行目付近)");
  EXPECT_EQ(o.cell, 5);

  // From 四ツ谷 round the 山手線 and back onto the 中央線 at 御茶ノ水 to
  // 信濃町: the last stretch runs over the first.
  const RouteByName back = {
      "四ツ谷",
      {{"中央線", "新宿"}, {"山手線", "田端"}, {"東北線", "秋葉原"}, {"総武線(錦糸町-御茶ノ水)", "御茶ノ水"}, {"中央線", ""}},
      "信濃町"};
  ASSERT_TRUE(EnterRoute(back));
  EXPECT_EQ(CheckRouteOverlap(), 1);
  o = CalculateCompleteRoute();
  EXPECT_EQ(o.message, "再考　経路重複 (経由 1 行目付近)");
  EXPECT_EQ(o.cell, 1);

  // The same round trip ending at 四ツ谷's neighbour on the other side
  // does not run over the first stretch.
  ASSERT_TRUE(EnterRoute({"信濃町",
                          {{"中央線", "新宿"}, {"山手線", "田端"}, {"東北線", "秋葉原"},
                           {"総武線(錦糸町-御茶ノ水)", "御茶ノ水"}, {"中央線", ""}},
                          "四ツ谷"}));
  EXPECT_EQ(CheckRouteOverlap(), 0);

  // One row between two neighbouring connecting stations is a plain
  // journey, not a route running over itself.
  ASSERT_TRUE(EnterRoute({"東京", {{"中央線", ""}}, "神田"}));
  EXPECT_EQ(CheckRouteOverlap(), 0);
  EXPECT_TRUE(CalculateCompleteRoute().ok);
}

TEST_F(AnalyseRouteTest, ShinkansenOverTheKagoshimaLine) {
  // 香椎 → 博多 on the 鹿児島線, back over 博多–吉塚 by Shinkansen to 小倉.
  ASSERT_TRUE(EnterRoute({"香椎", {{"鹿児島線", "博多"}, {"山陽新幹線", ""}}, "小倉"}));
  EXPECT_EQ(CheckRouteOverlap(), 1);
  // From the 篠栗線 through 吉塚 it is the turn-back the tariff allows.
  ASSERT_TRUE(EnterRoute({"長者原", {{"篠栗線", "吉塚"}, {"鹿児島線", "博多"}, {"山陽新幹線", ""}}, "小倉"}));
  EXPECT_EQ(CheckRouteOverlap(), 0);
  // 小倉 → 門司 on the 鹿児島線 after 新下関 → 小倉 by Shinkansen: the
  // Shinkansen row is where the route doubles back.
  ASSERT_TRUE(EnterRoute({"新下関", {{"山陽新幹線", "小倉"}, {"鹿児島線", ""}}, "門司港"}));
  EXPECT_EQ(CheckRouteOverlap(), 1);
  ASSERT_TRUE(EnterRoute({"下関", {{"山陽線", "新下関"}, {"山陽新幹線", "小倉"}, {"日豊線", ""}}, "城野"}));
  EXPECT_EQ(CheckRouteOverlap(), 1);
}

TEST_F(AnalyseRouteTest, HokkaidoLinkIsInsertedWhereTheRouteCrosses) {
  struct Case {
    std::vector<const char*> lines;
    std::string rows;
  };
  const std::vector<Case> cases = {
      {{"函館線", "東北線"}, "函館線:0 北海道新幹線:0 東北線"},
      {{"東北新幹線", "函館線"}, "東北新幹線:0 北海道新幹線:0 函館線"},
      {{"東北新幹線", "北海道新幹線", "函館線"}, "東北新幹線:0 北海道新幹線:0 函館線"},
      {{"北海道新幹線", "東北新幹線"}, "北海道新幹線:0 東北新幹線"},
      {{"函館線", "道南いさりび鉄道線"}, "函館線:0 道南いさりび鉄道線"},
      {{"函館線", "室蘭線"}, "函館線:0 室蘭線"},
  };
  for (const Case& c : cases) {
    SetLines(c.lines);
    InsertHokkaidoLink();
    EXPECT_EQ(RowsText(), c.rows);
  }
}

TEST_F(AnalyseRouteTest, ShikokuLinksAreInsertedWithTheirStations) {
  struct Case {
    std::vector<const char*> lines;
    std::string rows;
  };
  const std::vector<Case> cases = {
      {{"土讃線", "山陽線"}, "土讃線:0 予讃線:宇多津 本四備讃線:茶屋町 宇野線:0 山陽線"},
      {{"山陽線", "土讃線"}, "山陽線:0 宇野線:茶屋町 本四備讃線:宇多津 予讃線:0 土讃線"},
      {{"予讃線", "山陽線"}, "予讃線:0 本四備讃線:茶屋町 宇野線:0 山陽線"},
      {{"山陽線", "本四備讃線", "予讃線"}, "山陽線:0 宇野線:茶屋町 本四備讃線:0 予讃線"},
      {{"土佐くろしお鉄道中村線", "山陽線"}, "土佐くろしお鉄道中村線:0 予讃線:宇多津 本四備讃線:茶屋町 宇野線:0 山陽線"},
      {{"宇野線", "本四備讃線", "予讃線"}, "宇野線:0 本四備讃線:0 予讃線"},
      {{"本四備讃線", "予讃線"}, "本四備讃線:0 予讃線"},
      {{"予讃線", "土讃線"}, "予讃線:0 土讃線"},
  };
  for (const Case& c : cases) {
    SetLines(c.lines);
    InsertShikokuLinks();
    EXPECT_EQ(RowsText(), c.rows);
  }
}

TEST_F(AnalyseRouteTest, RouteTheTablesCannotFollowIsRefusedAndKeptAsEntered) {
  ASSERT_TRUE(EnterRoute({"仙台", {{"東北線", "盛岡"}, {"田沢湖線", ""}}, "雫石"}));
  // The section where the route leaves the 東北線 names a connecting
  // station of another line.
  RouteRecord& r = CurrentRoute();
  int last = 0;
  for (int i = 1; i <= r.nols; ++i)
    if (r.ls[static_cast<std::size_t>(i)].line == LineNamed("東北線")) last = i;
  ASSERT_GT(last, 0);
  r.ls[static_cast<std::size_t>(last)].to = static_cast<std::int16_t>(ConnectingStationByName(LineNamed("山手線"), "池袋"));
  const RouteRecord entered = r;
  CurrentResult().jrFare = 1234;  // an earlier result stays as it is
  const datamixhoi earlier = CurrentResult();
  const MemorySlot slot = MemorySlots()[1];

  const AnalysisVerdict v = AnalyseRoute();
  EXPECT_EQ(v.code, kAnalysisRefused);
  EXPECT_TRUE(v.dataFault);
  EXPECT_EQ(v.message, kRouteDataMessage);
  EXPECT_EQ(CurrentRoute(), entered);

  const CalcOutcome o = CalculateCompleteRoute();
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, kRouteDataMessage);
  EXPECT_EQ(o.cell, 0);
  EXPECT_EQ(CurrentRoute(), entered);
  EXPECT_EQ(CurrentResult(), earlier);
  EXPECT_EQ(MemorySlots()[1].result, slot.result);
}

// ---- the calculation driver ---------------------------------------------------------------

TEST(ValidityDaysTest, ByWholeKilometresOfTheJourney) {
  struct Case {
    KmTenths jr, thirdSector, brt;
    bool withinSection;
    int days;
  };
  const std::vector<Case> cases = {
      {1000, 0, 0, false, 1}, {1001, 0, 0, false, 2}, {2000, 0, 0, false, 2}, {2001, 0, 0, false, 3},
      {4000, 0, 0, false, 3}, {4001, 0, 0, false, 4}, {0, 0, 0, false, 1},
      // BRT kilometres are added before rounding, third-sector ones apart.
      {900, 0, 100, false, 1}, {995, 5, 0, false, 2}, {950, 51, 0, false, 2},
      // Inside one suburban section: one day whatever the distance.
      {4001, 0, 0, true, 1},
  };
  for (const Case& c : cases) {
    RouteRecord r;
    r.ek[0] = c.jr;
    r.ek[kCompanyThirdSector] = c.thirdSector;
    r.ek[kCompanyBrt] = c.brt;
    EXPECT_EQ(ValidityDays(r, c.withinSection), c.days) << c.jr << " " << c.thirdSector << " " << c.brt;
  }
}

class CalcFareTest : public test::RealDataTest {};

TEST_F(CalcFareTest, InsideOneSuburbanSectionValidForOneDay) {
  // 東京 → 高崎, 105.0 km, all inside the Tokyo suburban section.
  ASSERT_TRUE(EnterRoute({"東京", {{"東北線", "大宮"}, {"高崎線", ""}}, "高崎"}));
  const CalcOutcome o = CalculateCompleteRoute();
  ASSERT_TRUE(o.ok) << o.message;
  EXPECT_GT(CurrentRoute().ek[0], 1000);
  EXPECT_EQ(CurrentResult().ruleFlags[2], 1);
  EXPECT_EQ(CurrentResult().validityDays, 1);
}

TEST_F(CalcFareTest, BrtOnlyRouteHasOnlyBrtFares) {
  // 陸前横山 → 気仙沼 on the 気仙沼線 BRT, 50.5 km: one BRT fare on the
  // local-line table and no JR fare.
  ASSERT_TRUE(EnterRoute({"陸前横山", {{"気仙沼線", ""}}, "気仙沼"}));
  const CalcOutcome o = CalculateCompleteRoute();
  ASSERT_TRUE(o.ok) << o.message;
  const datamixhoi& d = CurrentResult();
  EXPECT_EQ(CurrentRoute().ek[kCompanyBrt], 505);
  EXPECT_EQ(CurrentRoute().ek[0], 0);
  EXPECT_EQ(d.fareKind, -1);
  EXPECT_EQ(d.jrFare, 0);
  ASSERT_EQ(d.brtFareCount, 1);
  EXPECT_EQ(d.brtFares[1], JRFare(4, 50.5));
  EXPECT_EQ(d.fareTable[1][1], d.brtFares[1] * 10);
  EXPECT_EQ(d.validityDays, 1);
}

TEST_F(CalcFareTest, KitasenjuAyaseOnOneRow) {
  // 北千住 → 綾瀬 on the 常磐線 alone is sold at 150 yen.
  ASSERT_TRUE(EnterRoute({"北千住", {{"常磐線", ""}}, "綾瀬"}));
  ASSERT_TRUE(CalculateCompleteRoute().ok);
  EXPECT_EQ(CurrentResult().jrFare, 15);
  ASSERT_TRUE(EnterRoute({"綾瀬", {{"常磐線", ""}}, "北千住"}));
  ASSERT_TRUE(CalculateCompleteRoute().ok);
  EXPECT_EQ(CurrentResult().jrFare, 15);
}

TEST_F(CalcFareTest, SameStationAtBothEndsOfOneRowIsNoJourney) {
  ASSERT_TRUE(EnterRoute({"東京", {{"東北線", ""}}, "東京"}));
  const CalcOutcome o = CalculateCompleteRoute();
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, kNoJourneyMessage);
  EXPECT_EQ(o.cell, 1);
}

TEST_F(CalcFareTest, UnreadableFareFilesRefuseAndKeepTheEarlierResult) {
  ASSERT_TRUE(EnterRoute({"東京", {{"中央線", ""}}, "立川"}));
  CurrentResult().jrFare = 4321;
  const datamixhoi earlier = CurrentResult();
  const RouteRecord entered = CurrentRoute();
  test::TempDir empty;
  ResetFareFiles();
  DataDirectory() = empty.dir();
  const CalcOutcome o = CalculateCompleteRoute();
  DataDirectory() = TAVO_DATA_DIR;
  ResetFareFiles();
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, kFareDataMessage);
  EXPECT_EQ(CurrentResult(), earlier);
  EXPECT_EQ(CurrentRoute(), entered);
  // With the files back the same route is priced.
  EXPECT_TRUE(CalculateCompleteRoute().ok);
  EXPECT_GT(CurrentResult().jrFare, 0);
}

}  // namespace
}  // namespace tavo

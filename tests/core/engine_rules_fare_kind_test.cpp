// The fare-table kind and the kilometre corrections, on the compiled data
// set.
#include <gtest/gtest.h>

#include "engine_rules_support.h"

namespace tavo {
namespace {

using test::NamedRoute;
using test::SetRoute;

// Each case runs only SetRoute before FareTableKind, so the kind is read from the route as first
// built, with no rewriting, zone or kilometre-correction step in between.
TEST(FareTableKind, KindOfRoutesAcrossTheAreas) {
  TAVO_REQUIRE_REAL_DATA();
  struct Case {
    const char* what;
    NamedRoute route;
    int kind;
  } cases[] = {
      {"inside the 山手線", {"中央線", "東京", {}, "新宿"}, 1},
      {"山手線 and 東北線 inside the loop", {"山手線", "品川", {{"田端", "東北線"}}, "上野"}, 1},
      {"leaving the loop for 大宮", {"東北線", "東京", {}, "大宮"}, 2},
      {"beyond 大宮 leaves the electric-train section", {"東北線", "東京", {}, "宇都宮"}, 3},
      {"Tokyo electric section over three lines", {"東海道線", "横浜", {{"大船", "横須賀線"}}, "久里浜"}, 2},
      {"青梅線 beyond 青梅", {"中央線", "新宿", {{"立川", "青梅線"}}, "奥多摩"}, 3},
      {"Osaka electric section", {"東海道線", "京都", {{"大阪", "大阪環状線"}, {"天王寺", "阪和線"}}, "和歌山"}, 202},
      {"Osaka section on the 関西線 from 奈良", {"関西線", "奈良", {}, "JR難波"}, 202},
      {"関西線 east of 奈良", {"関西線", "加茂", {}, "JR難波"}, 3},
      {"trunk line across areas", {"東海道線", "東京", {}, "大阪"}, 3},
      {"local lines only", {"八戸線", "久慈", {}, "八戸"}, 4},
      {"local lines joined by third-sector lines",
       {"花輪線", "鹿角花輪", {{"好摩", "いわて銀河鉄道線"}, {"目時", "青い森鉄道線"}, {"八戸", "八戸線"}}, "久慈"},
       4},
      {"wholly on ＪＲ四国, trunk", {"予讃線", "高松", {}, "松山"}, 1003},
      {"wholly on ＪＲ九州, local lines", {"香椎線", "西戸崎", {}, "宇美"}, 1103},
      {"ＪＲ九州 local line and trunk line", {"日田彦山線", "田川後藤寺", {{"城野", "日豊線"}}, "大分"}, 1003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRoute(c.route);
    // RowsText in the failure message shows the rows the route was built from, which is what
    // decides the kind when a case differs.
    EXPECT_EQ(FareTableKind(), c.kind) << test::RowsText();
  }
}

TEST(FareTableKind, ShortRouteRuleStopsAtTenKilometres) {
  TAVO_REQUIRE_REAL_DATA();
  // A trunk line and a local line: converted kilometres longer than the
  // operating ones; the kilometres are set to the figures under test.
  SetRoute({"東北線", "雀宮", {{"宇都宮", "日光線"}}, "鶴田"});
  // The route exists only to give FareTableKind real rows on a trunk and a local line; its ek and
  // kk arrays are then cleared, so only slot 0 and the kCompanyEast slot, set in each case below,
  // carry kilometres.
  RouteRecord& r = CurrentRoute();
  r.ek = {};
  r.kk = {};
  struct Case {
    int ek;
    int kk;
    int kind;
  } cases[] = {{100, 105, 4}, {101, 106, 3}, {100, 100, 3}};
  // Traced through the cases: 100 against 105 tenths gives 4, one tenth more on each (101 against
  // 106) gives 3, and equal figures (100 against 100) also give 3, so the short-route kind needs
  // ek at most 100 and kk above it.
  for (const Case& c : cases) {
    r.ek[0] = r.ek[kCompanyEast] = c.ek;
    r.kk[0] = r.kk[kCompanyEast] = c.kk;
    EXPECT_EQ(FareTableKind(), c.kind) << c.ek << " / " << c.kk;
  }
  // ＪＲ四国 or ＪＲ九州 kilometres keep the rule away.
  r.ek[0] = 100;
  r.kk[0] = 105;
  r.ek[kCompanyKyushu] = 10;
  EXPECT_EQ(FareTableKind(), 3);
}

TEST(FareTableKind, BrtOnlyHasNoFareTable) {
  TAVO_REQUIRE_REAL_DATA();
  // The data set keeps the BRT as stretches of the 気仙沼線 (柳津–気仙沼)
  // and the 大船渡線 (気仙沼–盛): a route has no fare table only when every
  // row runs on them from end to end.
  struct Case {
    const char* what;
    NamedRoute route;
    bool brtOnly;
  } cases[] = {
      {"気仙沼線 BRT from its first stop", {"気仙沼線", "柳津", {}, "気仙沼"}, true},
      {"two BRT lines", {"気仙沼線", "本吉", {{"気仙沼", "大船渡線"}}, "陸前高田"}, true},
      {"railway up to the first BRT stop", {"気仙沼線", "前谷地", {}, "柳津"}, false},
      {"railway on into the BRT", {"気仙沼線", "和渕", {}, "陸前横山"}, false},
      {"BRT, then the 大船渡線 railway", {"気仙沼線", "本吉", {{"気仙沼", "大船渡線"}}, "千厩"}, false},
  };
  // A BRT-only route shows only as FareTableKind returning -1; any other value, whatever kind it
  // names, counts here as a route that has a fare table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRoute(c.route);
    EXPECT_EQ(FareTableKind() == -1, c.brtOnly) << test::RowsText();
  }
}

TEST(FareTableKind, EndSegmentAreaFlags) {
  TAVO_REQUIRE_REAL_DATA();
  const LineCode tokaido = test::L("東海道線");
  // value_or(-1) turns a name not found on the 東海道線 into position -1 instead of stopping the test.
  auto pos = [&](const char* s) { return StationPositionByName(tokaido, s).value_or(-1); };
  struct Case {
    const char* a;
    const char* b;
    bool y, e, osaka;
  } cases[] = {
      {"東京", "品川", true, true, false}, {"東京", "大井町", false, true, false},
      {"東京", "大船", false, true, false}, {"東京", "藤沢", false, false, false},
      {"野洲", "神戸", false, true, true},  {"草津", "大阪", false, true, true},
      {"米原", "大阪", false, false, false},
  };
  for (const Case& c : cases) {
    // The flags start with inOsaka false and inY and inE true, so each case shows which of them
    // EndSegmentArea clears or sets for one 東海道線 stretch between two positions.
    bool inOsaka = false, inY = true, inE = true;
    EndSegmentArea(tokaido, pos(c.a), pos(c.b), inOsaka, inY, inE);
    EXPECT_EQ(inY, c.y) << c.a << "-" << c.b;
    EXPECT_EQ(inE, c.e) << c.a << "-" << c.b;
    EXPECT_EQ(inOsaka, c.osaka) << c.a << "-" << c.b;
  }
}

TEST(KmCorrections, ShinkansenTurningBackAtKokuraOrHakata) {
  TAVO_REQUIRE_REAL_DATA();
  struct Case {
    const char* what;
    NamedRoute route;
    int total;    // taken off ttlek
    int kyushu;   // taken off ek[6]
  } cases[] = {
      {"博多→小倉→日豊線", {"山陽新幹線", "博多", {{"小倉", "日豊線"}}, "大分"}, 16, 8},
      {"日豊線→小倉→博多 (reverse)", {"日豊線", "大分", {{"小倉", "山陽新幹線"}}, "博多"}, 16, 8},
      {"小倉→博多→篠栗線",
       {"山陽新幹線", "小倉", {{"博多", "鹿児島線"}, {"吉塚", "篠栗線"}}, "桂川"}, 36, 18},
      {"no turn back: 小倉→博多→鹿児島線 south", {"山陽新幹線", "小倉", {{"博多", "鹿児島線"}}, "鳥栖"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRoute(c.route);
    // The copy is taken after SetRoute, so each difference measures only what ApplyKmCorrections
    // took off; for 博多→小倉→日豊線 that is 16 tenths from both ek[0] and kk[0] and 8 from the
    // kCompanyKyushu slot.
    const RouteRecord before = CurrentRoute();
    ApplyKmCorrections();
    EXPECT_EQ(before.ek[0] - CurrentRoute().ek[0], c.total);
    EXPECT_EQ(before.kk[0] - CurrentRoute().kk[0], c.total);
    EXPECT_EQ(before.ek[kCompanyKyushu] - CurrentRoute().ek[kCompanyKyushu], c.kyushu);
  }
}

}  // namespace
}  // namespace tavo

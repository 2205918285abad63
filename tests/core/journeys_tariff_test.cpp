// Fares by the day of purchase, on the compiled data set: every journey of
// data/src/jr-east-2026-03-examples.tsv whose published fare agrees with the
// ＪＲ東日本 2026-03-14 tables is priced on that day to its published fare
// (ticket and IC, source in the file's `source` column); the same journeys
// on 2026-03-13 keep the fares of the built-in tables; journeys into other
// JR companies get the base fare plus ＪＲ東日本's addition.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/dates.h"
#include "engine/calc_fare.h"
#include "engine/rules_assembly.h"
#include "engine_route_by_name.h"
#include "entry/report.h"
#include "fare/tariff.h"

namespace tavo {
namespace {

using test::EnterRoute;
using test::RouteByName;

constexpr DayNumber kLastDayOfBuiltIn = 20260313;
constexpr DayNumber kFirstDayOfEast2026 = 20260314;

struct Priced {
  std::int32_t fare = 0;  // adult one-way, yen
  std::int32_t ic = 0;    // yen, 0 = none
  bool roundTrip = false;
};

class TariffJourneyTest : public test::RealDataTest {
 protected:
  void SetUp() override {
    test::RealDataTest::SetUp();
    saved_ = PricingDay();
  }
  void TearDown() override { SetPricingDay(saved_); }

  static std::optional<Priced> Price(const RouteByName& route, DayNumber day, bool refusalExpected = false) {
    EXPECT_TRUE(SetPricingDay(day));
    ResetRouteRecord(CurrentRoute());
    ResetResult(CurrentResult());
    ClearRouteBuffers();
    ResetCityZoneState();
    ResetSuburbanState();
    if (!EnterRoute(route)) return std::nullopt;
    const CalcOutcome o = CalculateCompleteRoute();
    EXPECT_EQ(o.ok, !refusalExpected) << o.message;
    if (!o.ok) return std::nullopt;
    const datamixhoi& d = CurrentResult();
    return Priced{d.fareTable[1][1], d.icFare, d.fareLineFlags[2] != 0};
  }

 private:
  DayNumber saved_ = 0;
};

// The rows of the examples file.
struct Example {
  std::string from, to, route, ticket, ic, agrees, source;
};

std::vector<Example> ReadExamples() {
  std::ifstream in(std::string(TAVO_SOURCE_DIR) + "data/src/jr-east-2026-03-examples.tsv");
  std::vector<Example> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> c;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, '\t')) c.push_back(cell);
    c.resize(12);
    rows.push_back({c[0], c[1], c[2], c[5], c[6], c[9], c[10]});
  }
  return rows;
}

// How each journey of the examples is entered (from, to and the route as
// the file writes it), with the fare of the built-in tables the day before
// (0: not checked; kTwoTicketsBefore: refused the day before, when the
// 新幹線 and the 在来線 東京–熱海 were one line and the route doubled back).
constexpr std::int32_t kTwoTicketsBefore = -1;

struct Entered {
  RouteByName route;
  std::int32_t builtInFare;
};

const std::map<std::string, Entered>& EnteredRoutes() {
  static const std::map<std::string, Entered> routes = {
      {"東京 品川 東海道線", {{"東京", {{"東海道線", ""}}, "品川"}, 180}},
      {"池袋 新宿 山手線", {{"池袋", {{"山手線", ""}}, "新宿"}, 170}},
      {"東京 新宿 中央線", {{"東京", {{"中央線", ""}}, "新宿"}, 210}},
      {"東京 赤羽 東北線", {{"東京", {{"東北線", ""}}, "赤羽"}, 0}},
      {"新潟 豊栄 白新線", {{"新潟", {{"白新線", ""}}, "豊栄"}, 240}},
      {"新宿 吉祥寺 中央線", {{"新宿", {{"中央線", ""}}, "吉祥寺"}, 0}},
      {"東京 横浜 東海道線", {{"東京", {{"東海道線", ""}}, "横浜"}, 490}},
      {"東京 大宮 東北線", {{"東京", {{"東北線", ""}}, "大宮"}, 0}},
      {"青森 弘前 奥羽線", {{"青森", {{"奥羽線", ""}}, "弘前"}, 680}},
      {"東京 千葉 総武線", {{"東京", {{"総武線", ""}}, "千葉"}, 0}},
      {"渋谷 八王子 山手線・中央線", {{"渋谷", {{"山手線", "新宿"}, {"中央線", ""}}, "八王子"}, 0}},
      {"新宿 川越 山手線・赤羽線・東北線(埼京)・川越線",
       {{"新宿", {{"山手線", "池袋"}, {"赤羽線", "赤羽"}, {"東北線(武蔵浦和経由)", "大宮"}, {"川越線", ""}}, "川越"}, 0}},
      {"上野 久喜 東北線", {{"上野", {{"東北線", ""}}, "久喜"}, 0}},
      {"郡山 福島 東北線", {{"郡山", {{"東北線", ""}}, "福島"}, 0}},
      {"品川 久里浜 東海道線・横須賀線", {{"品川", {{"東海道線", "大船"}, {"横須賀線", ""}}, "久里浜"}, 0}},
      {"品川 小田原 東海道線", {{"品川", {{"東海道線", ""}}, "小田原"}, 0}},
      {"福島 仙台 東北線", {{"福島", {{"東北線", ""}}, "仙台"}, 0}},
      {"東京 小山 東北線", {{"東京", {{"東北線", ""}}, "小山"}, 0}},
      {"東京 小田原 東海道線 (在来線)", {{"東京", {{"東海道線", ""}}, "小田原"}, 1520}},
      {"東京 熱海 東海道線 (在来線)", {{"東京", {{"東海道線", ""}}, "熱海"}, 1980}},
      // 東京都区内 → 熱海 by the 新幹線, measured from 東京 along it: all
      // ＪＲ東海, no addition; the day before, charged as the 東海道線.
      {"東京 熱海 東海道新幹線 (JR東海 only)", {{"東京", {{"東海道新幹線", ""}}, "熱海"}, 1980}},
      {"東京 いわき 東北線・常磐線", {{"東京", {{"東北線", "日暮里"}, {"常磐線", ""}}, "いわき"}, 0}},
      {"東京 長野 東北線・高崎線・北陸新幹線",
       {{"東京", {{"東北線", "大宮"}, {"高崎線", "高崎"}, {"北陸新幹線", ""}}, "長野"}, 0}},
      {"東京 松本 中央線・篠ノ井線", {{"東京", {{"中央線", "塩尻"}, {"篠ノ井線", ""}}, "松本"}, 0}},
      {"東京 福島 東北新幹線", {{"東京", {{"東北新幹線", ""}}, "福島"}, 0}},
      {"東京 新潟 上越新幹線", {{"東京", {{"東北新幹線", "大宮"}, {"上越新幹線", ""}}, "新潟"}, 0}},
      {"東京 仙台 東北新幹線", {{"東京", {{"東北新幹線", ""}}, "仙台"}, 6050}},
      {"東京 新青森 東北新幹線", {{"東京", {{"東北新幹線", ""}}, "新青森"}, 10340}},
      {"大船 御殿場 東海道線(JR東日本)・国府津・御殿場線(JR東海)",
       {{"大船", {{"東海道線", "国府津"}, {"御殿場線", ""}}, "御殿場"}, 1170}},
      {"東京 新橋 東海道線", {{"東京", {{"東海道線", ""}}, "新橋"}, 150}},
      // One ticket from 2026-03-14: the 新幹線 to 熱海, the 在来線 on from
      // there, onward past where the 新幹線 runs (湯河原) or back to a
      // station it passed, where the ticket ends (小田原, 9-shaped).
      {"東京 湯河原 東海道新幹線(JR東海)・熱海・東海道線(JR東日本)",
       {{"東京", {{"東海道新幹線", "熱海"}, {"東海道線", ""}}, "湯河原"}, kTwoTicketsBefore}},
      {"東京 小田原 東海道新幹線・熱海・東海道線 (折返し)",
       {{"東京", {{"東海道新幹線", "熱海"}, {"東海道線", ""}}, "小田原"}, kTwoTicketsBefore}},
  };
  return routes;
}

TEST_F(TariffJourneyTest, PublishedFaresOfTheEast2026TariffAndTheDayBefore) {
  const std::vector<Example> examples = ReadExamples();
  ASSERT_GE(examples.size(), 40u) << "examples file not read";
  int published = 0;
  for (const Example& e : examples) {
    if (e.agrees != "yes") continue;
    ++published;
    const std::string key = e.from + " " + e.to + " " + e.route;
    SCOPED_TRACE(key + " (" + e.source + ")");
    const auto entered = EnteredRoutes().find(key);
    ASSERT_NE(entered, EnteredRoutes().end()) << "no route entered for this example";
    const std::optional<Priced> p = Price(entered->second.route, kFirstDayOfEast2026);
    ASSERT_TRUE(p);
    if (!e.ticket.empty()) {
      EXPECT_EQ(p->fare, std::stoi(e.ticket));
    }
    if (!e.ic.empty()) {
      EXPECT_EQ(p->ic, std::stoi(e.ic));
    }
    EXPECT_FALSE(p->roundTrip) << "no round-trip ticket from 2026-03-14";
    // The day before: the built-in tables, round trip sold.
    const bool twoTickets = entered->second.builtInFare == kTwoTicketsBefore;
    const std::optional<Priced> before = Price(entered->second.route, kLastDayOfBuiltIn, twoTickets);
    if (twoTickets) {
      EXPECT_FALSE(before);
      continue;
    }
    ASSERT_TRUE(before);
    if (entered->second.builtInFare > 0) {
      EXPECT_EQ(before->fare, entered->second.builtInFare);
    }
    EXPECT_TRUE(before->roundTrip);
  }
  std::printf("[ tariff   ] %d published 2026-03-14 fares priced and checked\n", published);
}

// The two published figures the tables do not give, priced to the table
// value: 浜松町→渋谷 IC 252 in one source where five others give 253 for the
// band (11-15 km), most likely a misquote; 東京→横浜 "530 (490)", where 490
// is the fare before the revision printed beside the new one (four other
// sources give IC 528).
TEST_F(TariffJourneyTest, TheTwoOutliersArePricedByTheTable) {
  const auto hamamatsucho = Price({"浜松町", {{"東海道線", "品川"}, {"山手線", ""}}, "渋谷"}, kFirstDayOfEast2026);
  ASSERT_TRUE(hamamatsucho);
  EXPECT_EQ(hamamatsucho->ic, 253);
  const auto yokohama = Price({"東京", {{"東海道線", ""}}, "横浜"}, kFirstDayOfEast2026);
  ASSERT_TRUE(yokohama);
  EXPECT_EQ(yokohama->fare, 530);
  EXPECT_EQ(yokohama->ic, 528);
}

// Journeys into other JR companies from 2026-03-14: the built-in fare of
// the whole journey plus ＪＲ東日本's addition for its kilometres (derived
// in the examples file from the published rule; no published fare).
TEST_F(TariffJourneyTest, CrossCompanyJourneysTakeTheEastAddition) {
  struct Case {
    const char* what;
    RouteByName route;
    std::int32_t fare;
  };
  const std::vector<Case> cases = {
      // 東京–名古屋 by the 東海道線: 366.0 km 6,380 + the addition for the
      // 104.6 km 東京–熱海 (101-120 km: 110) = 6,490.
      {"東京→名古屋 在来線", {"東京", {{"東海道線", ""}}, "名古屋"}, 6490},
      // 東京–新大阪 by the 在来線: 556.4 km, 8,910 + 110 = 9,020.
      {"東京→大阪 在来線", {"東京", {{"東海道線", ""}}, "大阪"}, 9020},
      // By the 東海道新幹線 from 東京 (東京都区内, measured along the
      // 新幹線): all ＪＲ東海, no addition: 6,380 and 8,910 (the examples
      // file derives both from the published rule).
      {"東京→名古屋 新幹線", {"東京", {{"東海道新幹線", ""}}, "名古屋"}, 6380},
      {"東京→新大阪 新幹線", {"東京", {{"東海道新幹線", ""}}, "新大阪"}, 8910},
      // 小田原–名古屋: by the 東海道新幹線 all of it ＪＲ東海 from 2026-03-14
      // (the 新幹線 小田原–熱海 no longer charged as the 東海道線), no
      // addition; by the 在来線 the 20.7 km 小田原–熱海 are ＪＲ東日本's
      // (21-25 km: 20).
      {"小田原→名古屋 新幹線", {"小田原", {{"東海道新幹線", ""}}, "名古屋"}, -1},
      {"小田原→名古屋 在来線", {"小田原", {{"東海道線", ""}}, "名古屋"}, -20},
      // 横浜市内: by the 新幹線 from 新横浜 the ticket is measured from
      // 新横浜 along the 新幹線 (all ＪＲ東海, no addition); by the 在来線
      // from 横浜, the 75.8 km 横浜–熱海 are ＪＲ東日本's (71-80 km: 70).
      {"新横浜→名古屋 新幹線", {"新横浜", {{"東海道新幹線", ""}}, "名古屋"}, -1},
      {"名古屋→新横浜 新幹線", {"名古屋", {{"東海道新幹線", ""}}, "新横浜"}, -1},
      {"横浜→名古屋 在来線", {"横浜", {{"東海道線", ""}}, "名古屋"}, -70},
      // 仙台–函館 by the 東北・北海道新幹線 and the 函館線: 8,580 + the
      // ＪＲ東日本 addition for 361.9 km (361-380 km: 220) + the ＪＲ北海道
      // addition of the built-in tables for 166.7 km.
      {"仙台→函館", {"仙台", {{"東北新幹線", "新青森"}, {"北海道新幹線", "新函館北斗"}, {"函館線", ""}}, "函館"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = Price(c.route, kLastDayOfBuiltIn);
    const auto after = Price(c.route, kFirstDayOfEast2026);
    ASSERT_TRUE(before && after);
    // Positive: the fare; 0: the built-in fare + 220; -1: the built-in
    // fare; below: the built-in fare + that addition.
    const std::int32_t expected = c.fare > 0    ? c.fare
                                  : c.fare == 0 ? before->fare + 220
                                  : c.fare == -1 ? before->fare
                                                 : before->fare - c.fare;
    EXPECT_EQ(after->fare, expected) << "the day before: " << before->fare;
    EXPECT_FALSE(after->roundTrip);
  }
}

// The 気仙沼線 and 大船渡線 BRT from 2026-03-14: ＪＲ東日本's own 地方交通線
// fares (derived rows, so the fare says so), added to the rail fare as
// before; the day before, the built-in 地方交通線 table.
TEST_F(TariffJourneyTest, TheBrtIsPricedByTheOwnLocalTable) {
  struct Case {
    const char* what;
    RouteByName route;
    std::int32_t before, after;
  };
  const std::vector<Case> cases = {
      // 55.3 km of BRT: the 56-64 km band, 1,170 → 1,230.
      {"気仙沼→柳津 BRT", {"気仙沼", {{"気仙沼線", ""}}, "柳津"}, 1170, 1230},
      // 一ノ関–気仙沼 62.0 km of rail (1,170 → 1,230) and 気仙沼–盛 43.7 km
      // of BRT (the 42-46 km band, 860 → 910).
      {"一ノ関→盛 rail and BRT", {"一ノ関", {{"大船渡線", ""}}, "盛"}, 2030, 2140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = Price(c.route, kLastDayOfBuiltIn);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->fare, c.before);
    EXPECT_EQ(FareConfidence(CurrentResult()), "published");
    const auto after = Price(c.route, kFirstDayOfEast2026);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->fare, c.after);
    EXPECT_EQ(FareConfidence(CurrentResult()), "derived");
  }
}

// Rule 114 by estimate on a journey wholly on ＪＲ東日本: 作並 lies in the
// 仙台市内 zone, 194.0 km from 仙台 to 那須塩原 (no zone), 222.7 km as
// travelled; the fare is that of 201-220 km when lower than the fare of the
// route. From 2026-03-14 both come from ＪＲ東日本's own table (201-220 km
// 3,850 as published for 東京→いわき, against 4,180 for 221-240 km).
TEST_F(TariffJourneyTest, Rule114EstimateTakesTheOwnTable) {
  const RouteByName route{"作並", {{"仙山線", "仙台"}, {"東北線", ""}}, "那須塩原"};
  const auto before = Price(route, kLastDayOfBuiltIn);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->fare, 3740);
  EXPECT_EQ(CurrentResult().ruleFlags[1], 1);
  const auto after = Price(route, kFirstDayOfEast2026);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->fare, 3850);
  EXPECT_EQ(CurrentResult().ruleFlags[1], 1);
}

TEST_F(TariffJourneyTest, ADayBeforeTheEarliestTariffIsRefused) {
  EXPECT_FALSE(SetPricingDay(20250331));
  ASSERT_TRUE(SetPricingDay(20251001));
  EXPECT_EQ(ActiveTariff().name, "JR旅客営業規則 運賃表");
  EXPECT_EQ(ActiveTariff().lastDay, 20260313);
  EXPECT_EQ(TariffNote(), "[注] 運賃は次の期間の運賃表によります: 2025-04-01～2026-03-13");
  ASSERT_TRUE(SetPricingDay(20261217));
  EXPECT_EQ(ActiveTariff().ownCompany, kCompanyEast);
  EXPECT_FALSE(ActiveTariff().roundTrip);
  EXPECT_EQ(TariffNote(), "[注] 運賃は次の期間の運賃表によります: 2026-03-14～ (JR東日本 運賃改定 (2026-03-14))");
}

}  // namespace
}  // namespace tavo

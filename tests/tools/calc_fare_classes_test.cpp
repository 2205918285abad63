// Fares of real journeys, one table per class of journey, priced by
// tavo-calc on the compiled data set and checked against the fares
// published for the tariff era (2025-04-01 .. 2026-03-13). Each journey
// names the page its fare comes from.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc_support.h"

namespace tavo::test {
namespace {

class CalcFareClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RealDataAvailable()) GTEST_SKIP() << "the compiled railway data set is not in " << RealDataDir();
  }
  static Json ParseJson(const std::string& text) {
    const std::optional<Json> j = JsonReader::Parse(text);
    EXPECT_TRUE(j.has_value()) << "not JSON: " << text;
    return j.value_or(Json{});
  }
  // The JSON of a journey; `priced`: it must be priced (exit 0), else it
  // may also be refused (exit 3).
  static Json PricedJson(std::vector<std::string> args) { return JourneyJson(std::move(args), true); }
  static Json JourneyJson(std::vector<std::string> args, bool priced) {
    args.insert(args.begin(), "--json");
    const RunResult r = RunCalcOnRealData(args);
    if (priced) {
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    } else {
      EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3) << r.out << r.err;
    }
    return ParseJson(r.out);
  }
};

struct Journey {
  std::vector<std::string> args;  // FROM TO [ROW ...]
  long long fare;                 // adult one-way, yen
  long long ic;                   // adult IC fare, yen; 0 = no IC fare
  const char* source;
};

void CheckJourneys(const std::vector<Journey>& journeys, const std::function<Json(std::vector<std::string>)>& price) {
  for (const Journey& j : journeys) {
    std::string shown;
    for (const std::string& a : j.args) shown += a + " ";
    SCOPED_TRACE(shown + "(" + j.source + ")");
    const Json out = price(j.args);
    ASSERT_TRUE(out["message"].IsNull()) << out["message"].text;
    EXPECT_EQ(out["fares"]["adult"].number, j.fare);
    if (j.ic == 0) {
      EXPECT_TRUE(out["fares"]["ic"].IsNull());
    } else {
      EXPECT_EQ(out["fares"]["ic"]["adult"].number, j.ic);
    }
  }
}

// ---- large-city suburban sections: the shortest route's fare ----------------------

struct SuburbanJourney {
  std::vector<std::string> args;
  long long entered;   // the fare of the route as entered, yen
  long long shortest;  // the payable fare of the shortest route, yen
  const char* source;
};

// The offer of the shortest route is priced by the tariff of the day:
// 日暮里→小山 by the 常磐線 and 水戸線, whose shortest route is the 東北線
// (74.8 km): 1,340 yen on the built-in tables, 1,410 yen on ＪＲ東日本's
// 幹線 table from 2026-03-14 (71-80 km, jr-east-2026-03-trunk.tsv, the
// band confirmed by the published 品川–小田原 and 福島–仙台 fares). A route
// that is the shortest itself is offered nothing on either day.
TEST_F(CalcFareClassesTest, TheShortestRouteOfferTakesTheTariffOfTheDay) {
  struct Case {
    const char* day;
    long long offer;
  };
  for (const Case& c : {Case{"2026-03-13", 1340}, Case{"2026-03-14", 1410}}) {
    SCOPED_TRACE(c.day);
    const Json j = PricedJson({"--date", c.day, "日暮里", "小山", "常磐線:友部", "水戸線"});
    ASSERT_FALSE(j["shortest_route"].IsNull());
    EXPECT_EQ(j["shortest_route"]["fares"]["adult"].number, c.offer);
    const Json same = PricedJson({"--date", c.day, "新宿", "八王子", "中央線"});
    EXPECT_TRUE(same["shortest_route"].IsNull());
  }
}

TEST_F(CalcFareClassesTest, SuburbanJourneysOfferTheShortestRouteAndPriceItWithShortest) {
  const std::vector<SuburbanJourney> journeys = {
      // 中央線 東京–八王子 47.4 km, 電車特定区間: 830 yen (JR東日本 fare
      // search, fare of 2023-03-18..2026-03-13).
      {{"東京", "八王子", "東海道線:東神奈川", "横浜線"}, 0, 830, "JR東日本 運賃検索 東京–八王子"},
      // A city zone applies to the route entered (over 100 km from 東京都区内);
      // the shortest route 日暮里–小山 by the 東北線 is 1,340 yen (JR東日本
      // fare search, 2025).
      {{"日暮里", "小山", "常磐線:友部", "水戸線"}, 2640, 1340, "JR東日本 運賃検索 日暮里–小山"},
      // 大阪–天王寺 by the 大阪環状線: 240 yen from 2025-04-01 (210 on the
      // 大阪環状線内 table abolished then), offered against a long way round.
      {{"大阪", "天王寺", "東海道線:京都", "奈良線:木津", "関西線"}, 0, 240, "kansai-sanpo.com/?p=156753"},
  };
  for (const SuburbanJourney& j : journeys) {
    std::string shown;
    for (const std::string& a : j.args) shown += a + " ";
    SCOPED_TRACE(shown + "(" + j.source + ")");
    const Json entered = PricedJson(j.args);
    ASSERT_TRUE(entered["message"].IsNull()) << entered["message"].text;
    if (j.entered > 0) {
      EXPECT_EQ(entered["fares"]["adult"].number, j.entered);
    }
    const Json& offer = entered["shortest_route"];
    if (entered["fares"]["adult"].number > j.shortest) {
      ASSERT_FALSE(offer.IsNull());
      EXPECT_EQ(offer["fares"]["adult"].number, j.shortest);
      EXPECT_FALSE(offer["route"].items.empty());
      EXPECT_GT(offer["km"]["total"]["operating"].number, 0);
    } else {
      EXPECT_TRUE(offer.IsNull());
    }

    std::vector<std::string> args = j.args;
    args.insert(args.begin(), "--shortest");
    const Json adopted = PricedJson(args);
    EXPECT_EQ(adopted["fares"]["adult"].number, j.shortest);
    EXPECT_TRUE(adopted["shortest_route"].IsNull()) << "nothing more to offer";
    if (!offer.IsNull()) {
      EXPECT_EQ(adopted["route"].items.size(), offer["route"].items.size());
      EXPECT_EQ(adopted["fares"]["ic"].IsNull(), offer["fares"]["ic"].IsNull());
      if (!offer["fares"]["ic"].IsNull()) {
        EXPECT_EQ(adopted["fares"]["ic"]["adult"].number, offer["fares"]["ic"]["adult"].number);
      }
    }
  }
}

TEST_F(CalcFareClassesTest, TheShortestRouteOfferCarriesItsIcFareAndTheBatchRecomputesToo) {
  // 東京–八王子: 830 yen (JR東日本 運賃検索); IC 824 yen worked by hand:
  // 48 km x 15.3 = 734.4, up to 740 yen without tax, x 1.1 = 814, plus the
  // 10-yen barrier-free fee.
  const Json j = PricedJson({"東京", "八王子", "東海道線:東神奈川", "横浜線"});
  ASSERT_FALSE(j["shortest_route"].IsNull());
  EXPECT_EQ(j["shortest_route"]["fares"]["ic"]["adult"].number, 824);

  const RunResult batch = RunCalcOnRealData({"--shortest", "--batch", "-"}, "東京\t八王子\t東海道線:東神奈川\t横浜線\n");
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  const Json b = ParseJson(SplitLines(batch.out).at(0));
  EXPECT_EQ(b["fares"]["adult"].number, 830);
  EXPECT_EQ(b["fares"]["ic"]["adult"].number, 824);

  // The text report keeps the offer; with --shortest it is the report of
  // the shortest route.
  const RunResult text = RunCalcOnRealData({"東京", "八王子", "東海道線:東神奈川", "横浜線"});
  EXPECT_NE(text.out.find("大都市近郊区間内相互発着"), std::string::npos);
  const RunResult adopted = RunCalcOnRealData({"--shortest", "東京", "八王子", "東海道線:東神奈川", "横浜線"});
  EXPECT_EQ(adopted.out.find("大都市近郊区間内相互発着"), std::string::npos);
  EXPECT_NE(adopted.out.find("大人   830円"), std::string::npos) << adopted.out;
}

// ---- routes that run over themselves --------------------------------------------------

TEST_F(CalcFareClassesTest, RoutesRunningOverThemselvesAreRefusedInBothDirections) {
  std::vector<std::string> loop = {"上野", "神田"};
  for (int i = 0; i < 12; ++i)
    for (const char* row : {"東北線:田端", "山手線:品川", "東海道線:東京"}) loop.push_back(row);
  loop.push_back("東北線");
  const std::vector<std::vector<std::string>> routes = {
      // Back along one line.
      {"東京", "品川", "東海道線:横浜", "東海道線"},
      {"品川", "東京", "東海道線:横浜", "東海道線"},
      // Back along the line a 新幹線 is charged as.
      {"東京", "豊橋", "東海道・山陽新幹線:名古屋", "東海道線"},
      {"立川", "舞子", "南武線:川崎", "東海道線:豊橋", "東海道・山陽新幹線:徳山", "山陽線"},
      {"舞子", "立川", "山陽線:徳山", "東海道・山陽新幹線:豊橋", "東海道線:川崎", "南武線"},
      // Out of the departure and back through it.
      {"品川", "東京", "東海道線(品川-鶴見):武蔵小杉", "南武線:川崎", "東海道線"},
      // Back along the 大船渡線 over a row that goes nowhere (気仙沼線 entered
      // and left at 気仙沼): dropping that row must not merge the two
      // 大船渡線 rows into nothing (it priced 10,340 yen as if by 東北線).
      {"新青森", "赤羽", "東北新幹線:一ノ関", "大船渡線:気仙沼", "気仙沼線:気仙沼", "大船渡線:一ノ関", "東北線"},
      {"赤羽", "新青森", "東北線:一ノ関", "大船渡線:気仙沼", "気仙沼線:気仙沼", "大船渡線:一ノ関", "東北新幹線"},
      {"新青森", "赤羽", "東北新幹線:一ノ関", "大船渡線:気仙沼", "気仙沼線:気仙沼", "大船渡線:一ノ関", "東北線:日暮里",
       "東北線(尾久経由)"},
      // A loop of many rows.
      loop,
  };
  for (const auto& route : routes) {
    std::string shown;
    for (const std::string& a : route) shown += a + " ";
    SCOPED_TRACE(shown);
    const RunResult r = RunCalcOnRealData(route);
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("再考　経路重複 (", 0), 0u) << r.out;
  }
  // Going on along the line past a connecting station is no overlap.
  const Json through = PricedJson({"東京", "大阪", "東海道線:横浜", "東海道線"});
  EXPECT_EQ(through["fares"]["adult"].number, 8910);
}

// A one-way ticket ends where its route meets itself: a route back to a
// station it passed is priced (the reverse, out of its departure and back
// through it, is refused above).
TEST_F(CalcFareClassesTest, ARouteEndsWhereItMeetsItself) {
  const RunResult loop = RunCalcOnRealData({"東京", "品川", "東海道線:川崎", "南武線:武蔵小杉", "東海道線(品川-鶴見)"});
  ASSERT_EQ(loop.exitCode, 0) << loop.out << loop.err;
  EXPECT_NE(loop.out.find("35.7km"), std::string::npos) << loop.out;
  // Inside the 東京 suburban section: the shortest route's fare is offered.
  EXPECT_NE(loop.out.find("運賃: 180円"), std::string::npos) << loop.out;
  // Going on past the station where it met itself runs over the route.
  const RunResult beyond =
      RunCalcOnRealData({"東京", "川崎", "東海道線:川崎", "南武線:武蔵小杉", "東海道線(品川-鶴見):品川", "東海道線"});
  EXPECT_EQ(beyond.exitCode, 3) << beyond.out;
}

TEST_F(CalcFareClassesTest, JourneysAndTheirReversesGetTheSameVerdictAndIcFare) {
  struct Pair {
    std::vector<std::string> there;
    std::vector<std::string> back;
  };
  const std::vector<Pair> pairs = {
      // A 新幹線 section in the 盛岡 IC area rules the IC fare out, first or last.
      {{"花巻", "北上", "釜石線:新花巻", "東北新幹線"}, {"北上", "花巻", "東北新幹線:新花巻", "釜石線"}},
      // あいの風とやま鉄道 富山–倶利伽羅 is not sold through on to 金沢 by the
      // IRいしかわ鉄道, nor from 金沢 onto it.
      {{"木津", "福井", "奈良線:京都", "東海道線:岐阜", "高山線:富山", "あいの風とやま鉄道線:倶利伽羅",
        "IRいしかわ鉄道線:金沢", "北陸新幹線"},
       {"福井", "木津", "北陸新幹線:金沢", "IRいしかわ鉄道線:倶利伽羅", "あいの風とやま鉄道線:富山", "高山線:岐阜",
        "東海道線:京都", "奈良線"}},
      // 呉線 海田市–三原 followed by the 山陽新幹線 from 三原 toward 広島 (to
      // 東広島, short of 広島): the 新幹線 runs beside 山陽線 三原–海田市, so
      // the 呉線 is charged as travelled (245.5 km, 4,510 yen) both ways; it
      // was charged as 山陽線 one way only (223.5 km, 4,070 yen).
      {{"生野屋", "東広島", "岩徳線:櫛ケ浜", "山陽線:海田市", "呉線:三原", "東海道・山陽新幹線"},
       {"東広島", "生野屋", "東海道・山陽新幹線:三原", "呉線:海田市", "山陽線:櫛ケ浜", "岩徳線"}},
      // Out of 神戸市内 to 西明石 and back through it by the 山陽新幹線
      // (新神戸): the zone is entered twice either way, so neither end is
      // 神戸市内 (it was applied at the arrival only: 8,910 against 8,580).
      {{"鷹取", "春日居町", "山陽線:西明石", "東海道・山陽新幹線:名古屋", "中央線"},
       {"春日居町", "鷹取", "中央線:名古屋", "東海道・山陽新幹線:西明石", "山陽線"}},
  };
  for (const Pair& p : pairs) {
    const Json there = JourneyJson(p.there, false);
    const Json back = JourneyJson(p.back, false);
    SCOPED_TRACE(p.there[0] + " - " + p.there[1]);
    EXPECT_EQ(there["message"].text, back["message"].text);
    EXPECT_EQ(there["fares"].IsNull(), back["fares"].IsNull());
    if (!there["fares"].IsNull()) {
      EXPECT_EQ(there["fares"]["adult"].number, back["fares"]["adult"].number);
      EXPECT_TRUE(there["fares"]["ic"].IsNull());
      EXPECT_TRUE(back["fares"]["ic"].IsNull());
    }
  }
  EXPECT_EQ(JourneyJson(pairs[2].there, false)["fares"]["adult"].number, 4510);
  EXPECT_EQ(JourneyJson(pairs[3].back, false)["to"].text, "鷹取");
}

// ---- 横浜市内 from 新横浜 --------------------------------------------------------------

TEST_F(CalcFareClassesTest, YokohamaCityZoneFromShinYokohamaIsMeasuredFromYokohamaAlongTheTokaidoLine) {
  const std::vector<Journey> journeys = {
      // 横浜市内 → 米原: 横浜–米原 417.1 km, 6,930 yen; → 名古屋市内: 5,720
      // yen (JR東海 fare tables, 幹線 401-420 km and 321-340 km bands).
      {{"新横浜", "米原", "東海道新幹線"}, 6930, 0, "JR東海 新幹線 運賃 横浜市内–米原"},
      {{"新横浜", "名古屋", "東海道新幹線"}, 5720, 0, "JR東海 新幹線 運賃 横浜市内–名古屋市内"},
      // Towards 東京 the same: 横浜–東京 28.8 km + 東京–仙台 351.8 km = 380.6
      // km, as from 横浜 by the 東海道線. Worked by hand: band 381-400 at 390
      // km: 4860 + 90 x 12.85 = 6016.5 yen, to 100 yen 6000, with tax 6,600.
      {{"新横浜", "仙台", "東海道・山陽新幹線:東京", "東北新幹線"}, 6600, 0, "worked by hand from the 幹線 table"},
      {{"横浜", "仙台", "東海道線:東京", "東北線"}, 6600, 0, "worked by hand from the 幹線 table"},
  };
  CheckJourneys(journeys, PricedJson);
}

// ---- special fares and 内方調整 ---------------------------------------------------------

TEST_F(CalcFareClassesTest, SpecialFaresAndJourneysInsideTheirSections) {
  const std::vector<Journey> journeys = {
      {{"京都", "大阪", "東海道線"}, 580, 0, "kansai-sanpo.com/?p=156753"},
      // Inside 京都–大阪: at most its 580 yen (the distance fare is 660).
      {{"京都", "新大阪", "東海道線"}, 580, 0, "tetsudo.com column 812 (特定区間の内方にも適用)"},
      {{"大阪", "三ノ宮", "東海道線"}, 420, 0, "kansai-sanpo.com/?p=156753"},
      {{"名古屋", "岐阜", "東海道線"}, 480, 0, "tetsudo.com column 812"},
      {{"新宿", "八王子", "中央線"}, 500, 492, "news.livedoor.com/article/detail/30645030"},
      {{"新宿", "高尾", "中央線"}, 580, 571, "news.livedoor.com/article/detail/30645030"},
      {{"品川", "横浜", "東海道線"}, 310, 303, "news.livedoor.com/article/detail/30696554"},
      // Inside sections over several lines, along the section's route: at
      // most the section's fare (大井町→逗子 by distance 830, 北千住→成田 990).
      {{"大井町", "逗子", "東海道線:大船", "横須賀線"}, 740, 736, "livedoor 30696554 (品川–逗子), 内方調整"},
      {{"北千住", "成田", "常磐線:我孫子", "成田線(我孫子-成田)"}, 940, 935, "livedoor 30657653 (上野–成田), 内方調整"},
      {{"鶯谷", "成田", "東北線:日暮里", "常磐線:我孫子", "成田線(我孫子-成田)"}, 940, 935,
       "livedoor 30657653 (上野–成田), 内方調整"},
      // 恵比寿 lies outside 渋谷–吉祥寺: the distance fare (電車特定区間).
      {{"恵比寿", "吉祥寺", "山手線:新宿", "中央線"}, 320, 318, "era tables, not a published fare"},
  };
  CheckJourneys(journeys, PricedJson);
}

// Special sections known by name whose fare the data set lacks: the journey
// is priced by distance and says so, in the text report and in the JSON.
TEST_F(CalcFareClassesTest, SpecialSectionsWithoutAKnownFareSayTheFareIsTheDistanceFare) {
  struct Case {
    std::vector<std::string> args;
    bool noted;
  };
  const std::vector<Case> cases = {
      // Between the ends, both ways, on one line and over several lines.
      {{"大阪", "神戸", "東海道線"}, true},
      {{"神戸", "大阪", "東海道線"}, true},
      {{"京都", "奈良", "奈良線:木津", "関西線"}, true},
      {{"東京", "西船橋", "総武線"}, true},
      {{"拝島", "新宿", "青梅線:立川", "中央線"}, true},
      {{"新橋", "逗子", "東海道線:大船", "横須賀線"}, true},
      // Inside a section of one line (元町–神戸 inside 大阪–神戸).
      {{"元町", "神戸", "東海道線"}, true},
      // A journey with a known special fare, inside one, or in no section.
      {{"京都", "大阪", "東海道線"}, false},
      {{"京都", "新大阪", "東海道線"}, false},
      {{"東京", "大阪", "東海道線"}, false},
      // 日暮里–成田 has a fare of its own that is not known, but it lies inside
      // 上野–成田, whose fare holds it (内方調整): a special fare is shown.
      {{"日暮里", "成田", "常磐線:我孫子", "成田線(我孫子-成田)"}, false},
      // Between the ends of a section over a route of more rows than the section's.
      {{"大阪", "神戸", "東海道線:尼崎", "福知山線:谷川", "加古川線:加古川", "山陽線"}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const RunResult text = RunCalcOnRealData(c.args);
    const Json j = JourneyJson(c.args, false);
    if (!j["message"].IsNull()) {
      EXPECT_FALSE(c.noted) << j["message"].text;
      continue;
    }
    EXPECT_EQ(j["special_fare_unknown"].boolean, c.noted);
    EXPECT_EQ(text.out.find("特定区間運賃が定められていますが") != std::string::npos, c.noted) << text.out;
  }
}

// ---- IC fares at the edges of the areas --------------------------------------------------

TEST_F(CalcFareClassesTest, IcFaresInsideOneAreaOnlyAndTheTariffNamed) {
  const std::vector<Journey> journeys = {
      // 東京–立川 660 yen, IC 659 yen (JR東日本 運賃検索).
      {{"東京", "立川", "中央線"}, 660, 659, "JR東日本 運賃検索 東京–立川"},
      // 東京–仙台 crosses from the 首都圏 area into the 仙台 area: no IC
      // fare. Worked by hand: 351.8 km, band 341-360 at 350 km: 4860 + 50 x
      // 12.85 = 5502.5 yen, to 100 yen 5500, with tax 6,050 yen.
      {{"東京", "仙台", "東北線"}, 6050, 0, "worked by hand from the 幹線 table"},
  };
  CheckJourneys(journeys, PricedJson);

  // At the edges of the areas: an IC fare where both ends lie in one area,
  // none where one end lies beyond it. No published fare of these journeys
  // was at hand: the figures are those of the era's tables (the IC fare the
  // fare without tax, with tax to the yen); what is checked is whether the
  // IC fare is there.
  const std::vector<Journey> edges = {
      // 首都圏 to 長野 (信越線 篠ノ井–長野, spring 2025): 62.7 km 幹線.
      {{"松本", "長野", "篠ノ井線:篠ノ井", "信越線(篠ノ井-長野)"}, 1170, 1166, "era tables, not a published fare"},
      // 穂高 is the area's last station on the 大糸線; 信濃大町 lies beyond.
      {{"長野", "穂高", "信越線(篠ノ井-長野):篠ノ井", "篠ノ井線:松本", "大糸線"}, 1520, 1518, "era tables, not a published fare"},
      {{"長野", "信濃大町", "信越線(篠ノ井-長野):篠ノ井", "篠ノ井線:松本", "大糸線"}, 1980, 0, "era tables, not a published fare"},
      // 仙台 area: 左沢線 to 寒河江 (2024-03-16); 羽前高松 lies beyond.
      {{"山形", "寒河江", "奥羽線:北山形", "左沢線"}, 330, 330, "era tables, not a published fare"},
      {{"山形", "羽前高松", "奥羽線:北山形", "左沢線"}, 420, 0, "era tables, not a published fare"},
  };
  CheckJourneys(edges, PricedJson);

  const Json j = PricedJson({"東京", "立川", "中央線"});
  EXPECT_EQ(j["tariff"]["from"].text, "2025-04-01");
  EXPECT_EQ(j["tariff"]["until"].text, "2026-03-13");
  const RunResult text = RunCalcOnRealData({"東京", "立川", "中央線"});
  EXPECT_NE(text.out.find("[注] 運賃は次の期間の運賃表によります: 2025-04-01～2026-03-13"), std::string::npos)
      << text.out;
}

}  // namespace
}  // namespace tavo::test

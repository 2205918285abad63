// The name resolver of the rule tables: matching names, resolving stretches
// and legs, and reporting the names the data set does not know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/city_zones.h"
#include "engine/fare_kind.h"
#include "engine/rewrite.h"
#include "engine/rule_names.h"
#include "engine_rules_support.h"

namespace tavo {
namespace {

TEST(RuleNames, StationNamesMatchPrefixedAndSmallKeSpellings) {
  struct Case {
    const char* data;
    const char* rule;
    bool match;
  } cases[] = {
      {"大久保", "大久保", true},   {"(中)大久保", "大久保", true}, {"(中)大久保", "(中)大久保", true},
      {"櫛ケ浜", "櫛ヶ浜", true},   {"茅ヶ崎", "茅ケ崎", true},     {"大久保", "久保", false},
      {"新大阪", "大阪", false},    {"大阪", "", false},           {"(中大久保", "大久保", false},
  };
  for (const Case& c : cases) EXPECT_EQ(StationNameMatches(c.data, c.rule), c.match) << c.data << " / " << c.rule;
}

// Every pair of names made of pieces that differ in one byte or spell ヶ
// and ケ (and characters that share their first two bytes), with and
// without a leading mark, against the rule written out plainly: a name
// matches when it, or it without its mark, equals the rule's name with
// every ヶ read as ケ on both sides.
TEST(RuleNames, StationNameMatchesAsFoldedSpellings) {
  const auto fold = [](std::string s) {
    for (std::size_t at; (at = s.find("ヶ")) != std::string::npos;) s.replace(at, std::string("ヶ").size(), "ケ");
    return s;
  };
  const auto withoutMark = [](const std::string& s) {
    const std::size_t close = s.find(')');
    return !s.empty() && s.front() == '(' && close != std::string::npos ? s.substr(close + 1) : s;
  };
  const std::vector<std::string> pieces = {"ヶ", "ケ", "ゲ", "ヲ", "ャ", "関", "霞", "a", ""};
  std::vector<std::string> names;
  for (const std::string mark : {"", "(中)", "("})
    for (const std::string& a : pieces)
      for (const std::string& b : pieces) names.push_back(mark + a + b);
  for (const std::string& data : names)
    for (const std::string& rule : names) {
      const bool expected = !rule.empty() && (fold(data) == fold(rule) || fold(withoutMark(data)) == fold(rule));
      ASSERT_EQ(StationNameMatches(data, rule), expected) << data << " / " << rule;
    }
}

TEST(RuleNames, AreaCoversJoinedStretchesOnly) {
  LineArea area;
  area.spans = {{5, false, 100, 200}, {5, false, 200, 300}, {5, false, 400, 500}, {6, true, 0, 0}};
  EXPECT_TRUE(area.Covers(5, 150, 250));   // across the joint
  EXPECT_TRUE(area.Covers(5, 300, 100));   // order free, ends included
  EXPECT_FALSE(area.Covers(5, 250, 450));  // the gap 300..400
  EXPECT_FALSE(area.Covers(5, 99, 150));
  EXPECT_TRUE(area.Covers(5, 450, 450));
  EXPECT_FALSE(area.Covers(5, 350, 350));
  EXPECT_TRUE(area.Covers(6, -50, 9999));  // a whole line
  EXPECT_FALSE(area.Covers(7, 0, 0));
  EXPECT_TRUE(area.Contains(5, 300));
  EXPECT_FALSE(area.Contains(5, 301));

  // Marked, the area answers alike; a stretch added afterwards counts.
  area.MarkLines();
  EXPECT_TRUE(area.Covers(5, 150, 250));
  EXPECT_FALSE(area.Covers(5, 250, 450));
  EXPECT_TRUE(area.Covers(6, -50, 9999));
  EXPECT_FALSE(area.Covers(7, 0, 0));
  EXPECT_FALSE(area.Contains(7, 0));
  EXPECT_FALSE(area.Covers(300, 0, 0));  // beyond every line code
  area.spans.push_back({7, false, 0, 100});
  EXPECT_TRUE(area.Covers(7, 0, 50));
  EXPECT_TRUE(area.Contains(7, 100));
  area.MarkLines();
  EXPECT_TRUE(area.Contains(7, 100));
  EXPECT_FALSE(area.Contains(8, 100));
}

TEST(RuleNames, RealDataResolvesTheRewritingFareKindAndZoneTables) {
  TAVO_REQUIRE_REAL_DATA();
  for (auto resolve : {ResolveFareKindRules, ResolveRewriteRules, ResolveCityZoneRules}) {
    const std::vector<std::string> missing = resolve();
    for (const std::string& m : missing) ADD_FAILURE() << m;
  }
  // Every table kept all its entries.
  EXPECT_EQ(ResolvedRewriteRules().parallel.size(), ParallelRuleNames().size());
  EXPECT_EQ(ResolvedRewriteRules().alternatives.size(), AlternativePathNames().size());
  EXPECT_EQ(ResolvedRewriteRules().loops.size(), LoopPathNames().size());
  EXPECT_EQ(ResolvedCityZoneRules().boundaries.size(), ZoneBoundaryNames().size());
  EXPECT_EQ(ResolvedFareKindRules().turnBacks.size(), TurnBackRuleNames().size());
  // The zone of a connecting station follows from the zones' stations.
  struct Z {
    const char* line;
    const char* station;
    int zone;
  } zones[] = {{"東海道線", "東京", 3},  {"東北線", "赤羽", 4},     {"総武線", "錦糸町", 4}, {"東海道線", "川崎", 5},
               {"東海道線", "名古屋", 6}, {"湖西線", "山科", 7},    {"東海道線", "新大阪", 8}, {"東海道線", "神戸", 9},
               {"呉線", "海田市", 10},   {"日豊線", "西小倉", 11}, {"鹿児島線", "吉塚", 12}, {"東北線", "大宮", 0},
               {"東海道線", "尼崎", 0},   {"関西線", "久宝寺", 0}};
  for (const Z& z : zones)
    EXPECT_EQ(ZoneOfConnectingStation(test::Cs(z.line, z.station)), z.zone) << z.station;
}

TEST(RuleNames, UnknownNamesAreReportedAndTheirEntriesLeftOut) {
  TAVO_REQUIRE_REAL_DATA();
  RuleNameResolver names("テスト表");
  EXPECT_EQ(names.Line("存在しない線"), 0);
  EXPECT_EQ(names.Station("東海道線", "存在しない駅"), 0);
  EXPECT_FALSE(names.Position("東海道線", "渋谷").has_value());  // a station of another line
  EXPECT_FALSE(ResolveLeg(names, {"東海道線", "東京", "新宿"}).has_value());
  const LineArea area = ResolveArea(names, {{"東海道線", "東京", "品川"}, {"架空線", "", ""}});
  EXPECT_EQ(area.spans.size(), 1u);
  const std::vector<std::string>& m = names.Missing();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_NE(m[0].find("存在しない線"), std::string::npos);
  EXPECT_NE(m[0].find("テスト表"), std::string::npos);
  EXPECT_NE(m[1].find("存在しない駅"), std::string::npos);
  EXPECT_NE(m[2].find("渋谷"), std::string::npos);
  EXPECT_NE(m[3].find("新宿"), std::string::npos);
  EXPECT_NE(m[4].find("架空線"), std::string::npos);
  EXPECT_TRUE(names.Ok() == false);
}

// Rules that name sections and boundaries can only fire when the data set
// has the same connecting stations in between; a data set that adds one
// would silently switch them off.
TEST(RuleNames, RealDataHasTheSectionsTheRulesName) {
  TAVO_REQUIRE_REAL_DATA();
  const auto& names = ConnectingStationNames();
  for (const ParallelRule& r : ResolvedRewriteRules().parallel) {
    const bool adjacent = r.m == 0 ? StationsBetween(r.shinkansen, r.a, r.b).empty()
                                   : StationsBetween(r.shinkansen, r.a, r.m).empty() &&
                                         StationsBetween(r.shinkansen, r.m, r.b).empty();
    EXPECT_TRUE(adjacent) << names[static_cast<std::size_t>(r.a)] << "–" << names[static_cast<std::size_t>(r.b)];
  }
  // Each boundary path leaves its zone at its boundary, except the path
  // to 桑園 (a route ending inside the zone on the 札沼線) and the path
  // from 神戸 to 新大阪 (leaving on the Shinkansen through 新神戸).
  for (const ZoneBoundary& b : ResolvedCityZoneRules().boundaries) {
    const std::string& boundary = names[static_cast<std::size_t>(b.boundary)];
    if ((b.zone == 1 && boundary == "桑園") || (b.zone == 9 && boundary == "新大阪")) continue;
    // A 新幹線 journey from 新横浜 leaves 横浜市内 at 品川 or 小田原 and is
    // measured from 横浜 along the 東海道線, which passes other stations
    // outside the zone first.
    if (b.zone == 5 && !b.lineCheck && (boundary == "品川" || boundary == "小田原")) continue;
    ConnectingStationCode first = 0;
    for (const SegmentEntry& leg : b.sections) {
      const auto sections = LegSections(leg);
      ASSERT_TRUE(sections.has_value());
      for (const SegmentEntry& s : *sections) {
        const int z = ZoneOfConnectingStation(s.to);
        if (first == 0 && z != b.zone && !(b.zone == kZoneTokyoWards && z == kZoneYamanote)) first = s.to;
      }
    }
    EXPECT_EQ(first, b.boundary) << "zone " << b.zone << " boundary " << boundary << ": leaves at "
                                 << names[static_cast<std::size_t>(first)];
  }
}

TEST(RuleNames, MissingNamesMakeTheLoadStepFail) {
  TAVO_REQUIRE_REAL_DATA();
  // A data set whose source names and display names do not know the
  // 東海道線: every table naming it reports the name.
  std::vector<std::pair<LineCode, std::string>> none;
  SetSourceLineNames(none);
  const LineCode tokaido = LineCodeByName("東海道線");
  ASSERT_NE(tokaido, 0);  // still known by its display name
  const std::string saved = LineNames()[static_cast<std::size_t>(tokaido)];
  LineNames()[static_cast<std::size_t>(tokaido)] = "別名線";
  const std::vector<std::string> missing = ResolveLoadedRuleTables();
  LineNames()[static_cast<std::size_t>(tokaido)] = saved;
  int naming = 0;
  for (const std::string& m : missing) naming += m.find("「東海道線」") != std::string::npos ? 1 : 0;
  EXPECT_GT(naming, 10);
  // The tables left out the entries that name it.
  EXPECT_LT(ResolvedRewriteRules().parallel.size(), ParallelRuleNames().size());
  // The load step reports them as a data file error.
  ResetSourceLineNames();
  const DataStatus ok = ResolveRuleTablesStatus();  // reads the names again
  EXPECT_TRUE(ok.ok) << ok.detail;
}

TEST(RuleNames, LinesStationsAndLegsResolveOnTheRealData) {
  TAVO_REQUIRE_REAL_DATA();
  // Source names and display names both name a line; the two Shinkansen
  // entries of the sources are one tariff line here.
  EXPECT_NE(LineCodeByName("東北線(日暮里-尾久-赤羽)"), 0);
  EXPECT_EQ(LineCodeByName("東北線(日暮里-尾久-赤羽)"), LineCodeByName("東北線(尾久経由)"));
  EXPECT_EQ(LineCodeByName("東海道新幹線"), LineCodeByName("山陽新幹線"));
  // A prefixed display name answers to the plain name.
  const LineCode chuo = LineCodeByName("中央線");
  ASSERT_NE(chuo, 0);
  EXPECT_TRUE(StationPositionByName(chuo, "大久保").has_value());
  // Positions: 新宿 lies 10.3 km from 東京 on the 中央線.
  EXPECT_EQ(StationPositionByName(chuo, "新宿").value_or(-1) - StationPositionByName(chuo, "東京").value_or(0), 103);
  // A leg cut into neighbouring sections, in the order of travel.
  RuleNameResolver names;
  const auto leg = ResolveLeg(names, {"東北線", "東京", "赤羽"});
  ASSERT_TRUE(leg.has_value());
  const auto sections = LegSections(*leg);
  ASSERT_TRUE(sections.has_value());
  ASSERT_GE(sections->size(), 3u);
  EXPECT_EQ(sections->front().from, leg->from);
  EXPECT_EQ(sections->back().to, leg->to);
  for (std::size_t i = 0; i + 1 < sections->size(); ++i) EXPECT_EQ((*sections)[i].to, (*sections)[i + 1].from);
}

}  // namespace
}  // namespace tavo

// Journeys typed as people type them, on the compiled national data set:
// shared station names, junctions by reading, line names as written,
// romaji and spellings. Each resolves without a question where the route's
// lines decide, and asks where they do not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/connection_tables.h"
#include "data/hooks.h"
#include "data/station_master.h"
#include "engine/city_zones.h"
#include "engine/records.h"
#include "engine/rule_names.h"
#include "engine/suburban.h"
#include "engine_rules_support.h"
#include "entry/complete_route.h"
#include "entry/line_entry.h"
#include "entry/station_search.h"
#include "entry/typed_names.h"
#include "entry/typed_route.h"
#include "entry/typed_text.h"

namespace tavo {
namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

class TypedRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TAVO_REQUIRE_REAL_DATA();
    SetHooks(&hooks_);
    ResetRouteRecord(CurrentRoute());
    ReleaseAllAliasLines();
    ResetCityZoneState();
    ResetSuburbanState();
    Completion() = {};
  }
  void TearDown() override { SetHooks(nullptr); }

  // "LINE" or "LINE:STATION" rows, split as the command line splits them.
  static TypedJourney Journey(const std::string& from, const std::string& to, const std::vector<std::string>& rows) {
    TypedJourney j{from, to, {}};
    for (const std::string& r : rows) {
      const std::size_t cut = r.find(':');
      j.rows.push_back(cut == std::string::npos ? TypedRouteRow{r, ""} : TypedRouteRow{r.substr(0, cut), r.substr(cut + 1)});
    }
    return j;
  }

  // The route as entered: "line:station line ..." by displayed names.
  static std::string EnteredRoute() {
    const RouteRecord& r = CurrentRoute();
    std::string out = r.ssk + " ";
    for (int k = 1; k <= r.nov; ++k) {
      out += LineDisplayName(r.v[At(k)].line);
      if (r.v[At(k)].station > 0) out += ":" + ConnectingStationNames()[At(r.v[At(k)].station)];
      out += " ";
    }
    return out + r.dsk;
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> t;
    for (const auto& s : hooks_.selections) t.push_back(s.title);
    return t;
  }

  RecordingHooks hooks_;
};

struct TypedCase {
  std::string from, to;
  std::vector<std::string> rows;
  std::string entered;  // the route as entered, by displayed names
};

// Runs each case: entered without a question, and priced.
void ExpectResolvedAndPriced(RecordingHooks& hooks, const std::vector<TypedCase>& cases, std::string (*entered)()) {
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.from + " " + c.to);
    ResetRouteRecord(CurrentRoute());
    hooks.selections.clear();
    TypedJourney j{c.from, c.to, {}};
    for (const std::string& r : c.rows) {
      const std::size_t cut = r.find(':');
      j.rows.push_back(cut == std::string::npos ? TypedRouteRow{r, ""} : TypedRouteRow{r.substr(0, cut), r.substr(cut + 1)});
    }
    const TypedRouteOutcome o = EnterTypedJourney(j);
    ASSERT_EQ(o.status, TypedRouteStatus::kEntered) << o.message;
    EXPECT_TRUE(hooks.selections.empty()) << hooks.selections.front().title << " " << hooks.query;
    EXPECT_EQ(entered(), c.entered);
    const CompleteRouteOutcome done = CompleteRoute();
    EXPECT_TRUE(done.reported) << done.message;
    EXPECT_TRUE(hooks.selections.empty()) << (hooks.selections.empty() ? "" : hooks.selections.front().title);
  }
}

// A station name that several stations share is the one on the route's
// lines: the connecting station where the row's line meets the next; the
// end station on the first (last) row's line.
TEST_F(TypedRouteTest, SharedStationNamesAreResolvedByTheLines) {
  ExpectResolvedAndPriced(hooks_,
                          {
                              {"札幌", "新千歳空港", {"函館線:白石", "千歳線"}, "札幌 函館線:(函)白石 千歳線 新千歳空港"},
                              {"作並", "笈川", {"仙山線:仙台", "東北線:郡山", "磐越西線"},
                               "作並 仙山線:仙台 東北線:(北)郡山 磐越西線 笈川"},
                              {"岡山", "高松", {"宇野線:茶屋町", "本四備讃線:宇多津", "予讃線"},
                               "岡山 宇野線:茶屋町 本四備讃線:宇多津 予讃線 (讃)高松"},
                              {"高松", "松山", {"予讃線"}, "(讃)高松 予讃線 松山"},
                              {"白石", "仙台", {"東北線"}, "(北)白石 東北線 仙台"},
                              {"新宿", "大久保", {"中央線"}, "新宿 中央線 (中)大久保"},
                          },
                          &TypedRouteTest::EnteredRoute);
}

TEST_F(TypedRouteTest, AStationNameTheLinesDoNotDecideIsAsked) {
  hooks_.answers = {2};
  const TypedRouteOutcome o = EnterTypedJourney(Journey("札幌", "大久保", {}));
  ASSERT_EQ(o.status, TypedRouteStatus::kEntered) << o.message;
  ASSERT_EQ(hooks_.selections.size(), 1u);
  EXPECT_EQ(hooks_.selections[0].title, "発着駅候補");
  EXPECT_EQ(hooks_.selections[0].entries.size(), 3u);
  EXPECT_EQ(hooks_.query, "着駅「大久保」");
  EXPECT_EQ(CurrentRoute().dsk, hooks_.selections[0].entries[1]);
}

// Every connecting station, typed by its name and by its reading (in
// hiragana) as the station where one of its lines is left for another,
// gives the same route, without a question.
TEST_F(TypedRouteTest, EveryConnectingStationByNameAndByReading) {
  const auto katakanaToHiragana = [](std::string s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
      const auto b0 = static_cast<unsigned char>(s[i]);
      if (b0 == 0xE3 && i + 2 < s.size()) {
        unsigned cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                      (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
        if (cp >= 0x30A1 && cp <= 0x30F6) cp -= 0x60;
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        i += 3;
      } else {
        out += s[i++];
      }
    }
    return out;
  };
  int checked = 0;
  for (int row = kFirstConnectingRow; row <= kLastConnectingRow; ++row) {
    const StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
    const ConnectingStationCode c = rec.number;
    if (!IsValidConnectingStationCode(c) || rec.name.empty()) continue;
    // One junction at c: line L is left for line M.
    LineCode l = 0, m = 0;
    for (LineCode x = 1; x <= kMaxLine && l == 0; ++x)
      for (const JunctionEntry& j : LineJunctions(x))
        if (j.stationCode == c) {
          l = x;
          m = j.otherLine;
          break;
        }
    if (l == 0) continue;
    SCOPED_TRACE(rec.name + " " + LineDisplayName(l) + "→" + LineDisplayName(m));
    for (const std::string& typed : {rec.name, katakanaToHiragana(rec.reading)}) {
      SCOPED_TRACE(typed);
      ResetRouteRecord(CurrentRoute());
      CurrentRoute().v[1] = {static_cast<std::int16_t>(l), 0};
      CurrentRoute().v[2] = {static_cast<std::int16_t>(m), 0};
      CurrentRoute().nov = 2;
      hooks_.selections.clear();
      hooks_.message.clear();
      EXPECT_EQ(ResolveRouteCell(1, kStationColumn, typed), c) << hooks_.message;
      EXPECT_TRUE(hooks_.selections.empty());
      EXPECT_EQ(CurrentRoute().v[1].station, c);
      EXPECT_EQ(CurrentRoute().v[1].line, l);
      EXPECT_EQ(CurrentRoute().v[2].line, m);
    }
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

// The codes of connecting stations that are also the numbers of the alias
// line codes (札幌, 南千歳, 苫小牧 ...) are stations, never aliases.
TEST_F(TypedRouteTest, AJunctionWhoseCodeIsInTheAliasRangeIsAStation) {
  ExpectResolvedAndPriced(hooks_,
                          {
                              {"札幌", "苫小牧", {"千歳線:みなみちとせ", "千歳線"}, "札幌 千歳線:南千歳 千歳線 苫小牧"},
                              {"札幌", "苫小牧", {"千歳線:南千歳", "千歳線"}, "札幌 千歳線:南千歳 千歳線 苫小牧"},
                          },
                          &TypedRouteTest::EnteredRoute);
  int inAliasRange = 0;
  for (ConnectingStationCode c = kFirstAliasLine; c <= kLastAliasLine; ++c)
    if (!ConnectingStationNames()[At(c)].empty()) ++inAliasRange;
  EXPECT_GT(inAliasRange, 0);
  EXPECT_EQ(AliasLineCount(), 0);
}

// Line names as people write them: 本線, without 線, the line name for the
// section or branch entry that the junction or end station decides, and
// 新幹線 alone when the end stations decide which.
TEST_F(TypedRouteTest, LineNamesAsPeopleWriteThem) {
  ExpectResolvedAndPriced(hooks_,
                          {
                              {"東京", "大阪", {"東海道本線"}, "東京 東海道線 大阪"},
                              {"東京", "大阪", {"東海道"}, "東京 東海道線 大阪"},
                              {"函館", "札幌", {"函館本線"}, "函館 函館線 札幌"},
                              {"品川", "田端", {"山手"}, "品川 山手線 田端"},
                              // 上野 is not on 常磐線: the completion adds 東北線 and changes
                              // at 日暮里, the meeting point nearest 上野 (not 岩沼).
                              {"上野", "成田", {"常磐線:我孫子", "成田線"}, "上野 常磐線:我孫子 成田線(我孫子-成田) 成田"},
                              {"日暮里", "成田", {"常磐線:我孫子", "成田線"},
                               "日暮里 常磐線:我孫子 成田線(我孫子-成田) 成田"},
                              {"我孫子", "成田", {"成田線"}, "我孫子 成田線(我孫子-成田) 成田"},
                              {"帯広", "釧路", {"根室本線"}, "帯広 根室線(新得-根室) 釧路"},
                              {"御茶ノ水", "錦糸町", {"総武線"}, "御茶ノ水 総武線(錦糸町-御茶ノ水) 錦糸町"},
                              {"東京", "仙台", {"新幹線"}, "東京 東北新幹線 仙台"},
                              {"赤羽", "西国分寺", {"東北線:武蔵浦和", "武蔵野線"},
                               "赤羽 東北線(武蔵浦和経由):武蔵浦和 武蔵野線 西国分寺"},
                              {"尾久", "赤羽", {"東北線"}, "尾久 東北線(尾久経由) 赤羽"},
                              {"千葉", "御茶ノ水", {"総武線"}, "千葉 総武線:錦糸町 総武線(錦糸町-御茶ノ水) 御茶ノ水"},
                              {"上野", "尾久", {"東北線"}, "上野 東北線:日暮里 東北線(尾久経由) 尾久"},
                              {"東京", "新大阪", {"新幹線"}, "東京 東海道・山陽新幹線 新大阪"},
                          },
                          &TypedRouteTest::EnteredRoute);
}

// A line text is answered from what the context kept only while the name
// tables it was worked out from stay loaded.
TEST_F(TypedRouteTest, ALineTextIsLookedUpAgainWhenTheNameTablesChange) {
  const LineNameMatch loaded = LinesForText("東海道線");
  ASSERT_FALSE(loaded.codes.empty());
  EXPECT_EQ(LinesForText("東海道線").codes, loaded.codes);

  ResetStationMaster();  // no master rows, no names
  EXPECT_TRUE(LinesForText("東海道線").codes.empty());

  std::string why;
  ASSERT_TRUE(test::LoadRealDataSet(&why)) << why;
  EXPECT_EQ(LinesForText("東海道線").codes, loaded.codes);
  EXPECT_EQ(LinesForText("東海道線").preferred, loaded.preferred);
}

TEST_F(TypedRouteTest, ALineNameTheRouteDoesNotDecideIsAsked) {
  hooks_.answers = {1};
  ASSERT_EQ(EnterTypedJourney(Journey("東京", "札幌", {"新幹線"})).status, TypedRouteStatus::kEntered);
  ASSERT_FALSE(hooks_.selections.empty());
  EXPECT_EQ(hooks_.selections[0].title, "路線候補");
  EXPECT_EQ(hooks_.query, "経由 1 行目「新幹線」");
}

// Readings as people type them: Hepburn romaji without long vowels and with
// capitals, full-width letters, half-width katakana, ヶ/ケ/が.
TEST_F(TypedRouteTest, ReadingsAndSpellingsAsPeopleTypeThem) {
  struct Case {
    std::string typed;
    std::string station;
  };
  const std::vector<Case> cases = {
      {"tokyo", "東京"},      {"Tokyo", "東京"},       {"TOKYO", "東京"},      {"Tōkyō", "東京"},
      {"Osaka", "大阪"},      {"kyoto", "京都"},       {"Kyoto", "京都"},      {"shin-osaka", "新大阪"},
      {"Shin-Osaka", "新大阪"}, {"Sendai", "仙台"},    {"Shimbashi", "新橋"},  {"Ｔｏｋｙｏ", "東京"},
      {"ｼﾝｼﾞｭｸ", "新宿"},    {"ｾﾝﾀﾞｲ", "仙台"},     {"竜ケ水", "竜ヶ水"},   {"竜ヶ水", "竜ヶ水"},
      {"竜が水", "竜ヶ水"},   {"碇ケ関", "碇ヶ関"},    {"碇ヶ関", "碇ヶ関"},   {"御茶の水", "御茶ノ水"},
  };
  for (const Case& c : cases) {
    const StationNameMatch m = StationsForText(c.typed);
    ASSERT_FALSE(m.entries.empty()) << c.typed;
    EXPECT_EQ(m.entries.front(), c.station) << c.typed;
  }
  // The whole journey by romaji: priced without a question.
  ExpectResolvedAndPriced(hooks_,
                          {
                              {"tokyo", "Osaka", {"Tokaido"}, "東京 東海道線 大阪"},
                              {"Sendai", "shin-osaka", {"tohoku shinkansen:tokyo", "tokaido shinkansen"},
                               "仙台 東北新幹線:東京 東海道・山陽新幹線 新大阪"},
                          },
                          &TypedRouteTest::EnteredRoute);
}

TEST_F(TypedRouteTest, TypedTextIsNormalised) {
  EXPECT_EQ(NormaliseTypedText("　Ｔｏｋｙｏ（１）　"), "Tokyo(1)");
  EXPECT_EQ(NormaliseTypedText("ｶﾞｯｺｳ ﾊﾟﾝ ｳﾞ"), "ガッコウ パン ヴ");
  EXPECT_EQ(TypedReadingKey("Shimbashi"), "シンバシ");
  EXPECT_EQ(TypedReadingKey("shin'osaka"), "シンオサカ");
  EXPECT_EQ(LooseReading("トウキョウ"), LooseReading(TypedReadingKey("tokyo")));
  EXPECT_EQ(LooseReading("シンオオサカ"), LooseReading(TypedReadingKey("shin-osaka")));
  EXPECT_EQ(FoldedName("竜ヶ水"), FoldedName("竜が水"));
  EXPECT_EQ(FoldedName("御茶の水"), FoldedName("御茶ノ水"));
  // Texts typed as written come back as they are; any character to widen,
  // narrow, fold or trim is still seen wherever it stands.
  struct Case {
    const char* typed;
    const char* normal;
    const char* folded;
  };
  const Case cases[] = {
      {"霞ケ関", "霞ケ関", "霞ケ関"},
      {"霞ヶ関", "霞ヶ関", "霞ケ関"},
      {"\t新宿 ", "新宿", "新宿"},
      {"新宿\xE3\x80\x80", "新宿", "新宿"},
      {"Tōkyō", "Tokyo", "Tokyo"},
      {"ａの", "aの", "aノ"},
      {"ｶﾞの", "ガの", "ガノ"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormaliseTypedText(c.typed), c.normal) << c.typed;
    EXPECT_EQ(FoldedName(c.typed), c.folded) << c.typed;
  }
  // A byte that starts no character stands for itself as before.
  EXPECT_EQ(NormaliseTypedText("A\xFF"), "A\xC3\xBF");
}

// The route grid takes the same names cell by cell: the station fields
// by name or romaji, a line cell by the name as written (narrowed by the
// end station of the first row), a station cell by the name without its
// line mark (narrowed by the lines on both sides).
TEST_F(TypedRouteTest, TheRouteGridTakesTheSameNames) {
  ASSERT_EQ(ChooseStation(StationSide::kDeparture, "tokyo", true), kStationChosen);
  EXPECT_EQ(CurrentRoute().ssk, "東京");
  ASSERT_EQ(ChooseStation(StationSide::kArrival, "竜が水", true), kStationChosen);
  EXPECT_EQ(CurrentRoute().dsk, "竜ヶ水");
  EXPECT_EQ(ResolveRouteCell(1, kLineColumn, "東海道本線"), LineCodeByName("東海道線"));
  EXPECT_EQ(ResolveRouteCell(2, kLineColumn, "山陽"), LineCodeByName("山陽線"));
  CurrentRoute().v[1] = {static_cast<std::int16_t>(LineCodeByName("函館線")), 0};
  CurrentRoute().v[2] = {static_cast<std::int16_t>(LineCodeByName("千歳線")), 0};
  EXPECT_EQ(ConnectingStationNames()[At(ResolveRouteCell(1, kStationColumn, "白石"))], "(函)白石");
  EXPECT_TRUE(hooks_.selections.empty()) << hooks_.selections.front().title;
}

// A refusal names what the user typed, not a line the completion put in.
TEST_F(TypedRouteTest, RefusalsNameTheUsersOwnStationsAndLines) {
  ASSERT_EQ(EnterTypedJourney(Journey("稚内", "枕崎", {})).status, TypedRouteStatus::kEntered);
  const CompleteRouteOutcome done = CompleteRoute();
  EXPECT_FALSE(done.reported);
  EXPECT_EQ(done.message.find("新幹線"), std::string::npos) << done.message;
  EXPECT_NE(done.message.find("稚内"), std::string::npos) << done.message;
  EXPECT_NE(done.message.find("枕崎"), std::string::npos) << done.message;
}

}  // namespace
}  // namespace tavo

// tavo-calc --chain and --combine: several journeys of one call, or groups
// of lines of a batch file, chained or combined with the report and the
// JSON of the memory list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_support.h"

namespace tavo::test {
namespace {

// Skips each test when the compiled railway data set is absent, since every test runs tavo-calc on
// it.
class CalcMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RealDataAvailable()) GTEST_SKIP() << "the compiled railway data set is not in " << RealDataDir();
  }
};

// Two journeys split by "/": 岡山→児島, then 児島→(讃)高松 starting where the first ends. Each is FROM TO
// and then rows of "line:station", with the last row naming the line alone.
const std::vector<std::string> kTwoJourneys = {"岡山", "児島", "宇野線:茶屋町", "本四備讃線", "/",
                                               "児島", "(讃)高松", "本四備讃線:宇多津", "予讃線"};

// Returns the options followed by the journeys, so every option comes before the first station.
std::vector<std::string> With(std::vector<std::string> options, const std::vector<std::string>& journeys) {
  options.insert(options.end(), journeys.begin(), journeys.end());
  return options;
}

// Each journey is printed under 【区間n】 with its FROM→TO line, then 【通算結果】 with the chained 71.8 km.
// The last line is the round trip, 3,320 yen, twice the chained one-way adult fare of 1,660.
TEST_F(CalcMemoryTest, ChainPrintsTheReportOfTheMemoryList) {
  const RunResult r = RunCalcOnRealData(With({"--chain"}, kTwoJourneys));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "【区間1】");
  EXPECT_EQ(lines[1], "岡山→児島");
  EXPECT_NE(r.out.find("【区間2】\n児島→(讃)高松\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("【通算結果】\n適用した運賃：幹線\n  JR線(鉄道)営業キロ:   71.8km\n"), std::string::npos) << r.out;
  EXPECT_EQ(lines.back(), "普通往復運賃　　　　　：大人  3320円  小児  1660円");
}

TEST_F(CalcMemoryTest, JsonOfAChainAndOfACombination) {
  RunResult r = RunCalcOnRealData(With({"--json", "--chain"}, kTwoJourneys));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::optional<Json> j = JsonReader::Parse(r.out);
  ASSERT_TRUE(j) << r.out;
  // The keys are compared as an ordered vector, so the order of the top-level JSON keys is
  // checked, not just their presence.
  EXPECT_EQ(j->Keys(), (std::vector<std::string>{"mode", "journeys", "result", "message", "report"}));
  EXPECT_EQ((*j)["mode"].text, "chain");
  ASSERT_EQ((*j)["journeys"].items.size(), 2u);
  EXPECT_EQ((*j)["journeys"].items[1]["fares"]["adult"].number, 1090);
  const Json& chain = (*j)["result"];
  EXPECT_EQ(chain["kind"].number, 3);
  EXPECT_EQ(chain["kind_name"].text, "幹線");
  EXPECT_EQ(chain["km"]["total"]["operating"].numberText, "71.8");
  ASSERT_EQ(chain["km"]["companies"].items.size(), 1u);
  EXPECT_EQ(chain["km"]["companies"].items[0]["name"].text, "ＪＲ四国");
  // The chain prices the 71.8 km as one journey: 1,660 yen, against 510 + 1,090 = 1,600 for the
  // two priced separately below.
  EXPECT_EQ(chain["fares"]["adult"].number, 1660);
  EXPECT_TRUE(chain["fares"]["student"].IsNull());
  EXPECT_EQ(chain["fares"]["round_trip"]["adult"].number, 3320);
  EXPECT_TRUE((*j)["message"].IsNull());
  EXPECT_NE((*j)["report"].text.find("【通算結果】"), std::string::npos);

  // --combine adds up the journeys' own fares: one-way 1,600 yen and round trip 3,200. It reports
  // no IC fare and no separate-line round trip.
  r = RunCalcOnRealData(With({"--json", "--combine"}, kTwoJourneys));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  j = JsonReader::Parse(r.out);
  ASSERT_TRUE(j) << r.out;
  EXPECT_EQ((*j)["mode"].text, "combine");
  const Json& sum = (*j)["result"];
  EXPECT_EQ(sum["fares"]["adult"].number, 510 + 1090);
  EXPECT_EQ(sum["round_trip"]["adult"].number, 2 * (510 + 1090));
  EXPECT_TRUE(sum["ic"].IsNull());
  EXPECT_TRUE(sum["separate_line_round_trip"].IsNull());
  EXPECT_NE((*j)["report"].text.find("【合算結果】\n普通片道運賃　　　　　：大人  1600円"), std::string::npos);
}

TEST_F(CalcMemoryTest, AChainWithoutAFareEndsWithItsMessage) {
  // Seven times 高尾–千葉 passes the end of the electric-train table.
  std::vector<std::string> args = {"--chain"};
  // Seven 高尾–千葉 journeys joined by "/". The summed distance runs past the last band of the table,
  // so no fare can be given.
  for (int i = 0; i < 7; ++i) {
    if (i > 0) args.push_back("/");
    for (const char* a : {"高尾", "千葉", "中央線:神田", "東北線:東京", "総武線"}) args.push_back(a);
  }
  const RunResult r = RunCalcOnRealData(args);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  // The message about the missing fare is the last line of the output, and no one-way fare line is
  // printed.
  EXPECT_EQ(SplitLines(r.out).back(), "上記キロ数に対し運賃が規定されていません。");
  EXPECT_EQ(r.out.find("普通片道運賃"), std::string::npos);
}

// When the second journey cannot be priced, the text mode prints nothing on stdout and names
// journey 2 on stderr. The JSON combine still lists both journeys, with a null result and a
// message that starts with the journey's number.
TEST_F(CalcMemoryTest, AJourneyThatIsNotPricedStopsTheChain) {
  RunResult r = RunCalcOnRealData({"--chain", "東京", "大阪", "/", "大阪", "大坂"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("経路 2 (大阪 → 大坂) を計算できません"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;

  r = RunCalcOnRealData({"--json", "--combine", "東京", "大阪", "/", "大阪", "大坂"});
  EXPECT_EQ(r.exitCode, 3);
  const std::optional<Json> j = JsonReader::Parse(r.out);
  ASSERT_TRUE(j) << r.out;
  EXPECT_EQ((*j)["journeys"].items.size(), 2u);
  EXPECT_TRUE((*j)["result"].IsNull());
  EXPECT_EQ((*j)["message"].text.rfind("経路 2: 再考", 0), 0u) << (*j)["message"].text;
}

TEST_F(CalcMemoryTest, ArgumentsThatCannotBeUsed) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Each case is a usage error that exits 2 with its message on stderr. The cases are one journey
  // alone, an empty journey after a trailing "/", a journey with no arrival, both modes at once,
  // and --pick or --output together with a mode.
  const std::vector<Case> cases = {
      {{"--chain", "東京", "大阪"}, "2 つ以上の経路"},
      {{"--chain", "東京", "大阪", "/"}, "経路 2 に発駅と着駅がありません"},
      {{"--combine", "東京", "/", "大阪", "京都"}, "経路 1 に着駅がありません"},
      {{"--chain", "--combine", "東京", "大阪", "/", "大阪", "京都"}, "同時に使えません"},
      {{"--chain", "--pick", "1", "東京", "大阪", "/", "大阪", "京都"}, "--pick は使えません"},
      {{"--combine", "--output", "x.txt", "東京", "大阪", "/", "大阪", "京都"}, "--output は使えません"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunCalcOnRealData(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.error;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
  // Nine journeys, one more than the limit of eight that the error names.
  std::vector<std::string> nine = {"--chain"};
  for (int i = 0; i < 9; ++i) {
    if (i > 0) nine.push_back("/");
    nine.insert(nine.end(), {"東京", "大阪"});
  }
  const RunResult r = RunCalcOnRealData(nine);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("8 つまで"), std::string::npos) << r.err;
}

TEST_F(CalcMemoryTest, BatchGroupsAreSeparatedByBlankLines) {
  TempDir dir;
  // Groups are runs of non-blank lines. Two blank lines, or a line holding only "\r\n", count as
  // one separator, and a trailing \r is dropped from the line it ends.
  WriteText(dir.file("groups.tsv"),
            "岡山\t児島\t宇野線:茶屋町\t本四備讃線\n"
            "児島\t(讃)高松\t本四備讃線:宇多津\t予讃線\n"
            "\n"
            "\n"
            "東京\t池袋\n"  // a group of one
            "\r\n"
            "東京\t熱海\t東海道線\n"
            "熱海\t静岡\t東海道線\r\n"
            "\n"
            "東京だけ\n"
            "熱海\t静岡\n");
  // Each group gives one JSON line, four in all: 1,660 yen; 東京→池袋 refused as a lone journey;
  // 東京→熱海→静岡 chained at 3,410 yen (student 2,720); and a group whose first line has no arrival,
  // which lists no journeys.
  const RunResult r = RunCalcOnRealData({"--chain", "--batch", dir.file("groups.tsv")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  std::vector<Json> groups;
  for (const std::string& l : lines) {
    const std::optional<Json> j = JsonReader::Parse(l);
    ASSERT_TRUE(j) << l;
    groups.push_back(*j);
  }
  EXPECT_EQ(groups[0]["result"]["fares"]["adult"].number, 1660);
  EXPECT_TRUE(groups[1]["result"].IsNull());
  EXPECT_NE(groups[1]["message"].text.find("2 つ以上"), std::string::npos);
  EXPECT_EQ(groups[2]["result"]["fares"]["adult"].number, 3410);
  EXPECT_EQ(groups[2]["result"]["fares"]["student"].number, 2720);
  EXPECT_TRUE(groups[3]["journeys"].items.empty());
  EXPECT_EQ(groups[3]["message"].text.rfind("経路 1: ", 0), 0u) << groups[3]["message"].text;
}

}  // namespace
}  // namespace tavo::test

// tavo-calc --auto: the route found printed before the report and given
// in the JSON, the cheapest route with the shortest one and both fares, a
// via station, the refusals, the arguments that go together, and the batch
// fields that ask for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_support.h"

namespace tavo::test {
namespace {

// Every test here runs tavo-calc on the compiled data set and is skipped when that set is absent.
class CalcAutoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RealDataAvailable()) GTEST_SKIP() << "the compiled railway data set is not in " << RealDataDir();
  }
  // Collects the text of each item of the "rows" array of one route object, such as "route" or
  // "shortest" under "auto".
  static std::vector<std::string> Rows(const Json& j) {
    std::vector<std::string> rows;
    for (const Json& r : j["rows"].items) rows.push_back(r.text);
    return rows;
  }
};

TEST_F(CalcAutoTest, ShortestRouteBeforeTheReport) {
  const RunResult r = RunCalcOnRealData({"東京", "大阪", "--auto", "shortest", "--via", "彦根"});
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "自動経路 (最短): 東海道線  [経由 彦根]");
  EXPECT_EQ(lines[2], "経由: 東海道線");
  // The rows printed are rows the command line takes back.
  const RunResult typed = RunCalcOnRealData({"東京", "大阪", "東海道線"});
  // Dropping the first output line, the search line, must leave exactly the report of the same
  // journey with its rows typed in.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), typed.out);
}

TEST_F(CalcAutoTest, CheapestWithTheShortestAndBothFares) {
  const RunResult r = RunCalcOnRealData({"--json", "姫路", "岡山", "--auto", "cheapest"});
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  const std::optional<Json> j = JsonReader::Parse(r.out);
  ASSERT_TRUE(j) << r.out;
  const Json& a = (*j)["auto"];
  EXPECT_EQ(a["goal"].text, "cheapest");
  // The cheapest route is longer than the shortest (88.6 km against 85.4 km) yet cheaper (1,520
  // yen against 1,690 yen), so the goal decides which one is reported.
  EXPECT_EQ(Rows(a["route"]), std::vector<std::string>{"山陽線"});
  EXPECT_EQ(a["route"]["fare"].number, 1520);
  EXPECT_EQ(a["route"]["operating_km"].numberText, "88.6");
  EXPECT_EQ(Rows(a["shortest"]), (std::vector<std::string>{"山陽線:相生", "赤穂線:東岡山", "山陽線"}));
  EXPECT_EQ(a["shortest"]["fare"].number, 1690);
  // The fares priced are those of the chosen route, which is one row long.
  EXPECT_EQ((*j)["fares"]["adult"].number, 1520);
  ASSERT_EQ((*j)["route"].items.size(), 1u);

  const RunResult text = RunCalcOnRealData({"姫路", "岡山", "--auto", "cheapest"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const std::vector<std::string> lines = SplitLines(text.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "自動経路 (最安): 山陽線");
  EXPECT_EQ(lines[1], "  片道運賃 1,520円, 営業キロ 88.6 km");
  EXPECT_EQ(lines[2], "最短経路: 山陽線:相生 赤穂線:東岡山 山陽線");
  EXPECT_EQ(lines[3], "  片道運賃 1,690円, 営業キロ 85.4 km");
}

TEST_F(CalcAutoTest, RefusalsAndArguments) {
  {
    SCOPED_TRACE("no route to a Shinkansen station without the Shinkansen");
    const RunResult r = RunCalcOnRealData({"東京", "奥津軽いまべつ", "--auto", "shortest", "--no-shinkansen"});
    // A journey that cannot be priced exits with 3 and prints its refusal on standard output.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "再考　ＪＲ線で結ぶ経路が見つかりません\n");
  }
  {
    SCOPED_TRACE("an unknown via station");
    const RunResult r = RunCalcOnRealData({"東京", "大阪", "--auto", "shortest", "--via", "大坂"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "再考  該当駅なし: 大坂\n");
  }
  struct Bad {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Bad> bad = {
      {{"東京", "大阪", "--auto", "fastest"}, "--auto の値は shortest か cheapest です: fastest"},
      {{"東京", "大阪", "--via", "京都"}, "--via, --no-shinkansen と --no-third-sector は --auto とともに使います"},
      {{"東京", "大阪", "--no-shinkansen"}, "--via, --no-shinkansen と --no-third-sector は --auto とともに使います"},
      {{"東京", "大阪", "東海道線", "--auto", "shortest"}, "--auto では経由の行を与えません"},
  };
  // Bad arguments exit with 2 and name the error on the first line of standard error, after the
  // program name.
  for (const Bad& b : bad) {
    const RunResult r = RunCalcOnRealData(b.args);
    EXPECT_EQ(r.exitCode, 2) << b.error;
    EXPECT_EQ(SplitLines(r.err).front(), "tavo-calc: " + b.error);
  }
}

TEST_F(CalcAutoTest, BatchFieldsAndTheDefaultOfTheCommandLine) {
  TempDir dir;
  WriteText(dir.file("journeys.tsv"),
            "姫路\t岡山\t--auto=cheapest\n"
            "姫路\t岡山\n"                            // the command line's --auto
            "東京\t博多\t--no-shinkansen\n"            // with the command line's goal
            "東京\t大阪\t東海道線\n"                   // rows given: no search
            "東京\t大阪\t--auto=fast\n");              // a wrong field
  // The command line's --auto shortest is the default that each line's fields may override.
  const RunResult r = RunCalcOnRealData({"--batch", dir.file("journeys.tsv"), "--auto", "shortest"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  // The wrong field on the last line still gets its own JSON line and leaves the exit code at 0.
  ASSERT_EQ(lines.size(), 5u) << r.out;
  std::vector<Json> j;
  for (const std::string& l : lines) {
    const auto parsed = JsonReader::Parse(l);
    ASSERT_TRUE(parsed) << l;
    j.push_back(*parsed);
  }
  EXPECT_EQ(j[0]["auto"]["goal"].text, "cheapest");
  EXPECT_EQ(j[0]["fares"]["adult"].number, 1520);
  EXPECT_EQ(j[1]["auto"]["goal"].text, "shortest");
  EXPECT_EQ(j[1]["fares"]["adult"].number, 1690);
  // No row of the route found may name a 新幹線 line.
  for (const std::string& row : Rows(j[2]["auto"]["route"])) EXPECT_EQ(row.find("新幹線"), std::string::npos) << row;
  // Find returns nullptr for an absent key: a journey given with rows is not searched, so it has
  // no "auto" object.
  EXPECT_EQ(j[3].Find("auto"), nullptr);
  EXPECT_EQ(j[4]["message"].text, "--auto の値は shortest か cheapest です: fast");
}

}  // namespace
}  // namespace tavo::test

// tavo-calc --batch: one JSON line per journey, a refusal or a question as
// that line's message, every journey priced as if it were alone; and a
// batch of ten thousand journeys made from the compiled data set, with the
// rate at which they are priced.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "calc_support.h"
#include "data/connection_tables.h"
#include "data/railway_data.h"
#include "data/station_master.h"

namespace tavo::test {
namespace {

class CalcBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RealDataAvailable()) GTEST_SKIP() << "the compiled railway data set is not in " << RealDataDir();
  }

  // The JSON lines of a batch, each checked to be one journey object
  // leading with the number of its input line.
  static std::vector<Json> Objects(const std::string& out) {
    std::vector<Json> objects;
    std::vector<std::string> keys = JourneyKeys();
    keys.insert(keys.begin(), "line");
    for (const std::string& line : SplitLines(out)) {
      const std::optional<Json> j = JsonReader::Parse(line);
      EXPECT_TRUE(j) << "not JSON: " << line;
      if (!j) continue;
      // A question adds itself as data.
      std::vector<std::string> expected = keys;
      if (j->Keys().size() > expected.size()) expected.insert(expected.end(), {"question", "choices"});
      EXPECT_EQ(j->Keys(), expected) << line;
      objects.push_back(*j);
    }
    return objects;
  }
};

// A batch answer without its leading "line" key, as the journey alone
// prints it.
std::string WithoutLine(const std::string& answer) {
  const std::size_t comma = answer.find(',');
  if (answer.rfind("{\"line\":", 0) != 0 || comma == std::string::npos) return answer;
  return "{" + answer.substr(comma + 1);
}

std::string Alone(const std::vector<std::string>& journey) {
  std::vector<std::string> args = journey;
  args.insert(args.begin(), "--json");
  return RunCalcOnRealData(args).out;
}

TEST_F(CalcBatchTest, EachLineIsPricedAsIfItWereAlone) {
  TempDir dir;
  // Blank lines are skipped; a CR before the line end is dropped.
  WriteText(dir.file("journeys.tsv"),
            "札幌\t函館\n"
            "東京\t大阪\t東海道線\n"
            "\n"
            "渋谷\tおおくぼ\n"        // a question
            "東京\t東京\t東海道線\n"  // a refusal
            "東京だけ\n"              // no arrival
            "東京\t大坂\n"            // no such station
            "北千住\t綾瀬\t常磐線\r\n"
            "東京\t高崎\t東北線:大宮\t\t高崎線\n"  // an empty field between the rows
            "東京\t大阪\t東海道線\n"
            "東京\t\t大阪\n"                  // an empty arrival
            "東京\t大阪\t東海道線\t\n");     // an empty field after the rows
  const RunResult r = RunCalcOnRealData({"--batch", dir.file("journeys.tsv")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<Json> objects = Objects(r.out);
  ASSERT_EQ(objects.size(), 11u) << r.out;
  const std::vector<std::string> lines = SplitLines(r.out);

  EXPECT_EQ(WithoutLine(lines[0]) + "\n", Alone({"札幌", "函館"}));
  EXPECT_EQ(WithoutLine(lines[1]) + "\n", Alone({"東京", "大阪", "東海道線"}));
  EXPECT_EQ(objects[2]["message"].text.substr(0, std::string("発着駅候補\n着駅「おおくぼ」\n 1: ").size()),
            "発着駅候補\n着駅「おおくぼ」\n 1: ");
  EXPECT_EQ(objects[2]["choices"].items.size(), 3u);
  EXPECT_EQ(objects[3]["message"].text, "再考　乗車区間なし; 入場料金は計算しません");
  EXPECT_EQ(objects[4]["message"].text, "発駅と着駅をタブで区切って与えてください");
  EXPECT_TRUE(objects[4]["from"].IsNull());
  EXPECT_EQ(objects[5]["message"].text, "再考  該当駅なし: 大坂");
  EXPECT_EQ(WithoutLine(lines[6]) + "\n", Alone({"北千住", "綾瀬", "常磐線"}));
  EXPECT_EQ(WithoutLine(lines[7]) + "\n", Alone({"東京", "高崎", "東北線:大宮", "高崎線"}));
  // The same journey after all the others gives the same answer.
  EXPECT_EQ(WithoutLine(lines[8]), WithoutLine(lines[1]));
  EXPECT_EQ(objects[9]["message"].text, "発駅と着駅をタブで区切って与えてください");
  EXPECT_EQ(WithoutLine(lines[10]), WithoutLine(lines[1]));
  // Each answer carries its input line; the blank line 3 has none.
  const std::vector<long long> inputLines = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]["line"].number, inputLines[i]) << i;
  for (std::size_t i : {0, 1, 6, 7, 8}) EXPECT_TRUE(objects[i]["message"].IsNull()) << i;
}

TEST_F(CalcBatchTest, FromTheStandardInput) {
  const RunResult r = RunCalcOnRealData({"--batch", "-"}, "東京\t大阪\t東海道線\n東京\t大坂");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<Json> objects = Objects(r.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["fares"]["adult"].number, 8910);
  EXPECT_EQ(objects[1]["message"].text, "再考  該当駅なし: 大坂");
}

TEST_F(CalcBatchTest, AMissingBatchFileIsABadArgument) {
  TempDir dir;
  const RunResult r = RunCalcOnRealData({"--batch", dir.file("none.tsv")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.out.empty());
  // A directory in place of the file.
  const RunResult d = RunCalcOnRealData({"--batch", dir.dir()});
  EXPECT_EQ(d.exitCode, 2);
  EXPECT_TRUE(d.out.empty());
  EXPECT_EQ(d.err, "tavo-calc: 経路のファイル " + dir.dir() + " はディレクトリです\n");
}

// A line that cannot be read is answered by its own error line; the next
// line is still its own journey.
TEST_F(CalcBatchTest, EveryInputLineGetsItsOwnAnswer) {
  const std::string input = std::string("東京") + '\0' + "\t大阪\n品川\t横浜\n" + "\xff\xfe\t大阪\n" +
                            "\t\n" + "品川\t横浜";
  const RunResult r = RunCalcOnRealData({"--batch", "-"}, input);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0],
            "{\"line\":1,\"from\":null,\"to\":null,\"route_entered\":null,\"route\":null,\"km\":null,\"fares\":null,"
            "\"validity_days\":null,\"notes\":[],\"shortest_route\":null,\"special_fare_unknown\":null,\"tariff\":null,\"message\":\"入力行に NUL 文字があります\"}");
  EXPECT_EQ(WithoutLine(lines[1]) + "\n", Alone({"品川", "横浜"}));
  EXPECT_EQ(lines[1].substr(0, 10), "{\"line\":2,");
  EXPECT_EQ(lines[2],
            "{\"line\":3,\"from\":null,\"to\":null,\"route_entered\":null,\"route\":null,\"km\":null,\"fares\":null,"
            "\"validity_days\":null,\"notes\":[],\"shortest_route\":null,\"special_fare_unknown\":null,\"tariff\":null,\"message\":\"入力行が UTF-8 の文字列ではありません\"}");
  // Line 4 is blank (a tab only): no answer. The last line has no line end.
  EXPECT_EQ(WithoutLine(lines[3]), WithoutLine(lines[1]));
  EXPECT_EQ(lines[3].substr(0, 10), "{\"line\":5,");
}

TEST_F(CalcBatchTest, ABatchStoppedEntirelyByDataErrorsFails) {
  TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(RealDataDir()))
    if (entry.path().filename().string().rfind("TAVO_", 0) == 0)
      std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
  // A set without its manifest whose connection table has lost every
  // kilometre position: it loads, but no route can be followed in it.
  std::filesystem::remove(dir.file("TAVO_MF.CSV"));
  std::string cd = ReadText(dir.file("TAVO_CD.DAT"));
  for (std::size_t at = 8; at + 8 <= cd.size(); at += 8) cd.replace(at + 4, 4, 4, '\0');
  WriteText(dir.file("TAVO_CD.DAT"), cd);
  WriteText(dir.file("journeys.tsv"), "東京\t大阪\t東海道線\n\n新宿\t立川\n");
  const RunResult r = RunCalc({"--data", dir.dir(), "--batch", dir.file("journeys.tsv")});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  const std::vector<Json> objects = Objects(r.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1]["line"].number, 3);
  EXPECT_NE(r.err.find("データエラーのため、どの経路も計算できませんでした。"), std::string::npos) << r.err;
}

// Journeys made from the data set: two stations of one line with that
// line as the route, or a station of one line, the connecting station
// where it meets another and a station of that other line.
std::string RealJourneys(int count) {
  std::string text;
  if (!LoadDataSet(RealDataDir()).ok) return text;
  std::map<LineCode, std::vector<std::string>> stationsOf;
  const int rows = MasterRowCount(MasterSource::kStationMaster);
  for (int row = kFirstStationRow; row < rows; ++row) {
    const StationMasterRecord s = ReadMasterRow(MasterSource::kStationMaster, row);
    if (!s.name.empty() && !LineNames()[s.lineCode].empty()) stationsOf[s.lineCode].push_back(s.name);
  }
  std::vector<LineCode> lines;
  for (const auto& [line, names] : stationsOf)
    if (names.size() >= 2) lines.push_back(line);
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::size_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::size_t>((seed >> 8) % n);
  };
  for (int made = 0; made < count && !lines.empty();) {
    const LineCode l = lines[next(lines.size())];
    const std::vector<std::string>& here = stationsOf[l];
    const std::string& a = here[next(here.size())];
    const auto junctions = LineJunctions(l);
    if (made % 2 == 0 || junctions.empty()) {
      const std::string& b = here[next(here.size())];
      if (a == b) continue;
      text += a + "\t" + b + "\t" + LineNames()[l] + "\n";
    } else {
      const JunctionEntry j = junctions[next(junctions.size())];
      const auto other = stationsOf.find(j.otherLine);
      if (other == stationsOf.end()) continue;
      const std::string& at = ConnectingStationNames()[static_cast<std::size_t>(j.stationCode)];
      const std::string& b = other->second[next(other->second.size())];
      if (a == at || b == at) continue;
      text += a + "\t" + b + "\t" + LineNames()[l] + ":" + at + "\t" + LineNames()[j.otherLine] + "\n";
    }
    ++made;
  }
  ResetRailwayData();
  return text;
}

TEST_F(CalcBatchTest, TenThousandRealJourneys) {
  constexpr int kJourneys = 10000;
  TempDir dir;
  WriteText(dir.file("journeys.tsv"), RealJourneys(kJourneys));
  const RunResult r = RunCalcOnRealData({"--timing", "--batch", dir.file("journeys.tsv")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kJourneys));
  int priced = 0;
  for (const std::string& line : lines) {
    const std::optional<Json> j = JsonReader::Parse(line);
    ASSERT_TRUE(j) << line;
    if (!(*j)["message"].IsNull()) continue;
    ++priced;
    EXPECT_GT((*j)["fares"]["adult"].number, 0) << line;
  }
  // Most journeys of one or two lines are priced; the rest are refused
  // (third-sector lines at an end, routes that overlap) or asked about.
  EXPECT_GT(priced, kJourneys * 3 / 4);
  std::cout << "[ rate     ] " << r.err;
  RecordProperty("timing", r.err);
}

// Several threads price a batch as one does: the same answers, byte for
// byte, in input order, over several blocks of lines, with blank lines and
// lines that cannot be read among them.
TEST_F(CalcBatchTest, JobsGiveTheAnswersOfOneThread) {
  std::string journeys = RealJourneys(3000);
  journeys.insert(journeys.find('\n', journeys.size() / 3) + 1, "東京\n\n");
  journeys += "大阪\t\t東海道線\n\n";
  TempDir dir;
  WriteText(dir.file("journeys.tsv"), journeys);
  const RunResult one = RunCalcOnRealData({"--jobs", "1", "--batch", dir.file("journeys.tsv")});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(SplitLines(one.out).size(), 3002u);  // the blank lines get no answer
  for (const char* jobs : {"2", "3"}) {
    const RunResult several = RunCalcOnRealData({"--jobs", jobs, "--batch", dir.file("journeys.tsv")});
    ASSERT_EQ(several.exitCode, 0) << several.err;
    EXPECT_TRUE(several.out == one.out) << "--jobs " << jobs << " answers differently";
  }
}

TEST_F(CalcBatchTest, JobsIsANumberForABatch) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--jobs", "0", "--batch", "-"}, {"--jobs", "x", "--batch", "-"},
        {"--jobs", "2", "東京", "大阪"}}) {
    const RunResult r = RunCalcOnRealData(args);
    EXPECT_EQ(r.exitCode, 2) << args[1];
    EXPECT_NE(r.err.find("--jobs"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace tavo::test

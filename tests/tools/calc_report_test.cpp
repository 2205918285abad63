// tavo-calc on the compiled data set: the report as the result window
// shows it (compared with the calculation run in this process), the JSON
// object with the same figures, and the ways a station or line may be
// written. Skipped until the data set has been compiled into TAVO_DATA_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/settings.h"
#include "calc_support.h"
#include "data/data_files.h"
#include "data/fare_files.h"
#include "data/hooks.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "data/suburban_network.h"
#include "engine/records.h"
#include "engine/rule_names.h"
#include "entry/complete_route.h"
#include "entry/line_entry.h"
#include "entry/station_search.h"
#include "entry/text_utils.h"

namespace tavo::test {
namespace {

const std::vector<std::string> kTokyoOsaka = {"東京", "大阪", "東海道線"};

class CalcReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RealDataAvailable()) GTEST_SKIP() << "the compiled railway data set is not in " << RealDataDir();
  }

  static Json ParseJson(const std::string& text) {
    const std::optional<Json> j = JsonReader::Parse(text);
    EXPECT_TRUE(j.has_value()) << "not JSON: " << text;
    return j.value_or(Json{});
  }
};

// The same journey calculated in this process through the route entry,
// as the main window would enter it: stations chosen by reading, the line
// by its code.
std::string ReportInProcess(const std::string& fromReading, const std::string& fromName, const std::string& toReading,
                            const std::string& toName, const std::string& line) {
  RecordingHooks hooks;
  SetHooks(&hooks);
  std::string report;
  const DataStatus loaded = LoadDataSet(RealDataDir());
  EXPECT_TRUE(loaded.ok) << loaded.text;
  if (loaded.ok) {
    DataDirectory() = RealDataDir();
    EXPECT_TRUE(ResolveRuleTables().empty());
    CurrentSettings() = Settings{};
    ResetRouteRecord(CurrentRoute());
    const auto choose = [](StationSide side, const std::string& reading, const std::string& name) {
      const StationCandidates found = CollectStationCandidates(reading, true);
      const auto entry = std::find(found.entries.begin(), found.entries.end(), name);
      ASSERT_NE(entry, found.entries.end()) << name;
      CommitStationChoice(side, CandidatesOfGroup(found, static_cast<int>(entry - found.entries.begin()) + 1));
    };
    choose(StationSide::kDeparture, fromReading, fromName);
    choose(StationSide::kArrival, toReading, toName);
    const std::vector<LineCode> lines = LinesNamed(line);
    EXPECT_EQ(lines.size(), 1u);
    if (!lines.empty()) CurrentRoute().v[1].line = static_cast<std::int16_t>(lines.front());
    const CompleteRouteOutcome out = CompleteRoute();
    EXPECT_TRUE(out.reported) << out.message;
    report = out.report;
  }
  SetHooks(nullptr);
  ResetRuleTables();
  ResetSourceLineNames();
  ResetSuburbanNetwork();
  ResetFareFiles();
  ResetRailwayData();
  DataDirectory().clear();
  return report;
}

// The code of a line in the compiled data set.
LineCode LineCodeNamed(const std::string& name) {
  LineCode code = 0;
  if (LoadDataSet(RealDataDir()).ok) {
    const std::vector<LineCode> lines = LinesNamed(name);
    if (lines.size() == 1) code = lines.front();
  }
  ResetRailwayData();
  return code;
}

TEST_F(CalcReportTest, PrintsTheReportAsTheCalculationComposesIt) {
  const RunResult r = RunCalcOnRealData(kTokyoOsaka);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_GE(lines.size(), 7u) << r.out;
  EXPECT_EQ(lines[0], "[区]東京都区内 → [阪]大阪市内");
  EXPECT_EQ(lines[1], "経由: 東海道線");
  EXPECT_EQ(lines[2], "  JR線(鉄道)営業キロ:  556.4km");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "普通片道運賃　　　　　：大人  8910円  小児  4450円  学割  7120円");
  EXPECT_EQ(lines[5], "普通往復運賃　　　　　：大人 17820円  小児  8900円  学割 14240円");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "普通片道乗車券の有効期間は 4日です。"), lines.end()) << r.out;

  // Byte for byte what the calculation writes into the result window.
  EXPECT_EQ(r.out, ReportInProcess("トウキョウ", "東京", "オオサカ", "大阪", "東海道線"));
}

TEST_F(CalcReportTest, JsonCarriesTheFiguresOfTheReport) {
  const RunResult text = RunCalcOnRealData(kTokyoOsaka);
  std::vector<std::string> args = kTokyoOsaka;
  args.insert(args.begin(), "--json");
  const RunResult r = RunCalcOnRealData(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one object on one line";
  const Json j = ParseJson(r.out);
  EXPECT_EQ(j.Keys(), JourneyKeys());

  const std::vector<std::string> report = SplitLines(text.out);
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(j["from"].text + " → " + j["to"].text, report[0]);
  ASSERT_EQ(j["route"].items.size(), 1u);
  EXPECT_EQ(j["route"].items[0]["line"].text, "東海道線");
  EXPECT_TRUE(j["route"].items[0]["station"].IsNull());

  EXPECT_EQ(j["km"]["total"]["operating"].numberText, "556.4");
  EXPECT_EQ(j["km"]["total"]["fare"].numberText, "556.4");
  EXPECT_TRUE(j["km"]["companies"].items.empty()) << "the report prints the JR total only";

  const Json& f = j["fares"];
  EXPECT_EQ(f["adult"].number, 8910);
  EXPECT_EQ(f["child"].number, 4450);
  EXPECT_EQ(f["student"].number, 7120);
  EXPECT_EQ(f["round_trip"]["adult"].number, 17820);
  EXPECT_EQ(f["round_trip"]["child"].number, 8900);
  EXPECT_EQ(f["round_trip"]["student"].number, 14240);
  EXPECT_TRUE(f["ic"].IsNull());
  EXPECT_EQ(j["validity_days"].number, 4);
  EXPECT_TRUE(j["notes"].items.empty());
  EXPECT_TRUE(j["message"].IsNull());

  // Every amount of the fare lines is the one in the object.
  for (std::string amount : {"8910", "4450", "7120", "17820", "8900", "14240"})
    EXPECT_NE(text.out.find(" " + amount + "円"), std::string::npos) << amount;
}

TEST_F(CalcReportTest, JsonOfJourneysWithNotesCompaniesAndConnectingStations) {
  // Whatever the figures, the object holds the notes, kilometre lines and
  // IC fare that the report prints.
  const std::vector<std::vector<std::string>> journeys = {
      {"札幌", "函館"},                                                 // ＪＲ北海道
      {"東京", "高崎", "東北線:大宮", "高崎線"},                        // a connecting station given
      {"北千住", "綾瀬", "常磐線"},                                     // the Tokyo Metro note
      {"--pick", "1", "大宮", "八王子", "東北線", "山手線", "中央線"},  // the shorter suburban route
  };
  std::vector<Json> objects;
  for (const auto& journey : journeys) {
    std::string shown;
    for (const std::string& a : journey) shown += a + " ";
    SCOPED_TRACE(shown);
    const RunResult text = RunCalcOnRealData(journey);
    std::vector<std::string> args = journey;
    args.insert(args.begin(), "--json");
    const RunResult r = RunCalcOnRealData(args);
    ASSERT_EQ(text.exitCode, 0) << text.out << text.err;
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Json j = ParseJson(r.out);
    const std::vector<std::string> report = SplitLines(text.out);
    // The kilometre lines follow the route line, up to the first empty line.
    std::size_t kmLines = 0;
    for (std::size_t i = 2; i < report.size() && !report[i].empty(); ++i)
      if (report[i].find("営業キロ:") != std::string::npos) ++kmLines;
    EXPECT_EQ(kmLines, 1 + j["km"]["companies"].items.size());
    for (const Json& c : j["km"]["companies"].items) {
      const auto line = std::find_if(report.begin(), report.end(), [&](const std::string& l) {
        return l.find(c["name"].text + "営業キロ:") != std::string::npos;
      });
      ASSERT_NE(line, report.end()) << c["name"].text;
      EXPECT_NE(line->find(" " + c["operating"].numberText + "km"), std::string::npos) << *line;
    }
    const Json& route = j["route"];
    ASSERT_FALSE(route.items.empty());
    EXPECT_TRUE(route.items.back()["station"].IsNull());
    for (std::size_t i = 0; i + 1 < route.items.size(); ++i) EXPECT_FALSE(route.items[i]["station"].IsNull());
    for (const Json& n : j["notes"].items)
      EXPECT_NE(std::find(report.begin(), report.end(), n.text), report.end()) << n.text;
    EXPECT_EQ(text.out.find("IC運賃(片道)") != std::string::npos, !j["fares"]["ic"].IsNull());
    objects.push_back(j);
  }
  ASSERT_EQ(objects.size(), journeys.size());
  EXPECT_EQ(objects[0]["km"]["companies"].items.at(0)["name"].text, "ＪＲ北海道");
  EXPECT_EQ(objects[1]["route"].items.at(0)["station"].text, "大宮");
  ASSERT_EQ(objects[2]["notes"].items.size(), 1u);
  EXPECT_EQ(objects[2]["notes"].items[0].text, "[注] この区間は東京メトロ線として乗車券を発売します。");
  const Json& suburban = objects[3]["notes"];
  // The result window's key hint ("上記の経路で運賃を再計算→[k]") is not
  // part of the command line's report.
  ASSERT_EQ(suburban.items.size(), 3u);
  EXPECT_EQ(suburban.items[0].text, "大都市近郊区間内相互発着なので、以下の経路の乗車券でも乗車できます。");
  for (const Json& n : suburban.items) EXPECT_EQ(n.text.find("→["), std::string::npos) << n.text;
}

TEST_F(CalcReportTest, StationsAndLinesAsDisplayedOrAsReadings) {
  const std::string expected = RunCalcOnRealData({"--json", "東京", "大阪", "東海道線"}).out;
  ASSERT_FALSE(expected.empty());
  const std::vector<std::vector<std::string>> spellings = {
      {"とうきょう", "おおさか", "東海道線"},                       // hiragana
      {"トウキョウ", "オオサカ", "東海道線"},                       // katakana
      {"toukyou", "OOSAKA", "東海道線"},                            // romaji, either case
      {"東京", "大阪", std::to_string(LineCodeNamed("東海道線"))},  // a line number, as the route grid takes it
  };
  for (const auto& s : spellings) {
    std::vector<std::string> args = s;
    args.insert(args.begin(), "--json");
    const RunResult r = RunCalcOnRealData(args);
    EXPECT_EQ(r.exitCode, 0) << s[0] << " " << s[1] << " " << s[2] << ": " << r.out << r.err;
    EXPECT_EQ(r.out, expected) << s[0] << " " << s[1] << " " << s[2];
  }
  // With no rows the route is completed as the calculation does; nothing
  // was entered.
  std::string completed = expected;
  const std::string entered = "\"route_entered\":[{\"line\":\"東海道線\",\"station\":null}]";
  ASSERT_NE(completed.find(entered), std::string::npos) << completed;
  completed.replace(completed.find(entered), entered.size(), "\"route_entered\":[]");
  EXPECT_EQ(RunCalcOnRealData({"--json", "東京", "大阪"}).out, completed);
}

TEST_F(CalcReportTest, AShinkansenUnderItsCombinedNameOrEitherPart) {
  const RunResult combined = RunCalcOnRealData({"--json", "東京", "新大阪", "東海道・山陽新幹線"});
  ASSERT_EQ(combined.exitCode, 0) << combined.out << combined.err;
  for (std::string name : {"東海道新幹線", "山陽新幹線"}) {
    const RunResult r = RunCalcOnRealData({"--json", "東京", "新大阪", name});
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.out << r.err;
    EXPECT_EQ(r.out, combined.out) << name;
  }
  // A name without "線" is the conventional line of that name.
  const RunResult part = RunCalcOnRealData({"東京", "新大阪", "東海道"});
  EXPECT_EQ(part.exitCode, 0) << part.out << part.err;
  EXPECT_EQ(SplitLines(part.out).at(1), "経由: 東海道線");
}

TEST_F(CalcReportTest, WithoutDataDirectoryTheProgramsOwnDirectoryIsUsed) {
  // The data set lies beside the program; the working directory holds none.
  if (std::string(TAVO_BIN_DIR) != RealDataDir()) GTEST_SKIP() << "the data set is not beside the program";
  TempDir elsewhere;
  const RunResult r = RunCalc(kTokyoOsaka, {}, elsewhere.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, RunCalcOnRealData(kTokyoOsaka).out);
}

}  // namespace
}  // namespace tavo::test

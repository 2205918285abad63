// The result report: its text line by line for real journeys on the
// compiled data set (skipped until it has been compiled into
// TAVO_DATA_DIR), the route line and the kilometre lines on small data,
// and the output file in UTF-8 and Shift_JIS.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iconv.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "data/data_files.h"
#include "data/fare_files.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "data/suburban_network.h"
#include "engine/city_zones.h"
#include "engine/records.h"
#include "engine/rule_names.h"
#include "engine/suburban.h"
#include "entry/complete_route.h"
#include "entry/line_entry.h"
#include "entry/report.h"
#include "entry/station_search.h"
#include "engine_route_by_name.h"
#include "entry_fixture.h"
#include "test_support.h"

namespace tavo {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Shift_JIS (code page 932) back to UTF-8.
std::string SjisToUtf8(const std::string& sjis) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = sjis;
  std::string out(4 * in.size() + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<std::size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

// ---- on the compiled data set -------------------------------------------------------

class RealReportTest : public test::RealDataTest {
 protected:
  void SetUp() override {
    test::RealDataTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(missing_.empty()) << missing_.front();
    SetHooks(&hooks_);
    CurrentSettings() = Settings{};
    ResetLineEntry();
    Completion() = {};
  }
  void TearDown() override {
    ResetRouteRecord(CurrentRoute());
    ResetResult(CurrentResult());
    ResetCityZoneState();
    ResetSuburbanState();
    Completion() = {};
    CurrentSettings() = Settings{};
    SetHooks(nullptr);
  }

  // Chooses the station named `name` among those read `reading`.
  static void Choose(StationSide side, std::string_view reading, std::string_view name) {
    const StationCandidates found = CollectStationCandidates(reading, true);
    for (int g = 1; g <= static_cast<int>(found.entries.size()); ++g) {
      const auto group = CandidatesOfGroup(found, g);
      if (group[1].name != name) continue;
      CommitStationChoice(side, group);
      return;
    }
    ADD_FAILURE() << "no station " << name << " read " << reading;
  }
  // A journey entered as the user types it: the stations, and the lines
  // (with the stations where they are left, where given).
  static CompleteRouteOutcome Calculate(std::string_view fromReading, std::string_view from,
                                        std::vector<std::pair<std::string_view, std::string_view>> rows,
                                        std::string_view toReading, std::string_view to) {
    ResetRouteRecord(CurrentRoute());
    Choose(StationSide::kDeparture, fromReading, from);
    Choose(StationSide::kArrival, toReading, to);
    RouteRecord& r = CurrentRoute();
    int k = 0;
    for (const auto& [line, station] : rows) {
      ++k;
      const LineCode code = LineCodeByName(line);
      EXPECT_NE(code, 0) << line;
      r.v[static_cast<std::size_t>(k)].line = static_cast<std::int16_t>(code);
      if (!station.empty()) {
        const ConnectingStationCode cs = ConnectingStationByName(code, station);
        EXPECT_NE(cs, 0) << station;
        r.v[static_cast<std::size_t>(k)].station = static_cast<std::int16_t>(cs);
      }
    }
    return CompleteRoute();
  }

  RecordingHooks hooks_;
};

TEST_F(RealReportTest, TokyoToOsakaOnTheTokaidoLineLineByLine) {
  const CompleteRouteOutcome out = Calculate("トウキョウ", "東京", {{"東海道線", ""}}, "オオサカ", "大阪");
  ASSERT_TRUE(out.reported) << out.message;
  EXPECT_EQ(out.state, CalcState::Reported);
  EXPECT_EQ(out.message, "");  // "経路入力完了", then cleared by the report
  EXPECT_TRUE(hooks_.resultShown);
  // Both ends are city zones (over 200 km). 東京–大阪 556.4 km; the
  // 東海道線 belongs to three companies, so no company line follows the
  // total (kilometres go to a company only for lines it owns whole).
  // Published: 東京都区内 → 大阪市内 8,910 yen; child 4,450; student 20 %
  // off over 100 km: 8910 x 0.8 = 7128, cut to 7120; no round-trip
  // discount below 601 km. Validity: 557 km -> (557 - 1) / 200 + 2 = 4.
  const std::vector<std::string> expected = {
      "[区]東京都区内 → [阪]大阪市内",
      "経由: 東海道線",
      "  JR線(鉄道)営業キロ:  556.4km",
      "",
      "普通片道運賃　　　　　：大人  8910円  小児  4450円  学割  7120円",
      "普通往復運賃　　　　　：大人 17820円  小児  8900円  学割 14240円",
      "",
      "普通片道乗車券の有効期間は 4日です。",
      "[注] 運賃は次の期間の運賃表によります: 2025-04-01～2026-03-13",
  };
  EXPECT_EQ(Lines(out.report), expected);
  EXPECT_EQ(hooks_.result, out.report);
}

TEST_F(RealReportTest, ACheaperShortestRouteInsideTheSectionIsOfferedAndCanBeAdopted) {
  // 東京 → 八王子 by 東海道線 and 横浜線 (69.6 km) is dearer than the
  // shortest route (47.4 km, to 新宿 and on by the 中央線): it is offered.
  CompleteRouteOutcome out =
      Calculate("トウキョウ", "東京", {{"東海道線", "東神奈川"}, {"横浜線", ""}}, "ハチオウジ", "八王子");
  ASSERT_TRUE(out.reported) << out.message;
  std::vector<std::string> lines = Lines(out.report);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[lines.size() - 5], "");
  EXPECT_EQ(lines[lines.size() - 4], "大都市近郊区間内相互発着なので、以下の経路の乗車券でも乗車できます。");
  EXPECT_EQ(lines[lines.size() - 3], "経由: 東北線,[神田],中央線,[代々木],山手線,[新宿],中央線");
  EXPECT_EQ(lines[lines.size() - 2].rfind("営業キロ: 47.4km  運賃: ", 0), 0u) << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), "上記の経路で運賃を再計算→[k]");
  EXPECT_TRUE(SuburbanState().shortestRouteOffered);

  // The cheapest-route key: the route becomes the shortest one and is
  // calculated again, with nothing more to offer.
  const SuburbanStateData offered = SuburbanState();
  ASSERT_EQ(offered.foundCount, 4);
  ASSERT_TRUE(AdoptShortestRoute());
  EXPECT_EQ(Completion().state, CalcState::Checking);
  const RouteRecord& r = CurrentRoute();
  ASSERT_EQ(r.nov, 4);
  for (std::size_t k = 1; k <= 4; ++k) EXPECT_EQ(r.v[k], offered.found[k]) << k;
  EXPECT_EQ(r.v[5], RouteRow{});
  out = CompleteRoute();
  ASSERT_TRUE(out.reported) << out.message;
  EXPECT_EQ(out.report.find("大都市近郊区間内相互発着"), std::string::npos);
  EXPECT_FALSE(SuburbanState().shortestRouteOffered);
  EXPECT_EQ(Lines(out.report)[2], "  JR線(鉄道)営業キロ:   47.4km");
}

// A result window that asks for one recalculation.
class RecalculatingHooks : public RecordingHooks {
 public:
  void ShowResult() override {
    RecordingHooks::ShowResult();
    ++shown;
    if (shown == 1) {
      Completion().recalculateRequested = true;
    }
  }
  int shown = 0;
};

TEST_F(RealReportTest, ARecalculationRequestedFromTheResultWindowRunsTheCalculationAgain) {
  RecalculatingHooks window;
  SetHooks(&window);
  const CompleteRouteOutcome out =
      Calculate("トウキョウ", "東京", {{"東北線", "田端"}, {"山手線", ""}}, "イケブクロ", "池袋");
  EXPECT_EQ(window.shown, 2);
  EXPECT_TRUE(out.reported);
  EXPECT_FALSE(Completion().recalculateRequested);
  // The second report replaced the first in the window; the outcome
  // holds the second.
  EXPECT_EQ(window.result, out.report);
  EXPECT_EQ(Lines(out.report)[0], "東京 → 池袋");
  SetHooks(&hooks_);
}

TEST_F(RealReportTest, TheShortestRouteItselfOffersNothing) {
  const CompleteRouteOutcome out = Calculate("トウキョウ", "東京", {{"中央線", ""}}, "ハチオウジ", "八王子");
  ASSERT_TRUE(out.reported) << out.message;
  EXPECT_EQ(out.report.find("大都市近郊区間内相互発着"), std::string::npos);
  EXPECT_FALSE(SuburbanState().shortestRouteOffered);
  // Inside one suburban section the ticket is valid for the day; the
  // tariff's note closes the report.
  const std::vector<std::string> lines = Lines(out.report);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "普通片道乗車券の有効期間は 1日です。");
  EXPECT_EQ(lines.back(), TariffNote());
}

TEST_F(RealReportTest, KitaSenjuToAyaseOnOneRowIsSoldAsATokyoMetroTicket) {
  CompleteRouteOutcome out = Calculate("キタセンジュ", "北千住", {{"常磐線", ""}}, "アヤセ", "綾瀬");
  ASSERT_TRUE(out.reported) << out.message;
  EXPECT_EQ(Lines(out.report).back(), "[注] この区間は東京メトロ線として乗車券を発売します。");

  // The same two names on a route of two rows get no note.
  out = Calculate("トウキョウ", "東京", {{"東北線", "田端"}, {"山手線", ""}}, "イケブクロ", "池袋");
  ASSERT_TRUE(out.reported) << out.message;
  RouteRecord& r = CurrentRoute();
  ASSERT_EQ(r.nov, 2);
  r.ssk = "北千住";
  r.dsk = "綾瀬";
  hooks_.result.clear();
  ASSERT_TRUE(ComposeReport().ok);
  EXPECT_EQ(hooks_.result.find("東京メトロ"), std::string::npos);
}

TEST_F(RealReportTest, TheOutputFileOfARealJourney) {
  ASSERT_TRUE(Calculate("トウキョウ", "東京", {{"東海道線", ""}}, "オオサカ", "大阪").reported);
  test::TempDir dir;
  const std::string file = dir.file("tavo_out.txt");
  const WriteResultOutcome w = WriteResultFile(file);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(test::ReadText(file),
            std::string(kResultSeparatorLine) +
                "\r\n[区]東京都区内 → [阪]大阪市内\r\n\r\n経　由：東海道線\r\n\r\n"
                "  JR線(鉄道)営業キロ:  556.4km\r\n\r\n"
                "普通片道運賃　　　　　：大人  8910円  小児  4450円  学割  7120円\r\n"
                "普通往復運賃　　　　　：大人 17820円  小児  8900円  学割 14240円\r\n\r\n"
                "普通片道乗車券の有効期間は 4日です。\r\n");
}

// ---- on small data ------------------------------------------------------------------

class ReportTest : public test::EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    Load(test::EntryNetwork());
    ResetResult(CurrentResult());
  }
  void TearDown() override {
    ResetResult(CurrentResult());
    EntryTest::TearDown();
  }
  static void SetRows(const std::vector<RouteRow>& rows) {
    RouteRecord& r = CurrentRoute();
    r.v = {};
    for (std::size_t i = 0; i < rows.size(); ++i) r.v[i + 1] = rows[i];
    r.nov = static_cast<std::int16_t>(rows.size());
  }
  // A calculated journey as the report reads it.
  static void SetJourney() {
    RouteRecord& r = CurrentRoute();
    r.ssk = "東京";
    r.dsk = "大阪";
    SetRows({{1, 0}});
    r.ek = {5564, 0, 1046, 3413, 1105, 0, 0, 0, 0};
    r.kk = r.ek;
    datamixhoi& d = CurrentResult();
    d.fareLines[1] = "普通片道運賃　　　　　：大人  8910円  小児  4450円  学割  7120円";
    d.fareLineFlags[1] = 1;
    d.validityDays = 4;
  }
  static std::string JourneyBlock() {
    return std::string(kResultSeparatorLine) +
           "\r\n東京 → 大阪\r\n\r\n経　由：本線\r\n\r\n"
           "  JR線(鉄道)営業キロ:  556.4km\r\n  ＪＲ東日本営業キロ:  104.6km\r\n"
           "    ＪＲ東海営業キロ:  341.3km\r\n  ＪＲ西日本営業キロ:  110.5km\r\n\r\n"
           "普通片道運賃　　　　　：大人  8910円  小児  4450円  学割  7120円\r\n\r\n"
           "普通片道乗車券の有効期間は 4日です。\r\n";
  }
};

TEST_F(ReportTest, TheRouteLineNamesAStationOnlyWhereTheLinesMeetMoreThanOnce) {
  struct Case {
    std::vector<RouteRow> rows;
    const char* line;
  };
  const std::vector<Case> cases = {
      {{{1, 12}, {2, 21}, {5, 0}}, "経由: 本線,東線,北線"},       // each pair meets once
      {{{1, 13}, {4, 0}}, "経由: 本線,[南],環線"},                // 本線 and 環線 meet at 中央 and 南
      {{{4, 10}, {1, 12}, {2, 0}}, "経由: 環線,[中央],本線,東線"},
      {{{1, 0}}, "経由: 本線"},
  };
  for (const Case& c : cases) {
    SetRows(c.rows);
    EXPECT_EQ(RouteLine("経由: "), c.line);
  }
}

TEST_F(ReportTest, FareCalculationKilometresOnlyForTheJrCompanies) {
  RouteRecord r;
  r.ek = {1000, 0, 0, 0, 0, 0, 400, 250, 80};
  r.kk = {1100, 0, 0, 0, 0, 0, 440, 300, 90};
  EXPECT_EQ(CompanyKmLine(r, 0), "  JR線(鉄道)営業キロ:  100.0km   運賃計算キロ:  110.0km");
  EXPECT_EQ(CompanyKmLine(r, 6), "    ＪＲ九州営業キロ:   40.0km   運賃計算キロ:   44.0km");
  EXPECT_EQ(CompanyKmLine(r, 7), "    ３セク等営業キロ:   25.0km");
  EXPECT_EQ(CompanyKmLine(r, 8), "  JR東 BRT線営業キロ:    8.0km");
  // Equal figures: only the operating kilometres.
  r.kk[6] = 400;
  EXPECT_EQ(CompanyKmLine(r, 6), "    ＪＲ九州営業キロ:   40.0km");
}

TEST_F(ReportTest, TheOutputFileGrowsByOneBlockPerWriteInUtf8) {
  SetJourney();
  const std::string file = dir_.file("out.txt");
  ASSERT_FALSE(std::filesystem::exists(file));
  WriteResultOutcome w = WriteResultFile(file);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.status, file + "へ計算結果を出力しました。");
  EXPECT_EQ(test::ReadText(file), JourneyBlock());
  ASSERT_TRUE(WriteResultFile(file).ok);
  EXPECT_EQ(test::ReadText(file), JourneyBlock() + JourneyBlock());
  EXPECT_TRUE(hooks_.errors.empty());
}

TEST_F(ReportTest, TheShiftJisFileReadsBackAsTheSameText) {
  SetJourney();
  CurrentSettings().OutputSjis = true;
  const std::string file = dir_.file("out_sjis.txt");
  ASSERT_TRUE(WriteResultFile(file).ok);
  ASSERT_TRUE(WriteResultFile(file).ok);
  const std::string bytes = test::ReadText(file);
  EXPECT_NE(bytes, JourneyBlock() + JourneyBlock());  // not UTF-8
  // The separator line is the same in both encodings; 東 is 0x93 0x8C.
  EXPECT_EQ(bytes.substr(0, kResultSeparatorLine.size() + 2), std::string(kResultSeparatorLine) + "\r\n");
  EXPECT_EQ(bytes.substr(kResultSeparatorLine.size() + 2, 2), "\x93\x8C");
  EXPECT_EQ(SjisToUtf8(bytes), JourneyBlock() + JourneyBlock());
}

TEST_F(ReportTest, ACharacterShiftJisCannotHoldBecomesAQuestionMark) {
  EXPECT_EQ(Utf8ToSjis("東京"), std::optional<std::string>("\x93\x8C\x8B\x9E"));
  // U+1F683 (a railway car) and a stray byte.
  EXPECT_EQ(Utf8ToSjis("A\xF0\x9F\x9A\x83" "B\xFF" "C"), std::optional<std::string>("A?B?C"));
  EXPECT_EQ(Utf8ToSjis(""), std::optional<std::string>(""));

  SetJourney();
  CurrentRoute().dsk = "大阪\xF0\x9F\x9A\x83";
  CurrentSettings().OutputSjis = true;
  const std::string file = dir_.file("replaced.txt");
  ASSERT_TRUE(WriteResultFile(file).ok);
  EXPECT_NE(SjisToUtf8(test::ReadText(file)).find("東京 → 大阪?\r\n"), std::string::npos);
}

TEST_F(ReportTest, AFileThatCannotBeWrittenShowsTheErrorBoxAndNothingElse) {
  SetJourney();
  const std::string target = dir_.file("a_directory");
  std::filesystem::create_directory(target);
  const WriteResultOutcome w = WriteResultFile(target);
  EXPECT_FALSE(w.ok);
  EXPECT_TRUE(w.status.empty());
  ASSERT_EQ(hooks_.errors.size(), 1u);
  EXPECT_EQ(hooks_.errors[0].caption, "計算結果出力エラー");
  EXPECT_EQ(hooks_.errors[0].text, "出力先ファイル \"" + target + "\"へ書き込めませんでした。");

  const std::string missingDir = dir_.file("no/such/dir/out.txt");
  EXPECT_FALSE(WriteResultFile(missingDir).ok);
  EXPECT_EQ(hooks_.errors.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(missingDir));
}

// A write that fails part way (the file may not grow past its size limit
// here) is reported, and the file keeps its earlier results and no part of
// the new one.
TEST_F(ReportTest, AFailedAppendIsReportedAndLeavesTheEarlierResultsWhole) {
  SetJourney();
  const std::string file = dir_.file("out.txt");
  ASSERT_TRUE(WriteResultFile(file).ok);
  const std::string before = test::ReadText(file);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(before.size() + 10), static_cast<rlim_t>(before.size() + 10)};
    setrlimit(RLIMIT_FSIZE, &limit);
    const WriteResultOutcome w = WriteResultFile(file);
    _exit(!w.ok && hooks_.errors.size() == 1 && hooks_.errors[0].caption == "計算結果出力エラー" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was not reported";
  EXPECT_EQ(test::ReadText(file), before);
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(WriteResultFile("/dev/full").ok);
    EXPECT_EQ(hooks_.errors.size(), 1u);
  }
}

}  // namespace
}  // namespace tavo

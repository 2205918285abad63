// Route completion and validation on small networks written by the tests:
// the messages with their cursor cells, the connecting stations and lines
// filled in, the questions asked, the loop rule, the Shinkansen first-row
// rule and the refusal that replaces ending the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "engine/city_zones.h"
#include "engine/records.h"
#include "engine/rule_names.h"
#include "engine/suburban.h"
#include "engine/calc_fare.h"
#include "entry/complete_route.h"
#include "entry/line_entry.h"
#include "entry/station_search.h"
#include "entry_fixture.h"

namespace tavo {
namespace {

using test::EntryDataSet;
using test::EntryNetwork;
using test::EntryNetworkWithUserFiles;

// Records the question text with each list question.
class QuestionHooks : public RecordingHooks {
 public:
  void SetSelectionQuery(std::string_view text) override {
    RecordingHooks::SetSelectionQuery(text);
    pending = std::string(text);
  }
  int SelectFromList(std::string_view title, const std::vector<std::string>& entries, int initial) override {
    prompts.push_back(pending);
    pending.clear();
    return RecordingHooks::SelectFromList(title, entries, initial);
  }
  std::string pending;
  std::vector<std::string> prompts;
};

void AddLine(EntryDataSet& s, int code, const char* name, const char* reading) {
  s.lines.push_back({code, name, reading});
}
void AddStationCode(EntryDataSet& s, int code, const char* name, const char* reading) {
  s.connectingStations.push_back({code, name, reading});
}
// A connecting station on a line, with its station row.
void AddConnection(EntryDataSet& s, int line, int station, int position) {
  s.connections.push_back({line, station, position, 0});
  for (const test::NamedCode& c : s.connectingStations)
    if (c.code == station) s.stations.push_back({line, position, 0, c.name, c.reading});
}
void AddJunction(EntryDataSet& s, int a, int b, int station) {
  s.junctions.push_back({a, b, station});
  s.junctions.push_back({b, a, station});
}

// The fixture network with more lines:
//   7 迂回線   東口12(0) 北口14(150): a loop beside 本線
//   8 孤立線   孤東50(0) 孤西51(100): meets nothing
//   9 甲線     南13(0) 甲駅52(100);  11 丙線 甲駅52(0) 乙駅53(100);
//   10 乙線    東町20(0) 乙駅53(100): 甲線 and 乙線 are joined by 丙線 only
// and the stations 丘 (本線 35.0 km), 孤駅 (孤立線 5.0 km).
EntryDataSet ExtendedNetwork() {
  EntryDataSet s = EntryNetwork();
  AddLine(s, 7, "迂回線", "ウカイセン");
  AddLine(s, 8, "孤立線", "コリツセン");
  AddLine(s, 9, "甲線", "コウセン");
  AddLine(s, 10, "乙線", "オツセン");
  AddLine(s, 11, "丙線", "ヘイセン");
  AddStationCode(s, 50, "孤東", "コトウ");
  AddStationCode(s, 51, "孤西", "コサイ");
  AddStationCode(s, 52, "甲駅", "コウエキ");
  AddStationCode(s, 53, "乙駅", "オツエキ");
  AddConnection(s, 7, 12, 0);
  AddConnection(s, 7, 14, 150);
  AddConnection(s, 8, 50, 0);
  AddConnection(s, 8, 51, 100);
  AddConnection(s, 9, 13, 0);
  AddConnection(s, 9, 52, 100);
  AddConnection(s, 10, 20, 0);
  AddConnection(s, 10, 53, 100);
  AddConnection(s, 11, 52, 0);
  AddConnection(s, 11, 53, 100);
  s.stations.push_back({1, 350, 0, "丘", "オカ"});
  s.stations.push_back({8, 50, 0, "孤駅", "コエキ"});
  AddJunction(s, 1, 7, 12);
  AddJunction(s, 1, 7, 14);
  AddJunction(s, 1, 9, 13);
  AddJunction(s, 9, 11, 52);
  AddJunction(s, 10, 11, 53);
  AddJunction(s, 2, 10, 20);
  return s;
}

class CompleteRouteTest : public test::EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    SetHooks(&hooks);
    ResetSourceLineNames();
    Completion() = {};
    ResetCityZoneState();
    ResetSuburbanState();
    ResetResult(CurrentResult());
  }
  void TearDown() override {
    Completion() = {};
    ResetCityZoneState();
    ResetSuburbanState();
    EntryTest::TearDown();
  }

  // An end station as the station search leaves it: name, lines with
  // positions, its connecting-station code.
  static void SetEnd(StationSide side, const char* name, std::vector<StationLineEntry> lines) {
    RouteRecord& r = CurrentRoute();
    auto& half = r.sdt[static_cast<std::size_t>(side)];
    half = {};
    for (std::size_t i = 0; i < lines.size(); ++i) half[i + 1] = lines[i];
    (side == StationSide::kDeparture ? r.ssk : r.dsk) = name;
    DeriveConnectingStationCode(side);
  }
  static void SetRows(const std::vector<RouteRow>& rows) {
    RouteRecord& r = CurrentRoute();
    r.v = {};
    for (std::size_t i = 0; i < rows.size(); ++i) r.v[i + 1] = rows[i];
    r.nov = static_cast<std::int16_t>(rows.size());
  }
  static std::vector<RouteRow> Rows() {
    const RouteRecord& r = CurrentRoute();
    return std::vector<RouteRow>(r.v.begin() + 1, r.v.begin() + 1 + r.nov);
  }
  // The completion as CompleteRoute runs it up to the validation.
  static CalcState Validate() {
    NormaliseRoute();
    ChooseEndLines();
    AddImpliedEndLines();
    CalcState state = CalcState::Checking;
    ValidateRoute(state);
    return state;
  }

  QuestionHooks hooks;
};

using RowList = std::vector<RouteRow>;

std::string StationName(ConnectingStationCode s) {
  return s >= 0 && s <= kMaxConnectingStation ? ConnectingStationNames()[static_cast<std::size_t>(s)] : "";
}

// ---- refusals: message and cursor cell -------------------------------------------------

struct Refusal {
  const char* what;
  EntryDataSet (*network)();
  const char* from;
  std::vector<StationLineEntry> fromLines;
  RowList rows;
  const char* to;
  std::vector<StationLineEntry> toLines;
  std::string message;
  int cell;
};

// The fixture network without the junction of 本線 with 東線 at 東口 in
// 本線's list (東口 still lies on both lines).
EntryDataSet NetworkWithoutOneJunction() {
  EntryDataSet s = EntryNetwork();
  for (auto it = s.junctions.begin(); it != s.junctions.end(); ++it)
    if (it->line == 1 && it->other == 2 && it->station == 12) {
      s.junctions.erase(it);
      break;
    }
  return s;
}

TEST_F(CompleteRouteTest, EachRefusalShowsItsMessageAndPutsTheCursorOnItsCell) {
  const std::vector<Refusal> cases = {
      {"lines that neither meet nor are joined by one line", ExtendedNetwork, "桜", {{1, 150}},
       {{1, 0}, {8, 0}}, "孤駅", {{8, 50}}, "再考  本線→孤立線  経由線区不足", 1},
      {"a station on both lines that the junction table does not list for them", NetworkWithoutOneJunction,
       "桜", {{1, 150}}, {{1, 12}, {2, 0}}, "新町", {{2, 30}}, "再考  本線→(東口)→東線  接続駅誤り", 2},
      {"a station that is not on the next line", ExtendedNetwork, "桜", {{1, 150}}, {{1, 14}, {2, 0}}, "新町",
       {{2, 30}}, "再考  本線→(北口)→東線  接続駅誤り", 2},
      // 本線→環線→本線 back to 南: 中央 and 南 are both passed by the way
      // back, so 本線 cannot be left at either.
      {"no acceptable connecting station", ExtendedNetwork, "桜", {{1, 150}}, {{1, 0}, {4, 0}, {1, 0}}, "南",
       {{1, 300}, {4, 80}}, "再考　本線→環線　妥当な接続駅なし", 2},
      // Back along 本線 from 北口 over 東口 again.
      {"a route over its own track", ExtendedNetwork, "桜", {{1, 150}}, {{1, 12}, {2, 21}, {5, 14}, {1, 0}},
       "西口", {{1, 100}, {3, 0}}, "再考　経路重複 (本線 付近)", 7},
      {"one row and the same name at both ends", ExtendedNetwork, "青葉", {{1, 50}, {4, 40}}, {{1, 0}}, "青葉",
       {{1, 50}, {4, 40}}, "再考　乗車区間なし; 入場料金は計算しません", 1},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRailwayData();
    Load(c.network());
    ResetRouteRecord(CurrentRoute());
    hooks = {};
    SetEnd(StationSide::kDeparture, c.from, c.fromLines);
    SetEnd(StationSide::kArrival, c.to, c.toLines);
    SetRows(c.rows);
    const CompleteRouteOutcome out = CompleteRoute();
    EXPECT_EQ(out.state, CalcState::Rejected);
    EXPECT_EQ(Completion().state, CalcState::Rejected);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(hooks.message, c.message);
    EXPECT_EQ(out.cursorCell, c.cell);
    EXPECT_EQ(hooks.focusedCell, c.cell);
    EXPECT_EQ(CurrentRoute().cursorCell, c.cell);
    EXPECT_FALSE(out.reported);
    EXPECT_FALSE(hooks.resultShown);
  }
}

TEST_F(CompleteRouteTest, ARouteSetThatCannotBeExpandedIsRefusedWithTheCursorLeftWhereItWas) {
  Load(EntryNetworkWithUserFiles());
  SetEnd(StationSide::kDeparture, "桜", {{1, 150}});
  SetEnd(StationSide::kArrival, "新町", {{2, 30}});
  const LineCode broken = AllocateAliasLineFor(0, "壊れ", 15);  // 中央 -本線- 北浜, 北浜 not on 本線
  ASSERT_NE(broken, 0);
  SetRows({{1, 0}, {static_cast<std::int16_t>(broken), 0}, {2, 0}});
  CurrentRoute().cursorCell = 3;
  const CompleteRouteOutcome out = CompleteRoute();
  EXPECT_EQ(out.state, CalcState::Rejected);
  EXPECT_EQ(out.message, "一部の経路セットが展開できていません。");
  EXPECT_EQ(hooks.focusedCell, 3);
  EXPECT_FALSE(hooks.resultShown);
}

TEST_F(CompleteRouteTest, AMissingStationStopsAtOnceAndAsksForIt) {
  Load(ExtendedNetwork());
  SetRows({{1, 0}});
  CompleteRouteOutcome out = CompleteRoute();
  EXPECT_EQ(out.focus, CompleteFocus::kDepartureField);
  EXPECT_TRUE(hooks.messages.empty());
  SetEnd(StationSide::kDeparture, "桜", {{1, 150}});
  out = CompleteRoute();
  EXPECT_EQ(out.focus, CompleteFocus::kArrivalField);
  EXPECT_EQ(Rows(), (RowList{{1, 0}}));
}

TEST_F(CompleteRouteTest, AnAcceptedRouteTheFareTablesCannotPriceShowsNoResult) {
  // The small network has no fare files: the route is complete and
  // analysed, but the fare cannot be found.
  Load(ExtendedNetwork());
  SetEnd(StationSide::kDeparture, "桜", {{1, 150}});
  SetEnd(StationSide::kArrival, "新町", {{2, 30}});
  SetRows({{1, 0}, {2, 0}});
  testing::internal::CaptureStderr();
  const CompleteRouteOutcome out = CompleteRoute();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.state, CalcState::Rejected);
  EXPECT_EQ(out.message, std::string(kFareDataMessage));
  EXPECT_FALSE(out.reported);
  EXPECT_FALSE(hooks.resultShown);
  EXPECT_EQ(hooks.result, "");
  EXPECT_EQ(out.report, "");
  // The completed rows stay, as the grid shows them.
  EXPECT_EQ(Rows(), (RowList{{1, 12}, {2, 0}}));
}

// ---- completion ----------------------------------------------------------------------

TEST_F(CompleteRouteTest, TwoLinesMeetingOnceGetTheirStationWithoutAQuestion) {
  Load(ExtendedNetwork());
  SetEnd(StationSide::kDeparture, "桜", {{1, 150}});
  SetEnd(StationSide::kArrival, "新町", {{2, 30}});
  SetRows({{1, 0}, {2, 0}});
  EXPECT_EQ(Validate(), CalcState::Accepted);
  EXPECT_EQ(Rows(), (RowList{{1, 12}, {2, 0}}));
  EXPECT_TRUE(hooks.selections.empty());
}

TEST_F(CompleteRouteTest, TheOneLineJoiningTwoLinesIsInsertedWithBothStations) {
  Load(ExtendedNetwork());
  SetEnd(StationSide::kDeparture, "桜", {{1, 150}});
  SetEnd(StationSide::kArrival, "新町", {{2, 30}});
  SetRows({{1, 0}, {9, 0}, {10, 0}, {2, 0}});
  EXPECT_EQ(Validate(), CalcState::Accepted);
  EXPECT_EQ(Rows(), (RowList{{1, 13}, {9, 52}, {11, 53}, {10, 20}, {2, 0}}));
  EXPECT_TRUE(hooks.selections.empty());
}

TEST_F(CompleteRouteTest, SeveralJoiningLinesAreOfferedAndTheChoiceIsInserted) {
  Load(ExtendedNetwork());
  SetEnd(StationSide::kDeparture, "多10", {{6, 10}});
  SetEnd(StationSide::kArrival, "桜", {{1, 150}});
  SetRows({{6, 0}, {1, 0}});
  hooks.answers = {2};
  EXPECT_EQ(Validate(), CalcState::Accepted);
  ASSERT_EQ(hooks.selections.size(), 1u);
  EXPECT_EQ(hooks.selections[0].title, "経由候補");
  EXPECT_EQ(hooks.selections[0].entries, (std::vector<std::string>{"(北町)→東線→(東口)", "(北町)→北線→(北口)"}));
  EXPECT_EQ(hooks.prompts[0], "北支線－(？)→本線  経由を選択");
  EXPECT_EQ(Rows(), (RowList{{6, 21}, {5, 14}, {1, 0}}));
}

TEST_F(CompleteRouteTest, AnOpenChoiceOfStationIsAskedAndACancelTakesTheFirst) {
  Load(ExtendedNetwork());
  SetEnd(StationSide::kDeparture, "桜", {{1, 150}});
  SetEnd(StationSide::kArrival, "中山", {{4, 120}});
  SetRows({{1, 0}, {4, 0}});
  hooks.answers = {0};
  EXPECT_EQ(Validate(), CalcState::Accepted);
  ASSERT_EQ(hooks.selections.size(), 1u);
  EXPECT_EQ(hooks.selections[0].title, "接続駅候補");
  // The junction table lists 中央 before 南; the candidates are offered
  // the other way round.
  EXPECT_EQ(hooks.selections[0].entries, (std::vector<std::string>{"南", "中央"}));
  EXPECT_EQ(hooks.prompts[0], "本線－(？)→環線  接続駅を選択");
  EXPECT_EQ(Rows(), (RowList{{1, 13}, {4, 0}}));
}

TEST_F(CompleteRouteTest, WithoutRowsTheOneLineBothStationsShareBecomesTheRoute) {
  Load(ExtendedNetwork());
  SetEnd(StationSide::kDeparture, "青葉", {{1, 50}, {4, 40}});
  SetEnd(StationSide::kArrival, "北口", {{1, 400}, {5, 0}, {7, 150}});
  SetRows({});
  EXPECT_EQ(Validate(), CalcState::Accepted);
  EXPECT_EQ(Rows(), (RowList{{1, 0}}));
  EXPECT_TRUE(hooks.selections.empty());
  const RouteRecord& r = CurrentRoute();
  EXPECT_EQ(r.ssl, 1);
  EXPECT_EQ(r.ssn, 50);
  EXPECT_EQ(r.dsl, 1);
  EXPECT_EQ(r.dsn, 400);
}

TEST_F(CompleteRouteTest, AnEndLineNotThroughTheStationGetsTheStationsLineThatMeetsIt) {
  Load(ExtendedNetwork());
  // 青葉 lies on 本線 and 環線; only 本線 meets 西線 (at 西口).
  SetEnd(StationSide::kDeparture, "青葉", {{1, 50}, {4, 40}});
  SetEnd(StationSide::kArrival, "港", {{3, 30}});
  SetRows({{3, 0}});
  EXPECT_EQ(Validate(), CalcState::Accepted);
  EXPECT_EQ(Rows(), (RowList{{1, 11}, {3, 0}}));
  EXPECT_TRUE(hooks.selections.empty());
}

TEST_F(CompleteRouteTest, AnUndecidedFirstLineIsAsked) {
  Load(ExtendedNetwork());
  // Neither of 青葉's lines meets 孤立線: the user is asked.
  SetEnd(StationSide::kDeparture, "青葉", {{1, 50}, {4, 40}});
  SetEnd(StationSide::kArrival, "孤駅", {{8, 50}});
  SetRows({{8, 0}});
  hooks.answers = {2};
  Validate();
  ASSERT_FALSE(hooks.selections.empty());
  EXPECT_EQ(hooks.selections[0].title, "最初の路線は");
  EXPECT_EQ(hooks.selections[0].entries, (std::vector<std::string>{"本線", "環線"}));
  EXPECT_EQ(hooks.prompts[0], "");
  EXPECT_EQ(CurrentRoute().v[1].line, 4);
  EXPECT_EQ(CurrentRoute().ssn, 40);
}

TEST_F(CompleteRouteTest, ADepartureAtTheFirstConnectingStationDropsTheFirstRow) {
  Load(ExtendedNetwork());
  // 東口 lies at 20.0 km on 本線 and at 0.0 km on 東線.
  SetEnd(StationSide::kDeparture, "東口", {{1, 200}, {2, 0}, {7, 0}});
  SetEnd(StationSide::kArrival, "新町", {{2, 30}});
  SetRows({{1, 12}, {2, 0}});
  EXPECT_EQ(Validate(), CalcState::Accepted);
  EXPECT_EQ(Rows(), (RowList{{2, 0}}));
  const RouteRecord& r = CurrentRoute();
  EXPECT_EQ(r.ssl, 2);
  EXPECT_EQ(r.ssn, 0);
  // The kilometre positions follow the new first line too.
  EXPECT_EQ(r.ssek, 0);
  EXPECT_EQ(r.sskk, 0);
}

TEST_F(CompleteRouteTest, AnArrivalAtTheLastConnectingStationDropsTheLastRow) {
  Load(ExtendedNetwork());
  SetEnd(StationSide::kDeparture, "新町", {{2, 30}});
  SetEnd(StationSide::kArrival, "東口", {{1, 200}, {2, 0}, {7, 0}});
  SetRows({{2, 12}, {1, 0}});
  EXPECT_EQ(Validate(), CalcState::Accepted);
  EXPECT_EQ(Rows(), (RowList{{2, 0}}));
  const RouteRecord& r = CurrentRoute();
  EXPECT_EQ(r.dsl, 2);
  EXPECT_EQ(r.dsn, 0);
  EXPECT_EQ(r.dsek, 0);
}

TEST_F(CompleteRouteTest, ALoopOffTheLineLeavesItAtTheNearerStationWithoutAQuestion) {
  Load(ExtendedNetwork());
  // 桜 (15.0) → 本線 → 迂回線 → back to 本線 → 丘 (35.0): 迂回線 meets
  // 本線 at 東口 (20.0) and 北口 (40.0), both ahead.
  SetEnd(StationSide::kDeparture, "桜", {{1, 150}});
  SetEnd(StationSide::kArrival, "丘", {{1, 350}});
  SetRows({{1, 0}, {7, 0}, {1, 0}});
  EXPECT_EQ(Validate(), CalcState::Accepted);
  EXPECT_EQ(Rows(), (RowList{{1, 12}, {7, 14}, {1, 0}}));
  EXPECT_TRUE(hooks.selections.empty());
}

TEST_F(CompleteRouteTest, ARowNeverHandledRefusesTheRouteInsteadOfEndingTheProgram) {
  Load(ExtendedNetwork());
  SetRows({{1, 0}, {2, 0}});
  RouteValidation work;  // every row still unhandled
  CalcState state = CalcState::Checking;
  testing::internal::CaptureStderr();
  SettleOpenRows(work, state);
  const std::string diagnostic = testing::internal::GetCapturedStderr();
  EXPECT_EQ(state, CalcState::Rejected);
  EXPECT_EQ(hooks.message, std::string(kUnsettledRowMessage));
  EXPECT_EQ(hooks.focusedCell, 2);
  EXPECT_EQ(diagnostic, "どうして未処理なんでしょうか：1\n");
}

// ---- the Shinkansen first-row rule -----------------------------------------------------

// 1 東海道新幹線: 東京100(0) 新横浜105(25.0) 三島110(100.0) 静岡115(150.0);
//                新川崎 at 5.0
// 2 東海道線:     東京100(0) 三島110(100.0) 富士112(120.0) 静岡115(150.0) 金谷118(170.0)
// 3 身延線:       富士112(0) 甲府120(80.0)
// 4 大井川線:     金谷118(0) 千頭121(60.0)
EntryDataSet ShinkansenNetwork() {
  EntryDataSet s;
  s.lines = {{1, "東海道新幹線", "トウカイドウシンカンセン"},
             {2, "東海道線", "トウカイドウセン"},
             {3, "身延線", "ミノブセン"},
             {4, "大井川線", "オオイガワセン"}};
  s.connectingStations = {{100, "東京", "トウキョウ"}, {105, "新横浜", "シンヨコハマ"}, {110, "三島", "ミシマ"},
                          {112, "富士", "フジ"},       {115, "静岡", "シズオカ"},       {118, "金谷", "カナヤ"},
                          {120, "甲府", "コウフ"},     {121, "千頭", "センズ"}};
  for (auto [line, station, position] : std::vector<std::tuple<int, int, int>>{{1, 100, 0},
                                                                               {1, 105, 250},
                                                                               {1, 110, 1000},
                                                                               {1, 115, 1500},
                                                                               {2, 100, 0},
                                                                               {2, 110, 1000},
                                                                               {2, 112, 1200},
                                                                               {2, 115, 1500},
                                                                               {2, 118, 1700},
                                                                               {3, 112, 0},
                                                                               {3, 120, 800},
                                                                               {4, 118, 0},
                                                                               {4, 121, 600}})
    AddConnection(s, line, station, position);
  s.stations.push_back({1, 50, 0, "新川崎", "シンカワサキ"});
  s.junctions = {{1, 2, 100}, {1, 2, 110}, {1, 2, 115}, {2, 1, 100}, {2, 1, 110}, {2, 1, 115},
                 {2, 3, 112}, {2, 4, 118}, {3, 2, 112}, {4, 2, 118}};
  return s;
}

TEST_F(CompleteRouteTest, FromAShinkansenOnlyStationTheChangeToTheConventionalLineIsOffered) {
  struct Case {
    const char* what;
    const char* from;
    StationLineEntry fromLine;
    RowList rows;
    const char* to;
    StationLineEntry toLine;
    std::vector<std::string> offered;
  };
  const std::vector<Case> cases = {
      // A branch between 三島 and 静岡: the departure's low bracket, then
      // the Shinkansen stations on either side of the branch.
      {"towards a listed branch line", "新川崎", {1, 50}, {{1, 0}, {2, 112}, {3, 0}}, "甲府", {3, 800},
       {"東京", "三島", "静岡"}},
      // Any other line: the Shinkansen stations on either side of the
      // departure.
      {"towards another line", "新川崎", {1, 50}, {{1, 0}, {2, 118}, {4, 0}}, "千頭", {4, 600},
       {"東京", "新横浜"}},
      // From 新横浜 the terminus comes first.
      {"from 新横浜 towards a listed branch line", "新横浜", {1, 250}, {{1, 0}, {2, 112}, {3, 0}}, "甲府",
       {3, 800}, {"東京", "三島", "静岡"}},
      // From 新横浜 towards another line: the stations where the two lines
      // meet on either side of 新横浜.
      {"from 新横浜 towards another line", "新横浜", {1, 250}, {{1, 0}, {2, 118}, {4, 0}}, "千頭", {4, 600},
       {"東京", "三島"}},
  };
  Load(ShinkansenNetwork());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRouteRecord(CurrentRoute());
    hooks = {};
    SetEnd(StationSide::kDeparture, c.from, {c.fromLine});
    SetEnd(StationSide::kArrival, c.to, {c.toLine});
    SetRows(c.rows);
    hooks.answers = {2};
    EXPECT_EQ(Validate(), CalcState::Accepted);
    ASSERT_EQ(hooks.selections.size(), 1u);
    EXPECT_EQ(hooks.selections[0].title, "接続駅選択");
    EXPECT_EQ(hooks.selections[0].entries, c.offered);
    EXPECT_EQ(hooks.prompts[0], std::string(c.from) + "→新幹線→東海道線  接続駅を選択");
    EXPECT_EQ(StationName(CurrentRoute().v[1].station), c.offered[1]);
  }
}

TEST_F(CompleteRouteTest, FromAStationOnTheConventionalLineTheShinkansenRuleDoesNotApply) {
  Load(ShinkansenNetwork());
  // 東京 lies on both lines: the ordinary choice over the two stations
  // left after 東京 itself.
  SetEnd(StationSide::kDeparture, "東京", {{1, 0}, {2, 0}});
  SetEnd(StationSide::kArrival, "甲府", {{3, 800}});
  SetRows({{1, 0}, {2, 112}, {3, 0}});
  hooks.answers = {1};
  EXPECT_EQ(Validate(), CalcState::Accepted);
  ASSERT_EQ(hooks.selections.size(), 1u);
  EXPECT_EQ(hooks.selections[0].title, "接続駅候補");
  EXPECT_EQ(hooks.selections[0].entries, (std::vector<std::string>{"静岡", "三島"}));
}

}  // namespace
}  // namespace tavo

#include <gtest/gtest.h>

#include "app/settings.h"
#include "data/station_master.h"
#include "engine/records.h"
#include "entry/line_entry.h"
#include "entry_fixture.h"

namespace tavo {
namespace {

using test::EntryNetwork;
using test::EntryNetworkWithUserFiles;

void SetRows(const std::vector<RouteRow>& rows) {
  RouteRecord& r = CurrentRoute();
  r.v = {};
  for (std::size_t i = 0; i < rows.size(); ++i) r.v[i + 1] = rows[i];
  r.nov = static_cast<std::int16_t>(rows.size());
}

std::vector<RouteRow> Rows() {
  const RouteRecord& r = CurrentRoute();
  return std::vector<RouteRow>(r.v.begin() + 1, r.v.begin() + 1 + r.nov);
}

using LineEntryTest = test::EntryTest;

TEST_F(LineEntryTest, StripColourMarker) {
  EXPECT_EQ(StripColourMarker("\\6北セット"), "北セット");
  EXPECT_EQ(StripColourMarker("\\1x"), "x");
  EXPECT_EQ(StripColourMarker("\\1"), "\\1");  // shorter than 3 bytes
  EXPECT_EQ(StripColourMarker("本線"), "本線");
}

TEST_F(LineEntryTest, UniqueReadingIsTakenWithoutAQuestion) {
  Load(EntryNetwork());
  EXPECT_EQ(FindRouteCode(1, kLineColumn, "honsen"), 1);
  EXPECT_EQ(FindRouteCode(1, kLineColumn, "かん"), 4);
  EXPECT_EQ(FindRouteCode(1, kStationColumn, "minami"), 13);
  EXPECT_TRUE(hooks_.selections.empty());
  EXPECT_EQ(FindRouteCode(1, kLineColumn, "ヲ"), 0);
  EXPECT_EQ(FindRouteCode(1, kLineColumn, "q"), -1);  // normalises to empty
  EXPECT_EQ(FindRouteCodeCandidates(kLineColumn, "kita"), (std::vector<int>{6, 5}));
  EXPECT_EQ(LinesNamed("北支線"), std::vector<LineCode>{6});
  EXPECT_EQ(ConnectingStationsNamed("北町"), std::vector<ConnectingStationCode>{21});
}

// "キタ" reads both 北支線 (6) and 北線 (5); "ヒガシ" reads 東口 (12) and
// 東町 (20); "チュウ" reads 中央 (10) and 中山 (15).
TEST_F(LineEntryTest, NarrowingByTheJunctionTable) {
  Load(EntryNetwork());
  struct Case {
    int limit;
    std::vector<RouteRow> rows;
    int row, column;
    const char* text;
    int expected;
    std::vector<std::string> listed;  // empty: no question
  };
  const Case cases[] = {
      // Only 北線 meets 本線.
      {1, {{1, 0}}, 2, kLineColumn, "キタ", 5, {}},
      {2, {{1, 0}}, 2, kLineColumn, "キタ", 5, {}},
      {0, {{1, 0}}, 2, kLineColumn, "キタ", 6, {"北支線", "北線"}},
      // Row 1: no narrowing whatever the setting.
      {1, {}, 1, kLineColumn, "キタ", 6, {"北支線", "北線"}},
      // Both meet 東線; none meets 西線: all are listed.
      {1, {{2, 0}}, 2, kLineColumn, "キタ", 6, {"北支線", "北線"}},
      {1, {{3, 0}}, 2, kLineColumn, "キタ", 6, {"北支線", "北線"}},
      // A previous row that is not a real line gives no narrowing.
      {1, {{0, 0}}, 2, kLineColumn, "キタ", 6, {"北支線", "北線"}},
      // Station cells: every junction of the line, or those with the next line.
      {1, {{1, 0}}, 1, kStationColumn, "ヒガシ", 12, {}},
      {1, {{1, 0}, {4, 0}}, 1, kStationColumn, "チュウ", 10, {}},
      {1, {{4, 0}}, 1, kStationColumn, "チュウ", 10, {}},
      {0, {{1, 0}, {4, 0}}, 1, kStationColumn, "チュウ", 10, {"中央", "中山"}},
      {1, {{2, 0}, {6, 0}}, 1, kStationColumn, "チュウ", 10, {"中央", "中山"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " limit " + std::to_string(c.limit) + " row " + std::to_string(c.row));
    CurrentSettings().LimitViaInput = static_cast<std::uint8_t>(c.limit);
    SetRows(c.rows);
    hooks_.selections.clear();
    EXPECT_EQ(FindRouteCode(c.row, c.column, c.text), c.expected);
    if (c.listed.empty()) {
      EXPECT_TRUE(hooks_.selections.empty());
    } else {
      ASSERT_EQ(hooks_.selections.size(), 1u);
      EXPECT_EQ(hooks_.selections[0].title, c.column == kLineColumn ? "路線候補" : "接続駅候補");
      EXPECT_EQ(hooks_.selections[0].entries, c.listed);
    }
  }
}

TEST_F(LineEntryTest, CancelledListTakesTheFirstEntryAndAnswerIsUsed) {
  Load(EntryNetwork());
  hooks_.answers = {0, 2};
  EXPECT_EQ(FindRouteCode(1, kLineColumn, "kita"), 6);
  EXPECT_EQ(FindRouteCode(1, kLineColumn, "kita"), 5);
}

TEST_F(LineEntryTest, LineAliasesAndRouteSets) {
  Load(EntryNetworkWithUserFiles());
  // Two alias rows with one name and one entry are offered once.
  const int alias = FindRouteCode(1, kLineColumn, "ホンベツ");
  EXPECT_EQ(alias, kFirstAliasLine);
  EXPECT_TRUE(hooks_.selections.empty());
  EXPECT_EQ(LineNames()[kFirstAliasLine], "\\6本線別名");
  EXPECT_EQ(LineDisplayName(alias), "本線別名");
  EXPECT_EQ(RouteSetStart(alias), 1);
  EXPECT_EQ(AliasLineCount(), 1);

  // After 本線: 北線 meets it, the route set is kept by LimitViaInput 1.
  SetRows({{1, 0}});
  hooks_.answers = {1};
  const int set = FindRouteCode(2, kLineColumn, "キタ");
  ASSERT_EQ(hooks_.selections.size(), 1u);
  EXPECT_EQ(hooks_.selections[0].entries, (std::vector<std::string>{"\\2北セット", "北線"}));
  EXPECT_TRUE(IsAliasLine(set));
  EXPECT_EQ(RouteSetStart(set), 9);
  EXPECT_EQ(AliasLineCount(), 2);

  // Choosing the real line frees the alias code at once.
  hooks_.answers = {2};
  EXPECT_EQ(FindRouteCode(2, kLineColumn, "キタ"), 5);
  EXPECT_EQ(AliasLineCount(), 2);

  // LimitViaInput 2: aliases only when no real line passes.
  CurrentSettings().LimitViaInput = 2;
  hooks_.selections.clear();
  EXPECT_EQ(FindRouteCode(2, kLineColumn, "キタ"), 5);
  EXPECT_TRUE(hooks_.selections.empty());
  EXPECT_EQ(AliasLineCount(), 2);
  SetRows({{3, 0}});
  EXPECT_TRUE(IsAliasLine(FindRouteCode(2, kLineColumn, "キタ")));
  EXPECT_EQ(hooks_.selections.back().entries, (std::vector<std::string>{"\\2北セット", "北支線", "北線"}));
}

TEST_F(LineEntryTest, NoStationAliasesMakesEveryRowALineAlias) {
  test::EntryDataSet set = EntryNetworkWithUserFiles();
  set.stationAliases.clear();  // header N = 0
  Load(set);
  EXPECT_TRUE(IsAliasLine(FindRouteCode(1, kLineColumn, "ホンベツ")));
  EXPECT_EQ(FindRouteCode(1, kStationColumn, "ハーバー"), 0);
}

TEST_F(LineEntryTest, UnusableRouteSetsAreRejectedWithAMessage) {
  Load(EntryNetworkWithUserFiles());
  EXPECT_EQ(FindRouteCode(1, kLineColumn, "コワレ"), 0);  // 北浜 is not on 本線
  EXPECT_EQ(hooks_.message, "再考　経路セット 壊れ に使えない路線・接続駅があります");
  EXPECT_EQ(FindRouteCode(1, kLineColumn, "シュウタンナシ"), 0);
  EXPECT_NE(hooks_.message.find("終端"), std::string::npos) << hooks_.message;
  EXPECT_EQ(AliasLineCount(), 0);
}

TEST_F(LineEntryTest, AliasCodeShortageAndCompaction) {
  Load(EntryNetworkWithUserFiles());
  // 30 different codes held by route rows: none can be freed.
  std::vector<RouteRow> rows;
  for (int i = 0; i < kAliasLineCodes; ++i) {
    const LineCode c = AllocateAliasLineFor(0, "別" + std::to_string(i), 100 + i);
    ASSERT_NE(c, 0);
    rows.push_back({static_cast<std::int16_t>(c), 0});
  }
  SetRows(rows);
  hooks_.answers = {1};
  EXPECT_EQ(FindRouteCode(31, kLineColumn, "キタ"), 6);  // the real lines are still offered
  EXPECT_EQ(hooks_.messages.back(), "路線名エイリアス・経路セット用の領域が不足しています。");
  EXPECT_EQ(hooks_.selections.back().entries, (std::vector<std::string>{"北支線", "北線"}));
  EXPECT_EQ(AllocateAliasLine(), 0);

  // Only two rows hold codes, and those two stand for the same entry:
  // the search first frees the rest and merges the two.
  RouteRecord& r = CurrentRoute();
  for (int k = 3; k <= kAliasLineCodes; ++k) r.v[static_cast<std::size_t>(k)] = {};
  const LineCode twin = AllocateAliasLineFor(0, "別0", 100);
  ASSERT_EQ(twin, 0);  // still full
  ReleaseAliasLine(kLastAliasLine);
  const LineCode copy = AllocateAliasLineFor(0, "別0", 100);
  r.v[2].line = static_cast<std::int16_t>(copy);
  r.nov = 2;
  EXPECT_EQ(FindRouteCode(3, kLineColumn, "ホンベツ"), kFirstAliasLine + 1);
  EXPECT_EQ(r.v[1].line, kFirstAliasLine);
  EXPECT_EQ(r.v[2].line, kFirstAliasLine);  // the copy gives way to the first code
  EXPECT_EQ(AliasLineCount(), 2);
  EXPECT_TRUE(AliasLineInUse(kFirstAliasLine + 1));
}

TEST_F(LineEntryTest, ResolvingTypedCells) {
  Load(EntryNetwork());
  struct Case {
    std::vector<RouteRow> rows;
    int column;
    const char* text;
    int result;
    RouteRow row1;  // row 1 afterwards
    const char* message;
  };
  const Case cases[] = {
      {{{0, 0}}, kLineColumn, "2", 2, {2, 0}, ""},
      {{{0, 0}}, kLineColumn, "12", 0, {0, 0}, "再考　路線番号 12 は登録されていません"},
      // 220 is no line number: searched as a reading, nothing found.
      {{{3, 0}}, kLineColumn, "220", 0, {3, 0}, ""},
      {{{3, 0}}, kLineColumn, "0", 0, {3, 0}, ""},
      {{{2, 0}}, kStationColumn, "21", 21, {2, 21}, ""},
      {{{0, 0}}, kStationColumn, "30", 30, {0, 30}, ""},
      {{{2, 0}}, kStationColumn, "30", 0, {2, 0}, "再考　西町 は 東線 の接続駅ではありません"},
      {{{2, 12}}, kStationColumn, "nishimachi", 0, {2, 12}, "再考　西町 は 東線 の接続駅ではありません"},
      {{{2, 0}}, kStationColumn, "16", 0, {2, 0}, "再考　接続駅番号 16 は登録されていません"},
      {{{2, 0}}, kStationColumn, "kitamachi", 21, {2, 21}, ""},
      {{{2, -3}}, kStationColumn, "", -1, {2, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetRows(c.rows);
    hooks_.message.clear();
    EXPECT_EQ(ResolveRouteCell(1, c.column, c.text), c.result);
    EXPECT_EQ(CurrentRoute().v[1], c.row1);
    EXPECT_EQ(hooks_.message, c.message);
  }
}

TEST_F(LineEntryTest, NormaliseRoute) {
  SetRows({{1, 11}, {0, 0}, {1, 12}, {2, 0}});
  NormaliseRoute();
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{1, 12}, {2, 0}}));
  // Rows beyond the last line are dropped from the count.
  SetRows({{3, 11}, {1, 0}});
  CurrentRoute().nov = 5;
  NormaliseRoute();
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{3, 11}, {1, 0}}));
  EXPECT_EQ(CurrentRoute().v[0], RouteRow{});
}

TEST_F(LineEntryTest, ReverseRoute) {
  RouteRecord& r = CurrentRoute();
  SetRows({{3, 11}, {1, 12}, {2, 0}});
  r.ssk = "西浜";
  r.ssKana = "ニシハマ";
  r.dsk = "北町";
  r.dsKana = "キタマチ";
  r.ssl = 3;
  r.dsl = 2;
  r.ssn = 120;
  r.dsn = 100;
  r.ssek = 120;
  r.sskk = 121;
  r.dsek = 100;
  r.dskk = 101;
  r.sscs = 31;
  r.dscs = 21;
  r.sdt[0][1] = {3, 120};
  r.sdt[1][1] = {2, 100};
  r.sdt[1][2] = {5, 90};
  ReverseRoute();
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{2, 12}, {1, 11}, {3, 0}}));
  EXPECT_EQ(r.ssk, "北町");
  EXPECT_EQ(r.dsKana, "ニシハマ");
  EXPECT_EQ(r.ssl, 2);
  EXPECT_EQ(r.dsn, 120);
  EXPECT_EQ(r.ssek, 100);
  EXPECT_EQ(r.dskk, 121);
  EXPECT_EQ(r.sdt[0][2], (StationLineEntry{5, 90}));
  EXPECT_EQ(r.sdt[1][1], (StationLineEntry{3, 120}));
  EXPECT_EQ(r.sscs, 31);  // derived again from the names later
  // Two rows; one row.
  SetRows({{1, 11}, {3, 0}});
  ReverseRoute();
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{3, 11}, {1, 0}}));
  SetRows({{1, 0}});
  ReverseRoute();
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{1, 0}}));
}

}  // namespace
}  // namespace tavo

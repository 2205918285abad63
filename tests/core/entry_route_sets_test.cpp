#include <gtest/gtest.h>

#include "data/station_master.h"
#include "engine/records.h"
#include "entry/line_entry.h"
#include "entry/route_sets.h"
#include "entry/station_search.h"
#include "entry_fixture.h"

namespace tavo {
namespace {

using test::EntryNetworkWithUserFiles;

// Alias rows of the fixture: name, colour, first word.
struct AliasRow {
  const char* name;
  int colour;
  int start;
};
constexpr AliasRow kLineOne{"本線別名", 6, 1};
constexpr AliasRow kHonto{"本東セット", 1, 3};      // 中央 -1- 東口 -2- 北町
constexpr AliasRow kKita{"北セット", 2, 9};         // 北口 -5- 北町 -6- 北浜
constexpr AliasRow kBroken{"壊れ", 0, 15};
constexpr AliasRow kThrough{"本線通し", 3, 19};     // 中央 -1- 北口
constexpr AliasRow kEndless{"終端なし", 0, 23};

class RouteSetTest : public test::EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    Load(EntryNetworkWithUserFiles());
  }
  static std::int16_t Code(const AliasRow& a) {
    return static_cast<std::int16_t>(AllocateAliasLineFor(a.colour, a.name, a.start));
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
  // An end station at the given lines (name and code as a search sets them).
  static void SetEnd(StationSide side, const char* name, std::vector<StationLineEntry> lines) {
    RouteRecord& r = CurrentRoute();
    auto& half = r.sdt[static_cast<std::size_t>(side)];
    half = {};
    for (std::size_t i = 0; i < lines.size(); ++i) half[i + 1] = lines[i];
    (side == StationSide::kDeparture ? r.ssk : r.dsk) = name;
    DeriveConnectingStationCode(side);
  }
};

TEST_F(RouteSetTest, TraceListsEveryConnectingStationInTravelOrder) {
  const std::vector<RouteSetPair> forward = {{10, 1}, {12, 2}, {21, 0}};
  EXPECT_EQ(TraceRouteSet(forward),
            (std::vector<TracePoint>{{0, 10}, {1, 11}, {1, 12}, {2, 20}, {2, 21}}));
  const std::vector<RouteSetPair> backward = {{14, 1}, {11, 3}, {31, 0}};
  EXPECT_EQ(TraceRouteSet(backward),
            (std::vector<TracePoint>{{0, 14}, {1, 13}, {1, 12}, {1, 11}, {3, 30}, {3, 31}}));
}

TEST_F(RouteSetTest, LineAliasBecomesItsLine) {
  const std::int16_t c = Code(kLineOne);
  SetRows({{3, 11}, {c, 0}});
  EXPECT_TRUE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{3, 11}, {1, 0}}));
  EXPECT_EQ(RouteSetLength(c), 1);
  EXPECT_TRUE(hooks_.selections.empty());
}

// 西浜 (西線) to 北浜 (北支線) through the set 中央-本線-東口-東線-北町, typed
// between the two real lines: entered at 西口, left at 北町.
TEST_F(RouteSetTest, SetBetweenTwoRealLinesInBothDirections) {
  const std::int16_t c = Code(kHonto);
  SetEnd(StationSide::kDeparture, "西浜", {{3, 120}});
  SetEnd(StationSide::kArrival, "北浜", {{6, 70}});
  SetRows({{3, 0}, {c, 0}, {6, 0}});
  EXPECT_TRUE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{3, 11}, {1, 12}, {2, 21}, {6, 0}}));
  EXPECT_TRUE(hooks_.selections.empty());
  EXPECT_EQ(RouteSetLength(c), 3);

  // Against the set's own direction: the rows come in reverse order.
  SetEnd(StationSide::kDeparture, "北浜", {{6, 70}});
  SetEnd(StationSide::kArrival, "西浜", {{3, 120}});
  SetRows({{6, 0}, {c, 0}, {3, 0}});
  EXPECT_TRUE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{6, 21}, {2, 12}, {1, 11}, {3, 0}}));
  EXPECT_EQ(CurrentRoute().v[0], RouteRow{});
}

TEST_F(RouteSetTest, SetEnteredAndLeftAtOneStationIsRemoved) {
  const std::int16_t c = Code(kHonto);
  SetEnd(StationSide::kDeparture, "西浜", {{3, 120}});
  SetEnd(StationSide::kArrival, "北口", {{1, 400}, {5, 0}});
  SetRows({{3, 11}, {c, 11}, {1, 0}});
  EXPECT_TRUE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{3, 11}, {1, 0}}));
}

// The departure 桜 lies on 本線 between 西口 (11) and 東口 (12), inside the
// set: the set starts at the lower bracket station, and row 0 stays empty.
TEST_F(RouteSetTest, FirstRowStartsAtTheDepartureSection) {
  const std::int16_t c = Code(kHonto);
  SetEnd(StationSide::kDeparture, "桜", {{1, 150}});
  SetEnd(StationSide::kArrival, "北浜", {{6, 70}});
  SetRows({{c, 0}, {6, 0}});
  EXPECT_TRUE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{1, 12}, {2, 21}, {6, 0}}));
  EXPECT_EQ(CurrentRoute().v[0], RouteRow{});
}

// A first-row set without an entry of its own: the departure's lines that
// reach the set are offered.
TEST_F(RouteSetTest, DepartureLinesOfferTheWayIntoTheSet) {
  const std::int16_t c = Code(kKita);
  SetEnd(StationSide::kDeparture, "南", {{1, 300}, {4, 80}});  // connecting station 13, not in the set
  SetEnd(StationSide::kArrival, "北浜", {{6, 70}});
  SetRows({{c, 0}});
  EXPECT_TRUE(ExpandRouteSets());
  // 本線 reaches the set at 北口 (14): inserted as the row before the set.
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{1, 14}, {5, 21}, {6, 0}}));
}

// A last-row set: the arrival's lines that reach the set are offered, and
// the chosen one becomes the last row, entered where the set is left.
TEST_F(RouteSetTest, ArrivalLinesOfferTheWayOutOfTheSet) {
  const std::int16_t c = Code(kHonto);
  SetEnd(StationSide::kDeparture, "西浜", {{3, 120}});
  SetEnd(StationSide::kArrival, "南", {{1, 300}, {4, 80}});  // connecting station 13
  struct Case {
    int answer;
    std::vector<RouteRow> rows;
  };
  const Case cases[] = {
      {1, {{3, 11}, {1, 0}}},           // along 本線 from 東口 on
      {2, {{3, 11}, {1, 10}, {4, 0}}},  // back to 中央, then 環線
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    hooks_.selections.clear();
    hooks_.answers = {k.answer};
    SetRows({{3, 0}, {c, 0}});
    EXPECT_TRUE(ExpandRouteSets());
    ASSERT_EQ(hooks_.selections.size(), 1u);
    EXPECT_EQ(hooks_.selections[0].title, "接続駅選択");
    EXPECT_EQ(hooks_.query, "本東セットからの出口は");
    EXPECT_EQ(hooks_.selections[0].entries, (std::vector<std::string>{"東口から本線経由で", "中央から環線経由で"}));
    EXPECT_EQ(Rows(), k.rows);
  }
}

TEST_F(RouteSetTest, TwoSetsInARowMeetAtTheirCommonStation) {
  const std::int16_t a = Code(kHonto);
  const std::int16_t b = Code(kKita);
  SetEnd(StationSide::kDeparture, "中央", {{1, 0}, {4, 0}});
  SetEnd(StationSide::kArrival, "北浜", {{6, 70}});
  SetRows({{a, 0}, {b, 0}});
  EXPECT_TRUE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{1, 12}, {2, 21}, {6, 0}}));
  EXPECT_TRUE(hooks_.selections.empty());
}

// 本東セット and 本線通し share 中央-西口-東口: where the first is left is
// asked among the stations that are not inside the shared stretch.
TEST_F(RouteSetTest, TwoSetsWithSeveralCommonStationsAsk) {
  const std::int16_t a = Code(kHonto);
  const std::int16_t b = Code(kThrough);
  SetEnd(StationSide::kDeparture, "西浜", {{3, 120}});
  SetEnd(StationSide::kArrival, "北町", {{5, 90}, {2, 100}, {6, 0}});
  SetRows({{3, 0}, {a, 0}, {b, 0}, {5, 0}});
  hooks_.answers = {2};
  EXPECT_TRUE(ExpandRouteSets());
  ASSERT_FALSE(hooks_.selections.empty());
  EXPECT_EQ(hooks_.selections[0].title, "接続駅選択");
  EXPECT_EQ(hooks_.selections[0].entries, (std::vector<std::string>{"西口", "東口"}));
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{3, 11}, {1, 14}, {5, 0}}));
}

TEST_F(RouteSetTest, ChoiceOfSectionOnThePreviousLine) {
  // The previous line 本線 carries the set's first section 中央-東口: the
  // set is entered at the section's start without a question, and the two
  // rows on 本線 merge into one.
  const std::int16_t c = Code(kHonto);
  SetEnd(StationSide::kDeparture, "北口", {{1, 400}, {5, 0}});
  SetEnd(StationSide::kArrival, "北浜", {{6, 70}});
  SetRows({{1, 0}, {c, 0}, {6, 0}});
  EXPECT_TRUE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{1, 12}, {2, 21}, {6, 0}}));
}

TEST_F(RouteSetTest, UnusableSetsFailWithAMessage) {
  for (const AliasRow& a : {kBroken, kEndless}) {
    SCOPED_TRACE(a.name);
    hooks_.message.clear();
    const std::int16_t c = Code(a);
    SetRows({{1, 0}, {c, 0}});
    EXPECT_FALSE(ExpandRouteSets());
    EXPECT_EQ(Rows()[1].line, c);  // the row keeps its alias code
    EXPECT_NE(hooks_.message, "");
  }
  // A code that is no longer in use cannot be expanded either.
  const std::int16_t c = Code(kLineOne);
  ReleaseAliasLine(c);
  SetRows({{c, 0}});
  EXPECT_FALSE(ExpandRouteSets());
}

// Entry known (北線 reaches the set's first station 北口), exit unknown (西線
// does not touch the set): the expansion fails and the entry is prepared as
// a row of the line that reaches it.
TEST_F(RouteSetTest, FailedExpansionPreparesTheKnownEnd) {
  const std::int16_t c = Code(kKita);
  SetRows({{5, 0}, {c, 0}, {3, 0}});
  EXPECT_FALSE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{5, 14}, {c, 0}, {3, 0}}));
}

TEST_F(RouteSetTest, EveryAliasRowIsTriedAfterAFailure) {
  const std::int16_t broken = Code(kBroken);
  const std::int16_t alias = Code(kLineOne);
  SetRows({{broken, 0}, {3, 11}, {alias, 0}});
  EXPECT_FALSE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{broken, 0}, {3, 11}, {1, 0}}));
}

TEST_F(RouteSetTest, CleanUpMergesRepeatedLinesAndEmptyRows) {
  SetRows({{1, 11}, {1, 12}, {2, 21}, {5, 21}, {6, 40}});
  EXPECT_TRUE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{1, 12}, {2, 21}, {6, 0}}));
  // An empty route is left alone (row 0 is never touched).
  SetRows({{0, 0}});
  EXPECT_TRUE(ExpandRouteSets());
  EXPECT_EQ(Rows(), (std::vector<RouteRow>{{0, 0}}));
}

}  // namespace
}  // namespace tavo

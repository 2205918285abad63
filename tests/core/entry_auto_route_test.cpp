// The automatic route on the compiled data set: the shortest route by
// operating kilometres and the cheapest by fare between two stations,
// with and without Shinkansen, through a via station, and the answers
// when no route can be sold.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/hooks.h"
#include "engine/analyse.h"
#include "engine/calc_fare.h"
#include "engine_route_by_name.h"
#include "entry/auto_route.h"
#include "entry/complete_route.h"
#include "entry/line_entry.h"

namespace tavo {
namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

class AutoRouteTest : public test::RealDataTest {
 protected:
  void SetUp() override {
    test::RealDataTest::SetUp();
    SetHooks(&hooks_);
  }
  void TearDown() override { SetHooks(nullptr); }

  // The first station of the master named `name`, as the station search
  // commits it.
  static StationMasterRecord StationNamed(std::string_view name) {
    for (int row = kFirstStationRow; row < MasterRowCount(MasterSource::kStationMaster); ++row) {
      StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
      if (rec.name == name) return rec;
    }
    ADD_FAILURE() << "no station " << name;
    return {};
  }
  static bool Choose(StationSide side, std::string_view name) {
    return test::ChooseStationByName(side, name, StationNamed(name).lineCode);
  }
  // The lines and positions of a station, for a via station.
  static std::vector<StationKey> KeysOf(std::string_view name) {
    std::vector<StationKey> keys;
    for (int row = kFirstStationRow; row < MasterRowCount(MasterSource::kStationMaster); ++row) {
      const StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
      if (rec.name == name) keys.push_back({rec.lineCode, rec.number});
    }
    EXPECT_FALSE(keys.empty()) << "no station " << name;
    return keys;
  }
  static AutoRouteResult Search(std::string_view from, std::string_view to, AutoRouteOptions options = {}) {
    ResetRouteRecord(CurrentRoute());
    if (!Choose(StationSide::kDeparture, from) || !Choose(StationSide::kArrival, to)) return {};
    return FindAutoRoute(options);
  }
  static std::vector<std::string> Lines(const AutoRouteCandidate& c) {
    std::vector<std::string> names;
    for (const RouteRow& r : c.rows) names.push_back(LineDisplayName(r.line));
    return names;
  }
  static std::string Text(const AutoRouteCandidate& c) {
    std::string t;
    for (const RouteRow& r : c.rows) {
      t += LineDisplayName(r.line);
      if (r.station > 0) t += "(" + ConnectingStationNames()[At(r.station)] + ")";
      t += " ";
    }
    return t;
  }
  static bool Rides(const AutoRouteCandidate& c, std::string_view line) {
    for (const std::string& l : Lines(c))
      if (l == line) return true;
    return false;
  }
  static bool RidesShinkansen(const AutoRouteCandidate& c) {
    for (const RouteRow& r : c.rows)
      if (ClassOfLine(r.line) == kLineClassShinkansen) return true;
    return false;
  }
  // The rows the search left in the current route go through the
  // calculation command like rows typed by hand.
  static CompleteRouteOutcome Calculate() { return CompleteRoute(); }

  RecordingHooks hooks_;
};

TEST_F(AutoRouteTest, ShortestRoutesOfTheNetwork) {
  {
    // By operating kilometres the way by 関西線 and 片町線 (541.9 km) is
    // shorter than the 東海道線 (556.4 km) between 名古屋 and 大阪.
    SCOPED_TRACE("東京 → 大阪");
    const AutoRouteResult r = Search("東京", "大阪");
    ASSERT_TRUE(r.found) << r.message;
    EXPECT_EQ(Lines(r.route), (std::vector<std::string>{"東海道線", "関西線", "片町線", "大阪環状線"}))
        << Text(r.route);
    EXPECT_EQ(r.route.operatingKm, 5419);
    // The rows left in the route are completed and priced as typed rows.
    const CompleteRouteOutcome done = Calculate();
    EXPECT_TRUE(done.reported) << done.message;
    EXPECT_EQ(CurrentRoute().ek[0], 5419);
  }
  {
    SCOPED_TRACE("札幌 → 釧路: 根室線 富良野–新得 is closed, so by 石勝線");
    const AutoRouteResult r = Search("札幌", "釧路");
    ASSERT_TRUE(r.found) << r.message;
    EXPECT_EQ(Lines(r.route), (std::vector<std::string>{"函館線", "千歳線", "石勝線", "根室線(新得-根室)"}))
        << Text(r.route);
    EXPECT_EQ(r.route.operatingKm, 3485);
  }
}

TEST_F(AutoRouteTest, ShinkansenAllowedOrAvoided) {
  // The Shinkansen is measured by the kilometres of the line beside it, so
  // both routes are equally long; allowed, it is taken where it saves a
  // change of line (広島 → 博多, one row instead of several).
  const AutoRouteResult with = Search("東京", "博多");
  ASSERT_TRUE(with.found) << with.message;
  EXPECT_TRUE(Rides(with.route, "東海道・山陽新幹線")) << Text(with.route);
  EXPECT_EQ(with.route.searchKm, 11572);

  AutoRouteOptions no;
  no.shinkansen = false;
  const AutoRouteResult without = Search("東京", "博多", no);
  ASSERT_TRUE(without.found) << without.message;
  EXPECT_FALSE(RidesShinkansen(without.route)) << Text(without.route);
  EXPECT_TRUE(Rides(without.route, "岩徳線")) << Text(without.route);
  EXPECT_TRUE(Rides(without.route, "鹿児島線")) << Text(without.route);
  EXPECT_EQ(without.route.searchKm, 11572);
  EXPECT_GT(without.route.rows.size(), with.route.rows.size());
  const CompleteRouteOutcome done = Calculate();
  EXPECT_TRUE(done.reported) << done.message;
}

TEST_F(AutoRouteTest, CheapestDiffersFromShortest) {
  // 姫路 → 岡山: by 赤穂線 (a 地方交通線, fare-calculation km = 1.1 x
  // operating km) the route is 3.2 km shorter but its fare-calculation
  // kilometres are more: 山陽線 88.6 km, 1,520 yen (the published fare);
  // 山陽線–赤穂線–山陽線 85.4 km, 91-100 km band, 1,690 yen.
  AutoRouteOptions cheapest;
  cheapest.goal = AutoRouteGoal::kCheapest;
  const AutoRouteResult r = Search("姫路", "岡山", cheapest);
  ASSERT_TRUE(r.found) << r.message;
  ASSERT_TRUE(r.shortest.has_value());
  EXPECT_EQ(Lines(r.route), std::vector<std::string>{"山陽線"}) << Text(r.route);
  EXPECT_EQ(Lines(*r.shortest), (std::vector<std::string>{"山陽線", "赤穂線", "山陽線"})) << Text(*r.shortest);
  EXPECT_EQ(r.route.operatingKm, 886);
  EXPECT_EQ(r.shortest->operatingKm, 854);
  EXPECT_EQ(r.route.fare, 1520);
  EXPECT_EQ(r.shortest->fare, 1690);
  // The fare of the route proposed is the fare the calculation gives it.
  const CompleteRouteOutcome done = Calculate();
  ASSERT_TRUE(done.reported) << done.message;
  EXPECT_EQ(CurrentResult().fareTable[1][1], 1520);

  // Asked for the shortest, the 赤穂線 is proposed.
  const AutoRouteResult shortest = Search("姫路", "岡山");
  ASSERT_TRUE(shortest.found) << shortest.message;
  EXPECT_EQ(shortest.route.rows, r.shortest->rows);
}

TEST_F(AutoRouteTest, ViaStation) {
  // Through 彦根 the shortest way to 大阪 stays on the 東海道線.
  AutoRouteOptions hikone;
  hikone.via = KeysOf("彦根");
  const AutoRouteResult r = Search("東京", "大阪", hikone);
  ASSERT_TRUE(r.found) << r.message;
  EXPECT_EQ(Lines(r.route), std::vector<std::string>{"東海道線"}) << Text(r.route);
  EXPECT_EQ(r.route.operatingKm, 5564);

  // Through 甲府: the 中央線, and no station passed twice.
  AutoRouteOptions kofu;
  kofu.via = KeysOf("甲府");
  const AutoRouteResult k = Search("東京", "大阪", kofu);
  ASSERT_TRUE(k.found) << k.message;
  EXPECT_EQ(Lines(k.route).front(), "中央線") << Text(k.route);
  const CompleteRouteOutcome done = Calculate();
  EXPECT_TRUE(done.reported) << done.message;
}

TEST_F(AutoRouteTest, NoRouteIsAnsweredWithAMessage) {
  {
    // 奥津軽いまべつ lies on the 北海道新幹線 only.
    SCOPED_TRACE("no route at all: a Shinkansen station, the Shinkansen avoided");
    AutoRouteOptions no;
    no.shinkansen = false;
    const AutoRouteResult r = Search("東京", "奥津軽いまべつ", no);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.message, kAutoNoRouteMessage);
  }
  {
    // 下田 (青い森鉄道) lies on a third-sector line only.
    SCOPED_TRACE("no ticket is sold to a third-sector end");
    const AutoRouteResult r = Search("東京", "下田");
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.message, std::string(kAutoNoTicketMessage) + "（" + std::string(kNotJrAtEndMessage) + "）");
    // The rows are left as they were.
    EXPECT_EQ(CurrentRoute().nov, 0);
  }
  {
    // 東京 → 軽井沢 by the 北陸新幹線 is sold; avoiding the Shinkansen the
    // only ways left run over しなの鉄道, whose through tickets are not sold.
    SCOPED_TRACE("every route refused by the analysis");
    AutoRouteOptions no;
    no.shinkansen = false;
    const AutoRouteResult r = Search("東京", "軽井沢", no);
    EXPECT_FALSE(r.found) << Text(r.route);
    EXPECT_TRUE(r.message.starts_with(kAutoNoTicketMessage)) << r.message;
    EXPECT_TRUE(Search("東京", "軽井沢").found);
  }
  {
    SCOPED_TRACE("the same station at both ends");
    const AutoRouteResult r = Search("東京", "東京");
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.message, kAutoSameStationMessage);
  }
}

// The search leaves the calculation state as it found it: the result of
// the last calculation, the route buffers and the end stations.
TEST_F(AutoRouteTest, SearchLeavesTheCalculationAsItWas) {
  ResetRouteRecord(CurrentRoute());
  ASSERT_TRUE(Choose(StationSide::kDeparture, "姫路"));
  ASSERT_TRUE(Choose(StationSide::kArrival, "岡山"));
  const RouteRecord route = CurrentRoute();
  const datamixhoi result = CurrentResult();
  AutoRouteOptions cheapest;
  cheapest.goal = AutoRouteGoal::kCheapest;
  const AutoRouteResult r = SearchAutoRoute(cheapest);
  ASSERT_TRUE(r.found);
  EXPECT_TRUE(CurrentRoute() == route);
  EXPECT_TRUE(CurrentResult() == result);
}

// The route grid's key: the shortest route first; pressed again on the
// rows it filled, the cheaper route is asked about; rows changed by hand
// make it search afresh.
TEST_F(AutoRouteTest, GridKeyFillsShortestThenOffersCheapest) {
  ResetRouteRecord(CurrentRoute());
  ASSERT_TRUE(Choose(StationSide::kDeparture, "姫路"));
  ASSERT_TRUE(Choose(StationSide::kArrival, "岡山"));
  AutoRouteKey key;
  const AutoRouteKeyStep first = key.Press();
  EXPECT_TRUE(first.filled);
  EXPECT_TRUE(first.question.empty());
  EXPECT_EQ(first.message, "最短経路を入れました (営業キロ 85.4km, 片道 1,690円)  もう一度 [自動] で最安経路 (片道 1,520円)");
  EXPECT_EQ(CurrentRoute().nov, 3);

  const AutoRouteKeyStep second = key.Press();
  EXPECT_FALSE(second.filled);
  EXPECT_EQ(second.question,
            "最安経路 (営業キロ 88.6km, 片道 1,520円) は最短経路 (片道 1,690円) より安くなります。最安経路にしますか？");
  EXPECT_FALSE(key.Answer(false).filled);
  EXPECT_EQ(CurrentRoute().nov, 3);
  EXPECT_FALSE(key.Press().question.empty());
  const AutoRouteKeyStep yes = key.Answer(true);
  EXPECT_TRUE(yes.filled);
  EXPECT_EQ(yes.message, "最安経路を入れました (営業キロ 88.6km, 片道 1,520円)");
  EXPECT_EQ(Lines(AutoRouteCandidate{CurrentRouteRows()}), std::vector<std::string>{"山陽線"});

  // Pressed again after the cheapest: the shortest once more.
  EXPECT_TRUE(key.Press().filled);
  EXPECT_EQ(CurrentRoute().nov, 3);
  // A row changed by hand: a new search, not the question.
  CurrentRoute().v[3] = {};
  CurrentRoute().v[2].station = 0;
  EXPECT_TRUE(key.Press().filled);
  EXPECT_EQ(CurrentRoute().nov, 3);
}

}  // namespace
}  // namespace tavo

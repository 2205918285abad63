// The large-city suburban sections: membership of points, the route inside
// one section, and the shortest-route search over a small network file
// written by the test.
//
// The network uses the small data set of the data tests (data_fixture.h):
//   line 1 甲線 trunk: 青葉 A10 (0.0), 中町 5.0, 小町 10.0, 泉 B11 (12.0),
//          海辺 C12 (30.0), 駅前 D13 (55.0)
//   line 2 乙線 local line with converted km: 泉 B11 (0.0), 野原 10.0/11.0,
//          河原 E20 (20.0/22.0), 北野 F21 (40.0/44.0)
// Nodes 101 = A10 and 102 = B11 of section 1; the matrix entry of the pair
// (word 0) is segment 1: line 1, 12.0 km, class 0. The section's stretches
// come, as in the real data set, from the 'Z' rows of TAVO_LX.CSV: both
// lines whole unless a test cuts line 1 down to 青葉..泉.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/csv.h"
#include "data/data_files.h"
#include "data/hooks.h"
#include "data/line_extras.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "data/suburban_network.h"
#include "data_fixture.h"
#include "engine/rules_suburban.h"
#include "engine/suburban.h"
#include "fare/jr_fare.h"
#include "test_support.h"

namespace tavo {
namespace {

constexpr int kMatrixWords = 5393;  // the five areas of the fixture's 'A' rows

// Section 1 over both lines whole, or over 青葉..泉 of line 1 only (with or
// without line 2).
constexpr const char* kBothLinesWhole = "Z,1,1,0,550\nZ,1,2,0,400\n";
constexpr const char* kAobaToIzumi = "Z,1,1,0,120\n";
constexpr const char* kAobaToIzumiAndLine2 = "Z,1,1,0,120\nZ,1,2,0,400\n";

// Loads the fixture's line extras with these 'Z' rows.
void LoadSections(const std::string& zRows) {
  ASSERT_TRUE(LoadLineExtrasDocument(ParseCsv(test::FixtureLineExtrasCsv() + zRows), "TAVO_LX.CSV"));
}

std::vector<std::int16_t> NetworkWords(std::int16_t pairAB) {
  std::vector<std::int16_t> w(kMatrixWords, 0);
  w[0] = pairAB;
  // Segment 1: line 1, 12.0 km, class 0.
  for (std::int16_t v : {1, 120, 120, 0}) w.push_back(v);
  return w;
}

class SuburbanSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFixtureDataSet(dir_);
    test::WriteWords(dir_.file("TAVO_DKK.DAT"), NetworkWords(-1));
    ASSERT_TRUE(LoadDataSet(dir_.dir()).ok);
    DataDirectory() = dir_.dir();
    ResetSuburbanNetwork();
    ResetSuburbanState();
    ResetSuburbanRules();
    LoadSections(kBothLinesWhole);
  }
  void TearDown() override {
    ResetSuburbanRules();
    ResetSuburbanNetwork();
    ResetSuburbanState();
    ResetRailwayData();
  }
  test::TempDir dir_;
};

TEST_F(SuburbanSearchTest, SectionsOfPointsAndConnectingStations) {
  LoadSections(kAobaToIzumi);
  EXPECT_EQ(SuburbanSection(1, 50), 1);
  // Both ends of a stretch belong to it, nothing beyond.
  EXPECT_EQ(SuburbanSection(1, 0), 1);
  EXPECT_EQ(SuburbanSection(1, 120), 1);
  EXPECT_EQ(SuburbanSection(1, 121), 0);
  EXPECT_EQ(SuburbanSection(1, 300), 0);
  // Codes outside the line table have no section.
  EXPECT_EQ(SuburbanSection(0, 50), 0);
  EXPECT_EQ(SuburbanSection(-1, 50), 0);
  EXPECT_EQ(SuburbanSection(kMaxLine + 1, 50), 0);
  EXPECT_EQ(SameSection(1, 0, 120), 1);
  EXPECT_EQ(SameSection(1, 0, 300), 0);
  // 泉 on line 2 is not in the section by itself, but it is a connecting
  // station whose point on line 1 is.
  EXPECT_EQ(SuburbanSection(2, 0), 0);
  EXPECT_EQ(SectionOfPoint(2, 0), 1);
  // 野原 is no connecting station.
  EXPECT_EQ(SectionOfPoint(2, 100), 0);
  EXPECT_EQ(NodeOfStation(10), 101);
  EXPECT_EQ(NodeOfStation(12), 0);

  // One line in two sections: each point has its own, and two points in
  // different sections are not in the same one.
  LoadSections("Z,1,1,0,120\nZ,2,1,300,550\n");
  EXPECT_EQ(SuburbanSection(1, 120), 1);
  EXPECT_EQ(SuburbanSection(1, 200), 0);
  EXPECT_EQ(SuburbanSection(1, 300), 2);
  EXPECT_EQ(SameSection(1, 300, 550), 2);
  EXPECT_EQ(SameSection(1, 0, 550), 0);
}

TEST_F(SuburbanSearchTest, RouteInsideOneSectionUnlessAShinkansenSectionExcludesIt) {
  RouteRecord r;
  r.nov = 2;
  r.ssl = 1;
  r.ssn = 50;
  r.dsl = 2;
  r.dsn = 100;
  r.v[1] = {1, 11};
  r.v[2] = {2, 0};
  bool excluded = true;
  EXPECT_TRUE(WithinOneSection(r, &excluded));
  EXPECT_FALSE(excluded);
  r.sectionFlags[4] = 1;
  EXPECT_FALSE(WithinOneSection(r, &excluded));
  EXPECT_TRUE(excluded);
  r.sectionFlags[4] = 0;
  r.sectionFlags[3] = 1;  // not one of the excluding sections
  EXPECT_TRUE(WithinOneSection(r, &excluded));
  // Leaving the section (海辺 on line 1 is outside when only 青葉..泉 is in).
  LoadSections(kAobaToIzumiAndLine2);
  RouteRecord one;
  one.nov = 1;
  one.ssl = one.dsl = 1;
  one.ssn = 50;
  one.dsn = 300;
  one.v[1] = {1, 0};
  EXPECT_FALSE(WithinOneSection(one, &excluded));
  EXPECT_FALSE(excluded);
}

struct SearchCase {
  const char* what;
  LineCode depLine;
  KmTenths depPos;
  LineCode arrLine;
  KmTenths arrPos;
  int candidate;
  KmTenths km;
  std::int32_t fare;  // 10-yen units
  std::vector<RouteRow> rows;
};

TEST_F(SuburbanSearchTest, ChoosesTheCheapestCandidate) {
  const std::vector<SearchCase> cases = {
      // 中町 → 野原: through 泉 (candidate 2: 7.0 + 10.0 km, converted 18.0)
      // beats going back through 青葉 (candidate 1: 5.0 + 12.0 + 10.0).
      // Trunk-table fare of 18 km: 16–20 km is 330 yen (18 km x 16.2 yen =
      // 291.6, rounded up to 300, with tax 330).
      {"中町-野原", 1, 50, 2, 100, 2, 170, 33, {{1, 11}, {2, 0}}},
      // Two stations of line 1 between the same connecting stations: the
      // route along the line (5.0 km) wins. Trunk fare over 3 up to 6 km:
      // 190 yen.
      {"中町-小町", 1, 50, 1, 100, 0, 50, 19, {{1, 0}}},
      // From the connecting station 泉 to 野原 on line 2: candidate 0 along
      // line 2 and candidate 1 over node 泉 are equal; the lower number wins.
      // All local, 10.0 km < 11.0 converted: local-line table, 10 km is
      // 210 yen.
      {"泉-野原", 1, 120, 2, 100, 0, 100, 21, {{2, 0}}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ShortestRouteResult r = FindShortestRoute(c.depLine, c.depPos, c.arrLine, c.arrPos);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.candidate, c.candidate);
    EXPECT_EQ(r.km, c.km);
    EXPECT_EQ(r.fare, c.fare);
    EXPECT_EQ(r.rows, c.rows);
    ASSERT_EQ(SuburbanState().foundCount, static_cast<int>(c.rows.size()));
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(SuburbanState().found[i + 1], c.rows[i]);
  }
}

TEST_F(SuburbanSearchTest, DispShortestRouteReturnsKmAndFare) {
  std::int16_t km = -1;
  std::int32_t fare = 0;
  EXPECT_TRUE(DispShortestRoute(1, 50, 2, km, fare, false, 100));
  EXPECT_EQ(km, 170);
  EXPECT_EQ(fare, 33);
}

TEST_F(SuburbanSearchTest, RefusesInsteadOfEndingTheProgram) {
  // 駅前 lies on line 1 but outside the section once it is cut down.
  LoadSections(kAobaToIzumi);
  std::int16_t km = 7;
  std::int32_t fare = 0;
  EXPECT_FALSE(DispShortestRoute(1, 550, 1, km, fare, false, 50));
  EXPECT_EQ(km, 7);
  EXPECT_EQ(fare, kNoShortestRouteFare);
  EXPECT_EQ(SuburbanState().foundCount, 0);

  // A station the index does not know.
  EXPECT_FALSE(FindShortestRoute(1, 51, 1, 50).ok);
}

TEST_F(SuburbanSearchTest, CorruptOrMissingNetworkIsARefusal) {
  // A matrix entry that names one of its own nodes as the station between
  // them would expand for ever.
  test::WriteWords(dir_.file("TAVO_DKK.DAT"), NetworkWords(11));
  ResetSuburbanNetwork();
  ShortestRouteResult r = FindShortestRoute(1, 50, 2, 100);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.message.empty());

  std::filesystem::remove(dir_.file("TAVO_DKK.DAT"));
  ResetSuburbanNetwork();
  r = FindShortestRoute(1, 50, 2, 100);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("TAVO_DKK.DAT"), std::string::npos) << r.message;
}

TEST_F(SuburbanSearchTest, NoPathKnownLeavesOnlyTheOtherCandidates) {
  // Matrix entry 0: no path between 青葉 and 泉; 中町 → 野原 still has the
  // route through 泉 alone (candidate 2, a one-node path).
  test::WriteWords(dir_.file("TAVO_DKK.DAT"), NetworkWords(0));
  ResetSuburbanNetwork();
  const ShortestRouteResult r = FindShortestRoute(1, 50, 2, 100);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.candidate, 2);
  // 河原 → 北野 lie beyond the network's nodes: only the route along line 2.
  const ShortestRouteResult l = FindShortestRoute(2, 200, 2, 400);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.candidate, 0);
}

TEST_F(SuburbanSearchTest, ANetworkReadAgainIsSearchedAgain) {
  // 青葉 → 野原 has only the network path 青葉–泉 (12.0 km) and then line 2
  // (10.0 km). The search keeps the paths it has worked out; a network read
  // again must be searched again, both when it loses the path and when it
  // has it once more.
  ShortestRouteResult r = FindShortestRoute(1, 0, 2, 100);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.km, 220);

  test::WriteWords(dir_.file("TAVO_DKK.DAT"), NetworkWords(0));
  ResetSuburbanNetwork();
  r = FindShortestRoute(1, 0, 2, 100);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_FALSE(r.found);

  test::WriteWords(dir_.file("TAVO_DKK.DAT"), NetworkWords(-1));
  ResetSuburbanNetwork();
  r = FindShortestRoute(1, 0, 2, 100);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.km, 220);
}

TEST_F(SuburbanSearchTest, EndStationsAreLookedUpAgainInTablesLoadedAgain) {
  // The search keeps the end stations it has looked up; once the station
  // tables are emptied, 中町 and 野原 are stations no more.
  ASSERT_TRUE(FindShortestRoute(1, 50, 2, 100).found);
  ResetStationMaster();
  const ShortestRouteResult r = FindShortestRoute(1, 50, 2, 100);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("駅が見つかりません"), std::string::npos) << r.message;
}

TEST_F(SuburbanSearchTest, OfferTextListsTheRouteFound) {
  RecordingHooks hooks;
  SetHooks(&hooks);
  ASSERT_TRUE(FindShortestRoute(1, 50, 2, 100).found);
  WriteShortestRouteOffer(170, 33);
  SetHooks(nullptr);
  EXPECT_EQ(hooks.result,
            "\n大都市近郊区間内相互発着なので、以下の経路の乗車券でも乗車できます。\n"
            "経由: 甲線,[泉],乙線\n"
            "営業キロ: 17.0km  運賃: 330円\n"
            "上記の経路で運賃を再計算→[k]\n");
}

}  // namespace
}  // namespace tavo

/*
 * Tests the route record operations on a small fixture data set written to a temporary directory:
 * keeping route rows and sections packed, rebuilding rows from sections, expanding rows into
 * sections between connecting stations, refusing corrupt routes, per-company kilometres and the
 * boundary correction. The current route is global state shared by every test. SetUp loads the
 * fixture before any route is built, because SetRoute reads station positions from it. TearDown
 * empties the route and the railway data, so no test sees another's tables. Sections are compared
 * as the slice ls[1..nols].
 */
#include <gtest/gtest.h>

#include <string>

#include "data/connection_tables.h"
#include "data/data_files.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "engine/route_sections.h"
#include "data_fixture.h"

namespace tavo {
namespace {

using test::TempDir;

// One end of a route as SetRoute takes it: the line, the position on that line as the station data
// gives it, and the connecting station code, or 0 when the end is not a connecting station.
struct End {
  LineCode line;
  KmTenths position;
  ConnectingStationCode cs;  // 0 = not a connecting station
};

// Each test gets freshly written and loaded fixture data, so the line, position and
// connecting-station numbers in the cases refer to that fixture.
class RouteSectionsTest : public ::testing::Test {
 protected:
  // The ASSERT stops the test when loading fails, so no case runs against empty tables.
  void SetUp() override {
    test::WriteFixtureDataSet(dir_);
    const DataStatus s = LoadDataSet(dir_.dir());
    ASSERT_TRUE(s) << s.text << " " << s.detail;
    ResetRouteRecord(CurrentRoute());
  }
  // The route is reset before the data is emptied, so nothing is left in it that refers to the
  // unloaded tables.
  void TearDown() override {
    ResetRouteRecord(CurrentRoute());
    ResetRailwayData();
    DataDirectory().clear();
  }
  // Sets the current route: end stations and rows (line, station).
  static void SetRoute(End dep, End arr, std::vector<RouteRow> rows) {
    // Assigning a fresh record clears nov, the sections and the kilometre arrays, so stale rows
    // from an earlier case never count.
    RouteRecord& r = CurrentRoute();
    r = RouteRecord{};
    r.ssl = static_cast<std::int16_t>(dep.line);
    r.ssn = static_cast<std::int16_t>(dep.position);
    r.sscs = static_cast<std::int16_t>(dep.cs);
    r.dsl = static_cast<std::int16_t>(arr.line);
    r.dsn = static_cast<std::int16_t>(arr.position);
    r.dscs = static_cast<std::int16_t>(arr.cs);
    // The end kilometres come from the loaded station data, so they match what the expansion and
    // the kilometre code read for the same positions.
    const StationKm d = StationPositions(dep.line, dep.position), a = StationPositions(arr.line, arr.position);
    r.ssek = static_cast<std::int16_t>(d.operating);
    r.sskk = static_cast<std::int16_t>(d.converted);
    r.dsek = static_cast<std::int16_t>(a.operating);
    r.dskk = static_cast<std::int16_t>(a.converted);
    // The pre-increment fills rows from index 1 and leaves nov equal to the number of rows; index
    // 0 stays unused.
    for (const RouteRow& row : rows) r.v[static_cast<std::size_t>(++r.nov)] = row;
  }
  // Copies the sections from index 1 up to nols; index 0 is not part of the route.
  static std::vector<SegmentEntry> Sections() {
    const RouteRecord& r = CurrentRoute();
    return {r.ls.begin() + 1, r.ls.begin() + 1 + r.nols};
  }
  // Builds a section entry from its line and its from and to connecting station codes; 0 as a code
  // marks an end that is not a connecting station.
  static SegmentEntry Seg(int line, int from, int to) {
    return {static_cast<std::uint8_t>(line), static_cast<std::int16_t>(from), static_cast<std::int16_t>(to)};
  }
  TempDir dir_;
};

TEST_F(RouteSectionsTest, RowInsertAndDeleteKeepTheRowsPacked) {
  RouteRecord& r = CurrentRoute();
  EXPECT_TRUE(InsertRouteRow(1, 1, 11));
  EXPECT_TRUE(InsertRouteRow(2, 2, 0));
  EXPECT_TRUE(InsertRouteRow(2, 4, 12));
  EXPECT_EQ(r.nov, 3);
  EXPECT_EQ(r.v[1], (RouteRow{1, 11}));
  EXPECT_EQ(r.v[2], (RouteRow{4, 12}));
  EXPECT_EQ(r.v[3], (RouteRow{2, 0}));
  EXPECT_FALSE(InsertRouteRow(5, 1, 1));  // beyond nov + 1
  EXPECT_FALSE(InsertRouteRow(0, 1, 1));
  EXPECT_TRUE(DeleteRouteRow(1));
  EXPECT_EQ(r.nov, 2);
  EXPECT_EQ(r.v[1], (RouteRow{4, 12}));
  EXPECT_EQ(r.v[3], RouteRow{});  // the freed row is cleared
  EXPECT_FALSE(DeleteRouteRow(3));
  EXPECT_EQ(r.v[0], RouteRow{});
  // The rows are full at 200: inserting changes nothing.
  r.nov = 0;
  for (int k = 1; k <= kMaxRouteRows; ++k) ASSERT_TRUE(InsertRouteRow(k, 1, k));
  EXPECT_FALSE(InsertRouteRow(1, 9, 9));
  EXPECT_EQ(r.v[1], (RouteRow{1, 1}));
  EXPECT_EQ(r.v[kMaxRouteRows], (RouteRow{1, kMaxRouteRows}));
}

// Inserting at 1 twice leaves ls[1] = (2, 20, 11) and ls[2] = (1, 10, 11). SectionCodeSum
// therefore gives 20 + 11 = 31 and 10 + 11 = 21, and 0 beyond nols.
TEST_F(RouteSectionsTest, SectionInsertDeleteAndCodeSum) {
  RouteRecord& r = CurrentRoute();
  EXPECT_TRUE(InsertRouteSection(1, 1, 10, 11));
  EXPECT_TRUE(InsertRouteSection(1, 2, 20, 11));
  EXPECT_EQ(SectionCodeSum(1), 31);
  EXPECT_EQ(SectionCodeSum(2), 21);
  EXPECT_EQ(SectionCodeSum(3), 0);
  EXPECT_TRUE(DeleteRouteSection(1));
  EXPECT_EQ(r.nols, 1);
  EXPECT_EQ(r.ls[1], Seg(1, 10, 11));
  EXPECT_EQ(r.ls[2], SegmentEntry{});
  for (int k = 2; k <= kMaxSections; ++k) ASSERT_TRUE(InsertRouteSection(k, 1, k, k + 1));
  EXPECT_FALSE(InsertRouteSection(kMaxSections + 1, 1, 1, 2));
  EXPECT_FALSE(DeleteRouteSection(kMaxSections + 1));
  EXPECT_EQ(r.nols, kMaxSections);
}

// Consecutive sections on one line become one row whose station is the to-code of the run's last
// section; the last row gets 0. Here sections 1 and 2 give row (1, 12), and the old rows 4 and 5
// are cleared.
TEST_F(RouteSectionsTest, RowsFromSections) {
  std::array<SegmentEntry, kMaxSections + 1> ls{};
  ls[1] = Seg(1, 10, 11);
  ls[2] = Seg(1, 11, 12);
  ls[3] = Seg(4, 12, 41);
  ls[4] = Seg(3, 41, 40);
  std::array<RouteRow, kMaxRouteRows + 1> rows{};
  for (int k = 1; k <= 5; ++k) rows[static_cast<std::size_t>(k)] = {9, 9};
  std::int16_t count = 5;
  ASSERT_TRUE(RowsFromSections(ls, 4, rows, count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(rows[1], (RouteRow{1, 12}));
  EXPECT_EQ(rows[2], (RouteRow{4, 41}));
  EXPECT_EQ(rows[3], (RouteRow{3, 0}));
  EXPECT_EQ(rows[4], RouteRow{});  // old rows cleared
  EXPECT_EQ(rows[5], RouteRow{});
  // More runs than rows: nothing changes.
  std::array<RouteRow, 3> small{};
  std::int16_t smallCount = 0;
  EXPECT_FALSE(RowsFromSections(ls, 4, small, smallCount));
  EXPECT_FALSE(RowsFromSections(ls, kMaxSections + 1, rows, count));
  EXPECT_EQ(count, 3);
}

// In the expected lists, two ends inside one section give the single section 0 to 0. An arrival
// that is not a connecting station ends the list with 0 as the to-code. A departure inside a
// section starts from the connecting station before it, as (1, 10, 11) for position 50.
TEST_F(RouteSectionsTest, ExpandRouteSections) {
  const struct {
    const char* what;
    End dep, arr;
    std::vector<RouteRow> rows;
    std::vector<SegmentEntry> sections;
  } cases[] = {
      {"same section of one line", {1, 50, 0}, {1, 100, 0}, {{1, 0}}, {Seg(1, 0, 0)}},
      {"from one connecting station to the next", {1, 0, 10}, {1, 120, 11}, {{1, 0}}, {Seg(1, 10, 11)}},
      {"one line across several sections", {1, 50, 0}, {1, 400, 0}, {{1, 0}},
       {Seg(1, 10, 11), Seg(1, 11, 12), Seg(1, 12, 0)}},
      {"one line, codes and positions falling", {4, 60, 0}, {4, 200, 10}, {{4, 0}},
       {Seg(4, 41, 12), Seg(4, 12, 10)}},
      {"two rows from inside a section", {1, 50, 0}, {3, 110, 0}, {{1, 13}, {3, 0}},
       {Seg(1, 10, 11), Seg(1, 11, 12), Seg(1, 12, 13), Seg(3, 13, 40), Seg(3, 40, 0)}},
      {"two rows ending at a connecting station", {1, 50, 0}, {3, 80, 40}, {{1, 13}, {3, 0}},
       {Seg(1, 10, 11), Seg(1, 11, 12), Seg(1, 12, 13), Seg(3, 13, 40)}},
      {"four rows around the loop", {3, 140, 41}, {3, 80, 40}, {{3, 13}, {1, 10}, {4, 41}, {3, 0}},
       {Seg(3, 41, 40), Seg(3, 40, 13), Seg(1, 13, 12), Seg(1, 12, 11), Seg(1, 11, 10), Seg(4, 10, 12),
        Seg(4, 12, 41), Seg(3, 41, 40)}},
  };
  for (const auto& c : cases) {
    SetRoute(c.dep, c.arr, c.rows);
    const DataStatus s = ExpandRouteSections();
    EXPECT_TRUE(s) << c.what << ": " << s.text;
    EXPECT_EQ(Sections(), c.sections) << c.what;
  }
}

// An expansion is kept and given again for the same rows and ends; other
// rows, or tables loaded again or emptied, are expanded afresh.
TEST_F(RouteSectionsTest, ExpandingAgainFollowsTheRowsAndTheTables) {
  SetRoute({1, 50, 0}, {1, 400, 0}, {{1, 0}});
  ASSERT_TRUE(ExpandRouteSections());
  const std::vector<SegmentEntry> first = Sections();
  ASSERT_EQ(first, (std::vector<SegmentEntry>{Seg(1, 10, 11), Seg(1, 11, 12), Seg(1, 12, 0)}));
  // The sections rewritten in between (as a rule replacing some does).
  CurrentRoute().ls[1] = Seg(3, 41, 40);
  CurrentRoute().nols = 1;
  ASSERT_TRUE(ExpandRouteSections());
  EXPECT_EQ(Sections(), first);
  // Another departure on the same rows.
  SetRoute({1, 150, 0}, {1, 400, 0}, {{1, 0}});
  ASSERT_TRUE(ExpandRouteSections());
  EXPECT_EQ(Sections(), (std::vector<SegmentEntry>{Seg(1, 11, 12), Seg(1, 12, 0)}));
  // The tables emptied: the same route cannot be followed any more.
  SetRoute({1, 50, 0}, {1, 400, 0}, {{1, 0}});
  ASSERT_TRUE(ExpandRouteSections());
  // With the connection tables emptied, the same rows can no longer be followed; the refusal also
  // leaves nols at 0.
  ResetConnectionTables();
  EXPECT_FALSE(ExpandRouteSections());
  EXPECT_EQ(CurrentRoute().nols, 0);
}

TEST_F(RouteSectionsTest, ExpansionOfCorruptRoutesIsRefused) {
  const struct {
    const char* what;
    End dep, arr;
    std::vector<RouteRow> rows;
    std::string text;  // names the line and the position or station at fault
  } cases[] = {
      {"departure beyond its line", {1, 600, 0}, {1, 100, 0}, {{1, 0}}, "路線1の位置600が接続駅の範囲外です"},
      {"arrival on a line without connecting stations", {1, 50, 0}, {7, 10, 0}, {{1, 0}},
       "路線7の位置10が接続駅の範囲外です"},
      {"row left at a station not on its line", {1, 50, 0}, {3, 110, 0}, {{1, 40}, {3, 0}},
       "路線1に接続駅40がありません"},
      {"middle row to a station not on it", {1, 50, 0}, {3, 110, 0}, {{1, 11}, {2, 13}, {3, 0}},
       "路線2に接続駅13がありません"},
      // Neither end on the line: the station it is entered at is named.
      {"middle row between stations not on it", {1, 50, 0}, {3, 110, 0}, {{1, 12}, {2, 13}, {3, 0}},
       "路線2に接続駅12がありません"},
  };
  for (const auto& c : cases) {
    SetRoute(c.dep, c.arr, c.rows);
    // nols is set to a non-zero value first, so the check below shows that a refused expansion
    // empties the sections.
    CurrentRoute().nols = 7;
    const DataStatus s = ExpandRouteSections();
    EXPECT_FALSE(s) << c.what;
    EXPECT_NE(s.text.find(c.text), std::string::npos) << c.what << ": " << s.text;
    EXPECT_EQ(CurrentRoute().nols, 0) << c.what;
  }
}

// ek holds operating and kk converted kilometres by company; index 0 is the route total. Entries
// not listed in an initializer are zero. In the third-sector cases the 200 and 230 in the last
// entry are not part of the 750 total.
TEST_F(RouteSectionsTest, CompanyKilometres) {
  using Km = std::array<std::int32_t, kCompanyCount>;
  const struct {
    const char* what;
    End dep, arr;
    std::vector<RouteRow> rows;
    Km ek, kk;
  } cases[] = {
      // A trunk line without converted kilometres: converted = operating.
      {"one row on a trunk line", {1, 50, 0}, {1, 550, 13}, {{1, 0}}, {500}, {500}},
      // The local line of ＪＲ北海道 has converted kilometres.
      {"trunk then local line", {1, 50, 0}, {2, 100, 0}, {{1, 11}, {2, 0}},
       {170, 100}, {180, 110}},
      // The third-sector kilometres (converted ones too) leave the JR total.
      {"through the third-sector line", {3, 140, 41}, {3, 80, 40}, {{3, 13}, {1, 10}, {4, 41}, {3, 0}},
       {750, 0, 0, 0, 0, 0, 0, 200}, {750, 0, 0, 0, 0, 0, 0, 230}},
      {"third-sector line only", {4, 60, 0}, {4, 120, 12}, {{4, 0}},
       {0, 0, 0, 0, 0, 0, 0, 60}, {0, 0, 0, 0, 0, 0, 0, 66}},
  };
  for (const auto& c : cases) {
    SetRoute(c.dep, c.arr, c.rows);
    const DataStatus s = ComputeCompanyKm();
    EXPECT_TRUE(s) << c.what << ": " << s.text;
    EXPECT_EQ(CurrentRoute().ek, c.ek) << c.what;
    EXPECT_EQ(CurrentRoute().kk, c.kk) << c.what;
  }
  // A row that leaves its line at a station not on it: refused, all zero.
  SetRoute({1, 50, 0}, {3, 110, 0}, {{1, 40}, {3, 0}});
  // A stray value is planted so that the refusal is seen to zero both arrays whole.
  CurrentRoute().ek[3] = 5;
  EXPECT_FALSE(ComputeCompanyKm());
  EXPECT_EQ(CurrentRoute().ek, Km{});
  EXPECT_EQ(CurrentRoute().kk, Km{});
}

TEST_F(RouteSectionsTest, BoundaryCorrectionAppliedOncePerRoute) {
  // The stretch J40..K41 of line 3 (6.0 km) belongs to ＪＲ九州.
  const struct {
    const char* what;
    End dep, arr;
    std::vector<RouteRow> rows;
    int kyushu;
  } cases[] = {
      {"starts at K and comes back into line 3 at K", {3, 140, 41}, {3, 80, 40},
       {{3, 13}, {1, 10}, {4, 41}, {3, 0}}, 60},
      {"first row left at K", {3, 110, 0}, {4, 60, 0}, {{3, 41}, {4, 0}}, 60},
      {"last row joins line 3 at K", {4, 60, 0}, {3, 110, 0}, {{4, 41}, {3, 0}}, 60},
      {"one row ending at the position", {3, 110, 0}, {3, 140, 41}, {{3, 0}}, 60},
      {"middle row ending at K", {1, 50, 0}, {4, 60, 0}, {{1, 13}, {3, 41}, {4, 0}}, 60},
      {"middle row on line 3 away from K", {1, 50, 0}, {1, 100, 0}, {{1, 13}, {3, 13}, {1, 0}}, 0},
      {"line 3 not passing K", {3, 110, 0}, {1, 50, 0}, {{3, 13}, {1, 0}}, 0},
  };
  for (const auto& c : cases) {
    SetRoute(c.dep, c.arr, c.rows);
    // The arrays are zeroed so that only the correction's own contribution shows, and ek[0] is
    // planted to check that the total is left alone. 60 is the 6.0 km stretch, added to the Kyushu
    // entry of both arrays or not at all.
    CurrentRoute().ek.fill(0);
    CurrentRoute().kk.fill(0);
    CurrentRoute().ek[0] = 123;
    ApplyBoundaryCorrections();
    EXPECT_EQ(CurrentRoute().ek[kCompanyKyushu], c.kyushu) << c.what;
    EXPECT_EQ(CurrentRoute().kk[kCompanyKyushu], c.kyushu) << c.what;
    EXPECT_EQ(CurrentRoute().ek[0], 123) << c.what;  // the total is not changed
  }
}

}  // namespace
}  // namespace tavo

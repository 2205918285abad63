#include <gtest/gtest.h>

#include "data/data_files.h"
#include "data/csv.h"
#include "data/fare_files.h"
#include "data/railway_data.h"
#include "data/tariff_file.h"
#include "engine/route_fares.h"
#include "test_support.h"

namespace tavo {
namespace {

using test::TempDir;

class FareFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRailwayData();
    DataDirectory() = dir_.dir();
  }
  void TearDown() override {
    ResetRailwayData();
    DataDirectory().clear();
  }
  std::string Path(const char* name) const { return dir_.dir() + name; }
  TempDir dir_;
};

// Section fares: (1, 0..12.0)-(2, 10.0..40.0) for routes of up to 3 rows;
// exactly (1, 5.0)-(3, 11.0) for routes of up to 2 rows.
const std::vector<std::int16_t> kSectionFares = {1, 0, 120, 2, 100, 400, 3, 50,
                                                 1, 50, 0, 3, 110, 0, 102, 30};

TEST_F(FareFilesTest, SectionFareModes) {
  test::WriteWords(Path("TAVO_SF.DAT"), kSectionFares);
  const auto records = SectionFareRecords();
  ASSERT_TRUE(records.ok());
  ASSERT_EQ(records.value.size(), 2u);
  const SectionFareRecord anywhere = records.value[0], exact = records.value[1];
  const struct {
    const char* what;
    SectionFareRecord rec;
    StationKey dep, arr;
    LineCode first, last;
    int rows;
    SectionFareUse use;
  } cases[] = {
      {"102: both points exact, 2 rows", exact, {1, 50}, {3, 110}, 1, 3, 2, SectionFareUse::kThisRoute},
      {"102: 1 row", exact, {1, 50}, {3, 110}, 1, 3, 1, SectionFareUse::kThisRoute},
      {"102: 3 rows hold elsewhere", exact, {1, 50}, {3, 110}, 1, 3, 3, SectionFareUse::kOtherRoute},
      {"102: a point inside the range is not exact", exact, {1, 40}, {3, 110}, 1, 3, 2, SectionFareUse::kNoMatch},
      {"102: reversed journey", exact, {3, 110}, {1, 50}, 3, 1, 2, SectionFareUse::kThisRoute},
      {"3: anywhere in the sections", anywhere, {1, 120}, {2, 100}, 1, 2, 3, SectionFareUse::kThisRoute},
      {"3: range ends included", anywhere, {1, 0}, {2, 400}, 1, 2, 1, SectionFareUse::kThisRoute},
      {"3: 4 rows", anywhere, {1, 60}, {2, 200}, 1, 2, 4, SectionFareUse::kOtherRoute},
      {"3: outside the range", anywhere, {1, 121}, {2, 200}, 1, 2, 2, SectionFareUse::kNoMatch},
      {"3: departure line not the route's first", anywhere, {1, 60}, {2, 200}, 2, 2, 2,
       SectionFareUse::kOtherRoute},
      {"3: arrival on the lower line", anywhere, {2, 200}, {1, 60}, 2, 1, 2, SectionFareUse::kThisRoute},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchSectionFare(c.rec, c.dep, c.arr, c.first, c.last, c.rows), c.use) << c.what;
}

TEST_F(FareFilesTest, SectionFareSearchOverTheStationLines) {
  test::WriteWords(Path("TAVO_SF.DAT"), kSectionFares);
  RouteRecord r;
  // Departure 泉 lies on lines 1 and 2; an entry after the first empty one
  // is not looked at. The route starts on line 2.
  r.sdt[0][1] = {1, 120};
  r.sdt[0][2] = {2, 0};
  r.sdt[0][4] = {1, 50};
  r.sdt[1][1] = {2, 100};
  r.nov = 1;
  r.v[1] = {2, 0};
  auto found = FindSectionFare(r);
  ASSERT_TRUE(found.ok());
  EXPECT_FALSE(found.value.found);
  EXPECT_EQ(found.value.elsewhereFare, 50);
  // Starting on line 1 (two rows), the same record is this route's fare.
  r.nov = 2;
  r.v[1] = {1, 11};
  r.v[2] = {2, 0};
  found = FindSectionFare(r);
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found.value.found);
  EXPECT_EQ(found.value.fare, 50);
}

TEST_F(FareFilesTest, SectionFareFileErrors) {
  const std::string path = Path("TAVO_SF.DAT");
  const std::string notReadable = "データファイル \"" + path + "\"を開けませんでした。\r\n異常終了します。";
  auto missing = SectionFareRecords();
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.status.caption, "データファイルエラー");
  EXPECT_EQ(missing.status.text, notReadable);
  EXPECT_FALSE(FindSectionFare(RouteRecord{}).ok());
  auto cut = kSectionFares;
  cut.resize(13);
  test::WriteWords(path, cut);
  EXPECT_EQ(SectionFareRecords().status.text, notReadable);
  test::WriteBytes(path, {1, 0, 0});
  EXPECT_FALSE(SectionFareRecords().ok());
  // A failed read is not kept: the file is read again once it is whole.
  test::WriteWords(path, kSectionFares);
  EXPECT_EQ(SectionFareRecords().value.size(), 2u);
  // Once read, the records stay in memory until reset.
  test::WriteWords(path, {});
  EXPECT_EQ(SectionFareRecords().value.size(), 2u);
  ResetFareFiles();
  EXPECT_TRUE(SectionFareRecords().ok());
  EXPECT_TRUE(SectionFareRecords().value.empty());
}

// Route: 中町 (1, 5.0) --line 1--> A10 --line 4--> K41 --line 3--> 丸山 (3, 11.0).
RouteRecord LoopRoute(bool reversed) {
  RouteRecord r;
  r.nov = 3;
  if (!reversed) {
    r.ssl = 1, r.ssn = 50, r.dsl = 3, r.dsn = 110;
    r.v[1] = {1, 10}, r.v[2] = {4, 41}, r.v[3] = {3, 0};
  } else {
    r.ssl = 3, r.ssn = 110, r.dsl = 1, r.dsn = 50;
    r.v[1] = {3, 41}, r.v[2] = {4, 10}, r.v[3] = {1, 0};
  }
  return r;
}

TEST_F(FareFilesTest, RouteFareRecordsAndMatching) {
  test::WriteWords(Path("TAVO_JT.DAT"), {
      1, 0, 100, 3, 80, 140, 3, 66, 12, 4, 41,   // same ends, via C12: no match
      1, 0, 100, 3, 80, 140, 3, 77, 10, 4, 41,   // rows 3: body c1, line 2, c2
      1, 0, 100, 3, 80, 140, 3, 88, 10, 4, 41,   // a later match is not reached
      1, 0, 550, 1, 0, 550, 1, 12, 999,          // rows 1: one body word, not compared
      2, 0, 400, 3, 0, 140, 2, 5, 13,            // rows 2: one body word
  });
  const auto records = RouteFareRecords();
  ASSERT_TRUE(records.ok()) << records.status.detail;
  ASSERT_EQ(records.value.size(), 5u);
  EXPECT_EQ(records.value[1].body, (std::vector<std::int16_t>{10, 4, 41}));
  EXPECT_EQ(records.value[3].body, (std::vector<std::int16_t>{999}));
  EXPECT_EQ(records.value[4].rows, 2);

  for (bool reversed : {false, true}) {
    const auto found = FindRouteFare(LoopRoute(reversed));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.value.found) << reversed;
    EXPECT_EQ(found.value.fare, 77) << reversed;
  }
  RouteRecord other = LoopRoute(false);
  other.ssn = 101;  // outside 0..10.0
  EXPECT_FALSE(FindRouteFare(other).value.found);
  other = LoopRoute(false);
  other.v[1].station = 12;
  other.v[3].station = 9;  // the last row's station is not part of the route
  EXPECT_EQ(FindRouteFare(other).value.fare, 66);
  RouteRecord one;
  one.nov = 1, one.ssl = 1, one.ssn = 550, one.dsl = 1, one.dsn = 0, one.v[1] = {1, 0};
  EXPECT_EQ(FindRouteFare(one).value.fare, 12);
  RouteRecord two;  // rows 2: compared by its one connecting station
  two.nov = 2, two.ssl = 2, two.ssn = 100, two.dsl = 3, two.dsn = 110, two.v[1] = {2, 13}, two.v[2] = {3, 0};
  EXPECT_EQ(FindRouteFare(two).value.fare, 5);
  two.v[1].station = 11;
  EXPECT_FALSE(FindRouteFare(two).value.found);
  two.ssl = 3, two.ssn = 110, two.dsl = 2, two.dsn = 100, two.v[1] = {3, 13}, two.v[2] = {2, 0};
  EXPECT_EQ(FindRouteFare(two).value.fare, 5);
}

TEST_F(FareFilesTest, RouteFareFileErrors) {
  const std::string path = Path("TAVO_JT.DAT");
  EXPECT_FALSE(FindRouteFare(LoopRoute(false)).ok());
  const struct {
    const char* what;
    std::vector<std::int16_t> words;
  } cases[] = {
      {"body runs past the end", {1, 0, 100, 3, 80, 140, 3, 77, 10, 4}},
      {"head cut", {1, 0, 100, 3, 80, 140, 3, 77, 10, 4, 41, 1, 0, 5}},
      {"rows far beyond the file", {1, 0, 100, 3, 80, 140, 32000, 77, 10}},
  };
  for (const auto& c : cases) {
    ResetFareFiles();
    test::WriteWords(path, c.words);
    const auto found = FindRouteFare(LoopRoute(false));
    EXPECT_FALSE(found.ok()) << c.what;
    EXPECT_EQ(found.status.text, "データファイル \"" + path + "\"を開けませんでした。\r\n異常終了します。") << c.what;
  }
  ResetFareFiles();
  test::WriteWords(path, {1, 0, 100, 3, 80, 140, -4, 77, 10});  // rows below 2: one body word
  EXPECT_TRUE(RouteFareRecords().ok());
}


// ---- the tariffs file ----------------------------------------------------------------

// The BRT cell of a tariff came after the first files were written: a row
// without it prices the BRT by the built-in table; a cell that is neither 0
// nor 1 is refused by row.
TEST(TariffFileTest, TheBrtCellIsOptionalAndChecked) {
  struct Case {
    const char* tariffRow;
    bool loads;
    bool brtByOwnLocal;
  };
  const Case cases[] = {
      {"T,1,A,0,2025-04-01,published,1", true, false},
      {"T,1,A,2,2025-04-01,derived,0,1", true, true},
      {"T,1,A,2,2025-04-01,derived,0,0", true, false},
      {"T,1,A,2,2025-04-01,derived,0,2", false, false},
      {"T,1,A,2,2025-04-01,derived,0,yes", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tariffRow);
    const DataStatus s = LoadTariffsDocument(ParseCsv(std::string("TAVO-TARIFFS,1\n") + c.tariffRow + "\n"), "TF");
    EXPECT_EQ(static_cast<bool>(s), c.loads) << s.text << s.detail;
    if (s) {
      EXPECT_EQ(LoadedTariffs().front().brtByOwnLocal, c.brtByOwnLocal);
    } else {
      EXPECT_NE((s.text + s.detail).find("row 2"), std::string::npos) << s.text << s.detail;
    }
  }
  ResetTariffs();
}

}  // namespace
}  // namespace tavo

/*
 * Tests the connection tables and line extras after a data set is loaded: connecting-station
 * positions, a lower-bound record search, distances, station brackets, company and class of a
 * line, junction lists, and the rows of the line extras CSV. The lookups read global tables that
 * `LoadDataSet` fills from a directory. The fixture loads a fixture data set before each test and
 * clears the globals and the data directory after it; the standalone tests write their own files
 * and reset what they loaded. The damaged-file table pairs each broken file with the message tail
 * its load must give.
 */
#include <gtest/gtest.h>

#include "data/connection_tables.h"
#include "data/data_files.h"
#include "data/railway_data.h"
#include "data/csv.h"
#include "data/line_extras.h"
#include "data_fixture.h"

namespace tavo {
namespace {

using test::TempDir;

// Gives each test the fixture data set already loaded, so the expected codes and positions below
// come from that fixture.
class ConnectionTablesTest : public ::testing::Test {
 protected:
  // An ASSERT here stops the test before its body runs when the fixture does not load, with the
  // status text and detail as the message.
  void SetUp() override {
    test::WriteFixtureDataSet(dir_);
    const DataStatus s = LoadDataSet(dir_.dir());
    ASSERT_TRUE(s) << s.text << " " << s.detail;
  }
  // The tables and the data directory are process-wide, so both are cleared here; otherwise the
  // next test would start with this one's data.
  void TearDown() override {
    ResetRailwayData();
    DataDirectory().clear();
  }
  // Holds the fixture files for as long as the test runs.
  TempDir dir_;
};

TEST_F(ConnectionTablesTest, PositionsOfConnectingStations) {
  // The fixture holds 13 records, numbered 1 to 13 by the searches below.
  EXPECT_EQ(ConnectionRecordCount(), 13);
  EXPECT_EQ(TQ_CStoKm(1, 10), (KmPair{0, 0}));       // first record
  EXPECT_EQ(TQ_CStoKm(4, 41), (KmPair{0, 0}));       // last record
  EXPECT_EQ(TQ_CStoKm(2, 21), (KmPair{400, 440}));
  // The Try form gives no value where `TQ_CStoKm` would end the process: for a pair missing from
  // the table, such as (2, 12), and for line or station codes outside their ranges.
  EXPECT_EQ(TryCStoKm(4, 12), (KmPair{120, 132}));
  EXPECT_FALSE(TryCStoKm(2, 12));
  EXPECT_FALSE(TryCStoKm(220, 1));
  EXPECT_FALSE(TryCStoKm(1, 420));
  EXPECT_FALSE(TryCStoKm(-1, 10));
  EXPECT_TRUE(HasConnection(3, 40));
  EXPECT_FALSE(HasConnection(3, 12));
  EXPECT_TRUE(IsValidLineCode(219));
  EXPECT_FALSE(IsValidLineCode(0));
  EXPECT_FALSE(IsValidConnectingStationCode(420));
}

TEST_F(ConnectionTablesTest, FindConnectionRecordIsALowerBound) {
  EXPECT_EQ(FindConnectionRecord(1, 0), 1);
  EXPECT_EQ(FindConnectionRecord(2, 0), 5);
  EXPECT_EQ(FindConnectionRecord(2, 12), 6);    // between: the next station of the line
  EXPECT_EQ(FindConnectionRecord(3, 100), 11);  // after the line: the next line's first
  // A key beyond every record gives 13, which is the record count and also the number of the last
  // record.
  EXPECT_EQ(FindConnectionRecord(219, 0), 13);  // after everything: N
  EXPECT_EQ(ConnectionRecordAtOrAfter(1, 12), (ConnectionRecord{1, 12, 300, 0}));
  // Numbers outside 1..13, such as 0 and 14, read as a default record rather than failing.
  EXPECT_EQ(ReadConnectionRecord(0), ConnectionRecord{});
  EXPECT_EQ(ReadConnectionRecord(14), ConnectionRecord{});
}

TEST_F(ConnectionTablesTest, ImpossibleCodesEndTheProcess) {
  // With the threadsafe style, each death test re-runs the test binary up to the dying statement,
  // so the fixture loads again in that child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FindConnectionRecord(220, 0), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(FindConnectionRecord(1, 420), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(TQ_CStoKm(2, 12), ::testing::ExitedWithCode(0), "");
  // For (2, 12) the search lands on record 6, which is (2, 20). The diagnostic prints that
  // record's line and station, then the requested ones, each right-aligned in six columns.
  EXPECT_EQ(CStoKmDiagnostic(ReadConnectionRecord(FindConnectionRecord(2, 12)), 2, 12),
            "In function TQ_CStoKm(2,12)\n     2    20     2    12\n");
}

TEST_F(ConnectionTablesTest, Distances) {
  EXPECT_EQ(ConnectionDistance(1, 12, 12), (KmPair{0, 0}));
  // (1, 13) lies at 550 and (1, 10) at 0, so the distance is 550. The second value stays 0 because
  // neither record has a converted distance.
  EXPECT_EQ(ConnectionDistance(1, 13, 10), (KmPair{550, 0}));  // no converted km: 0
  EXPECT_EQ(ConnectionDistance(2, 21, 11), (KmPair{400, 440}));
  EXPECT_EQ(ConnectionDistance(4, 10, 41), (KmPair{200, 230}));
  EXPECT_EQ(TryConnectionDistance(4, 10, 41), (KmPair{200, 230}));
  EXPECT_FALSE(TryConnectionDistance(4, 10, 11));
}

TEST_F(ConnectionTablesTest, StationBrackets) {
  const struct {
    LineCode line;
    KmTenths position;
    std::optional<StationBracket> expected;
  } cases[] = {
      {1, 0, StationBracket{10, 10}},     // the line's first connecting station
      {1, 550, StationBracket{13, 13}},   // its last
      {1, 120, StationBracket{11, 11}},
      {1, 50, StationBracket{10, 11}},
      {1, 400, StationBracket{12, 13}},   // between the third and the fourth
      {4, 60, StationBracket{12, 41}},    // positions falling with the codes
      {4, 150, StationBracket{10, 12}},
      {4, 0, StationBracket{41, 41}},
      {1, 551, std::nullopt},             // beyond the line's end
      {1, -1, std::nullopt},
      {3, 200, std::nullopt},             // the next line's positions do not count
      {5, 0, std::nullopt},               // a line without connecting stations
      {0, 0, std::nullopt},
      {250, 0, std::nullopt},
  };
  // The failure message names the line and position of the case that failed.
  for (const auto& c : cases)
    EXPECT_EQ(StationBrackets(c.line, c.position), c.expected) << c.line << "/" << c.position;
}

TEST_F(ConnectionTablesTest, CompanyClassAndJunctions) {
  EXPECT_EQ(CompanyOfLine(1), 0);
  EXPECT_EQ(CompanyOfLine(2), kCompanyHokkaido);
  EXPECT_EQ(CompanyOfLine(4), kCompanyThirdSector);
  EXPECT_EQ(CompanyOfLine(174), 0);  // no 'L' row
  EXPECT_EQ(CompanyOfLine(230), 0);
  EXPECT_EQ(ClassOfLine(2), kLineClassLocal);
  EXPECT_EQ(ClassOfLine(4), kLineClassThirdSector);
  EXPECT_EQ(ClassOfLine(9), kLineClassNone);
  const auto j1 = LineJunctions(1);
  ASSERT_EQ(j1.size(), 4u);
  EXPECT_EQ(j1[1], (JunctionEntry{4, 10}));  // lines 1 and 4 meet twice: both listed
  EXPECT_EQ(j1[2], (JunctionEntry{4, 12}));
  EXPECT_EQ(LineJunctions(3).size(), 2u);
  EXPECT_TRUE(LineJunctions(5).empty());
  // Codes 0 and 221 give an empty list rather than failing.
  EXPECT_TRUE(LineJunctions(0).empty());
  EXPECT_TRUE(LineJunctions(221).empty());
}

TEST_F(ConnectionTablesTest, LineExtrasRows) {
  const auto owners = OwnerStretches(3);
  ASSERT_EQ(owners.size(), 2u);
  EXPECT_EQ(owners[1], (OwnerStretch{3, 80, 140, kCompanyKyushu}));
  ASSERT_EQ(BoundaryCorrections().size(), 1u);
  EXPECT_EQ(BoundaryCorrections()[0], (BoundaryCorrection{3, 41, 140, 60, kCompanyKyushu}));
  EXPECT_EQ(SuburbanAreas()[5], (SuburbanArea{30, 4958}));
  ASSERT_EQ(SuburbanNodes().size(), 2u);
  EXPECT_EQ(SuburbanNodes()[1], (SuburbanNode{102, 11}));
}

// The rows a newer compiler writes: IC-card areas and their stretches, and
// the stations left out on purpose. A file without them (an older data
// set) loads with none.
TEST(LineExtrasNewerRows, IcAreasAndLeftOutStations) {
  const std::string lx = test::FixtureLineExtrasCsv();
  ASSERT_TRUE(LoadLineExtrasDocument(ParseCsv(lx), "TAVO_LX.CSV"));
  EXPECT_TRUE(IcAreaRecords().empty());
  EXPECT_TRUE(IcAreaStretches().empty());
  EXPECT_TRUE(LeftOutStations().empty());
  ASSERT_TRUE(LoadLineExtrasDocument(ParseCsv(lx + "C,1,0,Suica 首都圏\nC,4,1,Suica 盛岡\n"
                                                   "I,1,1,0,120\nI,4,3,80,80\n"
                                                   "E,気仙沼市立病院,ケセンヌマシリツビョウイン,営業キロが未確認のため\n"),
                                     "TAVO_LX.CSV"));
  EXPECT_EQ(IcAreaRecords().size(), 2u);
  // The second C row's third cell is 1, which reads as true.
  EXPECT_EQ(IcAreaRecords()[1], (IcAreaRecord{4, true, "Suica 盛岡"}));
  EXPECT_EQ(IcAreaStretches().size(), 2u);
  EXPECT_EQ(IcAreaStretches()[1], (IcAreaStretch{4, 3, 80, 80}));
  ASSERT_EQ(LeftOutStations().size(), 1u);
  EXPECT_EQ(LeftOutStations()[0],
            (LeftOutStation{"気仙沼市立病院", "ケセンヌマシリツビョウイン", "営業キロが未確認のため"}));
  // This test loads into the global tables without the fixture, so it clears them itself.
  ResetLineExtras();
}

// Tables of any size load and are searched whole.
TEST(ConnectionTablesSize, AnyNumberOfRecords) {
  TempDir dir;
  test::WriteFixtureDataSet(dir);
  // Ten lines of 100 stations each, every station at ten times its code, make 1000 records.
  std::vector<std::vector<std::int16_t>> recs;
  for (int line = 1; line <= 10; ++line)
    for (int cs = 1; cs <= 100; ++cs)
      recs.push_back({static_cast<std::int16_t>(line), static_cast<std::int16_t>(cs),
                      static_cast<std::int16_t>(cs * 10), 0});
  test::WriteWords(dir.file("TAVO_CD.DAT"), test::ConnectionWords(recs));
  std::vector<std::vector<std::pair<int, int>>> junctions(219);
  for (int j = 0; j < 600; ++j) junctions[200].push_back({1, 1 + j % 400});
  test::WriteWords(dir.file("TAVO_CS.DAT"), test::JunctionWords(junctions));
  ASSERT_TRUE(LoadDataSet(dir.dir()));
  EXPECT_EQ(ConnectionRecordCount(), 1000);
  EXPECT_EQ(TQ_CStoKm(10, 100), (KmPair{1000, 0}));
  EXPECT_EQ(TQ_CStoKm(1, 1), (KmPair{10, 0}));
  EXPECT_EQ(StationBrackets(7, 555), (StationBracket{55, 56}));
  EXPECT_EQ(LineJunctions(201).size(), 600u);
  EXPECT_EQ(LineJunctions(201)[599], (JunctionEntry{1, 200}));
  ResetRailwayData();
  DataDirectory().clear();
}

struct BadFile {
  const char* what;
  const char* file;
  std::vector<std::int16_t> words;  // for .DAT files
  std::string text;                 // for TAVO_LX.CSV
  // When true, the load must fail with the unreadable-file message; otherwise it must fail with
  // the bad-contents message.
  bool notReadable;                 // "を開けませんでした" rather than "内容が正しくありません"
};

// Each case takes a valid fixture file and changes one word, cuts it short, or appends one bad
// row.
std::vector<BadFile> BadFiles() {
  using test::ConnectionWords;
  using test::JunctionWords;
  auto recs = test::FixtureConnectionRecords();
  auto cd = ConnectionWords(recs);
  std::vector<BadFile> v;
  auto shortCd = cd;
  // Dropping the last word ends the file inside its last record, which is reported as unreadable.
  shortCd.resize(cd.size() - 1);
  v.push_back({"CD ends before its last record", "TAVO_CD.DAT", shortCd, "", true});
  v.push_back({"CD header only", "TAVO_CD.DAT", {1, 0}, "", true});
  auto noRecs = cd;
  // Word 2 holds the record count, as the zero and negative cases show.
  noRecs[2] = 0;
  v.push_back({"CD without records", "TAVO_CD.DAT", noRecs, "", false});
  auto negative = cd;
  negative[2] = -5;
  v.push_back({"CD negative count", "TAVO_CD.DAT", negative, "", false});
  auto badStation = recs;
  badStation[3][1] = 420;
  v.push_back({"CD station out of range", "TAVO_CD.DAT", ConnectionWords(badStation), "", false});
  auto badLine = recs;
  badLine[12][0] = 220;
  v.push_back({"CD line out of range", "TAVO_CD.DAT", ConnectionWords(badLine), "", false});
  auto unsorted = recs;
  // Swapping the second and third records breaks the ascending (line, station) order that the
  // lower-bound search depends on.
  std::swap(unsorted[1], unsorted[2]);
  v.push_back({"CD out of order", "TAVO_CD.DAT", ConnectionWords(unsorted), "", false});

  auto cs = JunctionWords(test::FixtureJunctions());
  auto decreasing = cs;
  decreasing[2] = 3;  // JunctionStart[3] below JunctionStart[2] = 5
  v.push_back({"CS start words decreasing", "TAVO_CS.DAT", decreasing, "", false});
  auto zeroStart = cs;
  zeroStart[0] = 0;
  v.push_back({"CS start word 0", "TAVO_CS.DAT", zeroStart, "", false});
  auto shortList = cs;
  shortList.pop_back();
  v.push_back({"CS list shorter than the start words say", "TAVO_CS.DAT", shortList, "", true});
  v.push_back({"CS start table incomplete", "TAVO_CS.DAT", std::vector<std::int16_t>(219, 1), "", true});
  auto badEntry = cs;
  badEntry[220] = 0;  // other line of the first entry
  v.push_back({"CS entry line out of range", "TAVO_CS.DAT", badEntry, "", false});

  const std::string lx = test::FixtureLineExtrasCsv();
  // A B row needs six cells, the kind plus the five fields of a boundary correction; this one has
  // five.
  v.push_back({"LX row with too few cells", "TAVO_LX.CSV", {}, lx + "B,3,41,140,60\n", false});
  v.push_back({"LX company out of range", "TAVO_LX.CSV", {}, lx + "L,5,9,1\n", false});
  v.push_back({"LX class out of range", "TAVO_LX.CSV", {}, lx + "L,5,0,6\n", false});
  v.push_back({"LX non-numeric cell", "TAVO_LX.CSV", {}, lx + "O,1,x,5,2\n", false});
  v.push_back({"LX node outside its area", "TAVO_LX.CSV", {}, lx + "N,536,12\n", false});
  // The text holds only a header and an N row, so area 101 has no A row.
  v.push_back({"LX node of an area without an A row", "TAVO_LX.CSV", {}, "h\nN,101,10\n", false});
  // Area codes 0 and 6 are both refused.
  v.push_back({"LX section stretch of area 6", "TAVO_LX.CSV", {}, lx + "Z,6,1,0,100\n", false});
  v.push_back({"LX section stretch of area 0", "TAVO_LX.CSV", {}, lx + "Z,0,1,0,100\n", false});
  v.push_back({"LX section stretch on line 220", "TAVO_LX.CSV", {}, lx + "Z,1,220,0,100\n", false});
  v.push_back({"LX section stretch ending before it starts", "TAVO_LX.CSV", {}, lx + "Z,1,1,100,50\n", false});
  v.push_back({"LX section stretch at a negative position", "TAVO_LX.CSV", {}, lx + "Z,1,1,-10,50\n", false});
  v.push_back({"LX section stretch without its end", "TAVO_LX.CSV", {}, lx + "Z,1,1,0\n", false});
  v.push_back({"LX left-out station without a reason", "TAVO_LX.CSV", {}, lx + "E,気仙沼市立病院,ケセンヌマ\n", false});
  v.push_back({"LX IC stretch of area 0", "TAVO_LX.CSV", {}, lx + "C,1,0,首都圏\nI,0,1,0,100\n", false});
  v.push_back({"LX IC stretch ending before it starts", "TAVO_LX.CSV", {}, lx + "C,1,0,首都圏\nI,1,1,100,50\n",
               false});
  v.push_back({"LX IC stretch of an area without a C row", "TAVO_LX.CSV", {}, lx + "I,2,1,0,100\n", false});
  v.push_back({"LX IC area standalone flag 2", "TAVO_LX.CSV", {}, lx + "C,1,2,首都圏\n", false});
  v.push_back({"LX stretches of two sections overlap", "TAVO_LX.CSV", {},
               lx + "Z,1,1,0,120\nZ,1,2,0,400\nZ,5,1,120,300\n", false});
  return v;
}

TEST(ConnectionTablesLoad, DamagedFilesAreDataFileErrors) {
  // Each case gets a fresh directory holding the full fixture, with only the named file replaced.
  for (const BadFile& bad : BadFiles()) {
    TempDir dir;
    test::WriteFixtureDataSet(dir);
    const std::string path = dir.file(bad.file);
    // CSV cases are written as text and .DAT cases as 16-bit words.
    if (std::string_view(bad.file).ends_with(".CSV")) test::WriteText(path, bad.text);
    else test::WriteWords(path, bad.words);
    const DataStatus s = LoadDataSet(dir.dir());
    EXPECT_FALSE(s.ok) << bad.what;
    EXPECT_EQ(s.caption, "データファイルエラー") << bad.what;
    const std::string expected = bad.notReadable ? "\"を開けませんでした。\r\n異常終了します。"
                                                 : "\"の内容が正しくありません。\r\n異常終了します。";
    EXPECT_EQ(s.text, "データファイル \"" + path + expected) << bad.what << ": " << s.detail;
  }
  // Unknown row kinds and empty rows of the line extras are passed over.
  TempDir dir;
  test::WriteFixtureDataSet(dir);
  test::WriteText(dir.file("TAVO_LX.CSV"), test::FixtureLineExtrasCsv() + "\nX,future,row\n");
  EXPECT_TRUE(LoadDataSet(dir.dir()));
  ResetRailwayData();
  DataDirectory().clear();
}

// The line extras read from their file take its coordinate rows whole:
// every text gives the tables and the messages (with their row numbers)
// that the text parsed in full gives.
TEST(ConnectionTablesLoad, LineExtrasFromTheFileAsFromTheFullDocument) {
  // A copy of the global tables, taken so that two loads of the same text can be compared.
  struct Tables {
    std::vector<std::pair<LineCode, std::string>> sourceNames;
    std::vector<LeftOutStation> leftOut;
    std::vector<IcAreaRecord> icAreas;
    std::vector<SuburbanStretch> stretches;
    std::vector<BarrierFreeStretch> barrierFree;
    int classOfLine1 = 0;
    bool operator==(const Tables&) const = default;
  };
  const auto tables = [] {
    Tables t;
    for (const auto& n : SourceLineNameRows()) t.sourceNames.push_back(n);
    for (const auto& e : LeftOutStations()) t.leftOut.push_back(e);
    for (const auto& c : IcAreaRecords()) t.icAreas.push_back(c);
    for (const auto& z : SuburbanStretches()) t.stretches.push_back(z);
    for (const auto& f : BarrierFreeStretches()) t.barrierFree.push_back(f);
    t.classOfLine1 = ClassOfLine(1);
    return t;
  };
  const std::string lx = test::FixtureLineExtrasCsv();
  const std::string added[] = {
      "",
      "G,1,0,35.6,139.7\nG,2,10,35.0,139.0\nL,5,9,1\n",  // a bad row after coordinate rows
      "G\nG,\n,G\nG,x\nE,大久保,オオクボ,reason\n",
      "\n\nG,1,0\n\nS,1,東海道本線\nE,駅,,\n",
      "G,1,0,35.6,139.7\r\nL,5,9,1\r\n",               // CR LF: parsed in full
      "G,\"1,0\"\nC,1,0,\"Suica, 首都圏\"\n",          // quotes: parsed in full
      "C,1,0,首都圏\nI,1,1,0,100\nG,1,2,3",            // a last row without a line end
      "S,1,東海道本線",
      "G,1,0,35.6,139.7\nZ,1,1,100,50\nG,9,9,9,9\n",
  };
  // Each added text goes after the fixture's rows. It is loaded once from the file and once as a
  // parsed document.
  for (const std::string& extra : added) {
    const std::string text = lx + extra;
    TempDir dir;
    test::WriteFixtureDataSet(dir);
    const std::string path = dir.file("TAVO_LX.CSV");
    test::WriteText(path, text);
    const DataStatus fromFile = LoadDataSet(dir.dir());
    // The copy is taken before the next load, because that load writes to the same global tables.
    const Tables fileTables = tables();
    const DataStatus full = LoadLineExtrasDocument(ParseCsv(text), path);
    // The status and its detail, including row numbers, must match whether the load succeeded or
    // failed.
    EXPECT_EQ(fromFile.ok, full.ok) << extra;
    EXPECT_EQ(fromFile.text, full.text) << extra;
    EXPECT_EQ(fromFile.detail, full.detail) << extra;
    // The tables are compared only when the text loads.
    if (full.ok) {
      EXPECT_TRUE(fileTables == tables()) << extra;
    }
    // Cleared on every pass, so each text starts from empty tables.
    ResetRailwayData();
    DataDirectory().clear();
  }
}

}  // namespace
}  // namespace tavo

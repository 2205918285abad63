#include <gtest/gtest.h>

#include "data/data_files.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "data/word_file.h"
#include "data_fixture.h"

namespace tavo {
namespace {

using test::TempDir;

class StationMasterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetRailwayData();
    DataDirectory().clear();
  }
  void UseMaster(std::string_view csv) { SetMasterDocument(MasterSource::kStationMaster, ParseCsv(csv)); }
};

TEST_F(StationMasterTest, ReadMasterRowConvertsAndCuts) {
  // 12 kanji = 36 bytes; "A" + 11 kanji = 34 bytes; 11 katakana = 33 bytes.
  UseMaster(
      "header\n"
      "300,17,一二三四五六七八九十壱弐,アイウエオカキクケコサ\n"
      "-1,x,A一二三四五六七八九十壱,\"カ,キ\"\n"
      "abc, 70000\n");
  const StationMasterRecord r1 = ReadMasterRow(MasterSource::kStationMaster, 1);
  EXPECT_EQ(r1.lineCode, 44);  // low 8 bits of 300
  EXPECT_EQ(r1.number, 17);
  EXPECT_EQ(r1.name, "一二三四五六七八九十壱");  // 33 bytes
  EXPECT_EQ(r1.reading, "アイウエオカキクケコ");  // 30 bytes
  const StationMasterRecord r2 = ReadMasterRow(MasterSource::kStationMaster, 2);
  EXPECT_EQ(r2.lineCode, 255);
  EXPECT_EQ(r2.number, 0);
  EXPECT_EQ(r2.name, "A一二三四五六七八九十");  // 31 bytes: no character is split
  EXPECT_EQ(r2.reading, "カ,キ");
  const StationMasterRecord r3 = ReadMasterRow(MasterSource::kStationMaster, 3);
  EXPECT_EQ(r3.lineCode, 0);
  EXPECT_EQ(r3.number, static_cast<std::int16_t>(70000));  // kept in 16 bits
  EXPECT_EQ(r3.name, "");
  EXPECT_EQ(ReadMasterRow(MasterSource::kStationMaster, 99), StationMasterRecord{});
  EXPECT_EQ(ReadMasterRow(MasterSource::kStationMaster, -1), StationMasterRecord{});
  EXPECT_EQ(MasterRowCount(MasterSource::kStationMaster), 4);
}

TEST_F(StationMasterTest, FindRowByReadingEdgeCases) {
  // Rows 1..6 sorted by reading; row 6's reading is longer than 30 bytes.
  UseMaster(
      "h,h,h,ン\n"
      ",,,アサ\n"
      ",,,カ\n"
      ",,,カイ\n"
      ",,,カイガン\n"
      ",,,サ\n"
      ",,,タチツテトナニヌネノハ\n");
  const auto find = [](std::string_view key, int first, int last) {
    return FindRowByReading(MasterSource::kStationMaster, key, first, last);
  };
  EXPECT_EQ(find("アサ", 1, 6), 1);        // equal to the first reading
  EXPECT_EQ(find("ア", 1, 6), 1);          // before every reading
  EXPECT_EQ(find("カイ", 1, 6), 3);        // prefix of rows 3 and 4: the first of them
  EXPECT_EQ(find("カ", 2, 6), 2);
  EXPECT_EQ(find("キ", 1, 6), 5);
  EXPECT_EQ(find("ヲ", 1, 6), 6);          // after all: lastRow
  EXPECT_EQ(find("ヲ", 1, 5), 5);
  EXPECT_EQ(find("ア", 4, 4), 4);          // one-row range
  EXPECT_EQ(find("ア", 5, 3), 3);          // empty range: lastRow
  // The comparison uses the reading cut to 30 bytes.
  EXPECT_EQ(find("タチツテトナニヌネノ", 1, 6), 6);
  EXPECT_EQ(find("タチツテトナニヌネノハ", 1, 6), 6);  // after the cut reading: lastRow
  EXPECT_EQ(find("タチツテトナニヌネノハ", 1, 7), 7);  // row 7 does not exist: empty reading
}

TEST_F(StationMasterTest, NameTablesFromTheFixedSections) {
  std::string csv = "1,,行0,\n";  // row 0 is never read
  csv += "1,,甲線,コウ\n";
  csv += "0,,零線,ゼ\n";     // code 0 names nothing
  csv += "220,,範囲外,ハ\n"; // above 219: skipped
  csv += "1,,甲線改,コウ\n"; // a later row overwrites an earlier one
  for (int r = 5; r <= 219; ++r) csv += ",,,\n";
  csv += ",7,七番,ナナ\n";    // row 220
  csv += ",420,外,ソ\n";
  csv += ",419,最後,サ\n";
  for (int r = 223; r <= 638; ++r) csv += ",,,\n";
  csv += "2,5,駅,エキ\n";     // row 639: a station, not a connecting station
  UseMaster(csv);
  LineNames()[230] = "stale";
  BuildNameTables();
  EXPECT_EQ(LineNames().size(), 251u);
  EXPECT_EQ(LineNames()[1], "甲線改");
  EXPECT_EQ(LineNames()[0], "");
  EXPECT_EQ(LineNames()[2], "");
  EXPECT_EQ(LineNames()[230], "");
  EXPECT_EQ(ConnectingStationNames()[7], "七番");
  EXPECT_EQ(ConnectingStationNames()[419], "最後");
  EXPECT_EQ(ConnectingStationNames()[5], "");
  EXPECT_EQ(ConnectingStationNames()[0], "");
}

TEST_F(StationMasterTest, StationIndexLookups) {
  TempDir dir;
  test::WriteFixtureDataSet(dir);
  ASSERT_TRUE(LoadDataSet(dir.dir())) << LoadDataSet(dir.dir()).detail;
  const int n = StationIndexCount();
  ASSERT_EQ(n, 18);
  // Exact key: the record names the station's master row.
  const int rec = FindStationIndexRecord(2, 100);
  const StationIndexRecord r = ReadStationIndexRecord(rec);
  EXPECT_EQ(r, (StationIndexRecord{2, 100, 110, 655}));
  EXPECT_EQ(ReadMasterRow(MasterSource::kStationMaster, r.masterLine - 1).name, "野原");
  // Between keys: the next record; after every key: N.
  EXPECT_EQ(ReadStationIndexRecord(FindStationIndexRecord(2, 150)), (StationIndexRecord{2, 200, 220, 648}));
  EXPECT_EQ(FindStationIndexRecord(4, 201), n);
  EXPECT_EQ(FindStationIndexRecord(0, 0), 1);
  EXPECT_EQ(FindStationIndexRecord(1, 0), 1);
  EXPECT_EQ(ReadStationIndexRecord(0), StationIndexRecord{});
  EXPECT_EQ(ReadStationIndexRecord(n + 1), StationIndexRecord{});
  // Converted position 0 means the operating position.
  EXPECT_EQ(StationPositions(1, 50), (StationKm{50, 50}));
  EXPECT_EQ(StationPositions(4, 60), (StationKm{60, 66}));
  EXPECT_EQ(TryStationPositions(4, 60), (StationKm{60, 66}));
  EXPECT_FALSE(TryStationPositions(1, 51));
  EXPECT_FALSE(TryStationPositions(220, 0));
  EXPECT_FALSE(TryFindStationIndexRecord(0, 0));
  EXPECT_EQ(TryFindStationIndexRecord(3, 110), FindStationIndexRecord(3, 110));
  // The names of the fixture.
  EXPECT_EQ(LineNames()[3], "丙線");
  EXPECT_EQ(ConnectingStationNames()[41], "千花");
}

TEST_F(StationMasterTest, StationIndexLineAbove219EndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FindStationIndexRecord(220, 0), ::testing::ExitedWithCode(0), "");
}

TEST_F(StationMasterTest, StationIndexLoadErrors) {
  const std::vector<std::int16_t> good = test::FixtureIndexWords();
  auto truncated = good;
  truncated.pop_back();
  auto zero = good;
  zero[3] = 0;
  auto badLine = good;
  badLine[4] = 220;
  auto unsorted = good;
  std::swap(unsorted[4 + 1], unsorted[8 + 1]);  // positions of records 1 and 2
  const struct {
    const char* what;
    std::vector<std::int16_t> words;
    bool truncatedText;
  } cases[] = {{"header only", {0, 0}, true},
               {"truncated", truncated, true},
               {"no records", zero, false},
               {"line out of range", badLine, false},
               {"out of order", unsorted, false}};
  for (const auto& c : cases) {
    TempDir dir;
    test::WriteFixtureDataSet(dir);
    test::WriteWords(dir.file("TAVO_NN.DAT"), c.words);
    const DataStatus s = LoadDataSet(dir.dir());
    EXPECT_FALSE(s.ok) << c.what;
    EXPECT_EQ(s.caption, "データファイルエラー");
    const std::string path = dir.dir() + "TAVO_NN.DAT";
    EXPECT_EQ(s.text, c.truncatedText ? "データファイル \"" + path + "\"を開けませんでした。\r\n異常終了します。"
                                      : "データファイル \"" + path + "\"の内容が正しくありません。\r\n異常終了します。")
        << c.what;
    EXPECT_EQ(StationIndexCount(), 0) << c.what;
  }
}

}  // namespace
}  // namespace tavo

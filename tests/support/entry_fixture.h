// Small railway data sets for the route-entry tests, written into a TempDir
// and loaded like the real data (station master, index, connection and
// junction tables, optional user alias and route-set files).
//
// EntryNetwork(): six lines whose connecting-station codes rise along each
// line (positions in km tenths):
//
//   1 本線 ホンセン     中央10(0) 西口11(100) 東口12(200) 南13(300) 北口14(400)
//                       stations 青葉 50, 桜 150
//   2 東線 ヒガシセン   東口12(0) 東町20(50) 北町21(100); station 新町 30
//   3 西線 ニシセン     西口11(0) 西町30(60) 西浜31(120); stations 港 30, 新田 90
//   4 環線 カンセン     中央10(0) 南13(80) 中山15(120); station 青葉 40
//   5 北線 キタセン     北口14(0) 北町21(90); stations 新 40, 長名 60
//   6 北支線 キタシセン 北町21(0) 北浜40(70); 65 stations 多01..多65 (タ01..)
//
// Junctions: 1-3 at 11; 1-4 at 10 and 13; 1-2 at 12; 1-5 at 14; 2-5, 2-6
// and 5-6 at 21. Every connecting station is also a station row of each
// of its lines.
//
// User files (EntryUserFiles()): station aliases アオバ -> 青葉 on line 4,
// ハーバー -> 港 (the last station alias), ナナシ -> (line 3, 31.0 km) where
// no station lies; line aliases and route sets:
//   本線別名 ホンベツ / ホンベツメイ (colour 6, word 1): line 1
//   本東セット ホントウ (colour 1, word 3): 中央 -本線- 東口 -東線- 北町
//   北セット キタセット (colour 2, word 9): 北口 -北線- 北町 -北支線- 北浜
//   壊れ コワレ (word 15): 中央 -本線- 北浜 (北浜 is not on 本線)
//   本線通し ホンドオシ (colour 3, word 19): 中央 -本線- 北口
//   終端なし シュウタンナシ (word 23): no terminating pair
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_status.h"
#include "data/hooks.h"
#include "test_support.h"

namespace tavo::test {

struct NamedCode {
  int code;
  std::string name;
  std::string reading;
};

struct FixtureStationRow {
  int line;
  int position;
  int converted;  // 0 = same as the position
  std::string name;
  std::string reading;
};

struct FixtureConnection {
  int line, station, operating, converted;
};

struct FixtureJunction {
  int line, other, station;
};

struct FixtureStationAlias {
  int line;
  int position;
  std::string reading;
};

struct FixtureLineAlias {
  int colour;
  int start;  // first word in TAVO_URT.DAT
  std::string name;
  std::string reading;
};

struct EntryDataSet {
  std::vector<NamedCode> lines;
  std::vector<NamedCode> connectingStations;
  std::vector<FixtureStationRow> stations;
  std::vector<FixtureConnection> connections;  // in (line, station) order
  std::vector<FixtureJunction> junctions;      // grouped per line in file order
  bool userFiles = false;
  std::vector<FixtureStationAlias> stationAliases;
  std::vector<FixtureLineAlias> lineAliases;
  std::vector<std::int16_t> routeSetWords;
  std::string lineExtraRows;  // appended to TAVO_LX.CSV, each ending in "\n"
};

EntryDataSet EntryNetwork();
// EntryNetwork() with the user files described above.
EntryDataSet EntryNetworkWithUserFiles();

// Writes the files of a data set (each master section and alias section
// sorted by reading; the index built from the sorted station rows).
void WriteEntryDataSet(const TempDir& dir, const EntryDataSet& set);
// Writes and loads it: DataDirectory, the tables, UserFilesAvailable and
// the user files.
DataStatus LoadEntryDataSet(const TempDir& dir, const EntryDataSet& set);

// Base of the route-entry tests: recording hooks installed, an empty
// current route, no alias line codes, LimitViaInput 1; everything reset
// again afterwards.
class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Loads a data set into the test's directory (fails the test on error).
  void Load(const EntryDataSet& set);

  TempDir dir_;
  RecordingHooks hooks_;
};

}  // namespace tavo::test

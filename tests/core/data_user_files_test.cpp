/*
 * Tests loading the user alias CSV and the route-set word file. The fixture points the data
 * directory at a temporary folder and switches user files on. Each test writes the files, calls
 * TryLoadUserFiles, and checks the results through the master-row readers and ReadRouteSet.
 * TearDown resets the railway data and switches user files off, so later tests see no user data.
 */
#include <gtest/gtest.h>

#include "app/load_data.h"
#include "data/data_files.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "data/user_files.h"
#include "test_support.h"

namespace tavo {
namespace {

using test::TempDir;

class UserFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRailwayData();
    DataDirectory() = dir_.dir();
    UserFilesAvailable() = true;
  }
  void TearDown() override {
    ResetRailwayData();
    DataDirectory().clear();
    UserFilesAvailable() = false;
  }
  std::string Path(const char* name) const { return dir_.dir() + name; }
  void WriteFiles(std::string_view aliases) const {
    // The header's second field is the station alias count: rows 1 to 2 are station aliases and
    // the rows after them are line aliases.
    test::WriteText(Path("TAVO_USD.CSV"), aliases);
    // A route set at word 1, a line alias at word 7, an entry without a
    // terminating pair at word 9.
    test::WriteWords(Path("TAVO_URT.DAT"), {10, 1, 13, 3, 41, 0, 12, 0, 5, 2, 7});
  }
  TempDir dir_;
};

constexpr std::string_view kAliases =
    "header,2,,\r\n"
    "1,50,,ナカ\r\n"
    "3,110,,マル\r\n"
    "6,1,環状,カンジョウ\r\n"
    "0,7,十二線,ジュウニ\r\n";

TEST_F(UserFilesTest, AliasDocumentIsReadLikeTheMaster) {
  WriteFiles(kAliases);
  ASSERT_TRUE(TryLoadUserFiles());
  EXPECT_EQ(StationAliasCount(), 2);
  EXPECT_EQ(MasterRowCount(MasterSource::kUserAliases), 5);
  // The search bounds keep the lookup among the station aliases; the next lookup starts past them,
  // among the line aliases.
  EXPECT_EQ(FindRowByReading(MasterSource::kUserAliases, "マ", 1, StationAliasCount()), 2);
  const int row = FindRowByReading(MasterSource::kUserAliases, "ジ", StationAliasCount() + 1, 4);
  EXPECT_EQ(row, 4);
  const StationMasterRecord r = ReadMasterRow(MasterSource::kUserAliases, 3);
  EXPECT_EQ(r.lineCode, 6);  // the colour digit
  EXPECT_EQ(r.number, 1);    // the first word of its route set
  EXPECT_EQ(r.name, "環状");
  EXPECT_EQ(MasterRowCount(MasterSource::kStationMaster), 0);  // the master is another document
}

TEST_F(UserFilesTest, RouteSets) {
  WriteFiles(kAliases);
  ASSERT_TRUE(TryLoadUserFiles());
  const auto set = ReadRouteSet(1);
  ASSERT_TRUE(set.ok());
  // A set reads pairs until one whose second word is 0, and that pair is included: words 1 to 6
  // here.
  EXPECT_EQ(set.value, (std::vector<RouteSetPair>{{10, 1}, {13, 3}, {41, 0}}));
  EXPECT_EQ(ReadRouteSet(7).value, (std::vector<RouteSetPair>{{12, 0}}));  // another name for line 12
  // Start 9 reads (5,2), then a lone 7 and no terminator; 0 and -3 fall before word 1, and 12 and
  // 100 fall past the 11 words.
  for (int start : {9, 0, -3, 12, 100}) {
    const auto bad = ReadRouteSet(start);
    EXPECT_FALSE(bad.ok()) << start;
    EXPECT_TRUE(bad.value.empty()) << start;
    EXPECT_EQ(bad.status.caption, "データファイルエラー");
  }
  EXPECT_EQ(ReadRouteSet(9).status.text,
            "データファイル \"" + Path("TAVO_URT.DAT") + "\"の9語目からの経路セットに終端がありません。");
}

TEST_F(UserFilesTest, NoStationAliases) {
  WriteFiles("h,0\n0,7,十二線,ジュウニ\n");
  ASSERT_TRUE(TryLoadUserFiles());
  EXPECT_EQ(StationAliasCount(), 0);
  EXPECT_EQ(ReadMasterRow(MasterSource::kUserAliases, 1).reading, "ジュウニ");
}

TEST_F(UserFilesTest, NotWanted) {
  // With user files off, the load reports success and reads nothing.
  UserFilesAvailable() = false;
  WriteFiles(kAliases);
  EXPECT_TRUE(TryLoadUserFiles());
  EXPECT_EQ(StationAliasCount(), 0);
  EXPECT_EQ(MasterRowCount(MasterSource::kUserAliases), 0);
}

TEST_F(UserFilesTest, Errors) {
  const auto notReadable = [this](const char* file) {
    return "データファイル \"" + Path(file) + "\"を開けませんでした。\r\n異常終了します。";
  };
  // Nothing is written yet, and the alias file is named, so it is opened before the route-set
  // file.
  DataStatus s = TryLoadUserFiles();  // the alias list went away after the check
  EXPECT_EQ(s.text, notReadable("TAVO_USD.CSV"));
  test::WriteText(Path("TAVO_USD.CSV"), kAliases);
  s = TryLoadUserFiles();
  EXPECT_EQ(s.caption, "データファイルエラー");
  EXPECT_EQ(s.text, notReadable("TAVO_URT.DAT"));
  // A failed route-set load leaves no station aliases behind.
  EXPECT_EQ(StationAliasCount(), 0);
  // A count above the rows present, or below zero, is rejected as bad content.
  for (const char* header : {"h,5\n", "h,-1\n"}) {
    WriteFiles(std::string(header) + "1,50,,ナカ\n");
    s = TryLoadUserFiles();
    EXPECT_FALSE(s.ok) << header;
    EXPECT_EQ(s.text, "データファイル \"" + Path("TAVO_USD.CSV") + "\"の内容が正しくありません。\r\n異常終了します。");
  }
}

TEST_F(UserFilesTest, LoadUserFilesEndsTheProgramOnError) {
  // LoadUserFiles exits with code 1 when the route-set file is missing; the threadsafe style runs
  // the death test in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::WriteText(Path("TAVO_USD.CSV"), kAliases);
  EXPECT_EXIT(LoadUserFiles(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace tavo

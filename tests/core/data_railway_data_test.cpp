/*
 * Checks how the data set is found and loaded: the directory comes from the program's path, or the
 * working directory when nothing is beside the program. Failures give a data-file error status
 * naming the file. A successful start-up load also empties the memory slots, a reset empties every
 * table, and `LoadRailwayData` ends the process when loading fails. The data set is the fixture
 * written into a TempDir, and the tests change the working directory and global tables, so each
 * test puts them back when it finishes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/load_data.h"
#include "data/connection_tables.h"
#include "data/data_files.h"
#include "data/fare_files.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "data_fixture.h"
#include "engine/records.h"

namespace tavo {
namespace {

using test::TempDir;

class RailwayDataTest : public ::testing::Test {
 protected:
  void SetUp() override { cwd_ = std::filesystem::current_path(); }
  // Loading leaves the tables, the data directory and the user-file flag set, and some tests move
  // the working directory, so all four are put back before the next test.
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    ResetRailwayData();
    DataDirectory().clear();
    UserFilesAvailable() = false;
  }
  std::filesystem::path cwd_;
};

// The directory is everything up to and including the last slash or backslash; a bare name has no
// directory and gives an empty string.
TEST_F(RailwayDataTest, DirectoryOfPath) {
  EXPECT_EQ(DirectoryOfPath("/opt/tavo/tavo"), "/opt/tavo/");
  EXPECT_EQ(DirectoryOfPath("C:\\TAVO\\tavo.exe"), "C:\\TAVO\\");
  EXPECT_EQ(DirectoryOfPath("tavo"), "");
  EXPECT_EQ(DirectoryOfPath("/tavo"), "/");
}

TEST_F(RailwayDataTest, DataBesideTheProgram) {
  TempDir dir;
  test::WriteFixtureDataSet(dir);
  const DataStatus s = TryLoadRailwayData(dir.file("tavo"));
  ASSERT_TRUE(s) << s.text << " " << s.detail;
  EXPECT_EQ(DataDirectory(), dir.dir());
  EXPECT_EQ(LineNames()[1], "甲線");
  EXPECT_EQ(ConnectingStationNames()[13], "駅前");
  EXPECT_EQ(ConnectionRecordCount(), 13);
  EXPECT_EQ(StationIndexCount(), 18);
  EXPECT_EQ(LineJunctions(1).size(), 4u);
  EXPECT_EQ(CompanyOfLine(4), kCompanyThirdSector);
  // The files read by the calculations are not needed at start.
  EXPECT_FALSE(SectionFareRecords().ok());
}

TEST_F(RailwayDataTest, FallbackToTheWorkingDirectory) {
  TempDir program, data;
  test::WriteFixtureDataSet(data);
  std::filesystem::current_path(data.path());
  // Nothing lies beside the program, so the working directory is used: the data directory stays
  // empty and file paths are bare names, resolved against the working directory.
  const DataStatus s = TryLoadRailwayData(program.file("tavo"));
  ASSERT_TRUE(s) << s.text;
  EXPECT_EQ(DataDirectory(), "");
  EXPECT_EQ(DataFilePath("TAVO_CD.DAT"), "TAVO_CD.DAT");
  EXPECT_EQ(LineNames()[2], "乙線");
}

TEST_F(RailwayDataTest, StationMasterNowhere) {
  TempDir program, empty;
  test::WriteFixtureDataSet(program);
  // Only the station master decides where the data is: with it gone from beside the program and
  // the working directory empty, the load fails, naming the bare file, although the other files
  // remain.
  std::filesystem::remove(program.file("TAVO_SD.CSV"));  // other files do not decide the directory
  std::filesystem::current_path(empty.path());
  const DataStatus s = TryLoadRailwayData(program.file("tavo"));
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.caption, "データファイルエラー");
  EXPECT_EQ(s.text, "データファイルTAVO_SD.CSVが見つかりません。");
  EXPECT_EQ(DataDirectory(), "");
}

// The start-up load empties the memory slots once the tables are in; a
// load that fails keeps them.
TEST_F(RailwayDataTest, StartUpLoadEmptiesTheMemorySlots) {
  TempDir dir, empty;
  test::WriteFixtureDataSet(dir);
  // Gives every slot, 1 through kMemorySlots, a result and a route, so the test can see whether a
  // load empties them.
  const auto fillSlots = [] {
    for (int slot = 1; slot <= kMemorySlots; ++slot) {
      MemorySlot& m = MemorySlots()[static_cast<std::size_t>(slot)];
      m.result.validityDays = 2;
      m.route.nov = 1;
    }
  };
  fillSlots();
  std::filesystem::current_path(empty.path());
  // No data is beside this program or in the working directory, so the load fails and the slots
  // keep their contents.
  EXPECT_FALSE(TryLoadRailwayData(empty.file("tavo")).ok);
  EXPECT_TRUE(SlotHoldsResult(1));
  EXPECT_TRUE(SlotHoldsResult(kMemorySlots));
  ASSERT_TRUE(TryLoadRailwayData(dir.file("tavo")));
  for (int slot = 1; slot <= kMemorySlots; ++slot) {
    EXPECT_FALSE(SlotHoldsResult(slot)) << slot;
    EXPECT_EQ(MemorySlots()[static_cast<std::size_t>(slot)].route.nov, 0) << slot;
  }
  // TearDown does not touch the slots, so they are emptied here.
  ResetMemorySlots();
}

TEST_F(RailwayDataTest, MissingStartUpFiles) {
  for (const char* file : {"TAVO_CD.DAT", "TAVO_NN.DAT", "TAVO_CS.DAT", "TAVO_LX.CSV"}) {
    TempDir dir;
    test::WriteFixtureDataSet(dir);
    std::filesystem::remove(dir.file(file));
    const DataStatus s = TryLoadRailwayData(dir.file("tavo"));
    EXPECT_FALSE(s.ok) << file;
    EXPECT_EQ(s.caption, "データファイルエラー") << file;
    // Unlike a missing station master, these files are named by their full path within the chosen
    // directory.
    EXPECT_EQ(s.text, "データファイル \"" + dir.dir() + file + "\"を開けませんでした。\r\n異常終了します。");
  }
}

TEST_F(RailwayDataTest, UserAliasListPresence) {
  TempDir dir;
  test::WriteFixtureDataSet(dir);
  // LoadDataSet takes the directory itself. The user flag turns on only once TAVO_USD.CSV exists
  // there.
  ASSERT_TRUE(LoadDataSet(dir.dir()));
  EXPECT_FALSE(UserFilesAvailable());
  test::WriteText(dir.file("TAVO_USD.CSV"), "h,0\n");
  ASSERT_TRUE(LoadDataSet(dir.dir()));
  EXPECT_TRUE(UserFilesAvailable());
}

TEST_F(RailwayDataTest, ResetEmptiesTheTables) {
  TempDir dir;
  test::WriteFixtureDataSet(dir);
  ASSERT_TRUE(LoadDataSet(dir.dir()));
  ResetRailwayData();
  EXPECT_EQ(ConnectionRecordCount(), 0);
  EXPECT_EQ(StationIndexCount(), 0);
  EXPECT_EQ(MasterRowCount(MasterSource::kStationMaster), 0);
  EXPECT_EQ(LineNames()[1], "");
  EXPECT_TRUE(LineJunctions(1).empty());
  EXPECT_EQ(CompanyOfLine(2), 0);
  EXPECT_FALSE(StationBrackets(1, 50));
}

TEST_F(RailwayDataTest, LoadRailwayDataEndsTheProgramOnError) {
  // The threadsafe style runs the death test in a fresh process. With no data beside the set
  // program path or in the empty working directory, the process exits with code 1. The path is
  // cleared afterwards.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir empty;
  std::filesystem::current_path(empty.path());
  SetProgramPath(empty.file("tavo"));
  EXPECT_EXIT(LoadRailwayData(), ::testing::ExitedWithCode(1), "");
  SetProgramPath("");
}

}  // namespace
}  // namespace tavo

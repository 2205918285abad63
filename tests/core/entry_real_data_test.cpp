// Route entry on the compiled national data set (skipped until it has been
// built into TAVO_DATA_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/data_files.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "data/word_file.h"
#include "engine/records.h"
#include "entry/line_entry.h"
#include "entry/station_search.h"
#include "entry_fixture.h"

namespace tavo {
namespace {

class EntryRealDataTest : public test::EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    const std::string dir = TAVO_DATA_DIR;
    if (!DataFileExists(dir + kStationMasterFile)) GTEST_SKIP() << "no compiled data set in " << dir;
    const DataStatus s = LoadDataSet(dir);
    ASSERT_TRUE(s.ok) << s.text << " / " << s.detail;
    UserFilesAvailable() = false;
  }
};

TEST_F(EntryRealDataTest, TokyoIsOneStationOnAllItsLines) {
  ASSERT_EQ(ChooseStation(StationSide::kDeparture, "toukyou", true), kStationChosen);
  const RouteRecord& r = CurrentRoute();
  EXPECT_EQ(r.ssk, "東京");
  EXPECT_GT(r.sscs, 0);
  EXPECT_EQ(ConnectingStationNames()[static_cast<std::size_t>(r.sscs)], "東京");
  int lines = 0;
  for (std::size_t i = 1; i <= kStationLines; ++i) {
    const StationLineEntry e = r.sdt[0][i];
    if (e.line == 0) continue;
    ++lines;
    EXPECT_TRUE(IsKnownLine(e.line)) << int(e.line);
    EXPECT_TRUE(TryStationPositions(e.line, e.position).has_value()) << int(e.line) << "/" << e.position;
  }
  EXPECT_GE(lines, 2);
}

// Every station reading finds its station by an exact search, each
// candidate is a station of the index, and the capacities hold.
TEST_F(EntryRealDataTest, EveryStationIsFoundByItsReading) {
  std::set<std::string> readings;
  const int last = MasterRowCount(MasterSource::kStationMaster) - 1;
  for (int row = kFirstStationRow; row <= last; ++row)
    readings.insert(ReadMasterRow(MasterSource::kStationMaster, row).reading);
  ASSERT_GT(readings.size(), 1000u);
  for (const std::string& reading : readings) {
    if (reading.empty()) continue;
    const StationCandidates found = CollectStationCandidates(reading, true);
    ASSERT_GE(found.count, 1) << reading;
    ASSERT_LE(found.count, kMaxStationCandidates);
    ASSERT_LE(found.entries.size(), static_cast<std::size_t>(kMaxStationListEntries));
    for (int i = 1; i <= found.count; ++i) {
      const StationMasterRecord& c = found.candidates[static_cast<std::size_t>(i)].record;
      EXPECT_EQ(c.reading, reading);
      EXPECT_TRUE(TryStationPositions(c.lineCode, c.number).has_value()) << c.name;
    }
  }
}

// Every line and connecting station is among the candidates of its own
// reading, unless more than 20 readings share it.
TEST_F(EntryRealDataTest, EveryLineAndConnectingStationIsFoundByItsReading) {
  for (int column : {kLineColumn, kStationColumn}) {
    const int first = column == kLineColumn ? kFirstLineRow : kFirstConnectingRow;
    const int last = column == kLineColumn ? kLastLineRow : kLastConnectingRow;
    for (int row = first; row <= last; ++row) {
      const StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
      if (rec.reading.empty()) continue;
      const std::vector<int> codes = FindRouteCodeCandidates(column, rec.reading);
      const int code = column == kLineColumn ? rec.lineCode : rec.number;
      if (codes.size() == static_cast<std::size_t>(kMaxRouteCandidates)) continue;
      EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << rec.name;
    }
  }
}

// A line typed after another line is narrowed to the lines that meet it:
// on the real junction table, a reading shared by several lines of which
// exactly one meets the previous line is taken without a question.
TEST_F(EntryRealDataTest, NarrowingTakesTheOnlyLineThatMeets) {
  int checked = 0;
  for (int row = kFirstLineRow; row <= kLastLineRow; ++row) {
    const StationMasterRecord line = ReadMasterRow(MasterSource::kStationMaster, row);
    const std::vector<int> codes = FindRouteCodeCandidates(kLineColumn, line.reading);
    if (line.reading.empty() || codes.size() < 2) continue;
    // A previous line that meets this line and none of the others.
    for (LineCode prev = 1; prev <= kMaxLine; ++prev) {
      CurrentRoute().v[1] = {static_cast<std::int16_t>(prev), 0};
      const std::optional<std::vector<int>> admitted = ConnectionRuleSet(2, kLineColumn);
      if (!admitted) continue;
      const auto meets = [&](int c) { return std::find(admitted->begin(), admitted->end(), c) != admitted->end(); };
      if (!meets(line.lineCode) || std::count_if(codes.begin(), codes.end(), meets) != 1) continue;
      hooks_.selections.clear();
      EXPECT_EQ(FindRouteCode(2, kLineColumn, line.reading), line.lineCode) << line.name;
      EXPECT_TRUE(hooks_.selections.empty());
      ++checked;
      break;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace tavo

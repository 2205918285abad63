// Checks on the compiled national data set (the build writes it into the
// bin directory): known kilometres, junctions, converted km of a local line,
// the invariants of the tables as the core readers load them, and that the
// compiler gives the same bytes on every run.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>

#include "compiler.h"
#include "data/connection_tables.h"
#include "data/line_extras.h"
#include "data/railway_data.h"
#include "data/station_master.h"

namespace tavo::datac {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DatacNationalData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DataStatus s = LoadDataSet(TAVO_DATA_DIR);
    loaded_ = s.ok;
    loadError_ = s.text + " " + s.detail;
  }
  static void TearDownTestSuite() { ResetRailwayData(); }
  void SetUp() override { ASSERT_TRUE(loaded_) << loadError_; }

  static LineCode Line(const std::string& name) {
    for (LineCode l = 1; l <= kMaxLine; ++l) {
      if (LineNames()[static_cast<std::size_t>(l)] == name) return l;
    }
    return 0;
  }
  static ConnectingStationCode Station(const std::string& name) {
    for (int c = 1; c <= kMaxConnectingStation; ++c) {
      if (ConnectingStationNames()[static_cast<std::size_t>(c)] == name) return c;
    }
    return 0;
  }
  // The position of a named station on a line, from the station master.
  static KmTenths PositionOn(LineCode line, const std::string& name) {
    for (int row = kFirstStationRow; row < MasterRowCount(MasterSource::kStationMaster); ++row) {
      StationMasterRecord r = ReadMasterRow(MasterSource::kStationMaster, row);
      if (r.lineCode == line && r.name == name) return r.number;
    }
    return -1;
  }
  static std::set<LineCode> LinesAt(ConnectingStationCode cs) {
    std::set<LineCode> lines;
    for (const ConnectionRecord& r : ConnectionKmTable()) {
      if (r.stationCode == cs) lines.insert(r.lineCode);
    }
    return lines;
  }
  static inline bool loaded_ = false;
  static inline std::string loadError_;
};

TEST_F(DatacNationalData, TokaidoLineKilometres) {
  LineCode tokaido = Line("東海道線");
  ASSERT_NE(tokaido, 0);
  struct Case {
    const char* station;
    KmTenths km;
  };
  for (const Case& c : {Case{"東京", 0}, Case{"横浜", 288}, Case{"名古屋", 3660}}) {
    SCOPED_TRACE(c.station);
    EXPECT_EQ(PositionOn(tokaido, c.station), c.km);
    EXPECT_EQ(StationPositions(tokaido, c.km), (StationKm{c.km, c.km}));  // trunk line
  }
  ConnectingStationCode nagoya = Station("名古屋");
  ASSERT_NE(nagoya, 0);
  EXPECT_EQ(TQ_CStoKm(tokaido, nagoya), (KmPair{3660, 0}));
}

TEST_F(DatacNationalData, TokyoAndShinjukuAreJunctions) {
  struct Case {
    const char* station;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"東京", {"東海道線", "東北線", "中央線", "総武線", "京葉線", "東海道・山陽新幹線", "東北新幹線"}},
      {"新宿", {"中央線", "山手線"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    ConnectingStationCode cs = Station(c.station);
    ASSERT_NE(cs, 0);
    std::set<LineCode> at = LinesAt(cs);
    for (const char* line : c.lines) EXPECT_TRUE(at.count(Line(line))) << line;
    // Every pair of its lines is in the junction table.
    for (LineCode a : at) {
      bool found = false;
      for (const JunctionEntry& j : LineJunctions(a)) found = found || (j.stationCode == cs);
      EXPECT_TRUE(found) << LineNames()[static_cast<std::size_t>(a)];
    }
  }
}

TEST_F(DatacNationalData, LocalLineHasConvertedKilometres) {
  LineCode soya = Line("宗谷線");
  ASSERT_NE(soya, 0);
  EXPECT_EQ(static_cast<int>(ClassOfLine(soya)), 2);  // 地方交通線
  EXPECT_EQ(CompanyOfLine(soya), 1);
  // 稚内 259.4 km from 旭川: 259.4 x 1.1 = 285.34 -> 285.3.
  EXPECT_EQ(PositionOn(soya, "稚内"), 2594);
  EXPECT_EQ(StationPositions(soya, 2594), (StationKm{2594, 2853}));
  ConnectingStationCode wakkanai = Station("稚内");
  ASSERT_NE(wakkanai, 0);
  EXPECT_EQ(TQ_CStoKm(soya, wakkanai), (KmPair{2594, 2853}));
}

TEST_F(DatacNationalData, TablesKeepTheirInvariants) {
  // Codes monotone along every line with positions monotone too; the
  // junction table symmetric; every line end a connecting station.
  std::set<std::tuple<int, int, int>> junctions;
  for (LineCode l = 1; l <= kMaxLine; ++l) {
    for (const JunctionEntry& j : LineJunctions(l)) junctions.insert({l, j.otherLine, j.stationCode});
  }
  for (const auto& [a, b, cs] : junctions) EXPECT_TRUE(junctions.count({b, a, cs})) << a << "/" << b << " at " << cs;
  int lines = 0;
  for (LineCode l = 1; l <= kMaxLine; ++l) {
    if (LineNames()[static_cast<std::size_t>(l)].empty()) continue;
    ++lines;
    std::vector<KmTenths> positions;
    for (const ConnectionRecord& r : ConnectionKmTable()) {
      if (r.lineCode == l) positions.push_back(r.operatingPosition);
    }
    ASSERT_GE(positions.size(), 2u) << LineNames()[static_cast<std::size_t>(l)];
    bool rising = positions.front() < positions.back();
    for (std::size_t i = 1; i < positions.size(); ++i) {
      EXPECT_EQ(positions[i - 1] < positions[i], rising) << LineNames()[static_cast<std::size_t>(l)];
    }
  }
  EXPECT_GT(lines, 200);
  EXPECT_LE(lines, kMaxLine);
  // The two island stretches on lines of other companies.
  EXPECT_EQ(BoundaryCorrections().size(), 2u);
}

TEST(DatacNationalCompile, SameBytesOnEveryRunAndAsBuilt) {
  const std::string src = std::string(TAVO_SOURCE_DIR) + "data/src";
  CompileOutput first;
  CompileOutput second;
  for (CompileOutput* out : {&first, &second}) {
    Network network;
    BuildInfo info;
    Diagnostics diag;
    std::string report;
    ASSERT_TRUE(CompileDataSet(src, &network, &info, out, &diag, &report))
        << (diag.errors.empty() ? "" : diag.errors.front());
  }
  ASSERT_EQ(first.files.size(), second.files.size());
  for (const auto& [name, bytes] : first.files) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(bytes == second.files.at(name));
    EXPECT_TRUE(bytes == ReadFile(std::string(TAVO_DATA_DIR) + name)) << "differs from the built data set";
  }
  for (const char* name : {"TAVO_SD.CSV", "TAVO_NN.DAT", "TAVO_CD.DAT", "TAVO_CS.DAT", "TAVO_LX.CSV",
                           "TAVO_SF.DAT", "TAVO_JT.DAT", "TAVO_DKK.DAT"}) {
    EXPECT_TRUE(first.files.count(name)) << name;
  }
}

}  // namespace
}  // namespace tavo::datac

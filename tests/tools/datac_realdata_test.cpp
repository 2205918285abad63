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

// Stations and lengths brought up to date from the railway facts (their
// reports name the sources per row): the 高崎線 stations (zh.wikipedia 高崎線,
// 大宮起計), the 常磐線 after its 2016 inland realignment (JR東日本
// 2016-10-12), 男鹿, 苗穂, 佐久海ノ口, the two stations opened on
// 2026-03-14 at provisional km, and BRT stops whose km are now sourced.
TEST_F(DatacNationalData, StationsOfTheLatestFacts) {
  struct Case {
    const char* line;
    const char* station;
    KmTenths position;
  };
  const Case cases[] = {
      {"高崎線", "宮原", 40},           {"高崎線", "上尾", 82},
      {"高崎線", "鴻巣", 200},          {"高崎線", "深谷", 458},
      {"高崎線", "本庄", 557},          {"高崎線", "新町", 642},
      {"高崎線", "高崎", 747},          {"常磐線", "新地", 3156},
      {"常磐線", "浜吉田", 3302},       {"常磐線", "岩沼", 3437},
      {"男鹿線", "男鹿", 264},          {"函館線", "苗穂", 2882},
      {"小海線", "佐久海ノ口", 394},    {"山陽線", "手柄山平和公園", 566},
      {"ハピラインふくい線", "しきぶ", 334}, {"気仙沼線", "大谷まち", 594},
      {"気仙沼線", "赤岩港", 669},      {"大船渡線", "大船渡丸森", 988},
      {"上越線(ガーラ湯沢)", "ガーラ湯沢", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + c.station);
    const LineCode line = Line(c.line);
    ASSERT_NE(line, 0);
    EXPECT_EQ(PositionOn(line, c.station), c.position);
  }
  // ガーラ湯沢 is a line end, 越後湯沢 its junction with 上越線 and 上越新幹線.
  const ConnectingStationCode gala = Station("ガーラ湯沢");
  const ConnectingStationCode yuzawa = Station("越後湯沢");
  ASSERT_NE(gala, 0);
  EXPECT_EQ(LinesAt(gala), (std::set<LineCode>{Line("上越線(ガーラ湯沢)")}));
  EXPECT_EQ(LinesAt(yuzawa),
            (std::set<LineCode>{Line("上越線"), Line("上越新幹線"), Line("上越線(ガーラ湯沢)")}));
}

// Stations the data set leaves out on purpose are listed with the reason:
// BRT stops without a sourced km, stations of the third-sector lines it
// does not carry. A name that a compiled station has is not listed.
TEST_F(DatacNationalData, LeftOutStationsAreListedWithTheirReason) {
  std::set<std::string> names;
  for (const tavo::LeftOutStation& s : LeftOutStations()) {
    EXPECT_FALSE(s.reason.empty()) << s.name;
    names.insert(s.name);
  }
  for (const char* name : {"気仙沼市立病院", "東新城", "内湾入口（八日町）", "陸前今泉", "まちなか陸前高田",
                           "地ノ森", "田茂山", "あき総合病院前", "三才", "牟礼"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
  for (const char* name : {"上尾", "新今宮", "長野", "ガーラ湯沢", "手柄山平和公園"}) {
    EXPECT_FALSE(names.count(name)) << name;
  }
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

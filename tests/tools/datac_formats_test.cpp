// The data compiler on a small network written by the test: what the build
// makes of the sources, the bytes of every file on the points that the
// readers depend on, the refusals of bad sources, and a round trip through
// the core readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "build.h"
#include "compiler.h"
#include "data/connection_tables.h"
#include "data/line_extras.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "test_support.h"
#include "text.h"
#include "writers.h"

namespace tavo::datac {
namespace {

using tavo::test::TempDir;
using tavo::test::WriteText;

// Three lines: a trunk line whose last stretch belongs to an island company,
// a local line branching off it (one row without km, one published
// converted figure, a station sharing its name with another place), and a
// third-sector line at the trunk line's end.
std::map<std::string, std::string> SmallSources() {
  const std::string rowsHeader = "line\tline_reading\tseq\tstation\tstation_reading\top_km\tcompany\tclass\tsource\tnote\n";
  return {
      {"lines-a.tsv", rowsHeader +
                          "本線\tほんせん\t1\t甲\tこう\t0.0\tJR東日本\t幹線\tt\t\n"
                          "本線\tほんせん\t2\t乙\tおつ\t10.0\tJR東日本\t幹線\tt\t\n"
                          "本線\tほんせん\t3\t丙\tへい\t25.5\tJR九州\t幹線\tt\t\n"
                          "本線\tほんせん\t4\t丁\tてい\t40.0\tJR九州\t幹線\tt\t\n"
                          "支線\tしせん\t1\t乙\tおつ\t0.0\tJR東日本\t地方交通線\tt\t\n"
                          "支線\tしせん\t2\t大久保\tおおくぼ\t12.3\tJR東日本\t地方交通線\tt\t\n"
                          "支線\tしせん\t3\t己\tき\t\tJR東日本\t地方交通線\tt\tno km\n"
                          "支線\tしせん\t4\t庚\tこう\t20.0\tJR東日本\t地方交通線\tt\t\n"},
      {"lines-b.tsv", rowsHeader +
                          "三セク線\tさんせくせん\t1\t丁\tてい\t0.0\t三セク鉄道\t第三セクター\tt\t\n"
                          "三セク線\tさんせくせん\t2\t大久保\tおおくぼ\t5.0\t三セク鉄道\t第三セクター\tt\t\n"},
      {"stations-geo.tsv",
       "line\tseq\tstation\tseo_code\tseo_name\tlat\tlng\thow\n"
       "本線\t1\t甲\t1\t甲\t35.5\t139.5\tline\n"
       "本線\t2\t乙\t2\t乙\t35.6\t139.6\tline\n"
       "本線\t3\t丙\t3\t丙\t\t\tline\n"
       "本線\t4\t丁\t4\t丁\t35.8\t139.8\tline\n"
       "支線\t1\t乙\t2\t乙\t35.6\t139.6\tline\n"
       "支線\t2\t大久保\t5\t大久保(A)\t35.7\t139.9\tline\n"
       "支線\t4\t庚\t7\t庚\t35.9\t140.0\tline\n"
       "三セク線\t1\t丁\t4\t丁\t35.8\t139.8\tline\n"},
      {"station_identity.tsv", "line\tstation\tidentity\tnote\n三セク線\t大久保\tlocal:8\t\n"},
      {"companies.tsv",
       "company\tcode\twhole_line\tisland\nJR東日本\t2\t0\t0\nJR九州\t6\t1\t1\n三セク鉄道\t7\t1\t0\nBRT\t8\t1\t0\n"},
      {"lines.tsv",
       "code\tsource_line\tname\treading\tclass\tjoin_at\tnote\n1\t本線\t\t\t\t\t\n2\t支線\t\t\t\t\t\n3\t三セク線\t\t\t\t\t\n"},
      {"exclusions.tsv", "kind\tline\tstation\treason\n"},
      {"station_names.tsv",
       "line\tstation\tname\tnote\n支線\t大久保\t(支)大久保\t\n三セク線\t大久保\t(三)大久保\t\n"},
      {"named_stations.tsv", "line\tstation\treason\n本線\t丙\tnamed by a rule\n"},
      {"junction_omissions.tsv", "station\tline_a\tline_b\treason\n"},
      {"converted_km.tsv", "line\tstation\tconverted_km\tsource\n支線\t庚\t22.5\tpublished\n"},
      {"line_lengths.tsv", "line\tofficial_km\tverdict\tnote\n本線\t40.0\tmatch\t\n支線\t20.5\tmismatch\t\n"},
  };
}

void WriteSources(const TempDir& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [name, text] : files) WriteText(dir.file(name), text);
}

std::vector<std::int16_t> Words(const std::string& bytes) {
  std::vector<std::int16_t> words;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    words.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                              (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
  }
  return words;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

class DatacSmallNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSources(src_, SmallSources());
    ok_ = BuildNetwork(src_.dir(), &network_, &info_, &diag_);
  }
  ConnectingStationCode Code(const std::string& name) const {
    const ConnectingStation* cs = network_.FindConnectingStation(name);
    return cs == nullptr ? 0 : cs->code;
  }
  TempDir src_;
  Network network_;
  BuildInfo info_;
  Diagnostics diag_;
  bool ok_ = false;
};

TEST_F(DatacSmallNetwork, BuildsLinesStationsAndConnectingStations) {
  ASSERT_TRUE(ok_) << (diag_.errors.empty() ? "" : diag_.errors.front());
  ASSERT_EQ(network_.lines.size(), 3u);
  // The row without km is left out with a warning, never given a figure.
  ASSERT_EQ(diag_.warnings.size(), 1u);
  EXPECT_NE(diag_.warnings[0].find("己"), std::string::npos);
  // ... and listed, so that a search for it is told why it is missing.
  EXPECT_EQ(network_.leftOutStations, (std::vector<LeftOutStation>{{"己", "キ", "営業キロが未確認のため"}}));
  const Line& branch = network_.lines[1];
  ASSERT_EQ(branch.stations.size(), 3u);
  // Junctions, line ends and the station the rules name; not 大久保 on 支線.
  EXPECT_EQ(network_.connectingStations.size(), 6u);
  for (const char* name : {"甲", "乙", "丙", "丁", "庚", "(三)大久保"}) EXPECT_NE(Code(name), 0) << name;
  EXPECT_EQ(branch.stations[1].name, "(支)大久保");
  EXPECT_EQ(branch.stations[1].connecting, 0);
  // Readings become katakana.
  EXPECT_EQ(branch.stations[1].reading, "オオクボ");
  EXPECT_EQ(network_.lines[0].reading, "ホンセン");
  // Converted km: x 1.1 rounded half up (12.3 -> 13.5), a published figure
  // where given, 0 at the origin and on trunk lines.
  EXPECT_EQ(branch.stations[0].converted, 0);
  EXPECT_EQ(branch.stations[1].converted, 135);
  EXPECT_EQ(branch.stations[2].converted, 225);
  for (const LineStation& s : network_.lines[0].stations) EXPECT_EQ(s.converted, 0);
  // Companies: the trunk line is shared, its island stretch is a boundary
  // correction at the far end; the third-sector line is wholly company 7.
  EXPECT_EQ(network_.lines[0].wholeCompany, 0);
  EXPECT_EQ(network_.lines[2].wholeCompany, 7);
  EXPECT_EQ(network_.lines[2].lineClass, LineClass::kThirdSector);
  ASSERT_EQ(network_.corrections.size(), 1u);
  EXPECT_EQ(network_.corrections[0].line, 1);
  EXPECT_EQ(network_.corrections[0].station, Code("丁"));
  EXPECT_EQ(network_.corrections[0].position, 400);
  EXPECT_EQ(network_.corrections[0].km, 145);
  EXPECT_EQ(network_.corrections[0].company, 6);
  // Lookups for the other writers.
  auto ref = network_.FindStation("支線", "大久保");
  ASSERT_TRUE(ref.has_value());
  EXPECT_EQ(ref->line, 2);
  EXPECT_EQ(ref->position, 123);
  EXPECT_EQ(ref->converted, 135);
}

TEST_F(DatacSmallNetwork, StationMasterHasFixedSectionsSortedByReading) {
  ASSERT_TRUE(ok_);
  StationMaster master = WriteStationMaster(network_);
  std::vector<std::string> rows = Lines(master.bytes);
  ASSERT_EQ(rows.size(), 1u + 219u + 419u + 9u);
  // Unused rows of a section come first (empty reading), the lines last.
  EXPECT_EQ(rows[1], ",,,");
  EXPECT_EQ(rows[217], "3,,三セク線,サンセクセン");
  EXPECT_EQ(rows[218], "2,,支線,シセン");
  EXPECT_EQ(rows[219], "1,,本線,ホンセン");
  EXPECT_EQ(rows[632], ",,,");
  EXPECT_EQ(rows[633], "," + std::to_string(Code("(三)大久保")) + ",(三)大久保,オオクボ");
  // Station rows from 639: line, position, name, reading; readings ascend.
  EXPECT_EQ(rows[639], "2,123,(支)大久保,オオクボ");
  EXPECT_EQ(rows[640], "3,50,(三)大久保,オオクボ");
  for (std::size_t r = 640; r < rows.size(); ++r) {
    std::string a = rows[r - 1].substr(rows[r - 1].rfind(',') + 1);
    std::string b = rows[r].substr(rows[r].rfind(',') + 1);
    EXPECT_LE(a, b) << "row " << r;
  }
  EXPECT_EQ(master.fileLineOfStation.at({2, 123}), 640);
}

TEST_F(DatacSmallNetwork, WordFilesHoldTheRecordsTheReadersExpect) {
  ASSERT_TRUE(ok_);
  StationMaster master = WriteStationMaster(network_);
  // Station index: N in word 4, records by (line, position), master line.
  std::vector<std::int16_t> nn = Words(WriteStationIndex(network_, master));
  ASSERT_EQ(nn.size(), 4u + 4u * 9u);
  EXPECT_EQ(nn[3], 9);
  std::vector<std::int16_t> branchRecord = {2, 123, 135, 640};
  EXPECT_EQ(std::vector<std::int16_t>(nn.begin() + 4 + 4 * 5, nn.begin() + 4 + 4 * 6), branchRecord);
  for (std::size_t r = 1; r < 9; ++r) {
    auto prev = std::make_pair(nn[4 + 4 * (r - 1)], nn[5 + 4 * (r - 1)]);
    auto cur = std::make_pair(nn[4 + 4 * r], nn[5 + 4 * r]);
    EXPECT_LT(prev, cur);
  }
  // Connection km: N in word 3, records by (line, station), positions
  // monotone within a line, converted positions on the local line only.
  std::vector<std::int16_t> cd = Words(WriteConnectionKm(network_));
  ASSERT_GE(cd.size(), 4u);
  EXPECT_EQ(cd[2], 8);
  ASSERT_EQ(cd.size(), 4u + 4u * 8u);
  std::map<int, std::vector<std::pair<int, int>>> byLine;
  for (std::size_t r = 0; r < 8; ++r) {
    const std::int16_t* rec = &cd[4 + 4 * r];
    if (r > 0) {
      EXPECT_LT(std::make_pair(rec[-4], rec[-3]), std::make_pair(rec[0], rec[1]));
    }
    byLine[rec[0]].push_back({rec[2], rec[3]});
    if (rec[0] == 2 && rec[1] == Code("庚")) {
      EXPECT_EQ(rec[3], 225);
    }
    if (rec[0] == 1) {
      EXPECT_EQ(rec[3], 0);
    }
  }
  for (const auto& [line, positions] : byLine) {
    bool rising = positions.front().first < positions.back().first;
    for (std::size_t i = 1; i < positions.size(); ++i) {
      EXPECT_EQ(positions[i - 1].first < positions[i].first, rising) << "line " << line;
    }
  }
  // Junction table: fixed 2404 words; starts, then symmetric pairs.
  std::vector<std::int16_t> cs = Words(WriteLineJunctions(network_));
  ASSERT_EQ(cs.size(), 2404u);
  EXPECT_EQ((std::vector<std::int16_t>(cs.begin(), cs.begin() + 5)), (std::vector<std::int16_t>{1, 3, 4, 5, 5}));
  EXPECT_EQ(cs[219], 5);
  std::vector<std::int16_t> pairs(cs.begin() + 220, cs.begin() + 228);
  std::vector<std::int16_t> expected = {2, static_cast<std::int16_t>(Code("乙")), 3,
                                        static_cast<std::int16_t>(Code("丁")), 1,
                                        static_cast<std::int16_t>(Code("乙")), 1,
                                        static_cast<std::int16_t>(Code("丁"))};
  if (Code("丁") < Code("乙")) {
    std::swap(expected[0], expected[2]);
    std::swap(expected[1], expected[3]);
  }
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(cs[228], 0);
}

// A junction list longer than the classic 1092 pairs is written whole; the
// last start word tells the readers how many pairs follow.
TEST(DatacJunctionFile, LongerListIsWrittenWhole) {
  Network network;
  network.junctions.resize(2);
  for (int k = 0; k < 1100; ++k) network.junctions[0].push_back({2, 1 + k % 400});
  network.junctions[1].push_back({1, 7});
  std::vector<std::int16_t> cs = Words(WriteLineJunctions(network));
  ASSERT_EQ(cs.size(), 220u + 2 * 1101);
  EXPECT_EQ(cs[0], 1);
  EXPECT_EQ(cs[1], 1101);
  EXPECT_EQ(cs[219], 1102);
  EXPECT_EQ(cs[220 + 2 * 1099], 2);
  EXPECT_EQ(cs[220 + 2 * 1099 + 1], 1 + 1099 % 400);
  EXPECT_EQ(cs[220 + 2 * 1100], 1);
  EXPECT_EQ(cs[220 + 2 * 1100 + 1], 7);
}

TEST_F(DatacSmallNetwork, LineExtrasCarryClassesOwnersCorrectionsSourcesAndCoordinates) {
  ASSERT_TRUE(ok_);
  std::vector<std::string> rows = Lines(WriteLineExtras(network_, {"A,1,2,0"}));
  auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
  for (const std::string& row :
       {std::string("L,1,0,1"), std::string("L,2,0,2"), std::string("L,3,7,4"), std::string("O,1,0,255,2"),
        std::string("O,1,255,400,6"), std::string("O,2,0,200,2"),
        "B,1," + std::to_string(Code("丁")) + ",400,145,6", std::string("S,2,支線"), std::string("A,1,2,0"),
        std::string("G,1,0,35.500000,139.500000")}) {
    EXPECT_TRUE(has(row)) << row;
  }
  // 丙 has no coordinates: no G row for it.
  EXPECT_FALSE(has("G,1,255,0.000000,0.000000"));
  // The station left out for want of km.
  EXPECT_TRUE(has("E,己,キ,営業キロが未確認のため"));
}

TEST(DatacSources, BadSourcesAreRefusedWithAClearMessage) {
  struct Case {
    const char* name;
    std::function<void(std::map<std::string, std::string>&)> change;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"same name for two places",
       [](auto& f) { f["station_names.tsv"] = "line\tstation\tname\tnote\n"; },
       "share the name 大久保"},
      {"source line not numbered",
       [](auto& f) { f["lines.tsv"] = "code\tsource_line\tname\treading\tclass\tjoin_at\tnote\n1\t本線\t\t\t\t\t\n2\t支線\t\t\t\t\t\n"; },
       "三セク線 is neither numbered nor left out"},
      {"unknown company",
       [](auto& f) { f["companies.tsv"] = "company\tcode\twhole_line\tisland\nJR東日本\t2\t0\t0\nJR九州\t6\t1\t1\n"; },
       "company 三セク鉄道 not in companies.tsv"},
      {"station without identity",
       [](auto& f) { f["station_identity.tsv"] = "line\tstation\tidentity\tnote\n"; },
       "三セク線 大久保 has no station identity"},
      {"positions not rising",
       [](auto& f) {
         std::string& rows = f["lines-b.tsv"];
         rows.replace(rows.find("5.0"), 3, "0.0");
       },
       "positions not rising"},
      {"display name too long",
       [](auto& f) { f["lines.tsv"] = "code\tsource_line\tname\treading\tclass\tjoin_at\tnote\n1\t本線\tとてもとてもながいなまえのせん\t\t\t\t\n2\t支線\t\t\t\t\t\n3\t三セク線\t\t\t\t\t\n"; },
       "longer than 33 bytes"},
      {"line codes with a gap",
       [](auto& f) { f["lines.tsv"] = "code\tsource_line\tname\treading\tclass\tjoin_at\tnote\n1\t本線\t\t\t\t\t\n2\t支線\t\t\t\t\t\n4\t三セク線\t\t\t\t\t\n"; },
       "3 is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> files = SmallSources();
    c.change(files);
    TempDir dir;
    WriteSources(dir, files);
    Network network;
    BuildInfo info;
    Diagnostics diag;
    EXPECT_FALSE(BuildNetwork(dir.dir(), &network, &info, &diag));
    std::string all;
    for (const std::string& e : diag.errors) all += e + "\n";
    EXPECT_NE(all.find(c.message), std::string::npos) << all;
  }
}

TEST(DatacSources, JunctionOmissionsAndLeftOutLinesShapeTheTables) {
  std::map<std::string, std::string> files = SmallSources();
  files["junction_omissions.tsv"] = "station\tline_a\tline_b\treason\n丁\t本線\t三セク線\tno platform\n";
  TempDir dir;
  WriteSources(dir, files);
  Network network;
  BuildInfo info;
  Diagnostics diag;
  ASSERT_TRUE(BuildNetwork(dir.dir(), &network, &info, &diag)) << diag.errors.front();
  // Both directions of the pair are gone; 丁 is still a connecting station.
  EXPECT_EQ(network.junctions[0].size(), 1u);
  EXPECT_TRUE(network.junctions[2].empty());
  EXPECT_NE(network.FindConnectingStation("丁"), nullptr);

  // Leaving the branch out renumbers nothing else and drops its stations.
  files = SmallSources();
  files["exclusions.tsv"] = "kind\tline\tstation\treason\nline\t支線\t\tleast used\n";
  files["lines.tsv"] = "code\tsource_line\tname\treading\tclass\tjoin_at\tnote\n1\t本線\t\t\t\t\t\n2\t三セク線\t\t\t\t\t\n";
  files["station_names.tsv"] = "line\tstation\tname\tnote\n";
  files["converted_km.tsv"] = "line\tstation\tconverted_km\tsource\n";
  TempDir dir2;
  WriteSources(dir2, files);
  Diagnostics diag2;
  ASSERT_TRUE(BuildNetwork(dir2.dir(), &network, &info, &diag2)) << diag2.errors.front();
  EXPECT_EQ(network.lines.size(), 2u);
  EXPECT_EQ(network.FindLine("支線"), nullptr);
  ASSERT_EQ(info.leftOutLines.size(), 1u);
  EXPECT_EQ(info.leftOutLines[0].what, "支線");
  // Its stations that no compiled station names are listed for the search,
  // with the general reason (the table gives no message of its own).
  EXPECT_EQ(network.leftOutStations,
            (std::vector<LeftOutStation>{{"己", "キ", "運賃計算の対象外のため"}, {"庚", "コウ", "運賃計算の対象外のため"}}));
  // 乙 is no longer a junction, but 丙 (named) still is a connecting station.
  EXPECT_EQ(network.lines[0].stations[1].connecting, 0);
  EXPECT_NE(network.lines[0].stations[2].connecting, 0);
}

TEST(DatacSources, TooManyLinesAreRefused) {
  // 220 short lines: one more than the line codes allow.
  std::map<std::string, std::string> files = SmallSources();
  std::string rows = "line\tline_reading\tseq\tstation\tstation_reading\top_km\tcompany\tclass\tsource\tnote\n";
  std::string geo = "line\tseq\tstation\tseo_code\tseo_name\tlat\tlng\thow\n";
  std::string lines = "code\tsource_line\tname\treading\tclass\tjoin_at\tnote\n";
  for (int i = 1; i <= 220; ++i) {
    std::string l = "L" + std::to_string(i);
    rows += l + "\tえる\t1\tS" + std::to_string(i) + "a\tえす\t0.0\tJR東日本\t幹線\tt\t\n";
    rows += l + "\tえる\t2\tS" + std::to_string(i) + "b\tえす\t1.0\tJR東日本\t幹線\tt\t\n";
    geo += l + "\t1\tS" + std::to_string(i) + "a\t" + std::to_string(2 * i) + "\t\t\t\tline\n";
    geo += l + "\t2\tS" + std::to_string(i) + "b\t" + std::to_string(2 * i + 1) + "\t\t\t\tline\n";
    lines += std::to_string(i) + "\t" + l + "\t\t\t\t\t\n";
  }
  files["lines-a.tsv"] = rows;
  files.erase("lines-b.tsv");
  files["stations-geo.tsv"] = geo;
  files["lines.tsv"] = lines;
  files["station_names.tsv"] = "line\tstation\tname\tnote\n";
  files["named_stations.tsv"] = "line\tstation\treason\n";
  files["station_identity.tsv"] = "line\tstation\tidentity\tnote\n";
  files["converted_km.tsv"] = "line\tstation\tconverted_km\tsource\n";
  TempDir dir;
  WriteSources(dir, files);
  Network network;
  BuildInfo info;
  Diagnostics diag;
  EXPECT_FALSE(BuildNetwork(dir.dir(), &network, &info, &diag));
  ASSERT_FALSE(diag.errors.empty());
  EXPECT_NE(diag.errors.front().find("too many lines: 220"), std::string::npos) << diag.errors.front();
}

TEST_F(DatacSmallNetwork, RoundTripThroughTheCoreReaders) {
  ASSERT_TRUE(ok_);
  StationMaster master = WriteStationMaster(network_);
  CompileOutput output;
  output.files["TAVO_NN.DAT"] = WriteStationIndex(network_, master);
  output.files["TAVO_SD.CSV"] = master.bytes;
  output.files["TAVO_CD.DAT"] = WriteConnectionKm(network_);
  output.files["TAVO_CS.DAT"] = WriteLineJunctions(network_);
  output.files["TAVO_LX.CSV"] = WriteLineExtras(network_, {});
  for (const char* empty : {"TAVO_SF.DAT", "TAVO_JT.DAT", "TAVO_DKK.DAT"}) output.files[empty] = "";
  TempDir out;
  std::string error;
  ASSERT_TRUE(WriteDataSet(out.dir(), output, &error)) << error;
  DataStatus status = LoadDataSet(out.dir());
  ASSERT_TRUE(status.ok) << status.text << " " << status.detail;
  EXPECT_EQ(LineNames()[1], "本線");
  EXPECT_EQ(ConnectingStationNames()[static_cast<std::size_t>(Code("庚"))], "庚");
  EXPECT_EQ(TQ_CStoKm(2, Code("庚")), (KmPair{200, 225}));
  EXPECT_EQ(StationPositions(2, 123), (StationKm{123, 135}));
  EXPECT_EQ(StationPositions(1, 255), (StationKm{255, 255}));
  EXPECT_EQ(LineJunctions(1).size(), 2u);
  EXPECT_EQ(CompanyOfLine(3), 7);
  ASSERT_EQ(BoundaryCorrections().size(), 1u);
  EXPECT_EQ(BoundaryCorrections()[0].km, 145);
  ResetRailwayData();
}

}  // namespace
}  // namespace tavo::datac

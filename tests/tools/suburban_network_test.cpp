// The suburban network as the compiler builds it: nodes, segments and their
// classes, the path matrix in TAVO_DKK.DAT, the A and N rows, and errors in
// the source tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "network.h"
#include "suburban.h"
#include "suburban_paths.h"
#include "test_support.h"

namespace tavo::datac {
namespace {

// One station of a test line. Position and converted are in tenths of a km (100 is 10.0 km), cs 0
// marks a station that is no connecting station, and a converted value left at 0 is copied through
// as 0.
struct FixtureStation {
  std::string name;
  KmTenths position;
  ConnectingStationCode cs;
  KmTenths converted = 0;
};

// Appends a line whose code is one more than the number of lines already present, so
// SmallNetwork's lines get codes 1 to 5 in the order added and 戊線 later gets 6; each fixture
// station is copied with its name also used as its source name.
void AddLine(Network* net, const char* name, LineClass lineClass,
             std::vector<FixtureStation> stations) {
  Line line;
  line.code = static_cast<LineCode>(net->lines.size()) + 1;
  line.name = name;
  line.sourceNames = {name};
  line.lineClass = lineClass;
  for (const FixtureStation& s : stations) {
    LineStation ls;
    ls.name = s.name;
    ls.sourceName = s.name;
    ls.position = s.position;
    ls.converted = s.converted;
    ls.connecting = s.cs;
    line.stations.push_back(ls);
  }
  net->lines.push_back(line);
}

// Fills the connecting-station table from the lines (codes 1..m).
void IndexStations(Network* net) {
  // The table is sized by the highest code seen, so codes should run from 1 without gaps; a code
  // that no line uses still gets an empty entry with its code set.
  int last = 0;
  for (const Line& l : net->lines)
    for (const LineStation& s : l.stations) last = std::max(last, s.connecting);
  // assign discards any earlier entries, so calling this again after adding a line rebuilds the
  // whole table instead of listing the lines twice.
  net->connectingStations.assign(static_cast<std::size_t>(last), ConnectingStation{});
  for (int c = 1; c <= last; ++c) net->connectingStations[static_cast<std::size_t>(c - 1)].code = c;
  for (const Line& l : net->lines) {
    for (const LineStation& s : l.stations) {
      // Stations with code 0, such as x on 甲線, get no entry in the table.
      if (s.connecting == 0) continue;
      ConnectingStation& cs = net->connectingStations[static_cast<std::size_t>(s.connecting - 1)];
      cs.name = s.name;
      // A station on several lines, such as B on 甲線 and 乙線, collects one entry per line with that
      // line's position, and its name comes from the last line that lists it.
      cs.lines.push_back({l.code, s.position, s.converted});
    }
  }
}

// 甲線 (trunk):  A 0 [1] - x 5 - B 10 [2] - C 20 [3] - D 30 [4]
// 乙線 (local):  B 0 [2] - E 8 (converted 8.8) [5]
// 丙線 (trunk):  F 0 [6] - G 1 [7]            (not joined to the rest)
// 丁線 (trunk):  H 0 [8] - I 4 [9] - J 9 [10]
Network SmallNetwork() {
  Network net;
  AddLine(&net, "甲線", LineClass::kTrunk,
          {{"A", 0, 1}, {"x", 50, 0}, {"B", 100, 2}, {"C", 200, 3}, {"D", 300, 4}});
  // E lies 8.0 operating km from B but 8.8 converted km; every other fixture station leaves
  // converted at 0.
  AddLine(&net, "乙線", LineClass::kLocal, {{"B", 0, 2, 0}, {"E", 80, 5, 88}});
  AddLine(&net, "丙線", LineClass::kTrunk, {{"F", 0, 6}, {"G", 10, 7}});
  AddLine(&net, "丁線", LineClass::kTrunk, {{"H", 0, 8}, {"I", 40, 9}, {"J", 90, 10}});
  AddLine(&net, "新幹線", LineClass::kShinkansen, {{"A", 0, 1}, {"C", 200, 3}});
  IndexStations(&net);
  return net;
}

// A row with empty from and to covers the whole line, as the Z rows checked later show (乙線 0-80).
// 甲線 is cut at C, so D stays outside. No row names area 2 or 新幹線.
const char* kSections =
    "# test sections\n"
    "area\tarea_name\tline\tfrom\tto\tsource\tnote\n"
    "1\t東京\t甲線\tA\tC\t\t\n"
    "1\t東京\t乙線\t\t\t\t\n"
    "1\t東京\t丙線\t\t\t\t\n"
    "3\t福岡\t丁線\t\t\t\t\n";

// These rows decide the segment classes checked below: A-B lies in the Yamanote zone, while B-C
// lies only in the electric-train section.
const char* kZones =
    "zone\tline\tfrom\tto\n"
    "山手線内\t甲線\tA\tB\n"
    "電車特定区間\t甲線\tA\tC\n";

// Each step is checked with EXPECT rather than ASSERT, so a failed parse is recorded but the build
// still runs, and the returned network may then be partial.
SuburbanNetwork Build(const Network& net, const char* sections, const char* zones,
                      Diagnostics* diag) {
  SuburbanSources sources;
  EXPECT_TRUE(ParseSuburbanSections(sections, &sources, diag));
  EXPECT_TRUE(ParseSuburbanZones(zones, &sources, diag));
  SuburbanNetwork result;
  EXPECT_TRUE(BuildSuburbanNetwork(net, sources, &result, diag));
  return result;
}

// Reads the word-th 16-bit value of the encoded file, low byte first and sign-extended. For
// example, word 3 comes from bytes 6 and 7, and the bytes 0xFF 0xFF give -1.
std::int16_t WordAt(const std::string& bytes, std::int64_t word) {
  const std::size_t at = static_cast<std::size_t>(word) * 2;
  // A word whose high byte would lie past the end fails the test and yields 0 instead of reading
  // out of range.
  if (at + 1 >= bytes.size()) {
    ADD_FAILURE() << "word " << word << " past the end";
    return 0;
  }
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                   (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

TEST(SuburbanNetworkBuild, NodesSegmentsAndClasses) {
  Network net = SmallNetwork();
  Diagnostics diag;
  SuburbanNetwork sub = Build(net, kSections, kZones, &diag);
  ASSERT_TRUE(diag.Ok()) << diag.errors.front();
  // D (cs 4) lies beyond the stretch of 甲線; x is no connecting station.
  EXPECT_EQ(sub.areas[0].nodes, (std::vector<ConnectingStationCode>{1, 2, 3, 5, 6, 7}));
  // areas is indexed from 0, so areas[1] is area 2, which no section row names.
  EXPECT_TRUE(sub.areas[1].nodes.empty());
  EXPECT_EQ(sub.areas[2].nodes, (std::vector<ConnectingStationCode>{8, 9, 10}));

  struct Expected {
    LineCode line;
    ConnectingStationCode from, to;
    KmTenths op, conv;
    int cls;
  };
  // Segments join neighbouring nodes along each line, in line-code order, so A-B skips x. Trunk
  // segments carry converted km equal to operating km even though their stations leave converted
  // at 0. A segment's record number in the file is its position here plus one.
  const Expected expected[] = {
      {1, 1, 2, 100, 100, kSegmentYamanoteZone},  // inside the Yamanote zone
      {1, 2, 3, 100, 100, kSegmentElectricOnly},  // electric-train section only
      {2, 2, 5, 80, 88, kSegmentLocalLine},       // local line, converted km
      {3, 6, 7, 10, 10, kSegmentOtherTrunk},
      {4, 8, 9, 40, 40, kSegmentOtherTrunk},
      {4, 9, 10, 50, 50, kSegmentOtherTrunk},
  };
  ASSERT_EQ(sub.segments.size(), std::size(expected));
  for (std::size_t r = 0; r < std::size(expected); ++r) {
    const SuburbanSegment& s = sub.segments[r];
    const Expected& e = expected[r];
    EXPECT_EQ(s.line, e.line) << "record " << r + 1;
    EXPECT_EQ(s.from, e.from) << "record " << r + 1;
    EXPECT_EQ(s.to, e.to) << "record " << r + 1;
    EXPECT_EQ(s.operatingKm, e.op) << "record " << r + 1;
    EXPECT_EQ(s.convertedKm, e.conv) << "record " << r + 1;
    EXPECT_EQ(s.segmentClass, e.cls) << "record " << r + 1;
  }
}

TEST(SuburbanNetworkBuild, MatrixAndSegmentRecordsInTheFile) {
  Network net = SmallNetwork();
  Diagnostics diag;
  SuburbanNetwork sub = Build(net, kSections, kZones, &diag);
  ASSERT_TRUE(diag.Ok());
  EXPECT_EQ(sub.areas[0].firstPairOffset, 0);
  EXPECT_EQ(sub.areas[1].firstPairOffset, 15);  // 6 nodes: 15 pairs
  EXPECT_EQ(sub.areas[2].firstPairOffset, 15);  // area 2 is empty
  // Area 3 has 3 nodes, so 3 pairs follow offset 15 and the next area starts at 18.
  EXPECT_EQ(sub.areas[3].firstPairOffset, 18);
  const std::string bytes = EncodeSuburbanFile(sub);
  // The file holds 18 matrix words, then one 4-word record per segment, at two bytes a word: 84
  // bytes.
  ASSERT_EQ(bytes.size(), 2u * (18 + 4 * 6));

  // Nodes of area 1: 101=A(1) 102=B(2) 103=C(3) 104=E(5) 105=F(6) 106=G(7).
  struct Pair {
    // i and j are 1-based indices into the area's node list; the failure message prints them as
    // area*100+index, like the N rows.
    int area, i, j;
    std::int16_t word;  // -record, via station, or 0
  };
  const Pair pairs[] = {
      {1, 1, 2, -1},  // A-B: one segment, record 1
      {1, 1, 3, 2},   // A-C: via B (connecting station 2)
      {1, 1, 4, 2},   // A-E: via B
      {1, 3, 4, 2},   // C-E: via B
      {1, 2, 4, -3},  // B-E: the local-line segment
      {1, 1, 5, 0},   // A-F: no path
      {1, 5, 6, -4},  // F-G
      {3, 1, 2, -5},  // area 3: H-I
      {3, 1, 3, 9},   // H-J via I
      {3, 2, 3, -6},
  };
  for (const Pair& p : pairs) {
    const SuburbanArea& area = sub.areas[static_cast<std::size_t>(p.area - 1)];
    const std::int64_t entry = PairEntryNumber(area.firstPairOffset,
                                               static_cast<int>(area.nodes.size()), p.i, p.j);
    // PairEntryNumber counts from 1, so the pair's word sits at entry - 1; A-B in area 1 is entry
    // 1, word 0. For H-J the expected word is 9, I's connecting station code, not I's node index
    // 2.
    EXPECT_EQ(WordAt(bytes, entry - 1), p.word) << p.area * 100 + p.i << "-" << p.area * 100 + p.j;
  }
  // Segment record 3 (B-E on 乙線) right after the 18 matrix words.
  const std::int64_t rec3 = 18 + 4 * 2;
  EXPECT_EQ(WordAt(bytes, rec3 + 0), 2);
  EXPECT_EQ(WordAt(bytes, rec3 + 1), 80);
  EXPECT_EQ(WordAt(bytes, rec3 + 2), 88);
  EXPECT_EQ(WordAt(bytes, rec3 + 3), kSegmentLocalLine);

  // A rows give area, node count and first pair offset, and appear only for areas with nodes. N
  // rows map area*100+index to a connecting station code. Z rows give area, line code and the
  // stretch's start and end km.
  EXPECT_EQ(SuburbanLineExtraRows(sub),
            (std::vector<std::string>{"A,1,6,0", "A,3,3,15",
                                      "N,101,1", "N,102,2", "N,103,3", "N,104,5", "N,105,6",
                                      "N,106,7", "N,301,8", "N,302,9", "N,303,10",
                                      // the sections' stretches: 甲線 A-C, the other
                                      // lines whole
                                      "Z,1,1,0,200", "Z,1,2,0,80", "Z,1,3,0,10",
                                      "Z,3,4,0,90"}));
}

TEST(SuburbanNetworkBuild, StretchesOfOneAreaAndLineAreMerged) {
  // 甲線 named in three rows of area 1 (A-B and B-C meet, C-D overlaps the
  // middle of nothing but joins at C) and once, apart, in area 2: the
  // stretches are what the sections cover, whatever the rows.
  Network net = SmallNetwork();
  AddLine(&net, "戊線", LineClass::kTrunk,
          {{"K", 0, 11}, {"L", 100, 12}, {"M", 200, 13}, {"N", 300, 14}});
  // Run again so that codes 11 to 14 get table entries.
  IndexStations(&net);
  // This header has no area_name column, and the 甲線 rows give A-B, B-C and the reversed D-C out of
  // order.
  const std::string sections =
      "area\tline\tfrom\tto\n"
      "1\t甲線\tB\tC\n"
      "1\t甲線\tA\tB\n"
      "1\t甲線\tD\tC\n"
      "2\t戊線\tM\tN\n"
      "1\t戊線\tK\tK\n";
  Diagnostics diag;
  SuburbanNetwork sub = Build(net, sections.c_str(), kZones, &diag);
  ASSERT_TRUE(diag.Ok()) << diag.errors.front();
  // The three 甲線 rows merge into one stretch from 0 to 30.0 km, and K-K keeps a zero-length
  // stretch. The rows come out by area and then line, even though the area 2 row precedes the K-K
  // row in the input.
  EXPECT_EQ(sub.stretches, (std::vector<SuburbanStretchRow>{
                               {1, 1, 0, 300}, {1, 6, 0, 0}, {2, 6, 200, 300}}));
}

// Two builds from the same input must give byte-identical files and identical rows.
TEST(SuburbanNetworkBuild, SameOutputFromRunToRun) {
  Network net = SmallNetwork();
  Diagnostics d1, d2;
  SuburbanNetwork a = Build(net, kSections, kZones, &d1);
  SuburbanNetwork b = Build(net, kSections, kZones, &d2);
  EXPECT_EQ(EncodeSuburbanFile(a), EncodeSuburbanFile(b));
  EXPECT_EQ(SuburbanLineExtraRows(a), SuburbanLineExtraRows(b));
}

TEST(SuburbanNetworkBuild, SourceErrorsNameTheRow) {
  Network net = SmallNetwork();
  struct Case {
    const char* what;
    std::string sections;
    std::string expected;  // part of the first error
  };
  const std::string head = "area\tarea_name\tline\tfrom\tto\n";
  const Case cases[] = {
      {"unknown line", head + "1\tx\t甲線\t\t\n2\tx\t無い線\t\t\n",
       "suburban-sections.tsv line 3: line 無い線 is not in the data set"},
      {"unknown station", head + "\n1\tx\t甲線\tA\tZ\n",
       "suburban-sections.tsv line 3: station Z is not on line 甲線"},
      {"station of another line", head + "1\tx\t甲線\tA\tE\n",
       "suburban-sections.tsv line 2: station E is not on line 甲線"},
      {"one end only", head + "1\tx\t甲線\tA\t\n", "line 2: give both end stations"},
      {"bad area", head + "6\tx\t甲線\t\t\n", "line 2: area \"6\" is not a number from 1 to 5"},
      {"Shinkansen", head + "1\tx\t新幹線\t\t\n", "line 2: line 新幹線 is not a JR conventional"},
      {"station in two areas", head + "1\tx\t甲線\tA\tB\n2\tx\t乙線\t\t\n",
       "connecting station B lies in suburban areas 1 and 2"},
      {"stretches of two areas overlap", head + "1\tx\t甲線\tA\tB\n4\tx\t甲線\tD\tx\n",
       "on line 甲線 the stretches of suburban areas 1 and 4 overlap (5.0-10.0 km)"},
      {"two areas meet at a station", head + "1\tx\t甲線\tA\tB\n4\tx\t甲線\tB\tC\n",
       "on line 甲線 the stretches of suburban areas 1 and 4 overlap (10.0-10.0 km)"},
      {"missing column", "area\tline\tfrom\n", "the header has no column \"to\""},
  };
  for (const Case& c : cases) {
    SuburbanSources sources;
    Diagnostics diag;
    bool parsed = ParseSuburbanSections(c.sections, &sources, &diag);
    // Some cases already fail while parsing, so the build runs only when parsing succeeds; either
    // way the first error must contain the expected text.
    if (parsed) {
      SuburbanNetwork result;
      EXPECT_FALSE(BuildSuburbanNetwork(net, sources, &result, &diag)) << c.what;
    }
    ASSERT_FALSE(diag.errors.empty()) << c.what;
    EXPECT_NE(diag.errors.front().find(c.expected), std::string::npos)
        << c.what << ": " << diag.errors.front();
  }
  // An unknown zone name.
  SuburbanSources sources;
  Diagnostics diag;
  // 特別区 is not one of the zone names the parser accepts, and the error names the file and the row.
  EXPECT_FALSE(ParseSuburbanZones("zone\tline\tfrom\tto\n特別区\t甲線\t\t\n", &sources, &diag));
  ASSERT_FALSE(diag.errors.empty());
  EXPECT_NE(diag.errors.front().find("suburban-fare-zones.tsv line 2: unknown zone"),
            std::string::npos);
}

TEST(SuburbanNetworkBuild, TooManyNodesInOneArea) {
  Network net;
  std::vector<FixtureStation> stations;
  // Each of the 100 stations is a connecting station (codes 1 to 100, at 1.0 to 100.0 km), and the
  // single row covers the whole line, so area 1 gets 100 nodes, one more than the limit.
  for (int i = 1; i <= 100; ++i) stations.push_back({"S" + std::to_string(i), i * 10, i});
  AddLine(&net, "長線", LineClass::kTrunk, stations);
  IndexStations(&net);
  SuburbanSources sources;
  Diagnostics diag;
  ASSERT_TRUE(ParseSuburbanSections("area\tline\tfrom\tto\n1\t長線\t\t\n", &sources, &diag));
  SuburbanNetwork result;
  EXPECT_FALSE(BuildSuburbanNetwork(net, sources, &result, &diag));
  ASSERT_FALSE(diag.errors.empty());
  EXPECT_NE(diag.errors.front().find("100 nodes, more than 99"), std::string::npos);
}

TEST(SuburbanNetworkWriter, WritesFileAndRowsOrWarnsWithoutSources) {
  Network net = SmallNetwork();
  test::TempDir dir;
  CompileOutput output;
  Diagnostics diag;
  CompileContext context{dir.dir(), &net, &output, &diag};
  // Without source files in the directory the writer still succeeds, with exactly one warning, an
  // empty TAVO_DKK.DAT and no extra rows.
  EXPECT_TRUE(WriteSuburbanNetwork(context));
  ASSERT_EQ(diag.warnings.size(), 1u);
  EXPECT_EQ(output.files.at("TAVO_DKK.DAT"), "");
  EXPECT_TRUE(output.extraLineExtraRows.empty());  // no area has nodes

  // After both source files are written into the same directory, a fresh output and diagnostics
  // give the full 84-byte file, and the rows start with area 1's A row.
  test::WriteText(dir.file(kSuburbanSectionsFile), kSections);
  test::WriteText(dir.file(kSuburbanZonesFile), kZones);
  CompileOutput output2;
  Diagnostics diag2;
  CompileContext context2{dir.dir(), &net, &output2, &diag2};
  EXPECT_TRUE(WriteSuburbanNetwork(context2));
  EXPECT_TRUE(diag2.Ok());
  EXPECT_EQ(output2.files.at("TAVO_DKK.DAT").size(), 2u * (18 + 4 * 6));
  EXPECT_EQ(output2.extraLineExtraRows.front(), "A,1,6,0");
}

}  // namespace
}  // namespace tavo::datac

// The suburban network of the real data set: compiled from data/src, and as
// the build wrote it beside the programs (TAVO_DATA_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compiler.h"
#include "network.h"
#include "suburban.h"
#include "suburban_paths.h"
#include "test_support.h"

namespace tavo::datac {
namespace {

// One compile of the real sources. ok and firstError are kept so each test can assert on them
// itself.
struct Compiled {
  Network network;
  CompileOutput output;
  bool ok = false;
  std::string firstError;
};

const Compiled& RealData() {
  // The data is compiled once, on first use, and shared by every test here. The object is never
  // deleted, so it lives until the program ends.
  static Compiled* compiled = [] {
    auto* c = new Compiled;
    BuildInfo info;
    Diagnostics diag;
    std::string report;
    // The path is joined by plain concatenation, so TAVO_SOURCE_DIR must end with a separator.
    c->ok = CompileDataSet(std::string(TAVO_SOURCE_DIR) + "data/src", &c->network, &info,
                           &c->output, &diag, &report);
    if (!diag.errors.empty()) c->firstError = diag.errors.front();
    return c;
  }();
  return *compiled;
}

// index counts 16-bit little-endian words, not bytes, so index 3 reads bytes 6 and 7. An index
// before the start or past the end gives 0, which the reader treats as no entry.
std::int16_t Word(const std::string& bytes, std::int64_t index) {
  const std::size_t at = static_cast<std::size_t>(index) * 2;
  if (index < 0 || at + 1 >= bytes.size()) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                   (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

// The suburban network as a reader sees it: A and N rows, then the file.
struct Reader {
  // Filled from A rows: area number to the node count n and the word offset d of that area's pair
  // table.
  std::map<int, std::pair<int, std::int64_t>> areas;  // k -> (n, d)
  // Filled from N rows: connecting-station code to node number. The node number is the area times
  // 100 plus the node's index, so node 103 is node 3 of area 1.
  std::map<ConnectingStationCode, int> nodeOf;
  std::string dkk;
  // Word index where the four-word segment records begin, just past the end of the furthest pair
  // table.
  std::int64_t segmentBase = 0;

  Reader(std::string file, const std::vector<std::string>& lineExtraRows) : dkk(std::move(file)) {
    for (const std::string& row : lineExtraRows) {
      std::vector<std::string> f;
      std::stringstream ss(row);
      for (std::string cell; std::getline(ss, cell, ',');) f.push_back(cell);
      if (f.size() < 3) continue;
      if (f[0] == "A" && f.size() >= 4) {
        areas[std::stoi(f[1])] = {std::stoi(f[2]), std::stoll(f[3])};
        // A table of n nodes has n(n-1)/2 pairs, so n = 3 and d = 10 give 13. The largest value
        // over all areas is kept.
        segmentBase = std::max<std::int64_t>(segmentBase, std::stoll(f[3]) + std::stoll(f[2]) *
                                                                   (std::stoll(f[2]) - 1) / 2);
      }
      // N rows are N, node, connecting station.
      if (f[0] == "N") nodeOf[std::stoi(f[2])] = std::stoi(f[1]);
    }
  }

  // Looks up the pair table of nodeA's area. The indices are ordered so a pair gives the same
  // entry either way round. PairEntryNumber counts from 1, hence the -1. Nodes 107 and 103 read
  // pair (3, 7) of area 1.
  std::int16_t Entry(int nodeA, int nodeB) const {
    const auto it = areas.find(nodeA / 100);
    if (it == areas.end()) return 0;
    const auto& [n, d] = it->second;
    const int i = std::min(nodeA, nodeB) % 100, j = std::max(nodeA, nodeB) % 100;
    return Word(dkk, PairEntryNumber(d, n, i, j) - 1);
  }

  // Follows the entries; false when a pair has no path or the expansion
  // runs away. Adds up the segments.
  bool Expand(ConnectingStationCode a, ConnectingStationCode b, int depth, KmTenths* op,
              KmTenths* conv, std::vector<int>* classes) const {
    // Bounds the recursion in case the entries lead round in a cycle.
    if (depth > 200) return false;
    if (nodeOf.count(a) == 0 || nodeOf.count(b) == 0) return false;
    const std::int16_t v = Entry(nodeOf.at(a), nodeOf.at(b));
    if (v == 0) return false;
    // A positive entry is a connecting station on the path. The pair is split there and both
    // halves are expanded, each of which must succeed.
    if (v > 0) {
      return Expand(a, v, depth + 1, op, conv, classes) &&
             Expand(v, b, depth + 1, op, conv, classes);
    }
    // An entry of -k names segment k. With v = -3 the record starts at segmentBase + 8, and its
    // words 1, 2 and 3 are added to op, conv and the class list. Word 0 is not read.
    const std::int64_t base = segmentBase + 4 * (-v - 1);
    *op += Word(dkk, base + 1);
    *conv += Word(dkk, base + 2);
    classes->push_back(Word(dkk, base + 3));
    return true;
  }
};

Reader FromCompiled(const Compiled& data) {
  // at() throws if the compile wrote no TAVO_DKK.DAT.
  return Reader(data.output.files.at("TAVO_DKK.DAT"), data.output.extraLineExtraRows);
}

// Connecting-station codes by name, from the compiled network.
std::map<std::string, ConnectingStationCode> NamesOf(const Network& net) {
  std::map<std::string, ConnectingStationCode> names;
  for (const ConnectingStation& cs : net.connectingStations) names[cs.name] = cs.code;
  return names;
}

// The same from the station master written by the build (rows 220 to 638:
// code in column 1, name in column 2).
std::map<std::string, ConnectingStationCode> NamesOf(const std::string& master) {
  // Rows 220 to 638 are counted from 0 at the file's first line. Surrounding quotes are stripped
  // from each cell before the name is taken.
  std::map<std::string, ConnectingStationCode> names;
  std::stringstream ss(master);
  int row = 0;
  for (std::string line; std::getline(ss, line); ++row) {
    if (row < 220 || row > 638) continue;
    std::vector<std::string> f;
    std::stringstream ls(line);
    for (std::string cell; std::getline(ls, cell, ',');) {
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
      f.push_back(cell);
    }
    if (f.size() >= 3) names[f[2]] = std::atoi(f[1].c_str());
  }
  return names;
}

// Both the freshly compiled data and the built files are checked with this, so both are held to
// the same pairs and bounds. Each station must be a node of area 1, the pair must expand, and conv
// must be at least op.
void CheckKnownTokyoPairs(const Reader& reader,
                          const std::map<std::string, ConnectingStationCode>& names) {
  struct Case {
    const char* a;
    const char* b;
    KmTenths maxOperatingKm;  // a bound that the shortest path must meet
  };
  const Case cases[] = {
      {"東京", "新宿", 103},    // 中央線 via 御茶ノ水
      {"東京", "八王子", 474},  // 中央線
      {"大宮", "横浜", 600},
      {"千葉", "立川", 800},
      {"高崎", "水戸", 1800},
      {"久里浜", "成田空港", 1600},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(names.count(c.a), 1u) << c.a;
    ASSERT_EQ(names.count(c.b), 1u) << c.b;
    const ConnectingStationCode a = names.at(c.a), b = names.at(c.b);
    ASSERT_EQ(reader.nodeOf.count(a), 1u) << c.a << " is no node";
    ASSERT_EQ(reader.nodeOf.count(b), 1u) << c.b << " is no node";
    EXPECT_EQ(reader.nodeOf.at(a) / 100, 1) << c.a;
    KmTenths op = 0, conv = 0;
    std::vector<int> classes;
    ASSERT_TRUE(reader.Expand(a, b, 0, &op, &conv, &classes)) << c.a << "-" << c.b;
    EXPECT_GT(op, 0);
    EXPECT_LE(op, c.maxOperatingKm) << c.a << "-" << c.b;
    EXPECT_GE(conv, op);
  }
  // 東京-新宿 lies wholly in the Yamanote zone.
  KmTenths op = 0, conv = 0;
  // 東京-新宿 must come to exactly 103, with every segment class in the Yamanote zone.
  std::vector<int> classes;
  ASSERT_TRUE(reader.Expand(names.at("東京"), names.at("新宿"), 0, &op, &conv, &classes));
  EXPECT_EQ(op, 103);
  for (int c : classes) EXPECT_EQ(c, kSegmentYamanoteZone);
}

TEST(SuburbanRealData, KnownTokyoPairsHavePaths) {
  const Compiled& data = RealData();
  ASSERT_TRUE(data.ok) << data.firstError;
  CheckKnownTokyoPairs(FromCompiled(data), NamesOf(data.network));
}

TEST(SuburbanRealData, KnownTokyoPairsHavePathsInTheBuiltDataSet) {
  const std::string dir = TAVO_DATA_DIR;
  // Files are found by concatenation, so TAVO_DATA_DIR ends with a separator. If any built file is
  // missing, the test is skipped rather than failed.
  for (const char* file : {"TAVO_DKK.DAT", "TAVO_LX.CSV", "TAVO_SD.CSV"}) {
    if (!std::filesystem::exists(dir + file)) GTEST_SKIP() << "no built data set in " << dir;
  }
  std::vector<std::string> rows;
  std::stringstream lx(test::ReadText(dir + "TAVO_LX.CSV"));
  for (std::string line; std::getline(lx, line);) {
    // Strips a carriage return so lines ending in CRLF parse like the compiled rows.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(line);
  }
  Reader reader(test::ReadText(dir + "TAVO_DKK.DAT"), rows);
  // The built file must hold five A rows, as the compiled output must in the test below.
  ASSERT_EQ(reader.areas.size(), 5u);
  CheckKnownTokyoPairs(reader, NamesOf(test::ReadText(dir + "TAVO_SD.CSV")));
}

TEST(SuburbanRealData, EveryAreaIsConnected) {
  const Compiled& data = RealData();
  ASSERT_TRUE(data.ok) << data.firstError;
  Reader reader = FromCompiled(data);
  ASSERT_EQ(reader.areas.size(), 5u);
  for (const auto& [k, nd] : reader.areas) {
    const auto& [n, d] = nd;
    EXPECT_GE(n, 2) << "area " << k;
    EXPECT_LE(n, kMaxSuburbanNodes) << "area " << k;
    // Only checks that every node pair i < j has a nonzero entry, either a segment or a station to
    // pass through. The paths themselves are not expanded.
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        EXPECT_NE(Word(reader.dkk, PairEntryNumber(d, n, i, j) - 1), 0)
            << "no path between nodes " << k * 100 + i << " and " << k * 100 + j;
  }
}

// Segment classes at the edge of the Tokyo electric-train section: on the
// 青梅線 only 立川–青梅 belongs to it, so 拝島–奥多摩 is an ordinary trunk
// segment while 立川–拝島 is priced with the section.
TEST(SuburbanRealData, OmeLineBeyondOmeIsOutsideTheElectricTrainSection) {
  const Compiled& data = RealData();
  ASSERT_TRUE(data.ok) << data.firstError;
  const Reader reader = FromCompiled(data);
  const auto names = NamesOf(data.network);
  for (const char* n : {"立川", "拝島", "奥多摩"}) ASSERT_EQ(names.count(n), 1u) << n;
  const struct {
    const char* a;
    const char* b;
    std::vector<int> classes;
  } cases[] = {
      {"立川", "拝島", {kSegmentElectricOnly}},
      {"拝島", "奥多摩", {kSegmentOtherTrunk}},
  };
  // Each pair must expand to exactly the listed segment classes, here one each.
  for (const auto& c : cases) {
    KmTenths op = 0, conv = 0;
    std::vector<int> classes;
    ASSERT_TRUE(reader.Expand(names.at(c.a), names.at(c.b), 0, &op, &conv, &classes)) << c.a;
    EXPECT_EQ(classes, c.classes) << c.a << "-" << c.b;
  }
}

// The Z rows that tell the fare engine which points lie in which section
// agree with the network: every node lies on a stretch of its own area, and
// every area has stretches.
TEST(SuburbanRealData, NodesLieOnTheStretchesOfTheirArea) {
  const Compiled& data = RealData();
  ASSERT_TRUE(data.ok) << data.firstError;
  struct Stretch {
    int area;
    LineCode line;
    KmTenths from, to;
  };
  std::vector<Stretch> stretches;
  std::map<int, int> nodeArea;  // connecting station -> area
  for (const std::string& row : data.output.extraLineExtraRows) {
    std::vector<std::string> f;
    std::stringstream ss(row);
    for (std::string cell; std::getline(ss, cell, ',');) f.push_back(cell);
    // Z rows are Z, area, line, from, to, with positions in tenths.
    if (f[0] == "Z") {
      ASSERT_EQ(f.size(), 5u) << row;
      stretches.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])});
    } else if (f[0] == "N") {
      nodeArea[std::stoi(f[2])] = std::stoi(f[1]) / 100;
    }
  }
  for (int k = 1; k <= kSuburbanAreaCount; ++k) {
    // Every area from 1 to kSuburbanAreaCount must have at least one stretch.
    EXPECT_TRUE(std::any_of(stretches.begin(), stretches.end(),
                            [k](const Stretch& z) { return z.area == k; }))
        << "area " << k;
  }
  ASSERT_FALSE(nodeArea.empty());
  for (const ConnectingStation& cs : data.network.connectingStations) {
    const auto it = nodeArea.find(cs.code);
    bool onOwnArea = false;
    for (const ConnectingStation::At& at : cs.lines) {
      for (const Stretch& z : stretches) {
        // A stretch includes both of its end positions.
        if (z.line != at.line || at.position < z.from || at.position > z.to) continue;
        // A connecting station on a stretch is a node of that area.
        ASSERT_NE(it, nodeArea.end()) << cs.name << " lies in area " << z.area << " but is no node";
        EXPECT_EQ(z.area, it->second) << cs.name;
        onOwnArea = true;
      }
    }
    // Conversely, each node must lie on at least one stretch, and the check above has already
    // required every such stretch to be of its own area.
    if (it != nodeArea.end()) {
      EXPECT_TRUE(onOwnArea) << cs.name << " is a node off every stretch";
    }
  }
}

TEST(SuburbanRealData, SameBytesFromRunToRun) {
  const Compiled& first = RealData();
  ASSERT_TRUE(first.ok) << first.firstError;
  Network network;
  BuildInfo info;
  CompileOutput again;
  Diagnostics diag;
  std::string report;
  ASSERT_TRUE(CompileDataSet(std::string(TAVO_SOURCE_DIR) + "data/src", &network, &info, &again,
                             &diag, &report));
  // A second compile into fresh objects must give the same bytes. The non-empty check keeps the
  // TAVO_SF.DAT comparison from passing on two empty files.
  for (const char* file : {"TAVO_DKK.DAT", "TAVO_SF.DAT", "TAVO_JT.DAT"}) {
    EXPECT_EQ(first.output.files.at(file), again.files.at(file)) << file;
  }
  EXPECT_EQ(first.output.extraLineExtraRows, again.extraLineExtraRows);
  EXPECT_FALSE(first.output.files.at("TAVO_SF.DAT").empty());
}

}  // namespace
}  // namespace tavo::datac

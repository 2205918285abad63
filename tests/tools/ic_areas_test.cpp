// The IC-card fare areas as the compiler writes them: C rows for the areas
// in the order of their table, I rows for the stretches in positions, and
// the errors of the two source tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ic_areas.h"
#include "network.h"
#include "test_support.h"

namespace tavo::datac {
namespace {

// 甲線: A 0 - B 10 - C 25 - D 40;  乙線: B 0 - E 8.
Network IcNetwork() {
  // The fixture has lines only and no connecting stations. Positions are in tenths, so B at 100 is
  // the 10 in the comment above.
  Network net;
  auto add = [&](const char* name, std::vector<std::pair<const char*, KmTenths>> stations) {
    Line line;
    line.code = static_cast<LineCode>(net.lines.size()) + 1;
    line.name = name;
    line.sourceNames = {name};
    for (const auto& [n, p] : stations) {
      LineStation s;
      s.name = n;
      s.sourceName = n;
      s.position = p;
      line.stations.push_back(s);
    }
    net.lines.push_back(line);
  };
  add("甲線", {{"A", 0}, {"B", 100}, {"C", 250}, {"D", 400}});
  add("乙線", {{"B", 0}, {"E", 80}});
  return net;
}

// Areas are numbered by their row order (Suica 甲 1, Suica 乙 2). The standalone column becomes the
// third field of each area's C row.
const std::string kKinds = "# areas\narea\tstandalone\tnote\nSuica 甲\t0\t\nSuica 乙\t1\t\n";
const std::string kHead = "area\tline\tfrom\tto\tsince\tsource\tnote\n";

struct Written {
  bool ok = false;
  std::vector<std::string> rows;
  Diagnostics diag;
};

// An empty string leaves that file out of the directory, which is how the cases model a missing
// table. Only the extraLineExtraRows of the output are kept.
Written Write(const std::string& kinds, const std::string& areas) {
  Network net = IcNetwork();
  test::TempDir dir;
  if (!kinds.empty()) test::WriteText(dir.file(kIcAreaKindsFile), kinds);
  if (!areas.empty()) test::WriteText(dir.file(kIcAreasFile), areas);
  Written w;
  CompileOutput output;
  w.ok = WriteIcAreas(CompileContext{dir.dir(), &net, &output, &w.diag});
  w.rows = output.extraLineExtraRows;
  return w;
}

TEST(IcAreaWriter, AreasStretchesAndSingleStations) {
  const Written w = Write(kKinds, kHead +
                                      "Suica 甲\t甲線\tA\tC\t\t\t\n"
                                      "Suica 甲\t乙線\t\t\t\t\t\n"
                                      "Suica 乙\t甲線\tD\tD\t\t\tsingle station\n");
  ASSERT_TRUE(w.ok) << (w.diag.errors.empty() ? "" : w.diag.errors.front());
  EXPECT_EQ(w.rows, (std::vector<std::string>{"C,1,0,Suica 甲", "C,2,1,Suica 乙", "I,1,1,0,250",
                                              "I,1,2,0,80", "I,2,1,400,400"}));
  EXPECT_TRUE(w.diag.warnings.empty());
}

TEST(IcAreaWriter, WithoutTablesWarnsAndWritesNothing) {
  const Written w = Write("", "");
  EXPECT_TRUE(w.ok);
  EXPECT_TRUE(w.rows.empty());
  // Missing both tables is not an error: the writer gives one warning and no rows.
  EXPECT_EQ(w.diag.warnings.size(), 1u);
}

TEST(IcAreaWriter, ErrorsNameTheRow) {
  struct Case {
    const char* what;
    std::string kinds;
    std::string areas;
    const char* expected;
  };
  // In the overlap case the two stretches only share station C at 250, which already counts as an
  // overlap. The last case gives the kinds table without an areas file.
  const std::vector<Case> cases = {
      {"unknown area", kKinds, kHead + "Suica 丙\t甲線\tA\tB\n", "ic-areas.tsv line 2: area Suica 丙"},
      {"unknown line", kKinds, kHead + "Suica 甲\t丙線\tA\tB\n", "line 丙線 is not in the data set"},
      {"station not on the line", kKinds, kHead + "Suica 甲\t乙線\tB\tC\n", "station C is not on line 乙線"},
      {"one end only", kKinds, kHead + "Suica 甲\t甲線\tA\t\n", "give both end stations"},
      {"two areas overlap", kKinds, kHead + "Suica 甲\t甲線\tA\tC\nSuica 乙\t甲線\tC\tD\n",
       "overlaps a stretch of another IC area"},
      {"standalone not 0 or 1", "area\tstandalone\nSuica 甲\tyes\n", kHead, "standalone 0 or 1"},
      {"one table without the other", kKinds, "", "come together"},
  };
  // Each case gets its own directory and diagnostics through Write, so the first error belongs to
  // that case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Written w = Write(c.kinds, c.areas);
    EXPECT_FALSE(w.ok);
    ASSERT_FALSE(w.diag.errors.empty());
    EXPECT_NE(w.diag.errors.front().find(c.expected), std::string::npos) << w.diag.errors.front();
  }
}

}  // namespace
}  // namespace tavo::datac

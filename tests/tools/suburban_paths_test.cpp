// Shortest paths of one suburban area and the entry numbering of the path
// matrix.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "suburban_paths.h"

namespace tavo::datac {
namespace {

TEST(SuburbanPairEntry, NumbersPairsAreaAfterArea) {
  struct Case {
    std::int64_t offset;
    int n, i, j;
    std::int64_t entry;
  };
  // Entries count from 1; the word of an entry is entry - 1.
  const Case cases[] = {
      {0, 91, 1, 2, 1},        // the very first pair: word 0
      {0, 91, 1, 91, 90},      // end of node 1's row
      {0, 91, 2, 3, 91},       // node 2's row follows at once
      {0, 91, 90, 91, 4095},   // last pair of a 91-node area
      {4095, 35, 1, 2, 4096},  // next area starts right after
      {4958, 30, 29, 30, 5393},
      {10, 4, 3, 4, 16},       // small area: 3 + 2 + 1 pairs after 10
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PairEntryNumber(c.offset, c.n, c.i, c.j), c.entry)
        << c.offset << " " << c.n << " " << c.i << " " << c.j;
  }
}

std::vector<int> Path(const AreaPaths& paths, int i, int j) { return paths.Expand(i, j); }

TEST(SuburbanPaths, DirectSegmentViaNodeAndNoPath) {
  // 0 -10- 1 -10- 2      3 (isolated)
  AreaPaths paths(4, {{0, 1, 10, 10}, {1, 2, 10, 10}});
  EXPECT_EQ(paths.Entry(0, 1).kind, PathEntry::kSegment);
  EXPECT_EQ(paths.Entry(0, 1).segment, 0);
  EXPECT_EQ(paths.Entry(1, 0).segment, 0);  // order free
  EXPECT_EQ(paths.Entry(0, 2).kind, PathEntry::kVia);
  EXPECT_EQ(paths.Entry(0, 2).via, 1);
  EXPECT_EQ(paths.Entry(0, 3).kind, PathEntry::kNone);
  EXPECT_EQ(paths.Entry(2, 2).kind, PathEntry::kNone);
  EXPECT_EQ(paths.Entry(-1, 2).kind, PathEntry::kNone);
  EXPECT_EQ(paths.Entry(0, 4).kind, PathEntry::kNone);
  EXPECT_TRUE(Path(paths, 0, 3).empty());
  EXPECT_EQ(Path(paths, 2, 0), (std::vector<int>{2, 1, 0}));
}

TEST(SuburbanPaths, TiesAndMeasures) {
  struct Case {
    const char* what;
    int n;
    std::vector<PathSegment> segments;
    int from, to;
    std::vector<int> path;
  };
  const Case cases[] = {
      {"equal paths: the one through the lower-numbered node",
       4, {{0, 2, 5, 5}, {2, 3, 5, 5}, {0, 1, 5, 5}, {1, 3, 5, 5}}, 0, 3, {0, 1, 3}},
      {"equal converted km: fewer operating km wins",
       4, {{0, 1, 5, 5}, {1, 3, 5, 5}, {0, 2, 5, 4}, {2, 3, 5, 4}}, 0, 3, {0, 2, 3}},
      {"converted km decide before operating km",
       3, {{0, 1, 11, 10}, {1, 2, 11, 10}, {0, 2, 21, 21}}, 0, 2, {0, 2}},
      {"a direct segment beats two segments of the same length",
       3, {{0, 1, 5, 5}, {1, 2, 5, 5}, {0, 2, 10, 10}}, 0, 2, {0, 2}},
      {"two lines between one pair: the shorter segment",
       2, {{0, 1, 8, 8}, {1, 0, 7, 7}}, 0, 1, {0, 1}},
  };
  for (const Case& c : cases) {
    AreaPaths paths(c.n, c.segments);
    EXPECT_EQ(Path(paths, c.from, c.to), c.path) << c.what;
  }
  // Of two segments of equal length between one pair, the first listed.
  AreaPaths parallel(2, {{0, 1, 7, 7}, {0, 1, 7, 7}});
  EXPECT_EQ(parallel.Entry(0, 1).segment, 0);
  AreaPaths shorterSecond(2, {{0, 1, 8, 8}, {1, 0, 7, 7}});
  EXPECT_EQ(shorterSecond.Entry(0, 1).segment, 1);
}

// On a grid with many equal paths, every entry expands into a chain of real
// segments whose length is the pair's shortest length, in both directions.
TEST(SuburbanPaths, ExpansionRebuildsShortestLengthOnGrid) {
  const int w = 6, h = 5, n = w * h;
  std::vector<PathSegment> segments;
  auto node = [=](int x, int y) { return y * w + x; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Local-line style converted km on odd rows.
      KmTenths op = 10 + (x * 7 + y * 3) % 4;
      KmTenths conv = (y % 2 == 1) ? op + op / 10 : op;
      if (x + 1 < w) segments.push_back({node(x, y), node(x + 1, y), conv, op});
      if (y + 1 < h) segments.push_back({node(x, y), node(x, y + 1), conv, op});
    }
  }
  AreaPaths paths(n, segments);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (i == j) continue;
      PathLength expected;
      ASSERT_TRUE(paths.Length(i, j, &expected));
      std::vector<int> path = paths.Expand(i, j);
      ASSERT_GE(path.size(), 2u);
      EXPECT_EQ(path.front(), i);
      EXPECT_EQ(path.back(), j);
      PathLength sum;
      for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        PathEntry e = paths.Entry(path[k], path[k + 1]);
        ASSERT_EQ(e.kind, PathEntry::kSegment) << i << "-" << j;
        sum.convertedKm += segments[static_cast<std::size_t>(e.segment)].convertedKm;
        sum.operatingKm += segments[static_cast<std::size_t>(e.segment)].operatingKm;
        sum.segments += 1;
      }
      EXPECT_EQ(sum, expected) << i << "-" << j;
    }
  }
}

TEST(SuburbanPaths, IgnoresSegmentsOutsideTheArea) {
  AreaPaths paths(2, {{0, 5, 1, 1}, {-1, 1, 1, 1}, {1, 1, 1, 1}});
  EXPECT_EQ(paths.Entry(0, 1).kind, PathEntry::kNone);
  AreaPaths empty(0, {});
  EXPECT_EQ(empty.NodeCount(), 0);
  EXPECT_TRUE(empty.Expand(0, 0).empty());
}

}  // namespace
}  // namespace tavo::datac

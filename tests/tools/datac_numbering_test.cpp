// The numbering of connecting stations on small hand-made networks: every
// line must come out monotone, and an impossible network must be refused
// with a message that names the lines concerned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numbering.h"

namespace tavo::datac {
namespace {

// True when the codes along every line rise or fall strictly, matching the
// direction the solver reports, and the codes are a permutation of 1..n.
void ExpectMonotone(const NumberingResult& r, int nodeCount, const std::vector<NumberingLine>& lines) {
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.codeOfNode.size(), static_cast<std::size_t>(nodeCount));
  std::vector<int> seen(static_cast<std::size_t>(nodeCount) + 1, 0);
  for (int code : r.codeOfNode) {
    ASSERT_GE(code, 1);
    ASSERT_LE(code, nodeCount);
    EXPECT_EQ(++seen[static_cast<std::size_t>(code)], 1) << "code " << code << " given twice";
  }
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::vector<int>& nodes = lines[l].nodes;
    for (std::size_t i = 1; i < nodes.size(); ++i) {
      int a = r.codeOfNode[static_cast<std::size_t>(nodes[i - 1])];
      int b = r.codeOfNode[static_cast<std::size_t>(nodes[i])];
      if (r.falling[l]) EXPECT_GT(a, b) << lines[l].name << " at " << i;
      else EXPECT_LT(a, b) << lines[l].name << " at " << i;
    }
  }
}

TEST(DatacNumbering, RingOfLinesAllRunningOneWayIsBrokenUp) {
  // Four lines around a loop, each given clockwise: taken as they come they
  // would need a cycle of codes; one of them has to be turned round.
  std::vector<NumberingLine> lines = {
      {"north", {0, 4, 1}, false},
      {"east", {1, 5, 2}, false},
      {"south", {2, 6, 3}, false},
      {"west", {3, 7, 0}, false},
  };
  NumberingResult r = NumberConnectingStations(8, lines, {});
  ExpectMonotone(r, 8, lines);
  int turned = 0;
  for (bool f : r.falling) turned += f ? 1 : 0;
  EXPECT_GE(turned, 1);
  EXPECT_LE(turned, 3);
}

TEST(DatacNumbering, LineCrossingAnotherTwiceFollowsItsOrder) {
  struct Case {
    const char* name;
    std::vector<int> second;  // the crossing line
    bool opposite;            // expected: runs against the first line
  };
  const Case cases[] = {
      {"same order", {5, 1, 6, 3, 7}, false},
      {"reverse order", {7, 3, 6, 1, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<NumberingLine> lines = {
        {"main", {0, 1, 2, 3, 4}, false},
        {"crossing", c.second, false},
        {"spur", {2, 8}, true},
    };
    NumberingResult r = NumberConnectingStations(9, lines, {});
    ExpectMonotone(r, 9, lines);
    EXPECT_EQ(r.falling[0] != r.falling[1], c.opposite);
  }
}

TEST(DatacNumbering, RankOrdersFreeStationsAndPreferredDirectionIsKept) {
  std::vector<NumberingLine> lines = {{"a", {0, 1, 2}, false}, {"b", {3, 4}, true}};
  NumberingResult r = NumberConnectingStations(5, lines, {10, 11, 12, 0, 1});
  ExpectMonotone(r, 5, lines);
  EXPECT_FALSE(r.falling[0]);
  EXPECT_TRUE(r.falling[1]);
  // Line b runs falling: node 4 must come before node 3; ranks put b first.
  EXPECT_EQ(r.codeOfNode, (std::vector<int>{3, 4, 5, 2, 1}));
  // Same input, same output.
  EXPECT_EQ(NumberConnectingStations(5, lines, {10, 11, 12, 0, 1}).codeOfNode, r.codeOfNode);
}

TEST(DatacNumbering, ImpossibleNetworksNameTheLines) {
  struct Case {
    const char* name;
    std::vector<NumberingLine> lines;
    std::vector<std::string> named;
  };
  const std::vector<Case> cases = {
      // Both lines pass X, Y, Z, but in orders that no direction reconciles.
      {"shared stations in conflicting orders",
       {{"Alpha line", {0, 1, 2}, false}, {"Beta line", {1, 0, 2}, false}},
       {"Alpha line", "Beta line"}},
      // A line that comes back to its own station.
      {"loop line", {{"Ring line", {0, 1, 2, 0}, false}}, {"Ring line"}},
      // Three lines whose pairwise shared stations force a contradiction.
      {"contradicting directions",
       {{"One", {0, 1, 2, 3}, false}, {"Two", {0, 1, 4, 5}, false}, {"Three", {5, 4, 2, 3}, false}},
       {"Three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberingResult r = NumberConnectingStations(6, c.lines, {});
    EXPECT_FALSE(r.ok);
    for (const std::string& n : c.named) EXPECT_NE(r.error.find(n), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace tavo::datac

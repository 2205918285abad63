// Numbering of connecting stations: every line's connecting stations must
// get codes that rise (or fall) monotonically along the line, because a
// route is expanded into sections by walking a line's connecting stations
// in code order.
#pragma once

#include <string>
#include <vector>

namespace tavo::datac {

struct NumberingLine {
  std::string name;
  // Node ids (0..nodeCount-1) of the line's connecting stations in the
  // order of operating kilometres.
  std::vector<int> nodes;
  // Preferred direction: true when codes should rather fall along the
  // kilometres (used when both directions are possible).
  bool preferFalling = false;
};

struct NumberingResult {
  bool ok = false;
  std::vector<int> codeOfNode;       // 1..nodeCount
  std::vector<bool> falling;         // per line: codes fall along the km
  std::string error;                 // names the conflicting lines
};

// Chooses a direction per line and a global order of the nodes so that
// every line is monotone. Lines that share two or more nodes fix each
// other's relative direction; the remaining choices are searched so that
// the "next connecting station along the line" relation has no cycle.
// Among the valid orders, nodes with a smaller rank come first where the
// constraints allow (rank ties: smaller node id). Deterministic.
NumberingResult NumberConnectingStations(int nodeCount,
                                         const std::vector<NumberingLine>& lines,
                                         const std::vector<long long>& rank);

}  // namespace tavo::datac

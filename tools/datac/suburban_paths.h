// Shortest paths of one area of the suburban network, in the form the path
// matrix of TAVO_DKK.DAT stores them.
//
// The network of an area is a set of nodes 0..n-1 and of segments, each
// joining two nodes along one line. A path is measured first by its
// fare-calculation (converted) kilometres, the measure the suburban rule
// charges by; paths of equal converted kilometres are told apart by their
// operating kilometres, then by their number of segments. Among paths still
// equal, the first found wins: the direct segment of the lowest number, or
// the path through the lowest-numbered intermediate node (nodes tried in
// ascending order, a later node replacing a path only when strictly
// shorter).
//
// Each pair of nodes gets one entry: no path, one segment, or one
// intermediate node through which the shortest path passes. Expanding an
// entry (the path to the intermediate node, then from it) rebuilds a path
// of exactly the pair's shortest length, and the expansion always ends,
// because both halves are strictly shorter than the whole.
#pragma once

#include <cstdint>
#include <vector>

#include "data/types.h"

namespace tavo::datac {

struct PathSegment {
  int a = 0;  // node index, 0..n-1
  int b = 0;
  KmTenths convertedKm = 0;
  KmTenths operatingKm = 0;
};

struct PathEntry {
  enum Kind { kNone, kSegment, kVia };
  Kind kind = kNone;
  int segment = -1;  // kSegment: index into the segment list
  int via = -1;      // kVia: node index
};

struct PathLength {
  std::int64_t convertedKm = 0;
  std::int64_t operatingKm = 0;
  std::int64_t segments = 0;
  friend bool operator==(const PathLength&, const PathLength&) = default;
};

class AreaPaths {
 public:
  // Computes every pair of an area with n nodes. Segments whose node index
  // is out of range, and segments from a node to itself, are ignored.
  AreaPaths(int nodeCount, const std::vector<PathSegment>& segments);

  int NodeCount() const { return n_; }
  // The entry of a pair (order free); kNone for i = j or out of range.
  PathEntry Entry(int i, int j) const;
  // The shortest length of a pair; false when there is no path.
  bool Length(int i, int j, PathLength* length) const;
  // The nodes of the path from i to j, both ends included, as the entries
  // expand; empty when there is no path or a node is out of range.
  std::vector<int> Expand(int i, int j) const;

 private:
  void ExpandInto(int i, int j, std::vector<int>* nodes, int depth) const;

  int n_ = 0;
  std::vector<PathLength> length_;  // n x n
  std::vector<bool> reachable_;     // n x n
  std::vector<PathEntry> entry_;    // n x n
};

// Entry number (from 1) of the pair i < j (nodes numbered from 1) in an area
// of n nodes whose entries start after `firstPairOffset` entries:
// firstPairOffset + (i-1)(2n-i)/2 + (j-i).
std::int64_t PairEntryNumber(std::int64_t firstPairOffset, int n, int i, int j);

}  // namespace tavo::datac

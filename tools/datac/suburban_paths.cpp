/*
 * Computes the shortest path between every pair of nodes of one suburban area. The constructor
 * seeds three parallel n x n tables (lengths, reachability, entries) from the direct segments,
 * keeping the shortest one per pair. It then relaxes every pair through each intermediate node in
 * turn. Entry, Length and Expand only read those tables, and Expand rebuilds the node list by
 * recursing through via entries. PairEntryNumber gives the 1-based place of a pair in the file's
 * triangular matrix.
 */
#include "suburban_paths.h"

#include <tuple>

namespace tavo::datac {

namespace {

// Compares converted km first, then operating km, then segment count. Example: (100, 110, 3) is
// shorter than (100, 120, 2).
bool Shorter(const PathLength& x, const PathLength& y) {
  return std::tie(x.convertedKm, x.operatingKm, x.segments) <
         std::tie(y.convertedKm, y.operatingKm, y.segments);
}

PathLength Add(const PathLength& x, const PathLength& y) {
  return PathLength{x.convertedKm + y.convertedKm, x.operatingKm + y.operatingKm,
                    x.segments + y.segments};
}

}  // namespace

AreaPaths::AreaPaths(int nodeCount, const std::vector<PathSegment>& segments)
    : n_(nodeCount < 0 ? 0 : nodeCount) {
  const std::size_t n = static_cast<std::size_t>(n_);
  length_.assign(n * n, PathLength{});
  reachable_.assign(n * n, false);
  entry_.assign(n * n, PathEntry{});
  // The diagonal is reachable at zero length, so Length(i, i) succeeds while its entry stays
  // kNone.
  for (std::size_t i = 0; i < n; ++i) reachable_[i * n + i] = true;

  for (std::size_t s = 0; s < segments.size(); ++s) {
    const PathSegment& seg = segments[s];
    if (seg.a < 0 || seg.b < 0 || seg.a >= n_ || seg.b >= n_ || seg.a == seg.b) continue;
    PathLength len{seg.convertedKm, seg.operatingKm, 1};
    const std::size_t a = static_cast<std::size_t>(seg.a);
    const std::size_t b = static_cast<std::size_t>(seg.b);
    // A later parallel segment replaces an earlier one only when strictly shorter, so on ties the
    // lowest segment index stays. Both directions are set alike.
    if (reachable_[a * n + b] && !Shorter(len, length_[a * n + b])) continue;
    PathEntry e{PathEntry::kSegment, static_cast<int>(s), -1};
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      reachable_[x * n + y] = true;
      length_[x * n + y] = len;
      entry_[x * n + y] = e;
    }
  }

  // Floyd-Warshall over the intermediate nodes in ascending order; a path
  // is replaced only by a strictly shorter one.
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t i = 0; i < n; ++i) {
      // Pairs through k itself and the diagonal are skipped, so no node is ever recorded as
      // passing through itself.
      if (i == k || !reachable_[i * n + k]) continue;
      for (std::size_t j = 0; j < n; ++j) {
        if (j == k || j == i || !reachable_[k * n + j]) continue;
        PathLength via = Add(length_[i * n + k], length_[k * n + j]);
        // A tie keeps the earlier entry, so a direct segment or a lower intermediate node wins
        // over an equal later path.
        if (reachable_[i * n + j] && !Shorter(via, length_[i * n + j])) continue;
        reachable_[i * n + j] = true;
        length_[i * n + j] = via;
        entry_[i * n + j] = PathEntry{PathEntry::kVia, -1, static_cast<int>(k)};
      }
    }
  }
}

PathEntry AreaPaths::Entry(int i, int j) const {
  if (i < 0 || j < 0 || i >= n_ || j >= n_ || i == j) return PathEntry{};
  return entry_[static_cast<std::size_t>(i) * static_cast<std::size_t>(n_) +
                static_cast<std::size_t>(j)];
}

bool AreaPaths::Length(int i, int j, PathLength* length) const {
  if (i < 0 || j < 0 || i >= n_ || j >= n_) return false;
  std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(n_) +
                   static_cast<std::size_t>(j);
  if (!reachable_[at]) return false;
  *length = length_[at];
  return true;
}

std::vector<int> AreaPaths::Expand(int i, int j) const {
  std::vector<int> nodes;
  PathLength unused;
  // Also refuses out-of-range nodes and unreachable pairs. For i == j the result is just [i].
  if (!Length(i, j, &unused)) return nodes;
  nodes.push_back(i);
  if (i != j) ExpandInto(i, j, &nodes, 0);
  return nodes;
}

void AreaPaths::ExpandInto(int i, int j, std::vector<int>* nodes, int depth) const {
  // Each half is strictly shorter than the whole, so the depth never
  // exceeds the number of segments of the path; the bound only guards
  // against a corrupted table.
  PathEntry e = Entry(i, j);
  // Past the depth bound the rest of the path is cut short to its end node j.
  if (e.kind == PathEntry::kVia && depth <= n_) {
    ExpandInto(i, e.via, nodes, depth + 1);
    ExpandInto(e.via, j, nodes, depth + 1);
    return;
  }
  nodes->push_back(j);
}

std::int64_t PairEntryNumber(std::int64_t firstPairOffset, int n, int i, int j) {
  const std::int64_t ii = i;
  // Example: offset 6, n = 3, i = 1, j = 3 gives 6 + 0 + 2 = 8, the last pair of that area.
  return firstPairOffset + (ii - 1) * (2 * static_cast<std::int64_t>(n) - ii) / 2 + (j - ii);
}

}  // namespace tavo::datac

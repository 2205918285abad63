/*
 * Assigns connecting-station codes so that each line meets its stations in monotone code order.
 * Lines that repeat a node are rejected first. Lines sharing two or more nodes are tied into
 * direction groups by a union-find with parity. One orientation per group is chosen, starting from
 * a majority vote of preferred directions and improved by a local search that shrinks the number
 * of nodes lying on cycles of the directed successor graph. When that graph is acyclic, a
 * rank-ordered topological sort hands out codes 1..nodeCount; any failure leaves ok false and
 * names the lines in error.
 */
#include "numbering.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <utility>

namespace tavo::datac {

namespace {

// Union-find with parity: parity(x) xor parity(y) = whether the two lines
// must run in opposite directions.
struct ParityUnion {
  // parent[i] == i marks a root; parity[i] is i's direction relative to parent[i], 0 for same and
  // 1 for opposite.
  std::vector<int> parent;
  std::vector<int> parity;  // relative to parent
  explicit ParityUnion(int n) : parent(static_cast<std::size_t>(n)), parity(static_cast<std::size_t>(n), 0) {
    for (int i = 0; i < n; ++i) parent[static_cast<std::size_t>(i)] = i;
  }
  // Returns the root and x's parity to it, the xor along the path: x to y parity 1, then y to root
  // parity 1, gives 0, the root's direction.
  std::pair<int, int> Find(int x) {
    int p = 0;
    int root = x;
    while (parent[static_cast<std::size_t>(root)] != root) {
      p ^= parity[static_cast<std::size_t>(root)];
      root = parent[static_cast<std::size_t>(root)];
    }
    // Path compression with parity.
    int cur = x;
    // The second pass points every node on the path straight at the root and stores its
    // accumulated parity to the root, so later finds are short and return the same pair.
    int curParity = p;
    while (parent[static_cast<std::size_t>(cur)] != cur) {
      int next = parent[static_cast<std::size_t>(cur)];
      int nextParity = curParity ^ parity[static_cast<std::size_t>(cur)];
      parent[static_cast<std::size_t>(cur)] = root;
      parity[static_cast<std::size_t>(cur)] = curParity;
      cur = next;
      curParity = nextParity;
    }
    return {root, p};
  }
  // False when the relation contradicts what is already known.
  bool Unite(int a, int b, int opposite) {
    auto [ra, pa] = Find(a);
    auto [rb, pb] = Find(b);
    // Already in one group: the known relative parity must equal the requested one.
    if (ra == rb) return (pa ^ pb) == opposite;
    parent[static_cast<std::size_t>(rb)] = ra;
    // Chosen so that b's parity to ra, pb xor this value, comes out as pa xor opposite.
    parity[static_cast<std::size_t>(rb)] = pa ^ pb ^ opposite;
    return true;
  }
};

// Strongly connected components (iterative Tarjan); returns the component
// id of every node and the sizes.
std::vector<int> Components(int n, const std::vector<std::vector<int>>& adj, std::vector<int>* sizes) {
  // index is discovery order (-1 unvisited), low the smallest index reachable while still on the
  // stack, comp the component id of each node.
  std::vector<int> index(static_cast<std::size_t>(n), -1), low(static_cast<std::size_t>(n), 0),
      comp(static_cast<std::size_t>(n), -1);
  std::vector<bool> onStack(static_cast<std::size_t>(n), false);
  std::vector<int> stack;
  int counter = 0;
  sizes->clear();
  for (int start = 0; start < n; ++start) {
    if (index[static_cast<std::size_t>(start)] >= 0) continue;
    // Each work entry is a node and the position of its next outgoing edge, in place of a
    // recursion frame.
    std::vector<std::pair<int, std::size_t>> work{{start, 0}};
    index[static_cast<std::size_t>(start)] = low[static_cast<std::size_t>(start)] = counter++;
    stack.push_back(start);
    onStack[static_cast<std::size_t>(start)] = true;
    while (!work.empty()) {
      // v and next refer into work and are not used after work.push_back, which may reallocate.
      auto& [v, next] = work.back();
      const std::vector<int>& out = adj[static_cast<std::size_t>(v)];
      if (next < out.size()) {
        int w = out[next++];
        if (index[static_cast<std::size_t>(w)] < 0) {
          index[static_cast<std::size_t>(w)] = low[static_cast<std::size_t>(w)] = counter++;
          stack.push_back(w);
          onStack[static_cast<std::size_t>(w)] = true;
          work.push_back({w, 0});
        } else if (onStack[static_cast<std::size_t>(w)]) {
          // An edge to a node still on the stack lowers v's low to that node's index.
          low[static_cast<std::size_t>(v)] = std::min(low[static_cast<std::size_t>(v)], index[static_cast<std::size_t>(w)]);
        }
        continue;
      }
      int done = v;
      work.pop_back();
      // A finished node passes its low to the frame below, as a recursive return would.
      if (!work.empty()) {
        int parentNode = work.back().first;
        low[static_cast<std::size_t>(parentNode)] =
            std::min(low[static_cast<std::size_t>(parentNode)], low[static_cast<std::size_t>(done)]);
      }
      // low equal to index marks a component root: it and every node above it on the stack form
      // one component.
      if (low[static_cast<std::size_t>(done)] == index[static_cast<std::size_t>(done)]) {
        int id = static_cast<int>(sizes->size());
        int size = 0;
        while (true) {
          int w = stack.back();
          stack.pop_back();
          onStack[static_cast<std::size_t>(w)] = false;
          comp[static_cast<std::size_t>(w)] = id;
          ++size;
          if (w == done) break;
        }
        sizes->push_back(size);
      }
    }
  }
  return comp;
}

}  // namespace

NumberingResult NumberConnectingStations(int nodeCount, const std::vector<NumberingLine>& lines,
                                         const std::vector<long long>& rank) {
  NumberingResult result;
  const int lineCount = static_cast<int>(lines.size());

  // A line may not pass one connecting station twice.
  for (const NumberingLine& line : lines) {
    std::set<int> seen;
    for (int node : line.nodes) {
      if (node < 0 || node >= nodeCount) {
        result.error = "line " + line.name + ": connecting station out of range";
        return result;
      }
      // A repeated node would require codes to both rise and fall along one line.
      if (!seen.insert(node).second) {
        result.error = "line " + line.name +
                       " passes one connecting station twice (a loop): split the line or cut it short";
        return result;
      }
    }
  }

  // Relative directions of lines that share two or more nodes.
  std::vector<std::vector<int>> linesOfNode(static_cast<std::size_t>(nodeCount));
  // positionInLine[l] maps each node to its index along line l and drives the pairwise comparison
  // below.
  std::vector<std::map<int, int>> positionInLine(lines.size());
  for (int l = 0; l < lineCount; ++l) {
    const std::vector<int>& nodes = lines[static_cast<std::size_t>(l)].nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      linesOfNode[static_cast<std::size_t>(nodes[i])].push_back(l);
      positionInLine[static_cast<std::size_t>(l)][nodes[i]] = static_cast<int>(i);
    }
  }
  ParityUnion groups(lineCount);
  for (int a = 0; a < lineCount; ++a) {
    // Every pair of lines is compared, so this loop is quadratic in the line count.
    for (int b = a + 1; b < lineCount; ++b) {
      std::vector<std::pair<int, int>> shared;  // (index on a, index on b)
      for (const auto& [node, ia] : positionInLine[static_cast<std::size_t>(a)]) {
        auto it = positionInLine[static_cast<std::size_t>(b)].find(node);
        if (it != positionInLine[static_cast<std::size_t>(b)].end()) shared.push_back({ia, it->second});
      }
      // A single shared node says nothing about relative direction.
      if (shared.size() < 2) continue;
      // Sorted by index on a, the indices on b must all rise (same direction) or all fall
      // (opposite): shared pairs (0,5), (2,3), (4,1) fall, so b runs opposite a.
      std::sort(shared.begin(), shared.end());
      bool rising = true;
      bool falling = true;
      for (std::size_t i = 1; i < shared.size(); ++i) {
        if (shared[i].second < shared[i - 1].second) rising = false;
        if (shared[i].second > shared[i - 1].second) falling = false;
      }
      const std::string& na = lines[static_cast<std::size_t>(a)].name;
      const std::string& nb = lines[static_cast<std::size_t>(b)].name;
      if (!rising && !falling) {
        result.error = "no numbering: lines " + na + " and " + nb +
                       " pass their shared connecting stations in different orders";
        return result;
      }
      // Fails when, for example, A and B must agree and B and C agree, yet A and C must run
      // opposite.
      if (!groups.Unite(a, b, rising ? 0 : 1)) {
        result.error = "no numbering: the directions of lines " + na + " and " + nb +
                       " contradict the other lines they share stations with";
        return result;
      }
    }
  }

  // Each group of lines is oriented as a whole: start from the preferred
  // directions (majority within the group).
  std::vector<int> groupOf(lines.size());
  std::vector<int> parityOf(lines.size());
  std::map<int, int> groupIndex;
  // Roots are renumbered densely from 0 in order of their first line; parityOf is each line's
  // direction relative to its root.
  for (int l = 0; l < lineCount; ++l) {
    auto [root, p] = groups.Find(l);
    auto it = groupIndex.find(root);
    if (it == groupIndex.end()) it = groupIndex.emplace(root, static_cast<int>(groupIndex.size())).first;
    groupOf[static_cast<std::size_t>(l)] = it->second;
    parityOf[static_cast<std::size_t>(l)] = p;
  }
  const int groupCount = static_cast<int>(groupIndex.size());
  std::vector<int> votes(static_cast<std::size_t>(groupCount), 0);
  // A line falls when its group's flip xor its parity is 1, so it votes +1 for flipping when
  // preferFalling xor parity is 1; a tie leaves the group unflipped.
  for (int l = 0; l < lineCount; ++l) {
    int wantsFlip = lines[static_cast<std::size_t>(l)].preferFalling ? 1 : 0;
    votes[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(l)])] +=
        (wantsFlip ^ parityOf[static_cast<std::size_t>(l)]) ? 1 : -1;
  }
  std::vector<int> flip(static_cast<std::size_t>(groupCount));
  for (int g = 0; g < groupCount; ++g) flip[static_cast<std::size_t>(g)] = votes[static_cast<std::size_t>(g)] > 0 ? 1 : 0;

  auto lineFalls = [&](int l) {
    return (flip[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(l)])] ^
            parityOf[static_cast<std::size_t>(l)]) != 0;
  };
  // An edge a to b means a precedes b in code order; a falling line reverses its edges, and
  // duplicate edges from lines sharing a segment are removed.
  auto buildGraph = [&]() {
    std::vector<std::vector<int>> adj(static_cast<std::size_t>(nodeCount));
    for (int l = 0; l < lineCount; ++l) {
      const std::vector<int>& nodes = lines[static_cast<std::size_t>(l)].nodes;
      bool falls = lineFalls(l);
      for (std::size_t i = 1; i < nodes.size(); ++i) {
        int a = nodes[i - 1];
        int b = nodes[i];
        if (falls) std::swap(a, b);
        adj[static_cast<std::size_t>(a)].push_back(b);
      }
    }
    for (auto& out : adj) {
      std::sort(out.begin(), out.end());
      out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return adj;
  };
  // Cost: nodes inside cycles; and the groups whose lines run inside them.
  auto evaluate = [&](std::set<int>* cyclicGroups, std::set<int>* cyclicLines) {
    std::vector<std::vector<int>> adj = buildGraph();
    std::vector<int> sizes;
    std::vector<int> comp = Components(nodeCount, adj, &sizes);
    int cost = 0;
    for (int n = 0; n < nodeCount; ++n) {
      if (sizes[static_cast<std::size_t>(comp[static_cast<std::size_t>(n)])] > 1) ++cost;
    }
    if (cyclicGroups != nullptr || cyclicLines != nullptr) {
      for (int l = 0; l < lineCount; ++l) {
        const std::vector<int>& nodes = lines[static_cast<std::size_t>(l)].nodes;
        for (std::size_t i = 1; i < nodes.size(); ++i) {
          int ca = comp[static_cast<std::size_t>(nodes[i - 1])];
          if (ca == comp[static_cast<std::size_t>(nodes[i])] && sizes[static_cast<std::size_t>(ca)] > 1) {
            if (cyclicGroups) cyclicGroups->insert(groupOf[static_cast<std::size_t>(l)]);
            if (cyclicLines) cyclicLines->insert(l);
            break;
          }
        }
      }
    }
    return cost;
  };

  // Local search: flip the group that removes the most nodes from cycles;
  // when no single flip helps, try pairs. Bounded.
  int cost = evaluate(nullptr, nullptr);
  // Each accepted round strictly lowers cost and a round with no improvement breaks, so the round
  // limit is only an extra bound.
  for (int round = 0; cost > 0 && round < 4 * groupCount + 16; ++round) {
    std::set<int> cyclic;
    evaluate(&cyclic, nullptr);
    int bestCost = cost;
    std::vector<int> bestFlip;
    // Only groups with a line inside a cycle are tried, each flipped, evaluated and restored.
    for (int g : cyclic) {
      flip[static_cast<std::size_t>(g)] ^= 1;
      int c = evaluate(nullptr, nullptr);
      flip[static_cast<std::size_t>(g)] ^= 1;
      if (c < bestCost) {
        bestCost = c;
        bestFlip = {g};
      }
    }
    // Pairs are tried only when no single flip helps and at most 40 groups are cyclic, since every
    // pair costs a full evaluation.
    if (bestFlip.empty() && cyclic.size() <= 40) {
      std::vector<int> list(cyclic.begin(), cyclic.end());
      for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t j = i + 1; j < list.size(); ++j) {
          flip[static_cast<std::size_t>(list[i])] ^= 1;
          flip[static_cast<std::size_t>(list[j])] ^= 1;
          int c = evaluate(nullptr, nullptr);
          flip[static_cast<std::size_t>(list[i])] ^= 1;
          flip[static_cast<std::size_t>(list[j])] ^= 1;
          if (c < bestCost) {
            bestCost = c;
            bestFlip = {list[i], list[j]};
          }
        }
      }
    }
    if (bestFlip.empty()) break;
    for (int g : bestFlip) flip[static_cast<std::size_t>(g)] ^= 1;
    cost = bestCost;
  }
  // The search ended with cycles left: the lines running inside them are reported, sorted by name.
  if (cost > 0) {
    std::set<int> cyclicLines;
    evaluate(nullptr, &cyclicLines);
    std::vector<std::string> names;
    for (int l : cyclicLines) names.push_back(lines[static_cast<std::size_t>(l)].name);
    std::sort(names.begin(), names.end());
    result.error = "no numbering: no choice of directions keeps these lines monotone:";
    for (const std::string& n : names) result.error += " " + n;
    return result;
  }

  // Topological order, smallest rank first among the nodes that are free.
  std::vector<std::vector<int>> adj = buildGraph();
  std::vector<int> indegree(static_cast<std::size_t>(nodeCount), 0);
  for (const auto& out : adj) {
    for (int b : out) ++indegree[static_cast<std::size_t>(b)];
  }
  auto key = [&](int n) {
    // Key is rank then node id; a node beyond the end of rank counts as rank 0.
    long long r = static_cast<std::size_t>(n) < rank.size() ? rank[static_cast<std::size_t>(n)] : 0;
    return std::make_pair(r, n);
  };
  // Min-heap: among nodes with no uncoded predecessor the smallest key gets the next code.
  std::priority_queue<std::pair<long long, int>, std::vector<std::pair<long long, int>>,
                      std::greater<>>
      ready;
  for (int n = 0; n < nodeCount; ++n) {
    if (indegree[static_cast<std::size_t>(n)] == 0) ready.push(key(n));
  }
  result.codeOfNode.assign(static_cast<std::size_t>(nodeCount), 0);
  int next = 1;
  while (!ready.empty()) {
    int n = ready.top().second;
    ready.pop();
    result.codeOfNode[static_cast<std::size_t>(n)] = next++;
    for (int b : adj[static_cast<std::size_t>(n)]) {
      if (--indegree[static_cast<std::size_t>(b)] == 0) ready.push(key(b));
    }
  }
  // Fewer codes than nodes means some node never reached indegree 0.
  if (next != nodeCount + 1) {
    result.error = "no numbering: internal cycle left";
    return result;
  }
  result.falling.resize(lines.size());
  // falling records the direction chosen per line, the same one used to build the graph that was
  // numbered.
  for (int l = 0; l < lineCount; ++l) result.falling[static_cast<std::size_t>(l)] = lineFalls(l);
  result.ok = true;
  return result;
}

}  // namespace tavo::datac

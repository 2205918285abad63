#include "entry/auto_route.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <set>
#include <utility>

#include "data/connection_tables.h"
#include "data/context.h"
#include "data/hooks.h"
#include "data/line_extras.h"
#include "data/station_master.h"
#include "engine/analyse.h"
#include "engine/calc_fare.h"
#include "engine/city_zones.h"
#include "engine/records.h"
#include "engine/route_sections.h"
#include "engine/suburban.h"
#include "entry/calc_snapshot.h"
#include "entry/complete_route.h"

namespace tavo {
namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Costs of the search: kilometres first; among routes of equal length the
// one with fewer changes of line, then the one with less Shinkansen.
using Cost = std::int64_t;
constexpr Cost kKmUnit = Cost{1} << 20;
constexpr Cost kChangeCost = Cost{1} << 10;
constexpr Cost kShinkansenTie = 1;
constexpr Cost kUnreached = std::numeric_limits<Cost>::max();

// Flags of a stretch of line between two neighbouring connecting stations.
constexpr std::uint8_t kOnShinkansen = 1;
constexpr std::uint8_t kOnOtherCompany = 2;  // third-sector company or BRT

// How many routes the search may price, and how many paths it may look
// for, so that a search always ends quickly.
constexpr int kShortestPricingLimit = 16;
constexpr int kShortestSearchLimit = 48;
constexpr int kCheapestAccepted = 4;
constexpr int kCheapestPricingLimit = 10;
constexpr int kCheapestSearchLimit = 24;

enum class Measure { kOperating, kFare };

// ---- the network -----------------------------------------------------------------

struct Network {
  std::uint64_t fingerprint = 0;
  bool built = false;
  int n = 0;  // nodes 1..n = records of the connection kilometre table
  std::vector<LineCode> line;
  std::vector<ConnectingStationCode> station;
  std::vector<KmTenths> op;    // operating position
  std::vector<KmTenths> conv;  // fare-calculation position (the operating one where none is stored)
  std::vector<int> next;       // the next record of the same line, 0 at its end
  std::vector<int> prev;
  std::vector<std::uint8_t> stretchFlags;  // of the stretch node -> next[node]
  std::vector<int> changeBegin;            // changes of line: changeTo[changeBegin[i] .. changeBegin[i+1]-1]
  std::vector<int> changeTo;
  std::array<std::vector<int>, kStationTableSize> nodesOfStation{};
};

void Mix(std::uint64_t& h, std::int64_t v) {
  h ^= static_cast<std::uint64_t>(v);
  h *= 1099511628211ull;
}

// A cheap fingerprint of the tables the network is built from, so that a
// data set loaded afresh (as the tests do) rebuilds it.
std::uint64_t TablesFingerprint() {
  std::uint64_t h = 14695981039346656037ull;
  for (const ConnectionRecord& c : ConnectionKmTable()) {
    Mix(h, c.lineCode);
    Mix(h, c.stationCode);
    Mix(h, c.operatingPosition);
    Mix(h, c.convertedPosition);
  }
  for (LineCode l = 1; l <= kMaxLine; ++l) {
    Mix(h, ClassOfLine(l));
    Mix(h, CompanyOfLine(l));
    for (const JunctionEntry& j : LineJunctions(l)) {
      Mix(h, j.otherLine);
      Mix(h, j.stationCode);
    }
    for (const OwnerStretch& o : OwnerStretches(l)) {
      Mix(h, o.from);
      Mix(h, o.to);
      Mix(h, o.company);
    }
  }
  return h;
}

// The company owning the stretch of a line around an operating position.
int OwnerAt(LineCode line, KmTenths at) {
  for (const OwnerStretch& o : OwnerStretches(line))
    if (at >= std::min(o.from, o.to) && at <= std::max(o.from, o.to)) return o.company;
  return CompanyOfLine(line);
}

std::uint8_t FlagsOfStretch(LineCode line, KmTenths a, KmTenths b) {
  std::uint8_t f = 0;
  const LineClass cls = ClassOfLine(line);
  if (cls == kLineClassShinkansen) f |= kOnShinkansen;
  const int company = CompanyOfLine(line);
  const int owner = OwnerAt(line, a + (b - a) / 2);
  if (cls == kLineClassThirdSector || cls == kLineClassBrt || company == kCompanyThirdSector ||
      company == kCompanyBrt || owner == kCompanyThirdSector || owner == kCompanyBrt)
    f |= kOnOtherCompany;
  return f;
}

const Network& TheNetwork() {
  Network& net = Calc().parts.Get<Network>();  // kept by each calculation context
  const std::uint64_t fp = TablesFingerprint();
  if (net.built && net.fingerprint == fp) return net;
  net = Network{};
  net.fingerprint = fp;
  net.built = true;
  // Slot 0 of the table is an empty record; slots 1..N are the records.
  const auto table = ConnectionKmTable();
  const int n = std::max(0, static_cast<int>(table.size()) - 1);
  net.n = n;
  const std::size_t size = At(n + 2);
  net.line.assign(size, 0);
  net.station.assign(size, 0);
  net.op.assign(size, 0);
  net.conv.assign(size, 0);
  net.next.assign(size, 0);
  net.prev.assign(size, 0);
  net.stretchFlags.assign(size, 0);
  for (int i = 1; i <= n; ++i) {
    const ConnectionRecord& c = table[At(i)];
    net.line[At(i)] = c.lineCode;
    net.station[At(i)] = c.stationCode;
    net.op[At(i)] = c.operatingPosition;
    net.conv[At(i)] = c.convertedPosition != 0 ? c.convertedPosition : c.operatingPosition;
    if (IsValidConnectingStationCode(c.stationCode)) net.nodesOfStation[At(c.stationCode)].push_back(i);
  }
  for (int i = 1; i < n; ++i)
    if (net.line[At(i)] == net.line[At(i + 1)] && net.line[At(i)] != 0) {
      net.next[At(i)] = i + 1;
      net.prev[At(i + 1)] = i;
      net.stretchFlags[At(i)] = FlagsOfStretch(net.line[At(i)], net.op[At(i)], net.op[At(i + 1)]);
    }
  // The node of a line at a station, 0 when the line does not pass it.
  auto nodeOf = [&](LineCode l, ConnectingStationCode s) {
    if (!IsValidConnectingStationCode(s)) return 0;
    for (int node : net.nodesOfStation[At(s)])
      if (net.line[At(node)] == l) return node;
    return 0;
  };
  net.changeBegin.assign(size, 0);
  for (int i = 1; i <= n; ++i) {
    net.changeBegin[At(i)] = static_cast<int>(net.changeTo.size());
    for (const JunctionEntry& j : LineJunctions(net.line[At(i)])) {
      if (j.stationCode != net.station[At(i)] || j.otherLine == net.line[At(i)]) continue;
      if (const int other = nodeOf(j.otherLine, j.stationCode); other != 0) net.changeTo.push_back(other);
    }
  }
  net.changeBegin[At(n + 1)] = static_cast<int>(net.changeTo.size());
  return net;
}

KmTenths Length(const Network& net, Measure m, int a, int b) {
  const auto& pos = m == Measure::kOperating ? net.op : net.conv;
  return std::abs(pos[At(a)] - pos[At(b)]);
}

// ---- where a station joins the network ---------------------------------------------

// One way into (or out of) the network: a node and the distance between it
// and the station along the node's line.
struct Attachment {
  int node = 0;
  KmTenths op = 0;
  KmTenths conv = 0;
};

// A station given by its lines and positions.
struct Place {
  std::vector<StationKey> keys;
  std::vector<Attachment> attach;
  ConnectingStationCode own = 0;  // the connecting station it is, else 0
  // For a station that is no connecting station: the neighbouring nodes
  // around it on its line (low, high by position order of the table).
  int low = 0, high = 0;
};

Place MakePlace(const Network& net, const std::vector<StationKey>& keys, std::uint8_t avoid) {
  Place p;
  p.keys = keys;
  for (const StationKey& k : keys) {
    if (!IsValidLineCode(k.line)) continue;
    const int first = FindConnectionRecord(k.line, 0);
    for (int i = first; i >= 1 && i <= net.n && net.line[At(i)] == k.line; ++i)
      if (net.op[At(i)] == k.position) p.own = net.station[At(i)];
  }
  if (p.own != 0) {
    // Only the station's own lines: the route's end line must pass it.
    for (int node : net.nodesOfStation[At(p.own)])
      for (const StationKey& k : keys)
        if (k.line == net.line[At(node)]) {
          p.attach.push_back({node, 0, 0});
          break;
        }
    return p;
  }
  for (const StationKey& k : keys) {
    if (!IsValidLineCode(k.line)) continue;
    const StationKm km = TryStationPositions(k.line, k.position).value_or(StationKm{k.position, k.position});
    const int first = FindConnectionRecord(k.line, 0);
    for (int i = first; i >= 1 && i <= net.n && net.next[At(i)] != 0; ++i) {
      const int j = net.next[At(i)];
      const KmTenths a = net.op[At(i)], b = net.op[At(j)];
      if (k.position <= std::min(a, b) || k.position >= std::max(a, b)) continue;
      if ((net.stretchFlags[At(i)] & avoid) != 0) break;
      p.low = i;
      p.high = j;
      p.attach.push_back({i, std::abs(k.position - a), std::abs(km.converted - net.conv[At(i)])});
      p.attach.push_back({j, std::abs(b - k.position), std::abs(net.conv[At(j)] - km.converted)});
      break;
    }
  }
  return p;
}

// ---- paths -------------------------------------------------------------------------

// A route found in the network: its route rows, the stretches (numbered by
// their first node) each row rides, and its length.
struct Path {
  std::vector<RouteRow> rows;
  std::vector<std::vector<int>> rowStretches;
  KmTenths op = 0;
  KmTenths conv = 0;
  Cost cost = 0;
  std::string Signature() const {
    std::string s;
    for (const RouteRow& r : rows) {
      s += std::to_string(r.line);
      s += ':';
      s += std::to_string(r.station);
      s += ',';
    }
    return s;
  }
};

struct Bans {
  std::vector<std::uint8_t> stretch;                      // by the stretch's first node
  std::array<std::uint8_t, kStationTableSize> station{};  // connecting stations not to enter
  std::uint8_t avoid = 0;                                 // kinds of stretch not to ride
};

class Searcher {
 public:
  Searcher(const Network& net, Measure m, std::uint8_t avoid)
      : net_(net), m_(m), avoid_(avoid), stride_(net.n + 1) {
    dist_.assign(At(kKinds * stride_), kUnreached);
    pred_.assign(At(kKinds * stride_), 0);
  }

  int searches() const { return searches_; }

  // The shortest way from the sources (node, starting cost, whether the
  // line may be changed there) to any of the targets (node, cost to the
  // end); the nodes from source to target. A line is ridden at least from
  // one connecting station to the next before the next change (two changes
  // at one station would join lines that the junction table does not), and
  // a line is never ridden back over the stretch just ridden.
  struct Source {
    int node = 0;
    Cost cost = 0;
    bool mayChange = true;
  };
  std::optional<std::vector<int>> Find(const std::vector<Source>& sources,
                                       const std::vector<std::pair<int, Cost>>& targets, const Bans& bans) {
    ++searches_;
    std::fill(dist_.begin(), dist_.end(), kUnreached);
    std::fill(pred_.begin(), pred_.end(), 0);
    targetCost_.assign(At(net_.n + 2), kUnreached);
    for (const auto& [node, c] : targets) targetCost_[At(node)] = std::min(targetCost_[At(node)], c);
    std::vector<Item>& heap = heap_;
    heap.clear();
    const auto push = [&heap](Cost c, int state) {
      heap.push_back({c, state});
      std::push_heap(heap.begin(), heap.end(), std::greater<Item>());
    };
    for (const Source& src : sources) {
      if (Banned(bans, src.node)) continue;
      const int state = State(src.node, src.mayChange ? kFree : kChanged);
      if (src.cost < dist_[At(state)]) {
        dist_[At(state)] = src.cost;
        pred_[At(state)] = 0;
        push(src.cost, state);
      }
    }
    Cost best = kUnreached;
    int bestState = 0;
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), std::greater<Item>());
      // Plain copies, not a structured binding: the relaxation lambda below
      // captures them.
      const Cost d = heap.back().first;
      const int state = heap.back().second;
      heap.pop_back();
      if (d != dist_[At(state)]) continue;
      if (d >= best) break;
      const int kind = state / stride_;
      const int u = state % stride_;
      if (targetCost_[At(u)] != kUnreached && d + targetCost_[At(u)] < best) {
        best = d + targetCost_[At(u)];
        bestState = state;
      }
      const int from = state;
      auto relax = [&](int v, int vKind, Cost w) {
        if (Banned(bans, v)) return;
        const int to = State(v, vKind);
        const Cost nd = d + w;
        if (nd < dist_[At(to)]) {
          dist_[At(to)] = nd;
          pred_[At(to)] = from;
          push(nd, to);
        }
      };
      if (const int v = net_.next[At(u)]; v != 0 && kind != kDown && StretchOpen(bans, u)) relax(v, kUp, StretchCost(u));
      if (const int v = net_.prev[At(u)]; v != 0 && kind != kUp && StretchOpen(bans, v)) relax(v, kDown, StretchCost(v));
      if (kind != kChanged)
        for (int k = net_.changeBegin[At(u)]; k < net_.changeBegin[At(u + 1)]; ++k)
          relax(net_.changeTo[At(k)], kChanged, kChangeCost);
    }
    if (bestState == 0) return std::nullopt;
    std::vector<int> nodes;
    for (int v = bestState; v != 0; v = pred_[At(v)]) nodes.push_back(v % stride_);
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
  }

  Cost StretchCost(int first) const {
    Cost c = kKmUnit * Length(net_, m_, first, net_.next[At(first)]);
    if ((net_.stretchFlags[At(first)] & kOnShinkansen) != 0) c += kShinkansenTie;
    return c;
  }

  Cost AttachCost(const Attachment& a) const { return kKmUnit * (m_ == Measure::kOperating ? a.op : a.conv); }

 private:
  bool Banned(const Bans& bans, int node) const {
    const ConnectingStationCode s = net_.station[At(node)];
    return IsValidConnectingStationCode(s) && bans.station[At(s)] != 0;
  }
  bool StretchOpen(const Bans& bans, int first) const {
    if ((net_.stretchFlags[At(first)] & (avoid_ | bans.avoid)) != 0) return false;
    return bans.stretch.empty() || bans.stretch[At(first)] == 0;
  }

  const Network& net_;
  Measure m_;
  std::uint8_t avoid_;
  std::vector<Cost> dist_;
  std::vector<int> pred_;
  // A state of the search is a node and how it was reached: kind x stride_
  // + node. kFree: a source where the line may be changed; kChanged: by a
  // change of line (or a source where it may not be changed); kUp, kDown:
  // riding towards the next or the previous record of the line.
  static constexpr int kFree = 0, kChanged = 1, kUp = 2, kDown = 3, kKinds = 4;
  int State(int node, int kind) const { return kind * stride_ + node; }
  int stride_;
  std::vector<Cost> targetCost_;
  using Item = std::pair<Cost, int>;
  std::vector<Item> heap_;  // kept between searches to spare its memory
  int searches_ = 0;
};

// The route rows of a node sequence, with the first and last attachments.
Path PathOfNodes(const Network& net, const std::vector<int>& nodes, const Attachment& start, const Attachment& end,
                 Measure m) {
  Path p;
  p.op = start.op + end.op;
  p.conv = start.conv + end.conv;
  p.rows.push_back({static_cast<std::int16_t>(net.line[At(nodes.front())]), 0});
  p.rowStretches.emplace_back();
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    const int a = nodes[i - 1], b = nodes[i];
    if (net.line[At(a)] == net.line[At(b)]) {
      const int first = net.next[At(a)] == b ? a : b;
      p.rowStretches.back().push_back(first);
      p.op += Length(net, Measure::kOperating, a, b);
      p.conv += Length(net, Measure::kFare, a, b);
    } else {
      p.rows.back().station = static_cast<std::int16_t>(net.station[At(a)]);
      p.rows.push_back({static_cast<std::int16_t>(net.line[At(b)]), 0});
      p.rowStretches.emplace_back();
    }
  }
  p.cost = kKmUnit * (m == Measure::kOperating ? p.op : p.conv) + kChangeCost * static_cast<Cost>(p.rows.size() - 1);
  return p;
}

// ---- the search between the end stations ----------------------------------------------

class RouteFinder {
 public:
  RouteFinder(const Network& net, Measure m, std::uint8_t avoid, const Place& dep, const Place& arr,
              const std::optional<Place>& via)
      : net_(net), m_(m), s_(net, m, avoid), dep_(dep), arr_(arr), via_(via) {}

  int searches() const { return s_.searches(); }

  // The one-row route along a line that both end stations lie on with no
  // connecting station between them.
  std::optional<Path> SameStretch() const {
    if (via_) return std::nullopt;
    for (const StationKey& d : dep_.keys)
      for (const StationKey& a : arr_.keys) {
        if (d.line != a.line || d.position == a.position || !IsValidLineCode(d.line)) continue;
        const int first = FindConnectionRecord(d.line, 0);
        bool between = false;
        for (int i = first; i >= 1 && i <= net_.n && net_.line[At(i)] == d.line; ++i)
          if (net_.op[At(i)] > std::min(d.position, a.position) && net_.op[At(i)] < std::max(d.position, a.position))
            between = true;
        if (between) continue;
        const auto dk = TryStationPositions(d.line, d.position);
        const auto ak = TryStationPositions(a.line, a.position);
        Path p;
        p.rows.push_back({static_cast<std::int16_t>(d.line), 0});
        p.rowStretches.emplace_back();
        p.op = std::abs(d.position - a.position);
        p.conv = dk && ak ? std::abs(dk->converted - ak->converted) : p.op;
        p.cost = kKmUnit * (m_ == Measure::kOperating ? p.op : p.conv);
        return p;
      }
    return std::nullopt;
  }

  std::optional<Path> Find(const Bans& bans) {
    if (!via_) return Leg(bans);
    const Place& v = *via_;
    if (v.own != 0) {
      // Through a connecting station: to it, then on from where the first
      // part arrived, never back over the first part.
      auto first = Nodes(Sources(dep_), Targets(v.attach), bans);
      if (!first) return std::nullopt;
      Bans second = bans;
      for (int node : *first)
        if (net_.station[At(node)] != v.own) MarkStation(second, net_.station[At(node)]);
      auto rest = Nodes({{first->back(), 0, true}}, Targets(arr_.attach), second);
      if (!rest) return std::nullopt;
      return Join(*first, *rest);
    }
    if (v.low == 0 || v.high == 0) return std::nullopt;
    // Through a station between two connecting stations of its line: along
    // that stretch of the line, in either direction.
    std::optional<Path> best;
    for (const auto& [in, out] : {std::pair{v.low, v.high}, std::pair{v.high, v.low}}) {
      Bans firstBans = bans;
      MarkStation(firstBans, net_.station[At(out)]);
      auto first = Nodes(Sources(dep_), {{in, 0}}, firstBans);
      if (!first) continue;
      Bans second = bans;
      for (int node : *first) MarkStation(second, net_.station[At(node)]);
      auto rest = Nodes({{out, 0, true}}, Targets(arr_.attach), second);
      if (!rest) continue;
      std::optional<Path> p = Join(*first, *rest);
      if (p && (!best || p->cost < best->cost)) best = std::move(p);
    }
    return best;
  }

 private:
  static void MarkStation(Bans& b, ConnectingStationCode s) {
    if (IsValidConnectingStationCode(s)) b.station[At(s)] = 1;
  }
  // A station that is a connecting station joins the network on each of
  // its lines, so the route does not change line where it starts.
  std::vector<Searcher::Source> Sources(const Place& p) const {
    std::vector<Searcher::Source> out;
    for (const Attachment& x : p.attach) out.push_back({x.node, s_.AttachCost(x), p.own == 0});
    return out;
  }
  std::vector<std::pair<int, Cost>> Targets(const std::vector<Attachment>& a) const {
    std::vector<std::pair<int, Cost>> out;
    for (const Attachment& x : a) out.push_back({x.node, s_.AttachCost(x)});
    return out;
  }

  std::optional<std::vector<int>> Nodes(const std::vector<Searcher::Source>& from,
                                        const std::vector<std::pair<int, Cost>>& to, const Bans& bans) {
    return s_.Find(from, to, bans);
  }

  const Attachment& AttachAt(const std::vector<Attachment>& a, int node) const {
    static const Attachment none{};
    for (const Attachment& x : a)
      if (x.node == node) return x;
    return none;
  }

  std::optional<Path> Leg(const Bans& bans) {
    auto nodes = Nodes(Sources(dep_), Targets(arr_.attach), bans);
    if (!nodes) return std::nullopt;
    return PathOfNodes(net_, *nodes, AttachAt(dep_.attach, nodes->front()), AttachAt(arr_.attach, nodes->back()), m_);
  }

  std::optional<Path> Join(const std::vector<int>& first, const std::vector<int>& rest) {
    std::vector<int> all = first;
    if (!rest.empty() && rest.front() == all.back())
      all.insert(all.end(), rest.begin() + 1, rest.end());
    else
      all.insert(all.end(), rest.begin(), rest.end());
    // A route that passes a connecting station twice is no route.
    std::set<ConnectingStationCode> seen;
    ConnectingStationCode last = 0;
    for (int node : all) {
      const ConnectingStationCode s = net_.station[At(node)];
      if (s == last) continue;
      if (!seen.insert(s).second) return std::nullopt;
      last = s;
    }
    return PathOfNodes(net_, all, AttachAt(dep_.attach, all.front()), AttachAt(arr_.attach, all.back()), m_);
  }

  const Network& net_;
  Measure m_;
  Searcher s_;
  const Place& dep_;
  const Place& arr_;
  const std::optional<Place>& via_;
};

// ---- pricing a candidate --------------------------------------------------------------


// Hooks that keep every question and message away from the user while
// candidates are tried; a question takes its first entry.
class QuietHooks : public UiHooks {
 public:
  void SetMessage(std::string_view text) override { message = std::string(text); }
  int SelectFromList(std::string_view, const std::vector<std::string>&, int initial) override { return initial; }
  void SetSelectionQuery(std::string_view) override {}
  void FocusRouteCell(int) override {}
  void ResultWrite(std::string_view) override {}
  void ResultNewLine() override {}
  void ResultWriteLine(std::string_view) override {}
  void ShowResult() override {}
  bool AskYesNo(std::string_view) override { return false; }
  void ErrorBox(std::string_view, std::string_view) override {}
  bool ConfirmExit() override { return false; }
  std::string message;
};

struct Priced {
  bool accepted = false;
  std::string refusal;
  AutoRouteCandidate candidate;
};

Priced PriceRows(const CalculationSnapshot& saved, const Path& path, QuietHooks& quiet) {
  Priced out;
  saved.Restore();
  RouteRecord& r = CurrentRoute();
  SetRouteRows(path.rows);
  r.cursorCell = 0;
  quiet.message.clear();
  ChooseEndLines();
  CalcState state = CalcState::Checking;
  ValidateRoute(state);
  if (state == CalcState::Rejected) {
    out.refusal = quiet.message;
    return out;
  }
  const int nov = std::clamp<int>(r.nov, 0, kMaxRouteRows);
  for (int k = 1; k <= nov; ++k) out.candidate.rows.push_back(r.v[At(k)]);
  ExpandRouteSections();
  const CalcOutcome priced = CalculateCompleteRoute();
  if (!priced) {
    out.refusal = priced.message;
    return out;
  }
  out.accepted = true;
  out.candidate.operatingKm = CurrentRoute().ek[0];
  out.candidate.fareKm = CurrentRoute().kk[0];
  out.candidate.searchKm = path.op;
  out.candidate.fare = CurrentResult().fareTable[1][1];
  return out;
}

// ---- best first over routes that leave out rows ---------------------------------------

struct Explored {
  std::vector<AutoRouteCandidate> accepted;
  std::vector<Path> acceptedPaths;
  std::string lastRefusal;
  bool anyPath = false;
  int priced = 0;
};

// Routes in the order of their length: the shortest first; when one has
// been priced, the routes that leave out one of its rows (each the
// shortest without the stretches of that row, and without what its
// ancestors left out) join the queue. A route joins with the length of
// the route it comes from, which it cannot be shorter than, and is looked
// for only when it comes first; so only the routes needed are searched.
// Stops after `wanted` accepted routes or the limits.
Explored Explore(RouteFinder& finder, const Network& net, const CalculationSnapshot& saved, QuietHooks& quiet, int wanted,
                 int pricingLimit, int searchLimit, Measure m) {
  Explored ex;
  struct Entry {
    Cost cost;
    int order;
    std::optional<Path> path;  // none until looked for
    Bans bans;
  };
  auto later = [](const Entry& a, const Entry& b) { return a.cost != b.cost ? a.cost > b.cost : a.order > b.order; };
  std::priority_queue<Entry, std::vector<Entry>, decltype(later)> queue(later);
  std::set<std::string> seenPaths;
  std::set<std::vector<int>> seenBans;
  int order = 0;

  Bans none;
  none.stretch.assign(At(net.n + 2), 0);
  if (auto direct = finder.SameStretch()) queue.push({direct->cost, order++, std::move(direct), none});
  if (auto first = finder.Find(none)) queue.push({first->cost, order++, std::move(first), none});
  ex.anyPath = !queue.empty();

  auto price = [&](const Path& path) {
    if (!seenPaths.insert(path.Signature()).second) return;
    ++ex.priced;
    Priced p = PriceRows(saved, path, quiet);
    if (p.accepted) {
      p.candidate.searchKm = m == Measure::kOperating ? path.op : path.conv;
      ex.accepted.push_back(std::move(p.candidate));
      ex.acceptedPaths.push_back(path);
    } else {
      ex.lastRefusal = p.refusal;
    }
  };
  while (!queue.empty() && static_cast<int>(ex.accepted.size()) < wanted && ex.priced < pricingLimit) {
    Entry e = queue.top();
    queue.pop();
    if (!e.path) {
      if (finder.searches() >= searchLimit) break;
      if (auto path = finder.Find(e.bans)) queue.push({std::max(e.cost, path->cost), order++, std::move(path), e.bans});
      continue;
    }
    price(*e.path);
    if (static_cast<int>(ex.accepted.size()) >= wanted) break;
    // The routes that leave out one row of this one; and, when it rides
    // other companies or the Shinkansen, the route without any of them
    // (a refusal for two passes over other companies, or for an overlap
    // that appears when a Shinkansen row is counted as the line beside
    // it, is seldom mended by leaving out one row).
    std::vector<Bans> children;
    for (const std::vector<int>& stretches : e.path->rowStretches) {
      if (stretches.empty()) continue;
      Bans b = e.bans;
      for (int s : stretches) b.stretch[At(s)] = 1;
      children.push_back(std::move(b));
    }
    std::uint8_t rides = 0;
    for (const std::vector<int>& stretches : e.path->rowStretches)
      for (int s : stretches) rides |= net.stretchFlags[At(s)];
    for (const std::uint8_t kind : {kOnOtherCompany, kOnShinkansen})
      if ((rides & kind) != 0) {
        Bans b = e.bans;
        b.avoid |= kind;
        children.push_back(std::move(b));
      }
    for (Bans& b : children) {
      std::vector<int> key{b.avoid};
      for (std::size_t i = 0; i < b.stretch.size(); ++i)
        if (b.stretch[i]) key.push_back(static_cast<int>(i));
      if (!seenBans.insert(key).second) continue;
      queue.push({e.cost, order++, std::nullopt, std::move(b)});
    }
  }
  // Nothing accepted within the limits: the routes without other
  // companies, without the Shinkansen, and without both, which the tariff
  // refuses least often.
  if (ex.accepted.empty() && ex.anyPath)
    for (const std::uint8_t kinds : {kOnOtherCompany, kOnShinkansen, std::uint8_t(kOnOtherCompany | kOnShinkansen)}) {
      Bans b = none;
      b.avoid = kinds;
      if (auto path = finder.Find(b)) price(*path);
      if (!ex.accepted.empty()) break;
    }
  return ex;
}

bool Cheaper(const AutoRouteCandidate& a, const AutoRouteCandidate& b) {
  if (a.fare != b.fare) return a.fare < b.fare;
  if (a.fareKm != b.fareKm) return a.fareKm < b.fareKm;
  if (a.operatingKm != b.operatingKm) return a.operatingKm < b.operatingKm;
  return a.rows.size() < b.rows.size();
}

std::vector<StationKey> KeysOf(int side) {
  std::vector<StationKey> keys;
  for (int i = 1; i <= kStationLines; ++i) {
    const StationLineEntry& e = CurrentRoute().sdt[At(side)][At(i)];
    if (e.line == 0) break;
    keys.push_back({e.line, e.position});
  }
  return keys;
}

class HooksSwap {
 public:
  explicit HooksSwap(UiHooks& quiet) : previous_(Hooks()) { SetHooks(&quiet); }
  ~HooksSwap() { SetHooks(&previous_); }
  HooksSwap(const HooksSwap&) = delete;
  HooksSwap& operator=(const HooksSwap&) = delete;

 private:
  UiHooks& previous_;
};

}  // namespace

void SetRouteRows(const std::vector<RouteRow>& rows) {
  RouteRecord& r = CurrentRoute();
  const int n = std::min<int>(static_cast<int>(rows.size()), kMaxRouteRows);
  for (int k = 0; k <= kMaxRouteRows; ++k) r.v[At(k)] = k >= 1 && k <= n ? rows[At(k - 1)] : RouteRow{};
  if (n > 0) r.v[At(n)].station = 0;
  r.nov = static_cast<std::int16_t>(n);
}

AutoRouteResult SearchAutoRoute(const AutoRouteOptions& options) {
  AutoRouteResult result;
  const std::vector<StationKey> depKeys = KeysOf(0), arrKeys = KeysOf(1);
  if (depKeys.empty() || arrKeys.empty()) {
    result.message = kAutoNoStationsMessage;
    return result;
  }
  const RouteRecord& route = CurrentRoute();
  if (!route.ssk.empty() && route.ssk == route.dsk) {
    result.message = kAutoSameStationMessage;
    return result;
  }
  // A ticket is sold only from and to a JR line: an end station with no
  // JR line has no route to try.
  for (const std::vector<StationKey>* keys : {&depKeys, &arrKeys})
    if (std::none_of(keys->begin(), keys->end(), [](const StationKey& k) { return IsJrLine(k.line); })) {
      result.message = std::string(kAutoNoTicketMessage) + "（" + std::string(kNotJrAtEndMessage) + "）";
      return result;
    }
  const Network& net = TheNetwork();
  std::uint8_t avoid = 0;
  if (!options.shinkansen) avoid |= kOnShinkansen;
  if (!options.thirdSector) avoid |= kOnOtherCompany;
  const Place dep = MakePlace(net, depKeys, avoid);
  const Place arr = MakePlace(net, arrKeys, avoid);
  std::optional<Place> via;
  if (!options.via.empty()) {
    via = MakePlace(net, options.via, avoid);
    if (via->attach.empty() || (dep.own != 0 && via->own == dep.own) || (arr.own != 0 && via->own == arr.own)) {
      result.message = kAutoViaMessage;
      return result;
    }
  }

  const CalculationSnapshot saved = CalculationSnapshot::Take();
  QuietHooks quiet;
  Explored found;
  {
    HooksSwap swap(quiet);
    RouteFinder byOperating(net, Measure::kOperating, avoid, dep, arr, via);
    found = Explore(byOperating, net, saved, quiet, 1, kShortestPricingLimit, kShortestSearchLimit,
                    Measure::kOperating);
    result.candidatesPriced = found.priced;
    result.pathSearches = byOperating.searches();
    if (options.goal == AutoRouteGoal::kCheapest && !found.accepted.empty()) {
      RouteFinder byFare(net, Measure::kFare, avoid, dep, arr, via);
      Explored more = Explore(byFare, net, saved, quiet, kCheapestAccepted, kCheapestPricingLimit,
                              kCheapestSearchLimit, Measure::kFare);
      result.candidatesPriced += more.priced;
      result.pathSearches += byFare.searches();
      AutoRouteCandidate best = found.accepted.front();
      for (const AutoRouteCandidate& c : more.accepted)
        if (Cheaper(c, best)) best = c;
      result.shortest = found.accepted.front();
      found.accepted.front() = best;
    }
  }
  saved.Restore();

  if (found.accepted.empty()) {
    if (!found.anyPath)
      result.message = via ? kAutoViaMessage : kAutoNoRouteMessage;
    else {
      result.message = kAutoNoTicketMessage;
      if (!found.lastRefusal.empty()) result.message += "（" + found.lastRefusal + "）";
    }
    return result;
  }
  result.found = true;
  result.route = found.accepted.front();
  return result;
}

std::vector<RouteRow> CurrentRouteRows() {
  const RouteRecord& r = CurrentRoute();
  std::vector<RouteRow> rows;
  const int nov = std::clamp<int>(r.nov, 0, kMaxRouteRows);
  for (int k = 1; k <= nov; ++k) rows.push_back(r.v[At(k)]);
  return rows;
}

namespace {

std::string KmFigure(KmTenths km) {
  return std::to_string(km / 10) + "." + std::to_string(km % 10) + "km";
}

std::string YenFigure(long long yen) {
  const std::string digits = std::to_string(yen);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out + "円";
}

// The rows as the grid counts them: the highest row with a line.
std::vector<RouteRow> GridRows() {
  const RouteRecord& r = CurrentRoute();
  int last = 0;
  for (int k = 1; k <= kMaxRouteRows; ++k)
    if (r.v[At(k)].line > 0) last = k;
  std::vector<RouteRow> rows;
  for (int k = 1; k <= last; ++k) rows.push_back(r.v[At(k)]);
  return rows;
}

}  // namespace

std::string AutoRouteFilledMessage(const AutoRouteCandidate& shortest, const AutoRouteCandidate* cheaper) {
  std::string m = "最短経路を入れました (営業キロ " + KmFigure(shortest.operatingKm) + ", 片道 " +
                  YenFigure(shortest.fare) + ")";
  if (cheaper != nullptr) m += "  もう一度 [自動] で最安経路 (片道 " + YenFigure(cheaper->fare) + ")";
  return m;
}

std::string AutoRouteCheaperQuestion(const AutoRouteCandidate& shortest, const AutoRouteCandidate& cheaper) {
  return "最安経路 (営業キロ " + KmFigure(cheaper.operatingKm) + ", 片道 " + YenFigure(cheaper.fare) +
         ") は最短経路 (片道 " + YenFigure(shortest.fare) + ") より安くなります。最安経路にしますか？";
}

std::string AutoRouteCheapestMessage(const AutoRouteCandidate& cheapest) {
  return "最安経路を入れました (営業キロ " + KmFigure(cheapest.operatingKm) + ", 片道 " + YenFigure(cheapest.fare) +
         ")";
}

AutoRouteKeyStep AutoRouteKey::Press() {
  AutoRouteKeyStep step;
  const std::string ends = CurrentRoute().ssk + "\n" + CurrentRoute().dsk;
  if (cheaper_ && shortest_ && GridRows() == filled_ && ends == ends_) {
    step.question = AutoRouteCheaperQuestion(*shortest_, *cheaper_);
    return step;
  }
  Reset();
  AutoRouteOptions options;
  options.goal = AutoRouteGoal::kCheapest;
  const AutoRouteResult found = SearchAutoRoute(options);
  if (!found.found) {
    step.message = found.message;
    return step;
  }
  shortest_ = found.shortest ? *found.shortest : found.route;
  if (found.route.rows != shortest_->rows && found.route.fare < shortest_->fare) cheaper_ = found.route;
  SetRouteRows(shortest_->rows);
  filled_ = shortest_->rows;
  ends_ = ends;
  step.filled = true;
  step.message = AutoRouteFilledMessage(*shortest_, cheaper_ ? &*cheaper_ : nullptr);
  return step;
}

AutoRouteKeyStep AutoRouteKey::Answer(bool yes) {
  AutoRouteKeyStep step;
  if (!yes || !cheaper_) return step;
  SetRouteRows(cheaper_->rows);
  step.filled = true;
  step.message = AutoRouteCheapestMessage(*cheaper_);
  filled_ = cheaper_->rows;
  cheaper_.reset();
  return step;
}

void AutoRouteKey::Reset() {
  filled_.clear();
  ends_.clear();
  cheaper_.reset();
  shortest_.reset();
}

AutoRouteResult FindAutoRoute(const AutoRouteOptions& options) {
  AutoRouteResult result = SearchAutoRoute(options);
  if (result.found) SetRouteRows(result.route.rows);
  return result;
}

}  // namespace tavo

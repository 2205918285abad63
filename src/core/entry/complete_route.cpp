#include "entry/complete_route.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/connection_tables.h"
#include "data/context.h"
#include "data/data_status.h"
#include "data/hooks.h"
#include "data/station_master.h"
#include "engine/analyse.h"
#include "engine/calc_fare.h"
#include "engine/city_zones.h"
#include "engine/route_sections.h"
#include "engine/rule_names.h"
#include "engine/suburban.h"
#include "entry/line_entry.h"
#include "entry/report.h"
#include "entry/route_sets.h"

namespace tavo {

namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr int kDeparture = 0;
constexpr int kArrival = 1;

// At most this many lines joining two typed lines are collected, and at
// most this many are offered in the list.
constexpr int kMaxIntermediateTriples = 60;
constexpr int kMaxListedTriples = 40;

RouteRecord& Route() { return CurrentRoute(); }

int Nov() { return std::clamp<int>(Route().nov, 0, kMaxRouteRows); }

// Row k of the route; rows outside 0..200 read as an empty row.
RouteRow RowAt(int k) {
  if (k < 0 || k > kMaxRouteRows) return {};
  return Route().v[At(k)];
}
LineCode LineOf(int k) { return RowAt(k).line; }
ConnectingStationCode StationOf(int k) { return RowAt(k).station; }
void SetStation(int k, ConnectingStationCode s) {
  if (k >= 1 && k <= kMaxRouteRows) Route().v[At(k)].station = static_cast<std::int16_t>(s);
}

const std::string& LineName(LineCode l) {
  static const std::string none;
  return l >= 0 && l <= kLastAliasLine ? LineNames()[At(l)] : none;
}
const std::string& StationName(ConnectingStationCode s) {
  static const std::string none;
  return s >= 0 && s <= kMaxConnectingStation ? ConnectingStationNames()[At(s)] : none;
}

bool IsStation(ConnectingStationCode s) { return IsValidConnectingStationCode(s); }

// ---- end stations ------------------------------------------------------------------

using StationLines = std::array<StationLineEntry, kStationLines + 1>;

const StationLines& LinesOf(int side) { return Route().sdt[At(side)]; }

// The lines of an end station: the entries before the first empty one.
std::vector<LineCode> StationLineList(int side) {
  std::vector<LineCode> out;
  const StationLines& lines = LinesOf(side);
  for (int i = 1; i <= kStationLines && lines[At(i)].line != 0; ++i) out.push_back(lines[At(i)].line);
  return out;
}

// The entry (1..8) of the end station on `line`; 0 when none.
int EntryOnLine(int side, LineCode line) {
  if (line == 0) return 0;
  const StationLines& lines = LinesOf(side);
  for (int i = 1; i <= kStationLines && lines[At(i)].line != 0; ++i)
    if (lines[At(i)].line == line) return i;
  return 0;
}

bool StationHasLine(int side, LineCode line) { return EntryOnLine(side, line) != 0; }

LineCode EndLine(int side) {
  const int nov = Nov();
  if (nov < 1) return 0;
  return side == kDeparture ? LineOf(1) : LineOf(nov);
}

// Sets the end station's line and positions from its entry on `line`.
// A station whose entries do not list the line, but which is itself a
// connecting station of it, takes the connecting station's position.
void SetEndPosition(int side, LineCode line) {
  RouteRecord& r = Route();
  std::int16_t& l = side == kDeparture ? r.ssl : r.dsl;
  std::int16_t& n = side == kDeparture ? r.ssn : r.dsn;
  std::int16_t& ek = side == kDeparture ? r.ssek : r.dsek;
  std::int16_t& kk = side == kDeparture ? r.sskk : r.dskk;
  l = static_cast<std::int16_t>(line);
  if (const int e = EntryOnLine(side, line); e != 0) {
    n = LinesOf(side)[At(e)].position;
    const StationKm km = TryStationPositions(line, n).value_or(StationKm{n, n});
    ek = static_cast<std::int16_t>(km.operating);
    kk = static_cast<std::int16_t>(km.converted);
    return;
  }
  const ConnectingStationCode cs = side == kDeparture ? r.sscs : r.dscs;
  if (const auto p = TryCStoKm(line, cs)) {
    n = ek = static_cast<std::int16_t>(p->operating);
    kk = static_cast<std::int16_t>(p->converted != 0 ? p->converted : p->operating);
  }
}

// ---- junctions ---------------------------------------------------------------------

// The connecting stations where `line` meets `other`, in table order.
std::vector<ConnectingStationCode> MeetingStations(LineCode line, LineCode other) {
  std::vector<ConnectingStationCode> out;
  if (other == 0) return out;
  for (const JunctionEntry& j : LineJunctions(line))
    if (j.otherLine == other) out.push_back(j.stationCode);
  return out;
}

// Whether `line` meets `other` at a connecting station other than the two
// end stations.
bool MeetsAwayFromEnds(LineCode line, LineCode other) {
  const RouteRecord& r = Route();
  for (ConnectingStationCode s : MeetingStations(line, other))
    if (s != r.sscs && s != r.dscs) return true;
  return false;
}

// The one line that every junction of `line` names; 0 when the line has
// no junctions or meets several lines.
LineCode SingleNeighbour(LineCode line) {
  const auto junctions = LineJunctions(line);
  if (junctions.empty()) return 0;
  const LineCode first = junctions.front().otherLine;
  for (const JunctionEntry& j : junctions)
    if (j.otherLine != first) return 0;
  return first;
}

// 1-based answer of a list question; a cancelled or impossible answer
// takes the first entry.
int Ask(std::string_view title, std::string_view query, const std::vector<std::string>& entries) {
  Hooks().SetSelectionQuery(query);
  const int pick = Hooks().SelectFromList(title, entries, 1);
  return pick >= 1 && pick <= static_cast<int>(entries.size()) ? pick : 1;
}

// ---- messages in the user's own names --------------------------------------------

// The lines of the route as the user gave them (route sets expanded),
// before the completion put in lines of its own.
// Outside a calculation (nothing noted) every line counts as the user's.
struct UserLinesPart {
  std::optional<std::vector<LineCode>> lines;
};

std::optional<std::vector<LineCode>>& UserLines() { return Calc().parts.Get<UserLinesPart>().lines; }

bool TypedByUser(LineCode l) {
  const auto& u = UserLines();
  return !u || std::find(u->begin(), u->end(), l) != u->end();
}

void NoteUserLines() {
  std::vector<LineCode> u;
  for (int k = 1; k <= Nov(); ++k)
    if (LineOf(k) > 0) u.push_back(LineOf(k));
  UserLines() = std::move(u);
}

// What the user calls the stretch on either side of the change after row
// k: the nearest line the user gave at or before row k (at or after row
// k+1), or the end station where the user gave none on that side.
std::pair<std::string, std::string> UserNamesAround(int k) {
  std::string left = Route().ssk, right = Route().dsk;
  for (int j = k; j >= 1; --j)
    if (TypedByUser(LineOf(j))) {
      left = StripColourMarker(LineName(LineOf(j)));
      break;
    }
  for (int j = k + 1; j <= Nov(); ++j)
    if (TypedByUser(LineOf(j))) {
      right = StripColourMarker(LineName(LineOf(j)));
      break;
    }
  return {left, right};
}

std::string NoIntermediateLineMessageAt(int k) {
  if (TypedByUser(LineOf(k)) && TypedByUser(LineOf(k + 1))) return NoIntermediateLineMessage(LineOf(k), LineOf(k + 1));
  const auto [left, right] = UserNamesAround(k);
  return "再考  " + left + "→" + right + "  経由線区不足";
}

std::string NoAcceptableStationMessageAt(int k) {
  if (TypedByUser(LineOf(k)) && TypedByUser(LineOf(k + 1))) return NoAcceptableStationMessage(LineOf(k), LineOf(k + 1));
  const auto [left, right] = UserNamesAround(k);
  return "再考　" + left + "→" + right + "　妥当な接続駅なし";
}

std::string OverlapMessageAt(int row) {
  std::string name;
  for (int j = std::min(row, Nov()); j >= 1 && name.empty(); --j)
    if (TypedByUser(LineOf(j))) name = StripColourMarker(LineName(LineOf(j)));
  if (name.empty()) name = StripColourMarker(LineName(LineOf(row)));
  return "再考　経路重複 (" + name + " 付近)";
}

// ---- ChooseEndLines ------------------------------------------------------------------

LineCode ChooseLineFor(int side, bool firstSide) {
  const std::vector<LineCode> own = StationLineList(side);
  if (own.empty()) return 0;
  if (own.size() == 1) return own.front();
  if (firstSide && Route().nov == 0) {
    const std::vector<LineCode> other = StationLineList(1 - side);
    std::vector<LineCode> shared;
    for (LineCode l : own)
      if (std::find(other.begin(), other.end(), l) != other.end()) shared.push_back(l);
    if (shared.size() == 1) return shared.front();
    if (shared.empty()) {
      std::vector<LineCode> meeting;
      for (LineCode l : own)
        if (std::any_of(other.begin(), other.end(), [&](LineCode o) { return MeetsAwayFromEnds(l, o); }))
          meeting.push_back(l);
      if (meeting.size() == 1) return meeting.front();
    }
  }
  const LineCode end = EndLine(side);
  std::vector<LineCode> meeting;
  for (LineCode l : own)
    if (end != 0 && MeetsAwayFromEnds(l, end)) meeting.push_back(l);
  if (meeting.size() == 1) return meeting.front();

  std::vector<std::string> entries;
  for (LineCode l : own) entries.push_back(LineName(l));
  const int pick = Ask(side == kDeparture ? kFirstLineTitle : kLastLineTitle, "", entries);
  return own[At(pick - 1)];
}

// ---- the validation ---------------------------------------------------------------------

bool Passed(const RouteValidation& w, ConnectingStationCode s) { return IsStation(s) && w.passed[At(s)]; }
void MarkStation(RouteValidation& w, ConnectingStationCode s) {
  if (IsStation(s)) w.passed[At(s)] = true;
}

// Every connecting station of `line` whose code lies between a and b
// (both included) is passed.
void MarkPassed(RouteValidation& w, LineCode line, ConnectingStationCode a, ConnectingStationCode b) {
  const ConnectingStationCode lo = std::min(a, b), hi = std::max(a, b);
  for (const ConnectionRecord& rec : LineConnectionRecords(line))
    if (rec.stationCode >= lo && rec.stationCode <= hi) MarkStation(w, rec.stationCode);
}

ConnectingStationCode NearerBracket(ConnectingStationCode a, ConnectingStationCode low, ConnectingStationCode high) {
  return std::abs(a - high) < std::abs(a - low) ? high : low;
}

// Inserts a route row and moves the working data of the rows from `index`
// on with it. False when the route is full.
bool InsertWorkRow(RouteValidation& w, int index, LineCode line, ConnectingStationCode station) {
  const int nov = Nov();
  if (!InsertRouteRow(index, line, station)) return false;
  for (int j = nov; j >= index; --j) {
    w.rowState[At(j + 1)] = w.rowState[At(j)];
    w.rowList[At(j + 1)] = std::move(w.rowList[At(j)]);
  }
  w.rowState[At(index)] = kRowUnhandled;
  w.rowList[At(index)].clear();
  return true;
}

void Reject(CalcState& state, const std::string& message, int cell) {
  Hooks().SetMessage(message);
  FocusRouteCell(cell);
  state = CalcState::Rejected;
}

// The question text around row k: "<previous line>→<line>－(？)→<next
// line>→<line after>" and the closing words.
std::string RowPrompt(int k, std::string_view closing) {
  const int nov = Nov();
  std::string q;
  if (k > 1) q += LineName(LineOf(k - 1)) + "→";
  q += LineName(LineOf(k)) + "－(？)→" + LineName(LineOf(k + 1));
  if (k < nov - 1) q += "→" + LineName(LineOf(k + 2));
  q += closing;
  return q;
}

// The marking after row k of the first pass.
void MarkAfterRow(RouteValidation& w, int k) {
  if (StationOf(k - 1) != 0 && StationOf(k) != 0) MarkPassed(w, LineOf(k), StationOf(k - 1), StationOf(k));
  if (StationOf(k) > 0) MarkStation(w, StationOf(k));
}

struct Triple {
  LineCode line = 0;
  ConnectingStationCode a = 0;  // on row k's line
  ConnectingStationCode b = 0;  // on the next row's line
};

// First pass: fills the connecting stations determined by the junction
// table. False when the route is refused.
bool FirstPass(RouteValidation& w, CalcState& state) {
  RouteRecord& r = Route();
  int k = 1;
  while (k < Nov()) {
    const LineCode l = LineOf(k), m = LineOf(k + 1);
    const bool lastPair = k == Nov() - 1;
    if (StationOf(k) == 0) {
      std::vector<ConnectingStationCode> candidates;
      for (ConnectingStationCode s : MeetingStations(l, m))
        if (!Passed(w, s) && s != r.sscs && !(lastPair && s == r.dscs)) candidates.push_back(s);

      if (candidates.empty()) {
        w.rowState[At(k)] = kRowLinesDoNotMeet;
        std::vector<Triple> triples;
        for (const JunctionEntry& ja : LineJunctions(l)) {
          for (const JunctionEntry& jb : LineJunctions(m)) {
            if (static_cast<int>(triples.size()) >= kMaxIntermediateTriples) break;
            if (jb.otherLine != ja.otherLine || ja.stationCode == jb.stationCode) continue;
            if (Passed(w, ja.stationCode) || Passed(w, jb.stationCode)) continue;
            if (lastPair && jb.stationCode == r.dscs) continue;
            triples.push_back({ja.otherLine, ja.stationCode, jb.stationCode});
          }
        }
        if (triples.empty()) {
          w.rowState[At(k)] = kRowNoIntermediateLine;
          Reject(state, NoIntermediateLineMessageAt(k), 2 * k - 1);
          r.nols = 0;
          return false;
        }
        Triple chosen = triples.front();
        if (triples.size() > 1) {
          const bool oneLine = std::all_of(triples.begin(), triples.end(),
                                           [&](const Triple& t) { return t.line == triples.front().line; });
          if (oneLine) {
            // The line between is clear, its two stations are not: put it
            // in and handle the row again against it.
            if (!InsertWorkRow(w, k + 1, triples.front().line, 0)) {
              Reject(state, NoIntermediateLineMessageAt(k), 2 * k - 1);
              return false;
            }
            w.rowState[At(k)] = w.rowState[At(k + 1)] = kRowSeveralStations;
            continue;
          }
          std::vector<std::string> entries;
          for (const Triple& t : triples) {
            if (static_cast<int>(entries.size()) >= kMaxListedTriples) break;
            entries.push_back("(" + StationName(t.a) + ")→" + LineName(t.line) + "→(" + StationName(t.b) + ")");
          }
          chosen = triples[At(Ask(kViaChoiceTitle, RowPrompt(k, "  経由を選択"), entries) - 1)];
        }
        SetStation(k, chosen.a);
        if (!InsertWorkRow(w, k + 1, chosen.line, chosen.b)) {
          Reject(state, NoIntermediateLineMessageAt(k), 2 * k - 1);
          return false;
        }
        w.rowState[At(k)] = w.rowState[At(k + 1)] = kRowSettled;
        if (StationOf(k - 1) != 0)
          MarkPassed(w, l, StationOf(k - 1), chosen.a);
        else
          MarkStation(w, chosen.a);
        ++k;  // the inserted row is settled; only its marking follows
      } else if (candidates.size() == 1) {
        SetStation(k, candidates.front());
        w.rowState[At(k)] = kRowSettled;
      } else {
        w.rowState[At(k)] = kRowSeveralStations;
        w.rowList[At(k)].assign(candidates.rbegin(), candidates.rend());
      }
    } else {
      const auto meeting = MeetingStations(l, m);
      if (std::find(meeting.begin(), meeting.end(), StationOf(k)) == meeting.end()) {
        w.rowState[At(k)] = kRowWrongStation;
        Reject(state, WrongStationMessage(l, StationOf(k), m), 2 * k);
        return false;
      }
      w.rowState[At(k)] = kRowSettled;
    }
    MarkAfterRow(w, k);
    ++k;
  }
  return true;
}

// The operating position of a connecting station on a line.
std::optional<KmTenths> PositionOn(LineCode line, ConnectingStationCode cs) {
  if (!IsStation(cs)) return std::nullopt;
  if (const auto p = TryCStoKm(line, cs)) return p->operating;
  return std::nullopt;
}

int Sign(KmTenths x) { return (x > 0) - (x < 0); }

// The route leaves line L at row k for M and comes back onto L at row
// k+2; of M's two meeting stations the rule picks the one where L is
// left, where the positions decide it.
std::optional<ConnectingStationCode> LoopRule(const RouteValidation& w, int k) {
  const RouteRecord& r = Route();
  const int nov = Nov();
  const LineCode l = LineOf(k);
  const auto& list = w.rowList[At(k)];
  if (!(k < nov - 1 && LineOf(k + 2) == l && list.size() == 2)) return std::nullopt;
  const ConnectingStationCode c1 = list[0], c2 = list[1];
  std::optional<KmTenths> b, a;
  if (k == 1)
    b = r.ssn;
  else
    b = PositionOn(l, StationOf(k - 1));
  if (k + 2 == nov)
    a = r.dsn;
  else
    a = PositionOn(l, StationOf(k + 2));
  const auto p1 = PositionOn(l, c1), p2 = PositionOn(l, c2);
  if (!b || !a || !p1 || !p2) return std::nullopt;
  const KmTenths B = *b, A = *a;

  if (Sign(*p1 - B) == Sign(*p2 - B)) {
    const bool firstNearer = std::abs(*p1 - B) < std::abs(*p2 - B);
    const ConnectingStationCode x = firstNearer ? c1 : c2;
    const KmTenths y = firstNearer ? *p2 : *p1;
    if (y == A) return std::nullopt;
    return x;
  }
  if (Sign(*p1 - A) == Sign(*p2 - A)) {
    const bool secondFarther = std::abs(*p2 - A) > std::abs(*p1 - A);
    const ConnectingStationCode x = secondFarther ? c2 : c1;
    const KmTenths y = secondFarther ? *p1 : *p2;
    if (y == B) return std::nullopt;
    return x;
  }
  const KmTenths lo = std::min(*p1, *p2), hi = std::max(*p1, *p2);
  if (lo < B && B < hi && lo < A && A < hi && B != A)
    return std::abs(*p1 - B) > std::abs(*p1 - A) ? c2 : c1;
  return std::nullopt;
}

// A first (last) line that the completion added to reach the end station
// is only the way from (to) that station: of several places to change, the
// one nearest the end station along it. Nothing when the user gave the
// line, or when the positions do not decide.
std::optional<ConnectingStationCode> NearestToEndOnAddedLine(int k, const std::vector<ConnectingStationCode>& acceptable) {
  const RouteRecord& r = Route();
  const bool first = k == 1, last = k == Nov() - 1;
  if (!first && !last) return std::nullopt;
  const int row = first ? 1 : Nov();
  if (TypedByUser(LineOf(row))) return std::nullopt;
  const KmTenths end = first ? r.ssn : r.dsn;
  std::optional<ConnectingStationCode> best;
  KmTenths bestDistance = 0;
  bool tie = false;
  for (ConnectingStationCode c : acceptable) {
    const std::optional<KmTenths> p = PositionOn(LineOf(row), c);
    if (!p) return std::nullopt;
    const KmTenths d = std::abs(*p - end);
    if (!best || d < bestDistance) {
      best = c;
      bestDistance = d;
      tie = false;
    } else if (d == bestDistance) {
      tie = true;
    }
  }
  if (tie) return std::nullopt;
  return best;
}

// Chooses the connecting station of row k (state 3). False when the route
// is refused.
bool ChooseConnectingStation(RouteValidation& w, int k, CalcState& state) {
  const LineCode l = LineOf(k);
  if (const auto c = LoopRule(w, k)) {
    SetStation(k, *c);
    w.rowState[At(k)] = kRowSettled;
    return true;
  }
  const ConnectingStationCode previous = k > 1 ? StationOf(k - 1) : w.depLow;
  std::vector<ConnectingStationCode> acceptable;
  for (ConnectingStationCode c : w.rowList[At(k)]) {
    if (Passed(w, c)) continue;
    const ConnectingStationCode lo = std::min(previous, c), hi = std::max(previous, c);
    bool crossed = false;
    for (const JunctionEntry& j : LineJunctions(l))
      if (j.stationCode > lo && j.stationCode < hi && Passed(w, j.stationCode)) crossed = true;
    if (!crossed) acceptable.push_back(c);
  }
  if (acceptable.empty()) {
    Reject(state, NoAcceptableStationMessageAt(k), 2 * k);
    return false;
  }
  ConnectingStationCode chosen = acceptable.front();
  if (acceptable.size() > 1) {
    if (const auto near = NearestToEndOnAddedLine(k, acceptable)) {
      SetStation(k, *near);
      w.rowState[At(k)] = kRowSettled;
      return true;
    }
    std::vector<std::string> entries;
    for (ConnectingStationCode c : acceptable) entries.push_back(StationName(c));
    chosen = acceptable[At(Ask(kStationChoiceTitle, RowPrompt(k, "  接続駅を選択"), entries) - 1)];
  }
  SetStation(k, chosen);
  w.rowState[At(k)] = kRowSettled;
  return true;
}

// ---- the Shinkansen first-row rule -----------------------------------------------------

// The rule by line and station name: a journey that starts on the
// Shinkansen from a station the conventional line does not serve and
// changes to the conventional line. The branch lines are those that leave
// the conventional line between two Shinkansen stations (or at one), for
// which the station of the change is offered on both sides of the branch.
struct ShinkansenFirstRowNames {
  std::string_view shinkansen = "東海道新幹線";
  std::vector<std::string_view> conventional = {"東海道線", "山陽線"};
  // A departure on one of these is not a Shinkansen-only station.
  std::vector<std::string_view> departureExcludes = {"東海道線", "山陽線", "鹿児島線"};
  std::vector<std::string_view> branches = {
      "東海道線(品川-鶴見)", "東海道線(鶴見-羽沢横浜国大)", "南武線", "鶴見線", "横浜線", "横須賀線", "根岸線",
      "相模線", "山陽線(兵庫-和田岬)", "身延線", "御殿場線", "飯田線", "山陰線", "福知山線", "可部線", "呉線",
      "岩徳線"};
  // The station on the Shinkansen from which the journey may also go
  // back to the terminus first.
  std::string_view terminus = "東京";
  std::string_view backStation = "新横浜";
};

struct ShinkansenFirstRowCodes {
  LineCode shinkansen = 0;
  std::vector<LineCode> conventional;
  std::vector<LineCode> departureExcludes;
  std::vector<LineCode> branches;
  ConnectingStationCode terminus = 0;
  ConnectingStationCode backStation = 0;
};

// Resolved against the loaded data set (a name the data set does not know
// leaves its entry out; without the Shinkansen line the rule never
// applies).
ShinkansenFirstRowCodes ResolveShinkansenFirstRowNames() {
  static const ShinkansenFirstRowNames names;
  ShinkansenFirstRowCodes c;
  c.shinkansen = LineCodeByName(names.shinkansen);
  auto lines = [](const std::vector<std::string_view>& in) {
    std::vector<LineCode> out;
    for (std::string_view n : in)
      if (const LineCode l = LineCodeByName(n); l != 0) out.push_back(l);
    return out;
  };
  c.conventional = lines(names.conventional);
  c.departureExcludes = lines(names.departureExcludes);
  c.branches = lines(names.branches);
  if (c.shinkansen != 0) {
    c.terminus = ConnectingStationByName(c.shinkansen, names.terminus);
    c.backStation = ConnectingStationByName(c.shinkansen, names.backStation);
  }
  return c;
}

// The codes, resolved again only when the names they come from changed.
const ShinkansenFirstRowCodes& ResolveShinkansenFirstRow() {
  struct Resolved {
    std::uint64_t rules = 0;
    std::uint64_t names = 0;
    bool done = false;
    ShinkansenFirstRowCodes codes;
  };
  Resolved& resolved = Calc().parts.Get<Resolved>();
  const std::uint64_t rules = RuleNamesGeneration(), names = NameTablesGeneration();
  if (!resolved.done || resolved.rules != rules || resolved.names != names) {
    resolved.codes = ResolveShinkansenFirstRowNames();
    resolved.rules = rules;
    resolved.names = names;
    resolved.done = true;
  }
  return resolved.codes;
}

bool Contains(const std::vector<LineCode>& v, LineCode l) {
  return l != 0 && std::find(v.begin(), v.end(), l) != v.end();
}

// Applies the rule to row k; false when it does not apply (the row is
// then chosen the ordinary way).
bool ShinkansenFirstRow(RouteValidation& w, int k, const ShinkansenFirstRowCodes& codes) {
  const RouteRecord& r = Route();
  if (k != 1 || codes.shinkansen == 0 || Nov() < 3 || LineOf(1) != codes.shinkansen) return false;
  if (!Contains(codes.conventional, LineOf(2))) return false;
  for (LineCode l : StationLineList(kDeparture))
    if (Contains(codes.departureExcludes, l)) return false;

  // The stations where the Shinkansen meets `other` nearest below and
  // above code s (exchanged when there is none below).
  auto around = [&](LineCode other, ConnectingStationCode s) {
    ConnectingStationCode below = 0, above = 0;
    for (ConnectingStationCode c : MeetingStations(codes.shinkansen, other)) {
      if (c > s && (above == 0 || c < above)) above = c;
      if (c < s && c > below) below = c;
    }
    if (below == 0) std::swap(below, above);
    return std::pair{below, above};
  };
  const bool fromBackStation = codes.backStation != 0 && r.sscs == codes.backStation;
  std::vector<ConnectingStationCode> candidates;
  if (Contains(codes.branches, LineOf(3))) {
    const auto [below, above] = around(LineOf(2), StationOf(2));
    const ConnectingStationCode first =
        fromBackStation ? codes.terminus : (w.depLow > below ? w.depHigh : w.depLow);
    candidates = {first, below, above};
  } else if (fromBackStation) {
    const auto [below, above] = around(codes.conventional.empty() ? 0 : codes.conventional.front(), r.sscs);
    candidates = {below, above};
  } else {
    candidates = {w.depLow, w.depHigh};
  }
  std::vector<ConnectingStationCode> offered;
  for (ConnectingStationCode c : candidates)
    if (IsStation(c) && std::find(offered.begin(), offered.end(), c) == offered.end()) offered.push_back(c);
  if (offered.empty()) return false;

  std::vector<std::string> entries;
  for (ConnectingStationCode c : offered) entries.push_back(StationName(c));
  const int pick = Ask(kShinkansenChoiceTitle, r.ssk + "→新幹線→" + LineName(LineOf(2)) + "  接続駅を選択", entries);
  SetStation(1, offered[At(pick - 1)]);
  w.rowState[1] = kRowSettled;
  return true;
}

// Drops a first (last) row that starts (ends) at the end station itself.
void DropZeroLengthEndRows() {
  RouteRecord& r = Route();
  if (r.sscs > 0 && Nov() >= 2 && StationOf(1) == r.sscs) {
    DeleteRouteRow(1);
    SetEndPosition(kDeparture, LineOf(1));
  }
  if (r.dscs > 0 && Nov() >= 2 && StationOf(Nov() - 1) == r.dscs) {
    DeleteRouteRow(Nov());
    SetStation(Nov(), 0);
    SetEndPosition(kArrival, LineOf(Nov()));
  }
}

// ---- what one CompleteRoute shows ------------------------------------------------------

// Passes every call on to the hooks in place and keeps the message line
// and the result text of the current round.
constexpr std::size_t kReportBytes = 4096;

class ShownText : public UiHooks {
 public:
  // A report is a few kilobytes: one allocation instead of one per doubling.
  ShownText() : inner_(Hooks()) {
    result_.reserve(kReportBytes);
    SetHooks(this);
  }
  ~ShownText() override { SetHooks(&inner_); }
  ShownText(const ShownText&) = delete;
  ShownText& operator=(const ShownText&) = delete;

  void NewRound() {
    message_.clear();
    result_.clear();
  }
  // The message and the report written, handed over: nothing is written
  // after them.
  std::string TakeMessage() { return std::move(message_); }
  std::string TakeResult() { return std::move(result_); }

  void SetMessage(std::string_view text) override {
    message_.assign(text);
    inner_.SetMessage(text);
  }
  int SelectFromList(std::string_view title, const std::vector<std::string>& entries, int initial) override {
    return inner_.SelectFromList(title, entries, initial);
  }
  void SetSelectionQuery(std::string_view text) override { inner_.SetSelectionQuery(text); }
  void FocusRouteCell(int cell) override { inner_.FocusRouteCell(cell); }
  void ResultClear() override {
    result_.clear();
    inner_.ResultClear();
  }
  void ResultWrite(std::string_view text) override {
    result_ += text;
    inner_.ResultWrite(text);
  }
  void ResultNewLine() override {
    result_ += "\n";
    inner_.ResultNewLine();
  }
  void ResultWriteLine(std::string_view text) override {
    result_ += text;
    result_ += "\n";
    inner_.ResultWriteLine(text);
  }
  void ShowResult() override { inner_.ShowResult(); }
  bool AskYesNo(std::string_view text) override { return inner_.AskYesNo(text); }
  void ErrorBox(std::string_view caption, std::string_view text) override { inner_.ErrorBox(caption, text); }
  bool ConfirmExit() override { return inner_.ConfirmExit(); }

 private:
  UiHooks& inner_;
  std::string message_;
  std::string result_;
};

// The highest row 200..1 that holds a line; at least 1.
std::int16_t HighestRow() { return static_cast<std::int16_t>(std::max(1, HighestUsedRow(Route()))); }

}  // namespace

CompletionStateData& Completion() {
  return Calc().parts.Get<CompletionStateData>();
}

std::string NoIntermediateLineMessage(LineCode line, LineCode next) {
  return "再考  " + LineName(line) + "→" + LineName(next) + "  経由線区不足";
}

std::string WrongStationMessage(LineCode line, ConnectingStationCode station, LineCode next) {
  return "再考  " + LineName(line) + "→(" + StationName(station) + ")→" + LineName(next) + "  接続駅誤り";
}

std::string NoAcceptableStationMessage(LineCode line, LineCode next) {
  return "再考　" + LineName(line) + "→" + LineName(next) + "　妥当な接続駅なし";
}

std::string OverlapMessage(int row) { return "再考　経路重複 (経由 " + std::to_string(row) + " 行目付近)"; }

// The row at whose connecting station the rows pass a connecting station
// for the second time (the departure's and the arrival's own counted);
// 0 when none.
static int RepeatedStationRow() {
  const RouteRecord& r = Route();
  const int nov = std::clamp<int>(r.nov, 0, kMaxRouteRows);
  std::array<bool, kStationTableSize> seen{};
  auto valid = [](int cs) { return cs >= 1 && cs <= kMaxConnectingStation; };
  if (valid(r.sscs)) seen[At(r.sscs)] = true;
  for (int k = 1; k < nov; ++k) {
    const int cs = r.v[At(k)].station;
    if (!valid(cs)) continue;
    if (seen[At(cs)]) return k;
    seen[At(cs)] = true;
  }
  if (valid(r.dscs) && r.dscs != r.sscs && seen[At(r.dscs)]) return std::max(nov, 1);
  return 0;
}

void FocusRouteCell(int cell) {
  Route().cursorCell = static_cast<std::int16_t>(std::clamp(cell, 0, 2 * kMaxRouteRows));
  Hooks().FocusRouteCell(Route().cursorCell);
}

void ChooseEndLines() {
  RouteRecord& r = Route();
  // The side whose end line already passes through its station is kept;
  // the other side is fitted to it.
  const bool depMatch = EntryOnLine(kDeparture, EndLine(kDeparture)) != 0;
  const bool arrMatch = EntryOnLine(kArrival, EndLine(kArrival)) != 0;
  int first = kDeparture;
  if (arrMatch)
    first = kArrival;
  else if (depMatch)
    first = kDeparture;
  else if (StationLineList(kArrival).size() < StationLineList(kDeparture).size())
    first = kArrival;

  for (const int side : {first, 1 - first}) {
    if (EntryOnLine(side, EndLine(side)) != 0) continue;
    const LineCode line = ChooseLineFor(side, side == first);
    if (line == 0) continue;
    if (side == kDeparture)
      InsertRouteRow(1, line, 0);
    else
      InsertRouteRow(Nov() + 1, line, 0);
  }
  for (const int side : {kDeparture, kArrival})
    if (const LineCode line = EndLine(side); EntryOnLine(side, line) != 0) SetEndPosition(side, line);
  r.ssl = static_cast<std::int16_t>(EndLine(kDeparture));
  r.dsl = static_cast<std::int16_t>(EndLine(kArrival));
}

void AddImpliedEndLines() {
  if (Nov() < 1) return;
  const LineCode first = LineOf(1);
  if (const LineCode x = SingleNeighbour(first);
      x != 0 && !StationHasLine(kArrival, first) && LineOf(2) != x && StationOf(1) == 0)
    InsertRouteRow(2, x, 0);
  const int nov = Nov();
  if (nov < 2) return;
  const LineCode last = LineOf(nov);
  if (const LineCode y = SingleNeighbour(last);
      y != 0 && !StationHasLine(kDeparture, last) && LineOf(nov - 1) != y && StationOf(nov - 1) == 0)
    InsertRouteRow(nov, y, 0);
}

void SettleOpenRows(RouteValidation& w, CalcState& state) {
  const ShinkansenFirstRowCodes& codes = ResolveShinkansenFirstRow();
  for (int k = 1; k < Nov() && state != CalcState::Rejected; ++k) {
    if (w.rowState[At(k)] == kRowUnhandled) {
      // Every row has been handled by the first pass; one that was not
      // means the completion itself went wrong. The user's route is
      // refused instead of ending the program (and losing the memory).
      std::cerr << kUnsettledRowDiagnostic << k << "\n";
      Reject(state, std::string(kUnsettledRowMessage), 2 * k);
      return;
    }
    if (w.rowState[At(k)] != kRowSeveralStations) continue;
    if (codes.shinkansen != 0 && (LineOf(k) == codes.shinkansen || LineOf(k + 1) == codes.shinkansen)) continue;
    if (!ChooseConnectingStation(w, k, state)) return;
    if (k > 1 && StationOf(k - 1) > 0) MarkPassed(w, LineOf(k), StationOf(k - 1), StationOf(k));
    if (k == 1) MarkPassed(w, LineOf(1), NearerBracket(StationOf(1), w.depLow, w.depHigh), StationOf(1));
  }
  if (state == CalcState::Rejected) return;
  for (int k = 1; k < Nov(); ++k) {
    if (w.rowState[At(k)] != kRowSeveralStations) continue;
    if (ShinkansenFirstRow(w, k, codes)) continue;
    if (!ChooseConnectingStation(w, k, state)) return;
  }
}

namespace {

// The validation's working record, kept per context: a fresh one holds a
// list for every possible row and a mark for every connecting station,
// more to make and free than one calculation needs. A validation that
// starts while another runs (a hook that calculates) takes its own.
struct ValidationScratch {
  RouteValidation work;
  bool inUse = false;
};

class ValidationWork {
 public:
  ValidationWork() : scratch_(Calc().parts.Get<ValidationScratch>()) {
    if (scratch_.inUse) {
      own_.emplace();
      return;
    }
    scratch_.inUse = true;
    RouteValidation& w = scratch_.work;
    w.rowState.fill(0);
    for (std::vector<ConnectingStationCode>& list : w.rowList) list.clear();
    w.passed.fill(false);
    w.depLow = w.depHigh = w.arrLow = w.arrHigh = 0;
    // Every member is set back above: a member added must be added there.
    static_assert(records_detail::MemberCount<RouteValidation>() == 7,
                  "a member of RouteValidation is not set back for a new validation");
  }
  ~ValidationWork() {
    if (!own_) scratch_.inUse = false;
  }
  ValidationWork(const ValidationWork&) = delete;
  ValidationWork& operator=(const ValidationWork&) = delete;

  RouteValidation& get() { return own_ ? *own_ : scratch_.work; }

 private:
  ValidationScratch& scratch_;
  std::optional<RouteValidation> own_;
};

}  // namespace

void ValidateRoute(CalcState& state) {
  RouteRecord& r = Route();
  ValidationWork work;
  RouteValidation& w = work.get();

  // 1. The link lines to Hokkaido and Shikoku; a fresh start.
  InsertHokkaidoLink();
  InsertShikokuLinks();
  r.sectionFlags = {};
  r.nols = 0;

  // 2. The end stations' own connecting stations (a zone name, in
  // brackets, keeps its code), and the brackets around them.
  if (r.ssk.empty() || r.ssk.front() != '[') r.sscs = 0;
  if (r.dsk.empty() || r.dsk.front() != '[') r.dscs = 0;
  for (const ConnectingStationCode i : ConnectingStationCodesNamed(r.ssk)) {
    r.sscs = static_cast<std::int16_t>(i);
    MarkStation(w, i);
  }
  for (const ConnectingStationCode i : ConnectingStationCodesNamed(r.dsk)) r.dscs = static_cast<std::int16_t>(i);
  auto brackets = [](ConnectingStationCode own, LineCode line, KmTenths position) {
    if (own > 0) return StationBracket{own, own};
    return StationBrackets(line, position).value_or(StationBracket{});
  };
  const StationBracket dep = brackets(r.sscs, r.ssl, r.ssn);
  const StationBracket arr = brackets(r.dscs, r.dsl, r.dsn);
  w.depLow = dep.low;
  w.depHigh = dep.high;
  w.arrLow = arr.low;
  w.arrHigh = arr.high;

  if (Nov() > 1) {
    // 4., 5. Fill in what the junction table determines.
    AddImpliedEndLines();
    if (!FirstPass(w, state)) return;
    // 6. The stretches of the first and last line.
    if (StationOf(1) > 0) MarkPassed(w, LineOf(1), NearerBracket(StationOf(1), w.depLow, w.depHigh), StationOf(1));
    const int nov = Nov();
    if (StationOf(nov - 1) > 0)
      MarkPassed(w, LineOf(nov), StationOf(nov - 1), NearerBracket(StationOf(nov - 1), w.arrLow, w.arrHigh));
    // 7. Choose where several stations were possible.
    SettleOpenRows(w, state);
    if (state == CalcState::Rejected) return;
  }
  if (state == CalcState::Checking) state = CalcState::Accepted;
  DropZeroLengthEndRows();
}

bool AdoptShortestRoute() {
  // The stations as entered, not a city zone's centre.
  if (&RouteAsEntered() != &CurrentRoute()) {
    LoadRouteBuffer(1);
    CityZoneState().depZone = 0;
    CityZoneState().arrZone = 0;
  }
  RouteRecord& r = Route();
  for (const int side : {kDeparture, kArrival}) {
    const StationLineEntry& e = LinesOf(side)[1];
    const StationKm km = TryStationPositions(e.line, e.position).value_or(StationKm{e.position, e.position});
    if (side == kDeparture) {
      r.ssl = e.line;
      r.ssn = e.position;
      r.ssek = static_cast<std::int16_t>(km.operating);
      r.sskk = static_cast<std::int16_t>(km.converted);
    } else {
      r.dsl = e.line;
      r.dsn = e.position;
      r.dsek = static_cast<std::int16_t>(km.operating);
      r.dskk = static_cast<std::int16_t>(km.converted);
    }
  }
  SuburbanStateData& sub = SuburbanState();
  sub.shortestRouteOnly = true;
  ComposeReport();
  sub.shortestRouteOnly = false;

  const bool found = AdoptFoundRoute();
  Completion().state = CalcState::Checking;
  return found;
}

bool AdoptFoundRoute() {
  RouteRecord& r = Route();
  const SuburbanStateData& sub = SuburbanState();
  const int n = std::clamp(sub.foundCount, 0, std::min(kMaxFoundRouteRows, kMaxRouteRows));
  if (n == 0) return false;
  for (int k = 1; k <= kMaxRouteRows; ++k) r.v[At(k)] = k <= n ? sub.found[At(k)] : RouteRow{};
  r.nov = static_cast<std::int16_t>(n);
  if (r.ssl != LineOf(1)) SetEndPosition(kDeparture, LineOf(1));
  if (r.dsl != LineOf(n)) SetEndPosition(kArrival, LineOf(n));
  return true;
}

CompleteRouteOutcome CompleteRoute(const CompleteRouteOptions& options) {
  ShownText shown;
  CompletionStateData& c = Completion();
  RouteRecord& r = Route();
  CompleteRouteOutcome out;
  auto finish = [&] {
    UserLines().reset();
    out.state = c.state;
    out.message = shown.TakeMessage();
    out.cursorCell = r.cursorCell;
    out.report = shown.TakeResult();
    return out;
  };

  do {
    out = {};
    shown.NewRound();
    c.recalculateRequested = false;
    r.nov = HighestRow();

    if (r.sdt[kDeparture][1].line == 0) {
      out.focus = CompleteFocus::kDepartureField;
      return finish();
    }
    if (r.sdt[kArrival][1].line == 0) {
      out.focus = CompleteFocus::kArrivalField;
      return finish();
    }
    out.focus = CompleteFocus::kRouteGrid;
    CityZoneState().ssTaneki = options.ssTaneki;
    CityZoneState().dsTaneki = options.dsTaneki;

    // A route doubling back along one line is refused before the merging
    // of its rows would hide it (and the rows stay as entered).
    if (const int back = DoubledBackRow(); back > 0) {
      Hooks().SetMessage(OverlapMessageAt(back));
      c.state = CalcState::Rejected;
      FocusRouteCell(2 * back - 1);
      return finish();
    }
    NormaliseRoute();
    bool ok = ExpandRouteSets();
    NoteUserLines();
    ChooseEndLines();
    AddImpliedEndLines();
    if (!ok) ok = ExpandRouteSets();
    if (!ok) {
      Hooks().SetMessage(kRouteSetsNotExpandedMessage);
      c.state = CalcState::Rejected;
      FocusRouteCell(r.cursorCell);
      return finish();
    }

    c.state = CalcState::Checking;
    ValidateRoute(c.state);
    if (c.state == CalcState::Rejected) {
      FocusRouteCell(r.cursorCell);
    } else {
      Hooks().SetMessage(kRouteCompleteMessage);
      ExpandRouteSections();  // a route the tables cannot expand is refused by the analysis
      const AnalysisVerdict verdict = AnalyseRoute();
      if (verdict.dataFault) {
        // The tables cannot follow the route: nothing later can be judged.
        // A route whose rows pass a station twice is refused for that (a
        // long loop can outgrow the section table before it is judged).
        if (const int row = RepeatedStationRow(); row > 0) {
          Hooks().SetMessage(OverlapMessageAt(row));
          FocusRouteCell(2 * row - 1);
        } else {
          Hooks().SetMessage(verdict.message);
        }
        c.state = CalcState::Rejected;
      } else {
        if (verdict.code == kAnalysisRefused) {
          Hooks().SetMessage(verdict.message);
          c.state = CalcState::Rejected;
        } else if (verdict.code == kAnalysisRefusedAtCell) {
          Hooks().SetMessage(verdict.message);
          FocusRouteCell(verdict.cell);
          c.state = CalcState::Rejected;
        }
        if (const int row = CheckRouteOverlap(); row > 0) {
          Hooks().SetMessage(OverlapMessageAt(row));
          FocusRouteCell(2 * row - 1);
          c.state = CalcState::Rejected;
        }
        if (r.nov == 1 && r.ssk == r.dsk) {
          Hooks().SetMessage(kNoJourneyRowMessage);
          FocusRouteCell(1);
          c.state = CalcState::Rejected;
        }
      }
      if (c.state == CalcState::Accepted) {
        ResetCityZones();
        CityZones();
        c.state = CalcState::Reported;
        OsakaShinOsaka();
        Hooks().ResultClear();
        const CalcOutcome priced = ComposeReport();
        if (priced) {
          out.reported = true;
          Hooks().ShowResult();
        } else {
          // The fare tables cannot price the route: no report is shown.
          Hooks().ResultClear();
          Hooks().SetMessage(priced.message);
          c.state = CalcState::Rejected;
          if (priced.dataFault) {
            Hooks().ErrorBox(kDataFileErrorCaption, priced.message);
            out.dataFault = true;
            break;
          }
        }
      }
    }
  } while (c.recalculateRequested);
  return finish();
}

}  // namespace tavo

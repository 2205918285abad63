// The rewriting of a route into the way the tariff charges it, before it is
// measured:
//   - a Shinkansen section is charged as its parallel conventional line
//     (新幹線と並行在来線の同一視, 旅客営業規則16条の2) unless the journey
//     uses a station in between;
//   - a few parallel paths are charged along a fixed other path (経路の特例,
//     69条) unless the journey uses a station in between;
//   - a journey crossing the inner Tokyo area is charged along a fixed path
//     between its entry and exit points (東京大環状線, 70条).
// Each step works on the section list of the current route and ends by
// rebuilding the route rows, refreshing the end stations and expanding the
// rows into sections again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"
#include "engine/records.h"
#include "engine/rule_names.h"

namespace tavo {

// Set by ShinkansenToParallel when two consecutive sections of one line
// run in opposite directions; the city-zone step then refuses its zone.
bool& ReversalFound();
// Set by ShinkansenToParallel when two consecutive sections of one line
// run in opposite directions, the end sections included (measured from
// the end stations' own positions): the route row of the first of them
// (rows counted over the rewritten sections); 0 when none. Such a route
// doubles back along the line (or along a Shinkansen and the line it is
// charged as) and is refused.
int& DoubledBackSection();

// The stretch `from`–`to` of a 新幹線 lies where the tariff in force charges
// it as a line of its own, not as its parallel line.
bool ChargedAsOwnLine(LineCode line, ConnectingStationCode from, ConnectingStationCode to);

void ShinkansenToParallel();
void AlternativePaths();
// False when the route crosses the inner area between two points for which
// the table has no path: a fault of the data. "東京大環状線処理エラー" is then
// written to the standard output and the route is left unchanged.
bool TokyoGreatLoop();

// Sets ssl/ssn/ssek/sskk from the departure's connecting station on the
// first row's line (when the departure is a connecting station), and the
// same for the arrival on the last row's line.
void RefreshEndStations();

// The precondition of an alternative path over (line: a..b): no end of the
// journey and (checkRoute) no change of line of the route at a connecting
// station strictly between a and b; (checkRoute, no station between) the
// route does not already travel the section a-b; no end station lies on the
// line strictly between a and b.
bool Check_SD(LineCode line, ConnectingStationCode a, bool checkRoute, ConnectingStationCode b);

// ---- rule tables ------------------------------------------------------------------

// A Shinkansen section a-b (or the two sections a-m-b) charged along the
// `parallel` path from a to b. `conditional` rows apply only when the
// journey neither starts nor ends at, nor changes line at, a station that
// the parallel path passes in between, and no end station lies inside the
// parallel path or the Shinkansen section. `flag` (1..6) is set in
// sectionFlags when the row applies, or whenever it matches when
// `flagAlways`.
struct ParallelRuleName {
  std::string_view shinkansen;
  std::string_view a;
  std::string_view m;  // empty for a one-section row
  std::string_view b;
  std::vector<LegName> parallel;
  bool conditional = false;
  int flag = 0;
  bool flagAlways = false;
};

struct ParallelRule {
  LineCode shinkansen = 0;
  ConnectingStationCode a = 0;
  ConnectingStationCode m = 0;
  ConnectingStationCode b = 0;
  std::vector<PathLeg> parallel;
  // The parallel line's path as sections, from a to b and from b to a.
  std::vector<SegmentEntry> sections;
  std::vector<SegmentEntry> sectionsReversed;
  bool conditional = false;
  int flag = 0;
  bool flagAlways = false;
  // The tests of a conditional row.
  std::vector<ConnectingStationCode> notEnd;
  std::vector<LineSpan> notInside;  // end stations strictly inside
  std::vector<std::pair<LineCode, std::vector<ConnectingStationCode>>> untouched;
};

// A path `p` that the route may take, charged along `q`. The rule is not
// applied when the section before `p` (after it, when found reversed) is on
// `exceptLine` coming from (going to) `exceptStation`.
// A path reversed: last section first, each turned round.
std::vector<SegmentEntry> ReversedPath(const std::vector<SegmentEntry>& path);

struct AlternativePathName {
  std::vector<LegName> p;
  std::vector<LegName> q;
  std::string_view exceptLine;
  std::string_view exceptStation;
  int flag = 0;
};

struct AlternativePath {
  std::vector<SegmentEntry> p;  // neighbouring sections
  std::vector<SegmentEntry> q;
  std::vector<SegmentEntry> pReversed;  // the same paths the other way round
  std::vector<SegmentEntry> qReversed;
  std::vector<PathLeg> pLegs;
  std::vector<PathLeg> qLegs;
  LineCode exceptLine = 0;
  ConnectingStationCode exceptStation = 0;
  int flag = 0;
};

// A path of the inner Tokyo area between the two stations where a journey
// enters and leaves it (the first leg's start and the last leg's end).
using LoopPathName = std::vector<LegName>;

struct LoopPath {
  ConnectingStationCode entry = 0;
  ConnectingStationCode exit = 0;
  std::vector<PathLeg> legs;
};

// The named tables (rules_rewrite.cpp).
const std::vector<ParallelRuleName>& ParallelRuleNames();
const std::vector<AlternativePathName>& AlternativePathNames();
const std::vector<SpanName>& InnerTokyoAreaNames();
const std::vector<LoopPathName>& LoopPathNames();

struct RewriteRules {
  std::vector<ParallelRule> parallel;
  // The rows of `parallel` by (Shinkansen, station): a row is listed
  // under each of its stations a, m and b, so that the rows a section can
  // match are those under its line and its first station. Sorted by key,
  // then by row (table order); filled by SetRewriteRules.
  struct ParallelKey {
    std::uint32_t key = 0;  // line * (kMaxConnectingStation + 1) + station
    std::uint16_t row = 0;
    friend auto operator<=>(const ParallelKey&, const ParallelKey&) = default;
  };
  std::vector<ParallelKey> parallelAt;
  // parallelLine[line]: some row of `parallel` is on that Shinkansen.
  std::vector<bool> parallelLine;
  std::vector<AlternativePath> alternatives;
  LineArea innerTokyo;
  std::vector<LoopPath> loops;
};

const RewriteRules& ResolvedRewriteRules();
void SetRewriteRules(RewriteRules rules);
std::vector<std::string> ResolveRewriteRules();
void ResetRewriteRules();

// Rebuilds the rows from the sections, refreshes the end stations and
// expands the rows again (the end of every rewriting step).
void RebuildRouteFromSections();

}  // namespace tavo

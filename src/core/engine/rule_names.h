// The one place where the engine's rule tables, written by line name and
// station name, meet the codes of the loaded data set.
//
// Lines are named as in the readable sources (the `line` column of the
// railway source files, written by the data compiler as 'S' rows of
// TAVO_LX.CSV), or by their display name. Stations are named as on their
// line; a display name with a short line prefix ("(中)大久保") also answers
// to the plain name, and ヶ/ケ spellings are taken as one.
//
// Every rule table is resolved once, when the data set has been loaded
// (ResolveRuleTables). A name the data set does not know is a data error:
// it is collected in the returned list and its rule entry is left out.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/data_status.h"
#include "data/types.h"
#include "engine/records.h"

namespace tavo {

// ---- the data set's names ------------------------------------------------------

// Whether a name of the data set (a display name) is the station named in a
// rule: equal, equal after a leading "(...)" prefix, or equal with ヶ read
// as ケ.
bool StationNameMatches(std::string_view dataName, std::string_view ruleName);

// Source line names of the data set ('S' rows of TAVO_LX.CSV), taken from
// the loaded line extras; SetSourceLineNames installs them directly (tests).
void LoadSourceLineNames();
// A number that changes whenever the rule tables are resolved or reset or
// the source line names change; with NameTablesGeneration() it tells when
// what is worked out once from names must be worked out again.
std::uint64_t RuleNamesGeneration();
void SetSourceLineNames(std::vector<std::pair<LineCode, std::string>> names);
void ResetSourceLineNames();

// The code of a line by its source name or display name; 0 when none.
LineCode LineCodeByName(std::string_view name);
// The operating position of a station on a line, by the station's name
// (station master rows of that line, then the line's connecting stations);
// nothing when the line has no station of that name.
std::optional<KmTenths> StationPositionByName(LineCode line, std::string_view station);
// The connecting station of that name that lies on the line; 0 when none.
ConnectingStationCode ConnectingStationByName(LineCode line, std::string_view station);

// ---- resolving rule tables ----------------------------------------------------

// Resolves names and collects those the data set does not know, each with
// the table that names it.
class RuleNameResolver {
 public:
  explicit RuleNameResolver(std::string table = {}) : table_(std::move(table)) {}
  void SetTable(std::string table) { table_ = std::move(table); }

  LineCode Line(std::string_view line);
  ConnectingStationCode Station(std::string_view line, std::string_view station);
  std::optional<KmTenths> Position(std::string_view line, std::string_view station);
  // Records a data error of the current table.
  void Fail(std::string what);

  bool Ok() const { return missing_.empty(); }
  const std::vector<std::string>& Missing() const { return missing_; }
  std::vector<std::string> TakeMissing() { return std::move(missing_); }

 private:
  std::string table_;
  std::vector<std::string> missing_;
};

// A stretch of a line by name: the whole line when `from` is empty,
// otherwise the stations `from` .. `to` with both included (order free;
// `to` empty or equal to `from` is the one station).
struct SpanName {
  std::string_view line;
  std::string_view from;
  std::string_view to;
};

struct LineSpan {
  LineCode line = 0;
  bool whole = false;
  KmTenths lo = 0;
  KmTenths hi = 0;
  bool Contains(LineCode l, KmTenths p) const {
    return line != 0 && l == line && (whole || (lo <= p && p <= hi));
  }
};

// A set of stretches: an area such as the electric-train section.
struct LineArea {
  std::vector<LineSpan> spans;
  // The point lies in the area.
  bool Contains(LineCode line, KmTenths p) const;
  // Every point between a and b (either order) lies in the area; the
  // stretches of one line are joined where they meet or overlap.
  bool Covers(LineCode line, KmTenths a, KmTenths b) const;
  // Notes the lines that have a stretch in the area, so that a point on
  // any other line is answered without going over the stretches (most
  // points asked about lie on none of an area's lines). Stretches added
  // afterwards make the area be gone over whole until it is marked again;
  // stretches changed in place must be marked again.
  void MarkLines();

 private:
  bool MayHold(LineCode line) const {
    if (markedCount_ != spans.size()) return true;
    return line >= 0 && static_cast<std::size_t>(line) < marked_.size() && marked_.test(static_cast<std::size_t>(line));
  }
  std::bitset<256> marked_;
  std::size_t markedCount_ = static_cast<std::size_t>(-1);
};

std::optional<LineSpan> ResolveSpan(RuleNameResolver& names, const SpanName& span);
LineArea ResolveArea(RuleNameResolver& names, const std::vector<SpanName>& spans);

// A leg of a path: along one line from one connecting station to another.
struct LegName {
  std::string_view line;
  std::string_view from;
  std::string_view to;
};

// A resolved leg, kept as one section (line: from -> to) that may span
// several neighbouring sections.
using PathLeg = SegmentEntry;

std::optional<PathLeg> ResolveLeg(RuleNameResolver& names, const LegName& leg);
// All legs, or nothing when one of them does not resolve.
std::optional<std::vector<PathLeg>> ResolveLegs(RuleNameResolver& names, const std::vector<LegName>& legs);

// The connecting stations of a line lying strictly between the positions
// of two of its connecting stations, in the order met from `a` to `b`.
std::vector<ConnectingStationCode> StationsBetween(LineCode line, ConnectingStationCode a,
                                                   ConnectingStationCode b);
// A leg cut into the sections between neighbouring connecting stations;
// nothing when an end is not a connecting station of the line.
std::optional<std::vector<SegmentEntry>> LegSections(const PathLeg& leg);
// The operating position of a connecting station on a line, without
// ending the process for a pair the table does not hold.
std::optional<KmTenths> ConnectingStationPosition(LineCode line, ConnectingStationCode cs);
// Every line on which the connecting station lies, with its position, in
// line-code order (at most kStationLines entries are kept by callers).
std::vector<StationLineEntry> LinesThroughStation(ConnectingStationCode cs);

// Resolves every rule table of the engine against the loaded data set (the
// source line names are read first). Returns the data errors, one message
// each; empty when every name resolved.
std::vector<std::string> ResolveRuleTables();
// The same with the source line names already in place (tests).
std::vector<std::string> ResolveLoadedRuleTables();
// ResolveRuleTables as a step of loading the data set: an error status
// (caption "データファイルエラー", the names the data set lacks one a line)
// when any name does not resolve.
DataStatus ResolveRuleTablesStatus();
// Empties every resolved rule table of this file's callers.
void ResetRuleTables();

}  // namespace tavo

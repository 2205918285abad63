// The rule tables of the large-city suburban sections (大都市近郊区間) and of
// the shortest-route search, written by line and station name and resolved
// into codes of the loaded data set once, when the data is loaded.
//
// Which points belong to which section is not here: the data set carries
// the sections' stretches (the 'Z' rows of TAVO_LX.CSV, data/line_extras.h),
// compiled from the same section table as the suburban network itself.
//
// Lines are named as in the readable sources (the `line` column of the
// railway source files); stations by their name on that line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/line_extras.h"
#include "data/types.h"
#include "engine/rule_names.h"

namespace tavo {

// Stretches are named with SpanName (rule_names.h): the whole line when
// `from` is empty, otherwise the stations `from` .. `to`, both included.

// Every point between positions a and b of line l lies on the stretch.
inline bool SpanContains(const LineSpan& s, LineCode l, KmTenths a, KmTenths b) {
  return s.Contains(l, a) && s.Contains(l, b);
}

// ---- the suburban sections ---------------------------------------------------

// The sections are the areas of the data set (data/line_extras.h).
inline constexpr int kSuburbanSectionCount = kSuburbanAreaCount;

// What distinguishes one section from another for the fare. The section
// numbers are those of the suburban network in the data set (the areas of
// TAVO_DKK.DAT and of the 'A', 'N' and 'Z' rows of TAVO_LX.CSV).
struct SuburbanSectionInfo {
  int number = 0;
  std::string_view name;
  bool osakaTables = false;   // priced on the Osaka variants of the tables
  bool kyushuTables = false;  // priced on ＪＲ九州's variants, all km as ＪＲ九州
  bool icFare = false;        // the IC-card fare applies inside the section
};
std::span<const SuburbanSectionInfo> SuburbanSectionTable();
// The section with this number, or nothing.
const SuburbanSectionInfo* SuburbanSectionByNumber(int number);

// A variant of a network path: where the path runs from station `a` to
// station `b` through exactly one other node (`oneBetween`) or directly
// (not `oneBetween`), the variant runs instead along `via` (each leg a line
// and the connecting station where it ends, the last leg ending at `b`).
// Its segments all carry `segmentClass`. The variant is kept as candidate
// k + `candidateOffset` beside candidate k of the search.
struct PathVariantRule {
  std::string_view a;  // on the first leg's line
  std::string_view b;  // on the last leg's line
  bool oneBetween = false;
  int candidateOffset = 4;
  int segmentClass = 2;
  struct Leg {
    std::string_view line;
    std::string_view to;
  };
  std::array<Leg, 4> via{};
  int legs = 0;
};
std::span<const PathVariantRule> PathVariantTable();

// Stations whose fare through a junction onto given lines is taken on a
// shorter distance (the 北新地 rule).
struct DistanceReductionRule {
  std::string_view station;    // end station, by name
  std::string_view junction;   // the connecting station passed first/last,
                               // on the first of `lines`
  std::array<std::string_view, 2> lines;  // onto these lines
  KmTenths reduction = 0;
};
std::span<const DistanceReductionRule> DistanceReductionTable();

// End stations of a section priced on company tables (ＪＲ九州) that lie on
// a line of another company: the stretch of that line from `from` to the
// station is not counted as that company's kilometres.
struct ForeignEndRule {
  std::string_view line;
  std::string_view station;  // the end station (a connecting station)
  std::string_view from;     // the other end of the foreign stretch
};
std::span<const ForeignEndRule> ForeignEndTable();

// ---- resolved forms ------------------------------------------------------------

struct ResolvedPathVariant {
  ConnectingStationCode a = 0;
  ConnectingStationCode b = 0;
  bool oneBetween = false;
  int candidateOffset = 4;
  int segmentClass = 2;
  std::array<LineCode, 4> lines{};
  std::array<ConnectingStationCode, 4> stations{};  // end of each leg
  int legs = 0;
};

struct ResolvedDistanceReduction {
  std::string station;  // compared with the end-station name
  ConnectingStationCode junction = 0;
  std::array<LineCode, 2> lines{};
  KmTenths reduction = 0;
};

struct ResolvedForeignEnd {
  ConnectingStationCode station = 0;
  KmTenths km = 0;  // operating length of the foreign stretch
};

struct SuburbanRules {
  std::vector<ResolvedPathVariant> variants;
  std::vector<ResolvedDistanceReduction> reductions;
  std::vector<ResolvedForeignEnd> foreignEnds;
};

// The resolved tables (empty until resolved).
const SuburbanRules& ResolvedSuburbanRules();
// Resolves every table of this file against the loaded data set; returns
// the data errors (names the data set does not know; their entries are
// left out).
std::vector<std::string> ResolveSuburbanRules();
// Installs resolved tables directly (tests) / empties them.
void SetSuburbanRules(SuburbanRules rules);
void ResetSuburbanRules();

}  // namespace tavo

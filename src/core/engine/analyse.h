// Route analysis before pricing: the rewriting of the route into the way
// the tariff charges it, the checks that a ticket can be issued for it at
// all (JR at both ends, at most one pass over other companies, no BRT
// together with a third-sector line, the limits of through ticketing with
// third-sector companies), the kilometres per company, the check that the
// route does not pass a station twice, and the two route-completion steps
// that put in the link lines between Hokkaido and Honshu and between
// Shikoku and Honshu.
//
// The rule tables are written by line and station name (rules_analyse.cpp)
// and resolved against the loaded data set by ResolveRuleTables().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"
#include "engine/records.h"
#include "engine/rule_names.h"

namespace tavo {

// ---- the verdict -------------------------------------------------------------------

inline constexpr int kAnalysisAccepted = 0;
inline constexpr int kAnalysisRefused = 1;        // a message, no cell
inline constexpr int kAnalysisRefusedAtCell = 2;  // a message and a grid cell

struct AnalysisVerdict {
  int code = kAnalysisAccepted;
  int cell = 1;          // 2k-1 = line cell of route row k
  std::string message;   // empty when accepted
  // Refused because the loaded tables cannot follow the route (the
  // message is kRouteDataMessage and the route is as it was entered).
  bool dataFault = false;
  explicit operator bool() const { return code == kAnalysisAccepted; }
};

inline constexpr std::string_view kNotJrAtEndMessage =
    "最初／最後がＪＲ線でない場合はサポートしていません。";
inline constexpr std::string_view kSecondCompanyMessage =
    "ＪＲ以外の会社を２度以上通過する場合には１枚の乗車券を発行できません。";
// A route the loaded tables cannot follow (a connecting station missing
// from a line, a rewriting table without the path it needs): the tables
// are faulty, not the user's route.
inline constexpr std::string_view kRouteDataMessage =
    "鉄道データに不整合があるため、この経路は計算できません。";

// "BRT線と「<line>」線の双方を経路に含む乗車券は発売されません。"
std::string BrtWithOtherCompanyMessage(std::string_view lineName);

// ---- the steps -----------------------------------------------------------------------

// A line counts as JR unless the data set gives it to a third-sector
// company (BRT lines count as JR).
bool IsJrLine(LineCode line);

// The stretch of its line that route row k (1..nov) travels, as operating
// positions in the order of travel; nothing for a row outside 1..nov or a
// connecting station the tables do not place on the line.
struct RowStretch {
  LineCode line = 0;
  KmTenths from = 0;
  KmTenths to = 0;
};
std::optional<RowStretch> RowStretchOf(const RouteRecord& route, int k);
// The line of that stretch without placing its ends (0 for a row outside
// 1..nov): the first row runs on the departure's line, the last on the
// arrival's, the others on their own.
LineCode RowLineOf(const RouteRecord& route, int k);

// The part of route row k (1..nov) that runs on the BRT: a BRT line, or
// the stretches of a railway line that the data set gives to the BRT
// (the 気仙沼線 and 大船渡線 BRT). A row on a BRT line is on it from end to
// end; a row whose stretch the tables cannot place, or outside 1..nov, has
// no BRT part.
struct RowBrt {
  KmTenths km = 0;       // operating kilometres on the BRT
  bool leaves = false;   // the row sets out from its first point on the BRT
  bool reaches = false;  // the row arrives at its last point on the BRT
  bool whole = false;    // the whole row runs on the BRT
};
RowBrt RowBrtPart(const RouteRecord& route, int k);

// Whether route row k travels a BRT line or a stretch of a line that the
// data set gives to the BRT.
bool RowOnBrt(const RouteRecord& route, int k);

// Rewrites the current route (Shinkansen and parallel lines, alternative
// paths, the Tokyo great loop), checks that it can be ticketed and
// computes its kilometres per company. A refusal for a ticketing reason
// leaves the rewritten route in place. A route that the tables cannot
// follow is refused with kRouteDataMessage (and a diagnostic on the
// standard error); the route is then put back as it was.
AnalysisVerdict AnalyseRoute();

// 0 when the route passes no connecting station twice and does not run
// over itself, otherwise the route row near which it does.
int CheckRouteOverlap();

// True when the current route comes back through its departure's
// connecting station before its end. Such a route is refused while its
// reverse, which ends where it meets itself, is a one-way route: the one
// journey whose two directions are judged differently.
bool PassesItsDepartureAgain();

// Route completion: puts the link line between the Hokkaido lines and the
// lines of other companies into the rows where the route crosses without
// it, and the three link lines between Shikoku and Honshu (their
// connecting stations where fixed, else 0 for the completion to fill in).
void InsertHokkaidoLink();
void InsertShikokuLinks();

// ---- rule tables ----------------------------------------------------------------------

// The limits of through ticketing with a third-sector line. A line with
// `never` is never sold through. Otherwise a row on the line is sold
// through only as a middle row of the route and only when every test
// below that is given passes.
struct ThroughLimitName {
  std::string_view line;
  bool never = false;
  // The sections (between two connecting stations of the line, either
  // way) that may be travelled; empty = any.
  std::vector<std::pair<std::string_view, std::string_view>> onlySections;
  // Lines that may not follow the row.
  std::vector<std::string_view> notFollowedBy;
  // Connecting stations at which the row may neither begin nor end.
  std::vector<std::string_view> notAt;
  // A section of the row that may not be followed by a row on `nextLine`
  // left at `nextStation`.
  struct Continuation {
    std::string_view a;
    std::string_view b;
    std::string_view nextLine;
    std::string_view nextStation;
  };
  std::vector<Continuation> notContinuedBy;
  // A row that begins (ends) at `station` needs the route's first (last)
  // line to be one of `lines`.
  struct EndJoin {
    std::string_view station;
    std::vector<std::string_view> lines;
  };
  std::vector<EndJoin> endJoins;
  std::string_view message;
};

// A Shinkansen section that runs over a neighbouring section of the
// conventional line again: a route taking the two one after the other
// overlaps itself, unless the line beyond the conventional section is one
// of `allowedBeyond` (a turn-back that the tariff allows).
struct ShinkansenOverlapName {
  LegName shinkansen;
  std::vector<LegName> alongside;
  std::vector<std::string_view> allowedBeyond;
};

// The link lines. Hokkaido: the line inserted between a ＪＲ北海道 row and
// a row of another company, and the lines that do not count as another
// company there. Shikoku: the Shikoku-side lines besides those of ＪＲ四国,
// the three link lines from Honshu to Shikoku and the two stations where
// the bridge line meets them.
struct LinkLineNames {
  std::vector<std::string_view> hokkaidoLinks;  // the first is inserted
  std::vector<std::string_view> hokkaidoNotOther;
  std::vector<std::string_view> shikokuSide;
  std::string_view honshuLink;    // 宇野線
  std::string_view bridge;        // 本四備讃線
  std::string_view shikokuLink;   // 予讃線
  std::string_view honshuJunction;   // 茶屋町, on the bridge and the Honshu link
  std::string_view shikokuJunction;  // 宇多津, on the bridge and the Shikoku link
};

// A fare fixed for a journey of one route row between two stations of a
// line (either way), set before the later steps of the calculation.
struct StationPairFareName {
  std::string_view line;
  std::string_view a;
  std::string_view b;
  std::int32_t fare = 0;  // 10-yen units
};

const std::vector<ThroughLimitName>& ThroughLimitNames();
const std::vector<ShinkansenOverlapName>& ShinkansenOverlapNames();
const LinkLineNames& LinkLineNameTable();
const std::vector<StationPairFareName>& StationPairFareNames();

struct ThroughLimit {
  LineCode line = 0;
  bool never = false;
  std::vector<std::pair<ConnectingStationCode, ConnectingStationCode>> onlySections;
  std::vector<LineCode> notFollowedBy;
  std::vector<ConnectingStationCode> notAt;
  struct Continuation {
    ConnectingStationCode a = 0;
    ConnectingStationCode b = 0;
    LineCode nextLine = 0;
    ConnectingStationCode nextStation = 0;
  };
  std::vector<Continuation> notContinuedBy;
  struct EndJoin {
    ConnectingStationCode station = 0;
    std::vector<LineCode> lines;
  };
  std::vector<EndJoin> endJoins;
  std::string message;
};

struct ShinkansenOverlap {
  SegmentEntry shinkansen;
  std::vector<SegmentEntry> alongside;
  std::vector<LineCode> allowedBeyond;
};

struct LinkLines {
  std::vector<LineCode> hokkaidoLinks;
  std::vector<LineCode> hokkaidoNotOther;
  std::vector<LineCode> shikokuSide;
  LineCode honshuLink = 0;
  LineCode bridge = 0;
  LineCode shikokuLink = 0;
  ConnectingStationCode honshuJunction = 0;
  ConnectingStationCode shikokuJunction = 0;
};

struct StationPairFare {
  LineCode line = 0;
  KmTenths a = 0;
  KmTenths b = 0;
  std::int32_t fare = 0;
};

// The tables of the route analysis and of the calculation driver.
struct AnalyseRules {
  std::vector<ThroughLimit> throughLimits;
  std::vector<ShinkansenOverlap> overlaps;
  LinkLines links;
  std::vector<StationPairFare> stationPairFares;
};

const AnalyseRules& ResolvedAnalyseRules();
void SetAnalyseRules(AnalyseRules rules);
// Resolves the tables against the loaded data set; returns the data errors.
std::vector<std::string> ResolveAnalyseRules();
void ResetAnalyseRules();

}  // namespace tavo

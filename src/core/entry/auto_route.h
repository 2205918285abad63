// The automatic route: between the two end stations of the current route,
// the route with the fewest operating kilometres, or the cheapest route by
// the fare the engine computes, found over the whole network of the data
// set (lines, connecting stations, the kilometre tables).
//
// The network is the connection kilometre table read as a graph: a node is
// one line at one of its connecting stations (a record of the table); the
// line runs between neighbouring records, and a change of line is allowed
// where the line junction table lists the two lines at that station. An
// end station that is no connecting station joins the network at the two
// connecting stations around it.
//
// Candidates are ranked by kilometres and then put through the same
// completion, analysis and pricing as a route typed by hand; a route the
// tariff refuses (two passes over other companies, a through ticket that is
// not sold, a route passing a station twice) is never proposed. When the
// best-ranked route is refused, the routes that leave out one of its rows
// are tried next, best first. The cheapest route is the one with the lowest
// adult one-way fare among the first few accepted candidates by
// fare-calculation kilometres and the shortest route by operating
// kilometres; equal fares go to fewer fare-calculation kilometres, then
// fewer operating kilometres, then fewer rows.
//
// The search works on copies: the current route, result, route buffers and
// the city-zone and suburban state are as they were when it returns, except
// that a route found replaces the rows of the current route (the user can
// edit them and the calculation command completes and prices them as usual).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"
#include "engine/records.h"

namespace tavo {

enum class AutoRouteGoal { kShortest, kCheapest };

struct AutoRouteOptions {
  AutoRouteGoal goal = AutoRouteGoal::kShortest;
  bool shinkansen = true;   // Shinkansen lines may be ridden
  bool thirdSector = true;  // third-sector lines and BRT stretches may be ridden
  // A station the route must pass (経由駅): its lines and its positions on
  // them, as the station search gives them (an empty list = no via station).
  std::vector<StationKey> via;
};

// One route the search priced.
struct AutoRouteCandidate {
  std::vector<RouteRow> rows;  // route rows as the grid takes them (last station 0)
  KmTenths operatingKm = 0;    // JR operating kilometres of the report (ttlek)
  KmTenths fareKm = 0;         // JR fare-calculation kilometres (ttlkk)
  KmTenths searchKm = 0;       // kilometres the search ranked it by, all companies
  long long fare = 0;          // adult one-way fare in yen
};

struct AutoRouteResult {
  bool found = false;
  // Why no route is proposed ("再考" message for the message line).
  std::string message;
  AutoRouteCandidate route;  // the route proposed
  // For the cheapest route: the shortest route by operating kilometres
  // among the accepted ones, to compare (equal to `route` when the
  // shortest is also the cheapest).
  std::optional<AutoRouteCandidate> shortest;
  int candidatesPriced = 0;  // routes put through the calculation
  int pathSearches = 0;      // shortest-path searches over the network
};

inline constexpr std::string_view kAutoNoStationsMessage = "再考　発駅と着駅を入力してください";
inline constexpr std::string_view kAutoSameStationMessage = "再考　発駅と着駅が同じです";
inline constexpr std::string_view kAutoNoRouteMessage = "再考　ＪＲ線で結ぶ経路が見つかりません";
inline constexpr std::string_view kAutoNoTicketMessage =
    "再考　乗車券を発行できる経路が見つかりません";
inline constexpr std::string_view kAutoViaMessage = "再考　経由駅を通る経路が見つかりません";

// Searches between the end stations of the current route. On success the
// rows of the current route are replaced by the route found; otherwise the
// current route is left as it was.
AutoRouteResult FindAutoRoute(const AutoRouteOptions& options);

// The same without touching the current route's rows.
AutoRouteResult SearchAutoRoute(const AutoRouteOptions& options);

// Writes rows into the current route (rows 1..n, the rest cleared).
void SetRouteRows(const std::vector<RouteRow>& rows);
// The rows 1..nov of the current route.
std::vector<RouteRow> CurrentRouteRows();

// ---- the automatic-route key of the route grid -----------------------------------

inline constexpr std::string_view kAutoRouteKeyCaption = "自動";

// The key fills the rows with the shortest route; pressed again while the
// rows are still the ones it filled, it offers the cheapest route when that
// differs. Everything the key shows is decided here; the window asks the
// question and shows the message.
struct AutoRouteKeyStep {
  bool filled = false;       // the rows of the current route were replaced
  std::string message;       // for the message line
  std::string question;      // a Yes/No question to ask first (empty: none)
};

class AutoRouteKey {
 public:
  // What a press of the key does now. When `question` is not empty, the
  // caller asks it and calls Answer with the reply; nothing has changed yet.
  AutoRouteKeyStep Press();
  AutoRouteKeyStep Answer(bool yes);
  // Forgets the route it filled (a new journey).
  void Reset();

 private:
  std::vector<RouteRow> filled_;                // the rows it last filled
  std::string ends_;                            // between these end stations
  std::optional<AutoRouteCandidate> cheaper_;  // offered on the next press
  std::optional<AutoRouteCandidate> shortest_;
};

// "最短経路を入れました (営業キロ 85.4km, 片道 1,690円)", and when a cheaper
// route exists "… もう一度 [自動] で最安経路 (片道 1,520円)".
std::string AutoRouteFilledMessage(const AutoRouteCandidate& shortest, const AutoRouteCandidate* cheaper);
std::string AutoRouteCheaperQuestion(const AutoRouteCandidate& shortest, const AutoRouteCandidate& cheaper);
std::string AutoRouteCheapestMessage(const AutoRouteCandidate& cheapest);

}  // namespace tavo

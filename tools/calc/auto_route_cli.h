// The automatic route on the command line: the request (--auto shortest |
// cheapest, --via STATION, --no-shinkansen, --no-third-sector; in a batch
// the same words as fields of a journey line), and what the search found,
// as text before the report and as the "auto" member of the JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "entry/auto_route.h"

namespace tavo::calc {

class JsonWriter;

struct AutoRequest {
  AutoRouteGoal goal = AutoRouteGoal::kShortest;
  std::optional<std::string> via;  // the via station as typed
  bool shinkansen = true;
  bool thirdSector = true;
};

// One route the search proposed or compared, with names as the rows of the
// command line take them.
struct AutoRouteNames {
  std::vector<std::string> rows;  // "LINE:STATION", the last row "LINE"
  KmTenths operatingKm = 0;
  KmTenths fareKm = 0;
  long long fare = 0;  // adult one-way, yen
};

struct AutoRouteSummary {
  AutoRouteGoal goal = AutoRouteGoal::kShortest;
  std::optional<std::string> via;  // the via station as chosen
  AutoRouteNames route;
  std::optional<AutoRouteNames> shortest;  // with the cheapest: the shortest route, for comparison
  int candidatesPriced = 0;
};

// "shortest" or "cheapest" (also 最短, 最安); nothing for anything else.
std::optional<AutoRouteGoal> ParseAutoGoal(std::string_view text);
std::string_view AutoGoalName(AutoRouteGoal goal);

// A field of a batch line that asks for the automatic route: "--auto=GOAL",
// "--via=STATION", "--no-shinkansen", "--no-third-sector". Returns false
// when the field is no such word (it is a route row); a text when the word
// is wrong.
std::variant<bool, std::string> ApplyAutoField(std::string_view field, std::optional<AutoRequest>& request);

AutoRouteNames NamesOfCandidate(const AutoRouteCandidate& c);

// The lines printed before the report: the route found (rows as they are
// typed on the command line), and with the cheapest, the shortest route
// and both fares.
std::string AutoRouteText(const AutoRouteSummary& s);
// The "auto" member's value.
void WriteAutoRouteJson(JsonWriter& w, const AutoRouteSummary& s);

}  // namespace tavo::calc

// A whole journey entered as text at once (departure, arrival and route
// rows of line and connecting station), as a clerk writes it: each text is
// matched the way people write names (typed_names.h), and where a name
// stands for several stations or line entries the route's lines choose:
// a connecting station is the one where the row's line meets the next
// row's line, a line entry the one that passes the row's connecting
// station, meets its neighbours, or passes the end station of the first
// (last) row; an end station the one on the first (last) row's line.
// Only where the lines leave more than one is the user asked (through
// Hooks().SelectFromList, titles as in the cell entry).
//
// The result is written into the current route as the route grid holds
// it; the calculation command (CompleteRoute) follows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"

namespace tavo {

struct TypedRouteRow {
  std::string line;
  std::string station;  // empty: not given
};

struct TypedJourney {
  std::string from;
  std::string to;
  std::vector<TypedRouteRow> rows;
};

enum class TypedRouteStatus {
  kEntered,     // the route is in the current route record
  kNotFound,    // a text matches nothing (message names it)
  kUnanswered,  // a question was cancelled or got no answer
};

struct TypedRouteOutcome {
  TypedRouteStatus status = TypedRouteStatus::kEntered;
  std::string message;
};

inline constexpr std::string_view kNoStationForTextMessage = "再考  該当駅なし: ";
inline constexpr std::string_view kNoLineForTextMessage = "再考  該当路線なし: ";
inline constexpr std::string_view kNoConnectingStationForTextMessage = "再考  該当接続駅なし: ";

// Resolves the journey and writes it into the current route: the end
// stations' fields (as a committed station choice, without a history
// entry) and rows 1..n with nov = n. The route is reset first.
TypedRouteOutcome EnterTypedJourney(const TypedJourney& journey);

// For the cell entry: of the candidate lines for row `row`, those that the
// route as it stands admits (the row's connecting station, the lines
// before and after, the end station of the first or last row), keeping
// all where none fits; the exactly named line where several remain.
std::vector<LineCode> NarrowLinesForRow(int row, const std::vector<LineCode>& codes, LineCode preferred);
// Of candidate connecting stations for row `row`: those where the row's
// line meets the next row's line, else those on the row's line.
std::vector<ConnectingStationCode> NarrowStationsForRow(int row, const std::vector<ConnectingStationCode>& codes);

}  // namespace tavo

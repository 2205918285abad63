// A journey's outcome as one JSON object on one line.
//
// Keys, in this order: "from", "to" (the end stations as the report names
// them, null where none was chosen), "route" (the rows after completion,
// [{"line", "station"}], the last row's station null), "km" ({"total":
// {"operating", "fare"}, "companies": [{"name", "operating", "fare"}]},
// kilometres with one decimal), "fares" (yen: "adult", "child", "student"
// null when not shown, "round_trip" {"adult", "child", "student"} null
// when not offered, "ic" {"adult", "child"} null when there is none),
// "validity_days", "notes" (the report's note lines), "shortest_route",
// "special_fare_unknown" (true when a special section whose fare the data
// set lacks covers the journey: the fares are distance fares), "tariff"
// and "message" (the
// refusal or the question, null for a priced journey). The parts of a
// journey that was not priced are null, its notes empty.
#pragma once

#include <string>

#include "journey.h"

namespace tavo::calc {

std::string JourneyJson(const JourneyOutcome& outcome);
// The same, appended to `out` (without a line end). A batch answer leads
// with "line": the number (from 1) of the input line it answers.
void AppendJourneyJson(std::string& out, const JourneyOutcome& outcome, long long inputLine = 0);

}  // namespace tavo::calc

// 通算 and 合算 from the command line: several journeys, given in one call
// (separated by a lone "/") or as groups of lines of a batch file
// (separated by blank lines), are priced one by one, stored in the memory
// slots 1, 2, ... as the result window stores them, and then chained or
// combined with the report of the memory list.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "journey.h"
#include "memory/memory_calc.h"

namespace tavo::calc {

enum class MemoryMode { kNone, kChain, kCombine };

// The argument that separates the journeys of one call.
inline constexpr std::string_view kJourneySeparator = "/";

// The journeys of the positional arguments: FROM TO [ROW ...] groups
// separated by "/". The text of the problem when a group has no FROM and
// TO or the count is not 2..8.
std::optional<std::string> SplitJourneys(const std::vector<std::string>& positional,
                                         std::vector<JourneyInput>& journeys);

struct MemoryOutcome {
  MemoryMode mode = MemoryMode::kChain;
  std::vector<JourneyOutcome> journeys;  // as far as they were priced
  bool allPriced = false;                // every journey reported
  std::optional<ChainOutcome> chain;
  std::optional<CombineOutcome> combined;
  std::string report;  // lines ended by "\n"; empty unless every journey was priced
  std::string problem;  // what is wrong with the journeys as given (none priced)
};

// Prices the journeys, stores them into slots 1..n (every slot emptied
// first) and chains or combines them. Stops at the first journey that is
// not priced.
MemoryOutcome RunMemory(Calculator& calc, MemoryMode mode, const std::vector<JourneyInput>& journeys,
                        bool interactive = false);

// The outcome as one JSON object on one line: "mode" ("chain" or
// "combine"), "journeys" (each as a journey's own JSON), "result" (null
// unless every journey was priced; for a chain "kind", "kind_name",
// "single_company", "km" and "fares" (null when the tables define none),
// for a combination "fares", "round_trip", "ic", "cheaper" and
// "separate_line_round_trip", each null when not shown), "message" (the
// problem of the journeys as given, the refusal of the first journey not
// priced, or the chain's line saying that no fare is defined; else null)
// and "report".
std::string MemoryJson(const MemoryOutcome& outcome);

// Groups of journeys of a batch file, one line each as in --batch, the
// groups separated by blank lines; one JSON line per group. Returns the
// number of groups.
long long RunMemoryBatch(Calculator& calc, MemoryMode mode, std::FILE* in, std::FILE* out);

}  // namespace tavo::calc

// Batch pricing: one journey per input line (tab-separated FROM, TO and
// route rows), one JSON line per journey. A refusal or a question is the
// message of its own line; the batch always runs to its end.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "journey.h"

namespace tavo::calc {

// A blank line (nothing but blanks and tabs) is no journey and is skipped.
struct BlankLine {};

// One input line (without its line end; a trailing CR is dropped). Empty
// fields between the route rows are ignored. A line without FROM and TO
// gives the text of the problem.
std::variant<JourneyInput, BlankLine, std::string> ParseBatchLine(std::string line);

struct BatchOptions {
  std::optional<std::string> outputFile;  // each priced journey appended to it
  bool timing = false;
  // The automatic route for the journeys given without route rows.
  std::optional<AutoRequest> autoRoute;
};

struct BatchResult {
  long long journeys = 0;
  long long priced = 0;
  double seconds = 0;     // pricing only, from the first journey to the last: wall-clock time
  double cpuSeconds = 0;  // the same in processor time of this process
  bool outputFailed = false;
};

// Reads the journeys from `in` and writes the JSON lines to `out`.
BatchResult RunBatch(Calculator& calculator, std::FILE* in, std::FILE* out, const BatchOptions& options);

}  // namespace tavo::calc

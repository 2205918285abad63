// Batch pricing: one journey per input line (tab-separated FROM, TO and
// route rows), one JSON line per journey, in input order, each leading
// with "line": the number of the input line it answers. A refusal, a
// question or an input line that cannot be read (a NUL byte, bytes that
// are not UTF-8, no FROM and TO) is the message of its own line; the batch
// always runs to its end. Blank lines are no journeys and get no answer
// (the line numbers of the answers still count them).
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
// fields between the route rows are ignored. A line with a NUL byte, with
// bytes that are not UTF-8 or without FROM and TO gives the text of the
// problem.
std::variant<JourneyInput, BlankLine, std::string> ParseBatchLine(std::string line);

struct BatchOptions {
  std::optional<std::string> outputFile;  // each priced journey appended to it
  bool timing = false;
  // The automatic route for the journeys given without route rows.
  std::optional<AutoRequest> autoRoute;
  // Threads that price at once, each with a calculator of its own; the
  // answers are written in input order all the same. One when the
  // journeys go to outputFile.
  int jobs = 1;
};

// The number of threads a batch uses unless told otherwise: one per core.
int DefaultJobs();

struct BatchResult {
  long long journeys = 0;
  long long priced = 0;
  double seconds = 0;     // pricing only, from the first journey to the last: wall-clock time
  double cpuSeconds = 0;  // the same in processor time of this process
  long long badLines = 0;    // lines answered with the problem of the line itself
  long long dataFaults = 0;  // journeys the tables could not follow or price
  bool outputFailed = false;
  bool readFailed = false;     // the input could not be read to its end (the lines before are answered)
  bool answersFailed = false;  // the JSON lines could not all be written
};

// Reads the journeys from `in` and writes the JSON lines to `out`, each
// journey priced as it is read.
BatchResult RunBatch(Calculator& calculator, std::FILE* in, std::FILE* out, const BatchOptions& options);

}  // namespace tavo::calc

// The command line of tavo-calc.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data/dates.h"
#include "journey.h"
#include "memory_cmd.h"

namespace tavo::calc {

struct Options {
  std::optional<std::string> dataDir;
  bool json = false;
  std::vector<int> picks;
  bool interactive = false;
  std::optional<std::string> batchFile;  // "-" = the standard input
  bool timing = false;                   // batch: the rate on the standard error
  std::optional<int> jobs;               // batch: threads that price (default: one per core)
  std::optional<std::string> outputFile;
  bool sjis = false;
  // Inside a suburban section, price the offered shortest route at once.
  bool shortest = false;
  bool help = false;
  // --date: the day priced (the tariff in force on it); none = today.
  std::optional<DayNumber> date;
  JourneyInput journey;
  // --chain / --combine: the journeys of one call, separated by "/".
  MemoryMode memory = MemoryMode::kNone;
  std::vector<JourneyInput> journeys;
};

// What is wrong with a command line, for the line before the usage text.
struct ArgumentError {
  std::string text;
};

std::variant<Options, ArgumentError> ParseArguments(const std::vector<std::string>& args);

// "1,2,3" -> {1, 2, 3}; nothing unless every item is a number from 1.
std::optional<std::vector<int>> ParsePicks(const std::string& text);

std::string UsageText();

}  // namespace tavo::calc

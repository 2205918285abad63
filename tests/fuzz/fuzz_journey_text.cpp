// Typed station and route text on the compiled data set: any texts for the
// departure, the arrival and the route rows (with any answers to the
// questions the calculation asks) go through station search, line and
// connecting-station entry, completion, analysis and pricing.
//
// Input: fields separated by tabs (departure, arrival, rows); after a line
// feed, one byte per answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli_hooks.h"
#include "fuzz_support.h"
#include "journey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavo;
  fuzz::LoadRealDataOnce();
  static calc::CliHooks hooks;
  static calc::Calculator calculator(hooks);
  fuzz::Bytes in(data, size);
  const std::string text = in.Until('\n');
  calc::JourneyInput journey;
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = text.find('\t', start);
    fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  journey.from = fields[0];
  journey.to = fields.size() > 1 ? fields[1] : std::string();
  for (std::size_t i = 2; i < fields.size() && i < 40; ++i) journey.rows.push_back(fields[i]);
  std::vector<int> picks;
  while (!in.empty() && picks.size() < 16) picks.push_back(in.Byte() % 12);
  (void)calculator.Run(journey, picks);
  return 0;
}

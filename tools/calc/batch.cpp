#include "batch.h"

#include <chrono>
#include <ctime>
#include <vector>

#include "entry/report.h"
#include "journey_json.h"

namespace tavo::calc {
namespace {

constexpr std::string_view kMissingStationsMessage = "発駅と着駅をタブで区切って与えてください";
// The JSON lines are collected and written in blocks of about this size.
constexpr std::size_t kOutputBlock = 1 << 16;

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::optional<std::string> ReadLine(std::FILE* in) {
  std::string line;
  char buffer[4096];
  bool any = false;
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
    any = true;
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      break;
    }
  }
  if (!any) return std::nullopt;
  return line;
}

}  // namespace

std::variant<JourneyInput, BlankLine, std::string> ParseBatchLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (Blank(line)) return BlankLine{};
  std::vector<std::string> fields = SplitTabs(line);
  if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) return std::string(kMissingStationsMessage);
  JourneyInput j;
  j.from = std::move(fields[0]);
  j.to = std::move(fields[1]);
  for (std::size_t i = 2; i < fields.size(); ++i) {
    if (fields[i].empty()) continue;
    const auto word = ApplyAutoField(fields[i], j.autoRoute);
    if (const auto* problem = std::get_if<std::string>(&word)) return *problem;
    if (!std::get<bool>(word)) j.rows.push_back(std::move(fields[i]));
  }
  return j;
}

BatchResult RunBatch(Calculator& calculator, std::FILE* in, std::FILE* out, const BatchOptions& options) {
  // The whole input first, so that the time measured is the pricing only.
  std::vector<std::string> lines;
  while (std::optional<std::string> line = ReadLine(in)) lines.push_back(std::move(*line));

  BatchResult result;
  std::string block;
  block.reserve(kOutputBlock + 4096);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  for (std::string& line : lines) {
    auto parsed = ParseBatchLine(std::move(line));
    if (std::holds_alternative<BlankLine>(parsed)) continue;
    ++result.journeys;
    JourneyOutcome outcome;
    if (auto* problem = std::get_if<std::string>(&parsed)) {
      outcome.status = JourneyStatus::kBadInput;
      outcome.message = std::move(*problem);
    } else {
      JourneyInput& journey = std::get<JourneyInput>(parsed);
      if (!journey.autoRoute && journey.rows.empty()) journey.autoRoute = options.autoRoute;
      outcome = calculator.Run(journey);
    }
    if (outcome.status == JourneyStatus::kReported) {
      ++result.priced;
      if (options.outputFile && !WriteResultFile(*options.outputFile).ok) result.outputFailed = true;
    }
    AppendJourneyJson(block, outcome);
    block += '\n';
    if (block.size() >= kOutputBlock) {
      std::fwrite(block.data(), 1, block.size(), out);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), out);
  std::fflush(out);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  return result;
}

}  // namespace tavo::calc

#include "batch.h"

#include <chrono>
#include <ctime>
#include <vector>

#include "entry/report.h"
#include "journey_json.h"

namespace tavo::calc {
namespace {

constexpr std::string_view kMissingStationsMessage = "発駅と着駅をタブで区切って与えてください";
constexpr std::string_view kNulMessage = "入力行に NUL 文字があります";
constexpr std::string_view kNotUtf8Message = "入力行が UTF-8 の文字列ではありません";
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

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool WellFormedUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

// Every line of the input, without its line end; every byte is kept (a
// NUL too), so that one line never runs into the next. False on a read
// error (a directory, a device that fails).
bool ReadLines(std::FILE* in, std::vector<std::string>& lines) {
  std::string text;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  if (std::ferror(in)) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

}  // namespace

std::variant<JourneyInput, BlankLine, std::string> ParseBatchLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\0') != std::string::npos) return std::string(kNulMessage);
  if (!WellFormedUtf8(line)) return std::string(kNotUtf8Message);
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
  BatchResult result;
  if (!ReadLines(in, lines)) {
    result.readFailed = true;
    return result;
  }

  std::string block;
  block.reserve(kOutputBlock + 4096);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  long long lineNumber = 0;
  for (std::string& line : lines) {
    ++lineNumber;
    auto parsed = ParseBatchLine(std::move(line));
    if (std::holds_alternative<BlankLine>(parsed)) continue;
    ++result.journeys;
    JourneyOutcome outcome;
    if (auto* problem = std::get_if<std::string>(&parsed)) {
      ++result.badLines;
      outcome.status = JourneyStatus::kBadInput;
      outcome.message = std::move(*problem);
    } else {
      JourneyInput& journey = std::get<JourneyInput>(parsed);
      if (!journey.autoRoute && journey.rows.empty()) journey.autoRoute = options.autoRoute;
      outcome = calculator.Run(journey);
    }
    if (outcome.status == JourneyStatus::kDataFault) ++result.dataFaults;
    if (outcome.status == JourneyStatus::kReported) {
      ++result.priced;
      if (options.outputFile && !WriteResultFile(*options.outputFile).ok) result.outputFailed = true;
    }
    AppendJourneyJson(block, outcome, lineNumber);
    block += '\n';
    if (block.size() >= kOutputBlock) {
      std::fwrite(block.data(), 1, block.size(), out);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), out);
  if (std::fflush(out) != 0 || std::ferror(out)) result.answersFailed = true;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  return result;
}

}  // namespace tavo::calc

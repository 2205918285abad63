#include "batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data/context.h"
#include "data/data_files.h"
#include "entry/report.h"
#include "journey_json.h"

namespace tavo::calc {
namespace {

constexpr std::string_view kMissingStationsMessage = "発駅と着駅をタブで区切って与えてください";
constexpr std::string_view kNulMessage = "入力行に NUL 文字があります";
constexpr std::string_view kNotUtf8Message = "入力行が UTF-8 の文字列ではありません";
// The JSON lines are collected and written in blocks of about this size.
constexpr std::size_t kOutputBlock = 1 << 16;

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

// The input, a line at a time (without its line end; every byte is kept,
// a NUL too, so that one line never runs into the next), read in blocks:
// what is held is one block and the line it ends in, however long the
// input. A last line without a line end counts; an empty input has none.
class LineReader {
 public:
  explicit LineReader(std::FILE* in) : in_(in) {}

  // The next line into `line`; false at the end of the input or when it
  // cannot be read (failed() tells which).
  bool Next(std::string& line) {
    for (;;) {
      const std::size_t end = pending_.find('\n', start_);
      if (end != std::string::npos) {
        line.assign(pending_, start_, end - start_);
        start_ = end + 1;
        return true;
      }
      if (done_) {
        if (start_ >= pending_.size()) return false;
        line.assign(pending_, start_, std::string::npos);
        start_ = pending_.size();
        return true;
      }
      pending_.erase(0, start_);
      start_ = 0;
      const std::size_t got = std::fread(buffer_, 1, sizeof buffer_, in_);
      pending_.append(buffer_, got);
      if (got == 0) {
        done_ = true;
        failed_ = std::ferror(in_) != 0;
        if (failed_) return false;
      }
    }
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* in_;
  std::string pending_;
  std::size_t start_ = 0;
  bool done_ = false;
  bool failed_ = false;
  char buffer_[1 << 16];
};

}  // namespace

std::variant<JourneyInput, BlankLine, std::string> ParseBatchLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\0') != std::string::npos) return std::string(kNulMessage);
  if (!WellFormedUtf8(line)) return std::string(kNotUtf8Message);
  if (Blank(line)) return BlankLine{};
  // The tab-separated fields, read in place: only the texts kept are copied.
  const std::string_view text(line);
  std::size_t start = 0;
  const auto nextField = [&](std::string_view& field) {
    if (start > text.size()) return false;
    const std::size_t tab = text.find('\t', start);
    const std::size_t end = tab == std::string_view::npos ? text.size() : tab;
    field = text.substr(start, end - start);
    start = end + 1;  // past the end after the last field
    return true;
  };
  std::string_view from, to;
  if (!nextField(from) || !nextField(to) || from.empty() || to.empty()) return std::string(kMissingStationsMessage);
  JourneyInput j;
  j.from = from;
  j.to = to;
  // A row for each field after the two stations (one tab before each).
  j.rows.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\t')) - 1);
  for (std::string_view field; nextField(field);) {
    if (field.empty()) continue;
    const auto word = ApplyAutoField(field, j.autoRoute);
    if (const auto* problem = std::get_if<std::string>(&word)) return *problem;
    if (!std::get<bool>(word)) j.rows.emplace_back(field);
  }
  return j;
}

namespace {

// What one input line came to: its JSON line (none for a blank line) and
// how it counts.
// A cache line each: the answers of one block are written by several
// threads at once, and neighbours sharing a line would make each thread's
// writes wait for the other's.
struct alignas(64) LineAnswer {
  bool journey = false;
  bool bad = false;
  bool dataFault = false;
  bool priced = false;
  bool outputFailed = false;
  std::string json;
};

void Answer(Calculator& calculator, std::string line, long long lineNumber, const BatchOptions& options,
            LineAnswer& a) {
  // The JSON text keeps its capacity from line to line: no allocation
  // for most answers, and none freed by another thread.
  std::string json = std::move(a.json);
  json.clear();
  a = LineAnswer{};
  a.json = std::move(json);
  auto parsed = ParseBatchLine(std::move(line));
  if (std::holds_alternative<BlankLine>(parsed)) return;
  a.journey = true;
  JourneyOutcome outcome;
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    a.bad = true;
    outcome.status = JourneyStatus::kBadInput;
    outcome.message = std::move(*problem);
  } else {
    JourneyInput& journey = std::get<JourneyInput>(parsed);
    if (!journey.autoRoute && journey.rows.empty()) journey.autoRoute = options.autoRoute;
    outcome = calculator.Run(journey);
  }
  a.dataFault = outcome.status == JourneyStatus::kDataFault;
  if (outcome.status == JourneyStatus::kReported) {
    a.priced = true;
    if (options.outputFile && !WriteResultFile(*options.outputFile).ok) a.outputFailed = true;
  }
  AppendJourneyJson(a.json, outcome, lineNumber);
  a.json += '\n';
}

void Count(const LineAnswer& a, BatchResult& result) {
  if (!a.journey) return;
  ++result.journeys;
  if (a.bad) ++result.badLines;
  if (a.dataFault) ++result.dataFaults;
  if (a.priced) ++result.priced;
  if (a.outputFailed) result.outputFailed = true;
}

// Lines handed to the workers at a time, per worker.
constexpr std::size_t kLinesPerWorker = 256;

// The journeys priced by `jobs` threads, each with a calculator of its
// own (this thread's is `calculator`); blocks of lines are read, priced
// and written in input order. This thread writes the answers of a block
// while the others price the next one; they sleep only while a block is
// read.
void RunParallel(int jobs, Calculator& calculator, LineReader& reader, std::FILE* out, const BatchOptions& options,
                 BatchResult& result) {
  const std::size_t blockLines = kLinesPerWorker * static_cast<std::size_t>(jobs);
  // The lines of a block; each string keeps its capacity from block to
  // block, and the pricing threads copy the line they take.
  std::vector<std::string> lines(blockLines);
  std::size_t lineCount = 0;
  std::vector<LineAnswer> answers(blockLines);
  std::vector<LineAnswer> previous(blockLines);  // the block priced before, not written yet
  std::size_t previousCount = 0;
  long long firstNumber = 0;
  std::atomic<std::size_t> next{0};

  std::mutex mutex;
  std::condition_variable started, finishedBlock;
  long long round = 0;  // blocks handed out
  int done = 0;         // helpers done with the current block
  bool finished = false;

  const auto price = [&](Calculator& c) {
    for (std::size_t i = next.fetch_add(1); i < lineCount; i = next.fetch_add(1))
      Answer(c, lines[i], firstNumber + static_cast<long long>(i), options, answers[i]);
  };
  const bool adoptShortest = calculator.adoptsShortest();
  const std::optional<DayNumber> day = calculator.pricedOnDay();
  // Each helper calculates in a context of its own, over this thread's
  // workspace (its settings and fare day) and data set.
  Workspace& workspace = Session();
  const auto help = [&] {
    CalcContext context(workspace);
    const ContextScope bound(context);
    CliHooks hooks;
    Calculator own(hooks);
    own.AdoptShortest(adoptShortest);
    own.PriceOnDay(day);
    long long seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex);
        started.wait(lock, [&] { return finished || round != seen; });
        if (finished) return;
        seen = round;
      }
      price(own);
      {
        std::lock_guard lock(mutex);
        ++done;
      }
      finishedBlock.notify_one();
    }
  };
  std::vector<std::thread> helpers;
  for (int j = 1; j < jobs; ++j) helpers.emplace_back(help);

  std::string block;
  const auto writePrevious = [&] {
    block.clear();
    for (std::size_t i = 0; i < previousCount; ++i) {
      Count(previous[i], result);
      block += previous[i].json;
    }
    if (!block.empty()) std::fwrite(block.data(), 1, block.size(), out);
    previousCount = 0;
  };
  long long lineNumber = 0;
  for (bool more = true; more;) {
    lineCount = 0;
    while (lineCount < blockLines && (more = reader.Next(lines[lineCount]))) ++lineCount;
    if (lineCount == 0) break;
    firstNumber = lineNumber + 1;
    lineNumber += static_cast<long long>(lineCount);
    next = 0;
    {
      std::lock_guard lock(mutex);
      done = 0;
      ++round;
    }
    started.notify_all();
    writePrevious();
    price(calculator);
    {
      std::unique_lock lock(mutex);
      finishedBlock.wait(lock, [&] { return done == jobs - 1; });
    }
    std::swap(answers, previous);
    previousCount = lineCount;
  }
  writePrevious();
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  started.notify_all();
  for (std::thread& h : helpers) h.join();
}

}  // namespace

int DefaultJobs() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min(n, 64u));
}

BatchResult RunBatch(Calculator& calculator, std::FILE* in, std::FILE* out, const BatchOptions& options) {
  // The input is priced as it is read: memory does not grow with it.
  BatchResult result;
  auto reader = std::make_unique<LineReader>(in);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  // Journeys appended to a file of results are written one after another
  // by one calculator, as are the journeys of a data set with the user's
  // own lines (their names are the process's).
  const int jobs = options.outputFile || UserFilesAvailable() ? 1 : std::max(1, options.jobs);
  if (jobs > 1) {
    RunParallel(jobs, calculator, *reader, out, options, result);
  } else {
    std::string block;
    block.reserve(kOutputBlock + 4096);
    long long lineNumber = 0;
    std::string line;
    LineAnswer answer;
    while (reader->Next(line)) {
      ++lineNumber;
      Answer(calculator, std::move(line), lineNumber, options, answer);
      Count(answer, result);
      block += answer.json;
      if (block.size() >= kOutputBlock) {
        std::fwrite(block.data(), 1, block.size(), out);
        block.clear();
      }
    }
    std::fwrite(block.data(), 1, block.size(), out);
  }
  if (std::fflush(out) != 0 || std::ferror(out)) result.answersFailed = true;
  result.readFailed = reader->failed();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  return result;
}

}  // namespace tavo::calc

/*
 * Drives the command-line calculator from the arguments to the exit code. It parses the options,
 * installs the CLI hooks and loads the data set, then builds one Calculator and sends it down one
 * of three paths: a batch file, chained or combined journeys, or a single journey. Each path
 * writes results to stdout and problems to stderr with the program name in front. It maps what
 * happened to kExitOk, kExitAsk, kExitBadArgument or kExitDataError. The hooks are cleared by hand
 * on the early returns before the Calculator exists; after that, the Calculator's destructor
 * clears them.
 */
#include "calc_app.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <variant>

#include "app/load_data.h"
#include "app/settings.h"
#include "batch.h"
#include "cli_hooks.h"
#include "data/context.h"
#include "data/dates.h"
#include "data/railway_data.h"
#include "data/user_files.h"
#include "engine/records.h"
#include "engine/rule_names.h"
#include "engine/rules_assembly.h"
#include "entry/report.h"
#include "journey.h"
#include "journey_json.h"
#include "memory_cmd.h"
#include "options.h"

namespace tavo::calc {
namespace {

constexpr const char* kProgram = "tavo-calc";

// A message meant for a dialog, for the terminal: CR LF becomes LF.
std::string TerminalText(std::string text) {
  // Every CR is dropped, not only those before an LF, and then trailing LFs are trimmed. So
  // "a\r\nb\r\n" becomes "a\nb", and PrintError's own "\n" is the only line end.
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void PrintError(const std::string& text) {
  // Flushing stdout first keeps an error after the output already written when both streams go to
  // the same terminal or file.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", kProgram, TerminalText(text).c_str());
}

// The data set and everything the calculation needs, as the program loads
// them at start: the data directory (--data, else the program's own
// directory when it holds the station master, else the working
// directory), the settings, the tables, the rule tables resolved against
// them and the user's alias files.
DataStatus LoadData(const Options& o) {
  SetCommandLine({});
  if (o.dataDir) {
    std::string dir = *o.dataDir;
    // Adding the slash lets "data" and "data/" name the same directory for LoadDataSet.
    if (dir.back() != '/') dir += '/';
    if (DataStatus s = LoadDataSet(dir); !s) return s;
    // Only the --data branch reads the settings and resets the memory slots itself.
    ReadSettings();
    ResetMemorySlots();
  } else if (DataStatus s = TryLoadRailwayData(ProgramPath()); !s) {
    return s;
  }
  // The rule tables are resolved after the tables they are resolved against. The user's alias
  // files come last. Any failing step returns its status and skips the rest.
  if (DataStatus s = ResolveRuleTablesStatus(); !s) return s;
  return TryLoadUserFiles();
}

void PrintQuestionHint(const Question& q) {
  std::fflush(stdout);
  std::string picks;
  // Each earlier answer is followed by a comma, so answers 2 and then 1 give "--pick 2,1,N" in the
  // hint.
  for (int a : q.answeredBefore) picks += std::to_string(a) + ",";
  std::fprintf(stderr, "%s: 選択が必要です。番号を --pick %sN のように与えてください。\n", kProgram, picks.c_str());
}

int WriteOutput(const Options& o, CliHooks& hooks) {
  // On success the status line goes to stderr, so stdout carries only the report. On failure every
  // error box collected by the hooks is printed.
  const WriteResultOutcome w = WriteResultFile(*o.outputFile);
  if (w.ok) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", w.status.c_str());
    return kExitOk;
  }
  for (const std::string& e : hooks.errors()) PrintError(e);
  return kExitDataError;
}

int RunOne(const Options& o, Calculator& calc, CliHooks& hooks) {
  const JourneyOutcome out = calc.Run(o.journey, o.picks, o.interactive);
  if (!out.unusedPicks.empty()) {
    std::string unused;
    // The unused answers are joined with commas, for example {3,4} gives "3,4". This is only a
    // warning; the exit code still follows the status.
    for (int p : out.unusedPicks) unused += (unused.empty() ? "" : ",") + std::to_string(p);
    PrintError("--pick の答え " + unused + " に当たる問い合わせはありませんでした (使われていません)");
  }
  // With --json the JSON line is written whatever the status. The text output below is then left
  // out, but the stderr hints and exit codes stay the same.
  if (o.json) {
    const std::string json = JourneyJson(out);
    std::fprintf(stdout, "%s\n", json.c_str());
  }
  switch (out.status) {
    case JourneyStatus::kReported:
      if (!o.json && out.autoRoute) std::fputs(AutoRouteText(*out.autoRoute).c_str(), stdout);
      if (!o.json) std::fputs(out.report.c_str(), stdout);
      std::fflush(stdout);
      // The result file is written only for a reported journey.
      return o.outputFile ? WriteOutput(o, hooks) : kExitOk;
    case JourneyStatus::kRefused:
      if (!o.json) std::fprintf(stdout, "%s\n", out.message.c_str());
      return kExitAsk;
    case JourneyStatus::kQuestion:
      if (!o.json) std::fputs(out.message.c_str(), stdout);
      PrintQuestionHint(*out.question);
      return kExitAsk;
    case JourneyStatus::kBadPick: {
      const BadPick& b = *out.badPick;
      PrintError("--pick の答え " + std::to_string(b.pick) + " はこの問い合わせの選択肢 (1-" +
                 std::to_string(b.question.entries.size()) + ") にありません");
      if (!o.json) std::fputs(out.message.c_str(), stdout);
      return kExitBadArgument;
    }
    case JourneyStatus::kBadInput:
      PrintError(out.message);
      std::fputs(UsageText().c_str(), stderr);
      return kExitBadArgument;
    case JourneyStatus::kDataFault:
      PrintError(out.message);
      return kExitDataError;
  }
  // Reached only for a status value outside the enum, which is treated as a data error.
  return kExitDataError;
}

// The exit code of a journey that was not priced, as for one journey.
int ExitOfJourney(const JourneyOutcome& j) {
  switch (j.status) {
    case JourneyStatus::kReported:
      return kExitOk;
    case JourneyStatus::kRefused:
    case JourneyStatus::kQuestion:
      return kExitAsk;
    case JourneyStatus::kBadPick:
    case JourneyStatus::kBadInput:
      return kExitBadArgument;
    case JourneyStatus::kDataFault:
      return kExitDataError;
  }
  return kExitDataError;
}

// --chain / --combine over the journeys of the command line.
int RunMemoryJourneys(const Options& o, Calculator& calc) {
  const MemoryOutcome out = RunMemory(calc, o.memory, o.journeys, o.interactive);
  if (o.json) std::fprintf(stdout, "%s\n", MemoryJson(out).c_str());
  if (!out.allPriced) {
    // The shown code reads the last outcome as the journey that stopped. Its 1-based number is
    // out.journeys.size(), and its input is o.journeys at that index minus one.
    const JourneyOutcome& j = out.journeys.back();
    if (!o.json) {
      std::fflush(stdout);
      std::string message = j.message;
      std::fprintf(stderr, "%s: 経路 %zu (%s → %s) を計算できません:\n%s%s", kProgram, out.journeys.size(),
                   o.journeys[out.journeys.size() - 1].from.c_str(), o.journeys[out.journeys.size() - 1].to.c_str(),
                   message.c_str(), !message.empty() && message.back() == '\n' ? "" : "\n");
    }
    if (j.question) PrintError("選択が必要です。--interactive で答えるか、駅名・路線名を絞って与えてください。");
    return ExitOfJourney(j);
  }
  if (!o.json) std::fputs(out.report.c_str(), stdout);
  std::fflush(stdout);
  // The report has already been printed, yet kTooManyBrt still ends in a data error.
  if (out.chain && out.chain->status == ChainOutcome::Status::kTooManyBrt) {
    PrintError(out.chain->errorText);
    return kExitDataError;
  }
  // Any other chain status that is not kPriced asks the user to reconsider, after the report.
  if (out.chain && out.chain->status != ChainOutcome::Status::kPriced) return kExitAsk;
  return kExitOk;
}

int RunBatchFile(const Options& o, Calculator& calc) {
  std::error_code ec;
  // "-" means stdin. The error_code overload returns false instead of throwing when the path
  // cannot be examined, which leaves fopen to report the problem.
  if (*o.batchFile != "-" && std::filesystem::is_directory(*o.batchFile, ec)) {
    PrintError("経路のファイル " + *o.batchFile + " はディレクトリです");
    return kExitBadArgument;
  }
  std::FILE* in = *o.batchFile == "-" ? stdin : std::fopen(o.batchFile->c_str(), "rb");
  if (in == nullptr) {
    PrintError("経路のファイル " + *o.batchFile + " を開けません");
    return kExitBadArgument;
  }
  if (o.memory != MemoryMode::kNone) {
    RunMemoryBatch(calc, o.memory, in, stdout);
    if (in != stdin) std::fclose(in);
    return kExitOk;
  }
  BatchOptions bo;
  bo.outputFile = o.outputFile;
  bo.timing = o.timing;
  bo.autoRoute = o.journey.autoRoute;
  // Without --jobs the batch uses one thread per core.
  bo.jobs = o.jobs.value_or(DefaultJobs());
  const BatchResult r = RunBatch(calc, in, stdout, bo);
  if (in != stdin) std::fclose(in);
  // The checks come in a fixed order: read failure, then the timing line, then unwritten answers,
  // the output file, and data faults. So the timing is still printed when the answers could not be
  // written.
  if (r.readFailed) {
    PrintError("経路のファイル " + *o.batchFile + " を読めません");
    return kExitBadArgument;
  }
  if (o.timing) {
    // Journeys per second, or 0 when no time was measured, so there is no division by zero. For
    // example, 1200 journeys in 0.5 s give 2400.
    const auto rate = [&](double seconds) { return seconds > 0 ? static_cast<double>(r.journeys) / seconds : 0.0; };
    std::fprintf(stderr, "%s: %lld 件 (うち計算結果 %lld 件): 経過 %.3f 秒 (%.0f 件/秒), CPU %.3f 秒 (%.0f 件/秒)\n",
                 kProgram, r.journeys, r.priced, r.seconds, rate(r.seconds), r.cpuSeconds, rate(r.cpuSeconds));
  }
  if (r.answersFailed) {
    PrintError("計算結果を標準出力へ書き込めませんでした。");
    return kExitDataError;
  }
  if (r.outputFailed) {
    PrintError("出力先ファイル \"" + *o.outputFile + "\"へ書き込めなかった計算結果があります。");
    return kExitDataError;
  }
  // The data set stopped every journey that could be read.
  if (r.dataFaults > 0 && r.dataFaults + r.badLines == r.journeys) {
    PrintError("データエラーのため、どの経路も計算できませんでした。");
    return kExitDataError;
  }
  return kExitOk;
}

}  // namespace

int RunCalc(const std::vector<std::string>& args) {
  // The calculator's session and the context its journeys are priced in
  // (the batch's helper threads take contexts of their own over it).
  const BoundSession session;
  const auto parsed = ParseArguments(args);
  if (const auto* e = std::get_if<ArgumentError>(&parsed)) {
    PrintError(e->text);
    std::fputs(UsageText().c_str(), stderr);
    return kExitBadArgument;
  }
  const Options& o = std::get<Options>(parsed);
  // Only an explicit --help puts the usage on stdout with success; argument errors send it to
  // stderr.
  if (o.help) {
    std::fputs(UsageText().c_str(), stdout);
    return kExitOk;
  }

  CliHooks hooks;
  SetHooks(&hooks);
  if (const DataStatus s = LoadData(o); !s) {
    PrintError((s.caption.empty() ? std::string() : s.caption + ": ") + s.text);
    SetHooks(nullptr);
    return kExitDataError;
  }
  // This is set after LoadData, which may read the settings, so the option is not overwritten by
  // them.
  if (o.sjis) CurrentSettings().OutputSjis = true;
  // A day earlier than the oldest tariff is rejected before any journey is priced.
  if (o.date && *o.date < EarliestPricingDay()) {
    PrintError("運賃適用日 " + IsoDay(*o.date) + " には運賃表がありません (最も古い運賃表は " +
               IsoDay(EarliestPricingDay()) + " から)");
    SetHooks(nullptr);
    return kExitBadArgument;
  }
  // The Calculator installs the hooks again. Its destructor removes them when any of the returns
  // below leaves this scope.
  Calculator calc(hooks);
  calc.PriceOnDay(o.date);
  calc.AdoptShortest(o.shortest);
  if (o.batchFile) return RunBatchFile(o, calc);
  return o.memory != MemoryMode::kNone ? RunMemoryJourneys(o, calc) : RunOne(o, calc, hooks);
}

}  // namespace tavo::calc

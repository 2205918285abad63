/*
 * Prices two or more journeys in sequence into the memory slots, then chains or combines them and
 * renders the outcome as JSON. Journeys come either from positional arguments split on a separator
 * or from blank-line groups of a batch file. Both paths feed RunMemory, which empties the slots
 * first and stops at the first unpriced journey. It fills chain or combined only when every
 * journey was priced. MemoryJson then writes the journeys through AppendJourneyJson, the result
 * through file-local JsonWriter helpers, and a message chosen by precedence.
 */
#include "memory_cmd.h"

#include <utility>
#include <variant>

#include "batch.h"
#include "engine/records.h"
#include "journey_json.h"
#include "json_writer.h"
#include "memory/memory_slots.h"

namespace tavo::calc {
namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr int kMinJourneys = 2;

// Called only for a count outside kMinJourneys..kMemorySlots. Below the minimum it returns one
// fixed text; otherwise it returns a text naming the slot limit and the count given.
std::string CountProblem(std::size_t n) {
  if (n < kMinJourneys) return "通算・合算には 2 つ以上の経路を / で区切って与えます";
  return "通算・合算できる経路は " + std::to_string(kMemorySlots) + " つまでです (" + std::to_string(n) + " 経路)";
}

// When withStudent is false the "student" key is dropped. When it is true the key is written, as
// null if the value is absent.
void WriteFares(JsonWriter& w, std::int64_t adult, std::int64_t child, std::optional<std::int64_t> student,
                bool withStudent) {
  w.BeginObject();
  w.Key("adult").Int(adult);
  w.Key("child").Int(child);
  if (withStudent) {
    if (student)
      w.Key("student").Int(*student);
    else
      w.Key("student").Null();
  }
  w.EndObject();
}

// Company 0 is the total and is written without a name; the others are looked up in kCompanyNames.
void WriteKm(JsonWriter& w, std::int64_t ek, std::int64_t kk, int company, bool withName) {
  w.BeginObject();
  if (withName) w.Key("name").String(kCompanyNames[At(company)]);
  w.Key("operating").Tenths(ek);
  // The fare-calculation figure where the report prints one.
  w.Key("fare").Tenths(company <= kCompanyKyushu && kk > ek ? kk : ek);
  w.EndObject();
}

void WriteChain(JsonWriter& w, const ChainOutcome& c) {
  const Chain& ch = c.chain;
  // A kind above 1000 marks a single company, and the name comes from the remainder. For example,
  // kind 1003 is named as kind 3 with single_company 1.
  const bool single = ch.kind > 1000;
  w.BeginObject();
  w.Key("kind").Int(ch.kind);
  w.Key("kind_name").String(ChainKindName(single ? ch.kind % 1000 : ch.kind));
  w.Key("single_company").Int(single ? 1 : 0);
  w.Key("km").BeginObject();
  w.Key("total");
  WriteKm(w, ch.ek[0], ch.kk[0], 0, false);
  w.Key("companies").BeginArray();
  // Companies with no operating kilometres are omitted. Index 0, the total, is written above.
  for (int co = 1; co < kCompanyCount; ++co)
    if (ch.ek[At(co)] > 0) WriteKm(w, ch.ek[At(co)], ch.kk[At(co)], co, true);
  w.EndArray();
  w.EndObject();
  w.Key("fares");
  if (c.status == ChainOutcome::Status::kPriced) {
    const datamixhoi& d = ch.result;
    // Row 1 of the fare table is one-way and row 2 is the round trip. Columns 1, 2 and 3 are
    // adult, child and student, and student values appear only when rule flag 6 is set.
    const bool student = d.ruleFlags[6] != 0;
    const auto studentOf = [&](int row) -> std::optional<std::int64_t> {
      if (!student) return std::nullopt;
      return d.fareTable[At(row)][3];
    };
    w.BeginObject();
    w.Key("adult").Int(d.fareTable[1][1]);
    w.Key("child").Int(d.fareTable[1][2]);
    if (student)
      w.Key("student").Int(d.fareTable[1][3]);
    else
      w.Key("student").Null();
    w.Key("round_trip");
    // The round trip is written only when its fare line is flagged; otherwise it is null.
    if (d.fareLineFlags[2])
      WriteFares(w, d.fareTable[2][1], d.fareTable[2][2], studentOf(2), true);
    else
      w.Null();
    w.EndObject();
  } else {
    w.Null();
  }
  w.EndObject();
}

void WriteCombined(JsonWriter& w, const CombineOutcome& c) {
  const auto& av = c.available;
  const auto& sum = c.sums;
  // A student sum counts only where column 3 of that row is marked available.
  const auto student = [&](std::size_t i, std::int64_t v) -> std::optional<std::int64_t> {
    if (!av[i][3]) return std::nullopt;
    return v;
  };
  w.BeginObject();
  w.Key("fares");
  // Each line needs both adult and child available. Rows 1 to 4 are one-way, round trip, IC and
  // the cheaper fare.
  if (av[1][1] && av[1][2])
    WriteFares(w, sum[1][1], sum[1][2], student(1, sum[1][3]), true);
  else
    w.Null();
  w.Key("round_trip");
  if (av[2][1] && av[2][2])
    WriteFares(w, sum[2][1], sum[2][2], student(2, sum[2][3]), true);
  else
    w.Null();
  w.Key("ic");
  // IC sums need every journey to have IC fares, while the cheaper line needs just one.
  if (av[3][1] && av[3][2] && c.allIc)
    WriteFares(w, sum[3][1], sum[3][2], std::nullopt, false);
  else
    w.Null();
  w.Key("cheaper");
  if (av[4][1] && av[4][2] && c.anyIc)
    WriteFares(w, sum[4][1], sum[4][2], std::nullopt, false);
  else
    w.Null();
  w.Key("separate_line_round_trip");
  // Halves the round-trip sums with integer division, so an odd yen is dropped: 2341 becomes 1170.
  if (c.separateLineRoundTrip && av[2][1] && av[2][2])
    WriteFares(w, sum[2][1] / 2, sum[2][2] / 2, student(2, sum[2][3] / 2), true);
  else
    w.Null();
  w.EndObject();
}

std::string Quoted(std::string_view text) { return "\"" + JsonEscape(text) + "\""; }

// Reads chunks of up to 4095 bytes until a line feed, so long lines are joined, and only the line
// feed is removed. A last line without one is returned as it is; nullopt is returned only when
// nothing is left.
std::optional<std::string> ReadLine(std::FILE* in) {
  std::string line;
  char buffer[4096];
  bool any = false;
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
    any = true;
    line += buffer;
    if (line.back() == '\n') {
      line.pop_back();
      break;
    }
  }
  if (!any) return std::nullopt;
  return line;
}

}  // namespace

std::optional<std::string> SplitJourneys(const std::vector<std::string>& positional,
                                         std::vector<JourneyInput>& journeys) {
  journeys.clear();
  std::vector<std::vector<std::string>> groups(1);
  for (const std::string& a : positional) {
    // Starts with one group, so a leading, trailing or doubled separator yields an empty group and
    // an error.
    if (a == kJourneySeparator)
      groups.emplace_back();
    else
      groups.back().push_back(a);
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& g = groups[i];
    // Stops at the first short group, numbered from 1, with one text for an empty group and
    // another for a lone departure. journeys keeps the groups already split.
    if (g.size() < 2) {
      return "経路 " + std::to_string(i + 1) + (g.empty() ? " に発駅と着駅がありません" : " に着駅がありません");
    }
    JourneyInput j;
    j.from = g[0];
    j.to = g[1];
    j.rows.assign(g.begin() + 2, g.end());
    journeys.push_back(std::move(j));
  }
  // Checked after splitting, so a single "A B" reports the count rather than a missing station.
  if (journeys.size() < kMinJourneys || journeys.size() > kMemorySlots) return CountProblem(journeys.size());
  return std::nullopt;
}

MemoryOutcome RunMemory(Calculator& calc, MemoryMode mode, const std::vector<JourneyInput>& journeys,
                        bool interactive) {
  MemoryOutcome out;
  out.mode = mode;
  // Both resets come first so that slots from an earlier run never enter the chain or combination.
  ResetMemorySlots();
  ResetMemoryStoreOrder();
  std::vector<int> slots;
  for (const JourneyInput& j : journeys) {
    // Journeys beyond kMemorySlots are not run, and allPriced then stays false.
    if (static_cast<int>(slots.size()) >= kMemorySlots) break;
    out.journeys.push_back(calc.Run(j, {}, interactive));
    // The unpriced journey stays last in out.journeys, and MemoryJson takes its message from
    // there.
    if (out.journeys.back().status != JourneyStatus::kReported) return out;
    const int slot = static_cast<int>(slots.size()) + 1;
    StoreIntoSlot(slot);
    slots.push_back(slot);
  }
  // Empty input and an early stop both leave chain, combined and report empty.
  out.allPriced = !slots.empty() && slots.size() == journeys.size();
  if (!out.allPriced) return out;
  if (mode == MemoryMode::kCombine) {
    out.combined = CombineSlots(slots);
    out.report = ReportText(out.combined->lines);
  } else {
    out.chain = ChainSlots(slots);
    out.report = ReportText(out.chain->lines);
  }
  return out;
}

std::string MemoryJson(const MemoryOutcome& o) {
  // Built by concatenation. Each writer below flushes only when destroyed, so its text is complete
  // only after its scope ends.
  std::string json = "{\"mode\":";
  json += o.mode == MemoryMode::kCombine ? "\"combine\"" : "\"chain\"";
  json += ",\"journeys\":[";
  for (std::size_t i = 0; i < o.journeys.size(); ++i) {
    if (i > 0) json += ',';
    AppendJourneyJson(json, o.journeys[i]);
  }
  json += "],\"result\":";
  std::string result;
  {
    JsonWriter w(result);  // the text is whole once the writer is gone
    if (o.chain)
      WriteChain(w, *o.chain);
    else if (o.combined)
      WriteCombined(w, *o.combined);
    else
      w.Null();
  }
  json += result;

  json += ",\"message\":";
  std::optional<std::string> message;
  // The message is chosen in this order: the input problem, the first unpriced journey with its
  // 1-based number and trailing line feeds stripped, the BRT error, and finally the no-fare line.
  if (!o.problem.empty()) {
    message = o.problem;
  } else if (!o.allPriced && !o.journeys.empty()) {
    std::string m = o.journeys.back().message;
    while (!m.empty() && m.back() == '\n') m.pop_back();
    message = "経路 " + std::to_string(o.journeys.size()) + ": " + m;
  } else if (o.chain && o.chain->status == ChainOutcome::Status::kTooManyBrt) {
    message = o.chain->errorText;
  } else if (o.chain && o.chain->status != ChainOutcome::Status::kPriced) {
    message = std::string(kChainNoFareLine);
  }
  json += message ? Quoted(*message) : "null";
  // report is always a string, empty when not every journey was priced.
  json += ",\"report\":" + Quoted(o.report) + "}";
  return json;
}

long long RunMemoryBatch(Calculator& calc, MemoryMode mode, std::FILE* in, std::FILE* out) {
  std::vector<std::vector<std::string>> groups(1);
  // All input is read before any group is priced. A run of blank lines closes at most one group,
  // and the trailing empty group is dropped, so no empty group is priced.
  while (std::optional<std::string> line = ReadLine(in)) {
    if (std::holds_alternative<BlankLine>(ParseBatchLine(*line))) {
      if (!groups.back().empty()) groups.emplace_back();
      continue;
    }
    groups.back().push_back(std::move(*line));
  }
  if (groups.back().empty()) groups.pop_back();

  for (const auto& g : groups) {
    std::vector<JourneyInput> journeys;
    std::optional<std::string> problem;
    // Each line is parsed again here. The first bad line ends the group, numbered from 1 within
    // it.
    for (std::size_t i = 0; i < g.size() && !problem; ++i) {
      auto parsed = ParseBatchLine(g[i]);
      if (auto* p = std::get_if<std::string>(&parsed))
        problem = "経路 " + std::to_string(i + 1) + ": " + *p;
      else
        journeys.push_back(std::get<JourneyInput>(std::move(parsed)));
    }
    if (!problem && (journeys.size() < kMinJourneys || journeys.size() > kMemorySlots))
      problem = CountProblem(journeys.size());
    MemoryOutcome outcome;
    // A group with a problem is not priced. Its line has no journeys, a null result, the problem
    // as message and an empty report.
    if (problem) {
      outcome.mode = mode;
      outcome.problem = *problem;
    } else {
      outcome = RunMemory(calc, mode, journeys);
    }
    std::string json = MemoryJson(outcome) + '\n';
    std::fwrite(json.data(), 1, json.size(), out);
  }
  std::fflush(out);
  // Empty input writes nothing and returns 0.
  return static_cast<long long>(groups.size());
}

}  // namespace tavo::calc

/*
 * Prices one journey on the core's shared current route and result. Run resets the calculation and
 * sets the pricing day, enters the typed end stations and rows, and can swap in the automatic
 * route. It then completes and prices the route and turns the report and the result tables into a
 * JourneyOutcome. The core's questions go through CliHooks; after each core step, QuestionPending
 * stops the journey on a bad pick or an unanswered question. When the report offers a shortest
 * route, PriceShortestRoute prices it from a snapshot and restores that snapshot unless the
 * shortest route is adopted.
 */
#include "journey.h"

#include <algorithm>
#include <utility>

#include "app/settings.h"
#include "data/station_master.h"
#include "engine/analyse.h"
#include "engine/calc_fare.h"
#include "engine/city_zones.h"
#include "engine/records.h"
#include "engine/rules_assembly.h"
#include "entry/calc_snapshot.h"
#include "engine/suburban.h"
#include "entry/complete_route.h"
#include "entry/line_entry.h"
#include "entry/report.h"
#include "entry/station_search.h"
#include "entry/typed_route.h"

namespace tavo::calc {
namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The calculator's own messages, in the form of the message line.
constexpr std::string_view kNotCompletedMessage = "再考　経路を確定できませんでした。";
// Run appends the 1-based number of the empty row to this message.
constexpr std::string_view kEmptyRowMessage = "経路の行が空です: 行 ";
constexpr std::string_view kTooManyRowsMessage = "経路の行が多すぎます (最大 200 行)";
constexpr std::string_view kAutoWithRowsMessage = "自動経路 (--auto) では経由の行を与えません";
constexpr std::string_view kValidityLineStart = "普通片道乗車券の有効期間は";

// The row separators: ASCII and full-width colon.
constexpr std::array<std::string_view, 2> kRowSeparators = {":", "："};

// Back to an empty route before each journey. The result and the route
// buffers are left as they are: the pricing starts every result afresh,
// and the city-zone steps save a buffer before they load it, so neither
// carries anything from one journey into the next.
void ResetCalculation() {
  // Clears the route, the alias lines, the suburban and city-zone state and the completion, so
  // nothing of the previous journey's route reaches the next one.
  ResetRouteRecord(CurrentRoute());
  ReleaseAllAliasLines();
  ResetSuburbanState();
  ResetCityZoneState();
  Completion() = {};
}

std::optional<std::string> NameOrNone(const std::string& name) {
  if (name.empty()) return std::nullopt;
  return name;
}

CompanyKm CompanyFigures(const RouteRecord& r, int c) {
  const KmTenths ek = r.ek[At(c)];
  const KmTenths kk = r.kk[At(c)];
  // The fare-calculation figure where the report prints one; otherwise the
  // operating kilometres are the ones the fare is calculated on.
  return {std::string(kCompanyNames[At(c)]), ek, c <= kCompanyKyushu && kk > ek ? kk : ek};
}

JourneyFigures FiguresOfResult(const std::string& report) {
  const RouteRecord& r = CurrentRoute();
  const datamixhoi& d = CurrentResult();
  JourneyFigures f;
  f.route = RouteRowNames();
  f.total = CompanyFigures(r, kCompanyJrTotal);
  // Counts one kilometre line for company 0 when it has kilometres, plus one for each other
  // company with kilometres. ReportNotes skips that many lines.
  int companyLines = r.ek[0] > 0 ? 1 : 0;
  for (int c = 1; c < kCompanyCount; ++c)
    if (r.ek[At(c)] > 0) {
      f.companies.push_back(CompanyFigures(r, c));
      ++companyLines;
    }

  const auto& t = d.fareTable;
  const bool student = d.ruleFlags[6] != 0;
  // Row 1 of the fare table is the one-way fare, with columns 1, 2 and 3 for adult, child and
  // student. The student column is used only when ruleFlags[6] is set.
  f.fares = {t[1][1], t[1][2], student ? std::optional<long long>(t[1][3]) : std::nullopt};
  if (d.fareLineFlags[2])
    f.roundTrip = FareSet{t[2][1], t[2][2], student ? std::optional<long long>(t[2][3]) : std::nullopt};
  if (d.fareLineFlags[3]) f.ic = FareSet{t[3][1], t[3][2], std::nullopt};
  // The sum is taken in long long. Validity days are given only when there are kilometres on
  // company 0 or BRT.
  if (static_cast<long long>(r.ek[0]) + r.ek[kCompanyBrt] > 0) f.validityDays = d.validityDays;

  std::vector<std::string_view> fareLines;
  for (int i = 1; i <= 4; ++i)
    if (d.fareLineFlags[At(i)]) fareLines.push_back(d.fareLines[At(i)]);
  f.notes = ReportNotes(report, companyLines, fareLines);
  f.specialFareUnknown = d.specialFareUnknown != 0;
  f.confidence = std::string(FareConfidence(d));
  return f;
}

}  // namespace

std::vector<RouteRowName> RouteRowNames() {
  const RouteRecord& r = CurrentRoute();
  std::vector<RouteRowName> rows;
  const int nov = std::clamp<int>(r.nov, 0, kMaxRouteRows);
  rows.reserve(static_cast<std::size_t>(nov));
  for (int k = 1; k <= nov; ++k) {
    const RouteRow& row = r.v[At(k)];
    if (row.line == 0) continue;
    RouteRowName name{LineDisplayName(row.line), std::nullopt};
    if (row.station > 0 && row.station <= kMaxConnectingStation)
      name.station = ConnectingStationNames()[At(row.station)];
    rows.push_back(std::move(name));
  }
  return rows;
}

std::vector<std::string> ReportNotes(std::string_view report, int companyLines,
                                     const std::vector<std::string_view>& fareLines) {
  std::vector<std::string> notes;
  // The two stations, the route and the kilometre lines come first.
  int skip = 2 + std::max(companyLines, 0);
  for (std::size_t start = 0; start < report.size();) {
    // A last line without "\n" still counts, because npos is clamped to the size. Setting start to
    // end + 1 past the size ends the loop.
    const std::size_t end = std::min(report.find('\n', start), report.size());
    const std::string_view line = report.substr(start, end - start);
    start = end + 1;
    if (skip > 0) {
      --skip;
      continue;
    }
    // Empty lines, the validity line, the tariff line and exact fare lines are dropped. Every
    // other line is a note, kept in report order.
    if (line.empty() || line.starts_with(kValidityLineStart) || line.starts_with(kTariffNotePrefix) ||
        std::find(fareLines.begin(), fareLines.end(), line) != fareLines.end())
      continue;
    notes.emplace_back(line);
  }
  return notes;
}

std::pair<std::string, std::string> SplitRow(const std::string& row) {
  std::size_t cut = std::string::npos;
  std::size_t width = 0;
  for (std::string_view sep : kRowSeparators) {
    const std::size_t p = row.find(sep);
    // The earliest separator wins. "A：B:C" cuts at the full-width colon (3 bytes in UTF-8) into
    // "A" and "B:C". A separator that is not found yields npos and never wins.
    if (p < cut) {
      cut = p;
      width = sep.size();
    }
  }
  if (cut == std::string::npos) return {row, std::string()};
  return {row.substr(0, cut), row.substr(cut + width)};
}

Calculator::Calculator(CliHooks& hooks) : hooks_(hooks) { SetHooks(&hooks_); }

Calculator::~Calculator() { SetHooks(nullptr); }

bool Calculator::QuestionPending(JourneyOutcome& out) const {
  // At most one of the two is set: once either is set, SelectFromList answers every later question
  // with 0 without recording it.
  if (hooks_.badPick()) {
    out.status = JourneyStatus::kBadPick;
    out.badPick = hooks_.badPick();
    out.question = hooks_.badPick()->question;
    out.message = QuestionText(*out.question);
    return true;
  }
  if (hooks_.unanswered()) {
    out.status = JourneyStatus::kQuestion;
    out.question = hooks_.unanswered();
    out.message = QuestionText(*out.question);
    return true;
  }
  return false;
}

void Calculator::Refuse(JourneyOutcome& out, std::string message, std::string_view fallback) const {
  out.status = JourneyStatus::kRefused;
  out.message = message.empty() ? std::string(fallback) : std::move(message);
}

DayNumber Calculator::ClockDay() {
  const std::time_t now = std::time(nullptr);
  // A clockDay_ of 0 means not yet worked out, so the first call always converts.
  if (clockDay_ == 0 || now != clockSecond_) {
    clockSecond_ = now;
    clockDay_ = DayOf(now);
  }
  return clockDay_;
}

JourneyOutcome Calculator::Run(const JourneyInput& journey, std::vector<int> picks, bool interactive) {
  JourneyOutcome out;
  hooks_.StartJourney(std::move(picks), interactive);
  SetPricingDay(day_ ? *day_ : ClockDay());
  ResetCalculation();
  const RouteRecord& r = CurrentRoute();
  // The end stations as chosen; a priced journey names them as its report
  // does (a city zone in place of the station). A journey that stops in
  // the calculation keeps the names as chosen, whatever the calculation
  // did with them on the way.
  std::optional<std::string> from, to;
  // Unused picks are reported only when every question was answered. A journey that stopped on a
  // question leaves picks unused for that reason alone. A reported journey, or one stopped before
  // any end station was set, takes its names from the current route.
  auto finish = [&]() -> JourneyOutcome {
    if (out.status != JourneyStatus::kBadPick && !hooks_.unanswered()) out.unusedPicks = hooks_.unusedPicks();
    const bool named = out.status == JourneyStatus::kReported || !from;
    out.from = named ? NameOrNone(r.ssk) : from;
    out.to = named ? NameOrNone(r.dsk) : to;
    return std::move(out);
  };

  // The row count is checked before any row is split.
  if (static_cast<int>(journey.rows.size()) > kMaxRouteRows) {
    out.status = JourneyStatus::kBadInput;
    out.message = kTooManyRowsMessage;
    return finish();
  }
  std::vector<std::pair<std::string, std::string>> rows;
  rows.reserve(journey.rows.size());
  for (std::size_t i = 0; i < journey.rows.size(); ++i) {
    rows.push_back(SplitRow(journey.rows[i]));
    // A row with nothing before its separator is bad input. For example, ":X" as the third row
    // gives the message ending in 3.
    if (rows.back().first.empty()) {
      out.status = JourneyStatus::kBadInput;
      out.message = std::string(kEmptyRowMessage) + std::to_string(i + 1);
      return finish();
    }
  }

  // Checked after the rows are split, so an empty row is reported before this conflict.
  if (journey.autoRoute && !rows.empty()) {
    out.status = JourneyStatus::kBadInput;
    out.message = kAutoWithRowsMessage;
    return finish();
  }
  TypedJourney typed{journey.from, journey.to, {}};
  typed.rows.reserve(rows.size());
  for (auto& [line, station] : rows) typed.rows.push_back({std::move(line), std::move(station)});
  // The message is cleared before each core step, so a message read afterwards belongs to that
  // step.
  hooks_.ClearMessage();
  const TypedRouteOutcome entered = EnterTypedJourney(typed);
  // Captured before the question check, so a journey stopped by a question still names the
  // stations chosen.
  if (!r.ssk.empty()) from = r.ssk;
  if (!r.dsk.empty()) to = r.dsk;
  if (QuestionPending(out)) return finish();
  if (entered.status != TypedRouteStatus::kEntered) {
    // The hooks' message line is preferred, then the entry's own message, then the generic
    // refusal.
    Refuse(out, hooks_.message().empty() ? entered.message : hooks_.message(), kNotCompletedMessage);
    return finish();
  }
  if (journey.autoRoute && FindAutoRouteRows(*journey.autoRoute, out) == Step::kStop) return finish();
  // Recorded before CompleteRoute rewrites the rows.
  out.routeEntered = RouteRowNames();

  hooks_.ClearMessage();
  const CompleteRouteOutcome done = CompleteRoute();
  if (QuestionPending(out)) return finish();
  if (!done.reported) {
    // Either the flag or one of the two data messages makes the result a data fault rather than a
    // refusal.
    if (done.dataFault || done.message == kRouteDataMessage || done.message == kFareDataMessage) {
      out.status = JourneyStatus::kDataFault;
      out.message = done.message;
    } else {
      Refuse(out, done.message, kNotCompletedMessage);
    }
    return finish();
  }
  out.status = JourneyStatus::kReported;
  // The figures and notes are read from the report without the key hints, the same text the
  // outcome carries.
  out.report = WithoutWindowKeyHints(done.report);
  out.figures = FiguresOfResult(out.report);
  if (SuburbanState().shortestRouteOffered) PriceShortestRoute(out);
  return finish();
}

void Calculator::PriceShortestRoute(JourneyOutcome& out) {
  // Taken first, so every failing path puts the calculation back as it stood after the first
  // pricing.
  const CalculationSnapshot saved = CalculationSnapshot::Take();
  auto putBack = [&] { saved.Restore(); };

  // As the recalculation key does: the route becomes the one offered and
  // is completed and priced again.
  hooks_.ClearMessage();
  if (!AdoptShortestRoute()) {
    putBack();
    return;
  }
  const CompleteRouteOutcome again = CompleteRoute();
  // A failed repricing, or one that raised a question, leaves the outcome unchanged and
  // out.shortest empty.
  if (!again.reported || hooks_.unanswered() || hooks_.badPick()) {
    putBack();
    return;
  }
  if (adoptShortest_) {
    // When the route is adopted, nothing is restored. The current route stays on the shortest
    // route, and finish names the end stations from it.
    out.report = again.report;
    out.figures = FiguresOfResult(out.report);
    return;
  }
  out.shortest = FiguresOfResult(again.report);
  // The restore keeps the current route in step with the report that is returned.
  putBack();
}

}  // namespace tavo::calc

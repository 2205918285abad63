#include "journey.h"

#include <algorithm>
#include <utility>

#include "app/settings.h"
#include "data/station_master.h"
#include "engine/analyse.h"
#include "engine/calc_fare.h"
#include "engine/city_zones.h"
#include "engine/records.h"
#include "engine/suburban.h"
#include "entry/complete_route.h"
#include "entry/line_entry.h"
#include "entry/report.h"
#include "entry/station_search.h"

namespace tavo::calc {
namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr int kDeparture = 0;

// The calculator's own messages, in the form of the message line.
constexpr std::string_view kNoStationMessage = "再考  該当駅なし: ";
constexpr std::string_view kNoLineMessage = "再考  該当路線なし: ";
constexpr std::string_view kNoConnectingStationMessage = "再考  該当接続駅なし: ";
constexpr std::string_view kNotCompletedMessage = "再考　経路を確定できませんでした。";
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
  const int nov = std::clamp<int>(r.nov, 0, kMaxRouteRows);
  for (int k = 1; k <= nov; ++k) {
    const RouteRow& row = r.v[At(k)];
    RouteRowName name{LineDisplayName(row.line), std::nullopt};
    if (row.station > 0 && row.station <= kMaxConnectingStation)
      name.station = ConnectingStationNames()[At(row.station)];
    f.route.push_back(std::move(name));
  }
  f.total = CompanyFigures(r, kCompanyJrTotal);
  int companyLines = r.ek[0] > 0 ? 1 : 0;
  for (int c = 1; c < kCompanyCount; ++c)
    if (r.ek[At(c)] > 0) {
      f.companies.push_back(CompanyFigures(r, c));
      ++companyLines;
    }

  const auto& t = d.fareTable;
  const bool student = d.ruleFlags[6] != 0;
  f.fares = {t[1][1], t[1][2], student ? std::optional<long long>(t[1][3]) : std::nullopt};
  if (d.fareLineFlags[2])
    f.roundTrip = FareSet{t[2][1], t[2][2], student ? std::optional<long long>(t[2][3]) : std::nullopt};
  if (d.fareLineFlags[3]) f.ic = FareSet{t[3][1], t[3][2], std::nullopt};
  if (static_cast<long long>(r.ek[0]) + r.ek[kCompanyBrt] > 0) f.validityDays = d.validityDays;

  std::vector<std::string_view> fareLines;
  for (int i = 1; i <= 4; ++i)
    if (d.fareLineFlags[At(i)]) fareLines.push_back(d.fareLines[At(i)]);
  f.notes = ReportNotes(report, companyLines, fareLines);
  return f;
}

// Writes a chosen station into the end-station fields of the current
// route (its lines and positions, name, reading and the connecting-station
// code named like it), as the station entry commits a choice. The command
// line keeps no station history, so no history entry is made.
void CommitEndStation(int side, const StationGroup& chosen, ConnectingStationCode code) {
  RouteRecord& r = CurrentRoute();
  auto& lines = r.sdt[At(side)];
  for (std::size_t i = 1; i <= kMaxChosenCandidates; ++i) lines[i] = {chosen[i].lineCode, chosen[i].number};
  (side == kDeparture ? r.ssk : r.dsk) = chosen[1].name;
  (side == kDeparture ? r.ssKana : r.dsKana) = chosen[1].reading;
  (side == kDeparture ? r.sscs : r.dscs) = static_cast<std::int16_t>(code);
}

// A displayed name standing for several codes is narrowed like a typed
// reading: by the junction table when the settings ask for it, else asked.
// 0 when the question got no answer.
int ChooseAmong(CliHooks& hooks, int row, int column, const std::vector<int>& codes) {
  if (codes.size() == 1) return codes.front();
  std::vector<int> listed = codes;
  if (CurrentSettings().LimitViaInput > 0) {
    if (const auto admitted = ConnectionRuleSet(row, column)) {
      std::vector<int> marked;
      for (int c : codes)
        if (std::find(admitted->begin(), admitted->end(), c) != admitted->end()) marked.push_back(c);
      if (marked.size() == 1) return marked.front();
      if (!marked.empty()) listed = std::move(marked);
    }
  }
  std::vector<std::string> entries;
  for (int c : listed) entries.push_back(column == kLineColumn ? LineDisplayName(c) : ConnectingStationNames()[At(c)]);
  const int pick = hooks.Ask(column == kLineColumn ? kLineListTitle : kConnectingStationListTitle, entries);
  return pick >= 1 && pick <= static_cast<int>(listed.size()) ? listed[At(pick - 1)] : 0;
}

}  // namespace

std::vector<std::string> ReportNotes(std::string_view report, int companyLines,
                                     const std::vector<std::string_view>& fareLines) {
  std::vector<std::string> notes;
  // The two stations, the route and the kilometre lines come first.
  int skip = 2 + std::max(companyLines, 0);
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = std::min(report.find('\n', start), report.size());
    const std::string_view line = report.substr(start, end - start);
    start = end + 1;
    if (skip > 0) {
      --skip;
      continue;
    }
    if (line.empty() || line.starts_with(kValidityLineStart) ||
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
    if (p < cut) {
      cut = p;
      width = sep.size();
    }
  }
  if (cut == std::string::npos) return {row, std::string()};
  return {row.substr(0, cut), row.substr(cut + width)};
}

Calculator::Calculator(CliHooks& hooks) : hooks_(hooks) {
  SetHooks(&hooks_);
  names_.Build();
}

Calculator::~Calculator() { SetHooks(nullptr); }

bool Calculator::QuestionPending(JourneyOutcome& out) const {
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

Calculator::Step Calculator::ChooseEndStation(int side, const std::string& text, JourneyOutcome& out) {
  const StationLookup& found = names_.LookUpStation(text);
  if (found.groups.empty()) {
    Refuse(out, std::string(kNoStationMessage) + text, {});
    return Step::kStop;
  }
  int pick = 1;
  if (found.groups.size() > 1) {
    pick = hooks_.Ask(kStationListTitle, found.entries);
    if (pick < 1 || pick > static_cast<int>(found.groups.size())) {
      QuestionPending(out);
      return Step::kStop;
    }
  }
  CommitEndStation(side, found.groups[At(pick - 1)], found.connectingCodes[At(pick - 1)]);
  return Step::kDone;
}

Calculator::Step Calculator::ResolveLine(int row, const std::string& text, JourneyOutcome& out) {
  hooks_.ClearMessage();
  const std::vector<LineCode> named = names_.LinesNamed(text);
  int code = 0;
  if (!named.empty()) {
    const int chosen = ChooseAmong(hooks_, row, kLineColumn, named);
    if (chosen == 0) {
      QuestionPending(out);
      return Step::kStop;
    }
    // Taken as the grid takes a line number: checked and stored.
    code = ResolveRouteCell(row, kLineColumn, std::to_string(chosen));
  } else {
    code = ResolveRouteCell(row, kLineColumn, text);
  }
  if (QuestionPending(out)) return Step::kStop;
  if (code > 0) return Step::kDone;
  Refuse(out, hooks_.message(), std::string(kNoLineMessage) + text);
  return Step::kStop;
}

Calculator::Step Calculator::ResolveStation(int row, const std::string& text, JourneyOutcome& out) {
  hooks_.ClearMessage();
  const std::vector<ConnectingStationCode> named = names_.ConnectingStationsNamed(text);
  int code = 0;
  if (!named.empty()) {
    const int chosen = ChooseAmong(hooks_, row, kStationColumn, named);
    if (chosen == 0) {
      QuestionPending(out);
      return Step::kStop;
    }
    code = ResolveRouteCell(row, kStationColumn, std::to_string(chosen));
  } else {
    code = ResolveRouteCell(row, kStationColumn, text);
  }
  if (QuestionPending(out)) return Step::kStop;
  if (code > 0) return Step::kDone;
  Refuse(out, hooks_.message(), std::string(kNoConnectingStationMessage) + text);
  return Step::kStop;
}

JourneyOutcome Calculator::Run(const JourneyInput& journey, std::vector<int> picks, bool interactive) {
  JourneyOutcome out;
  hooks_.StartJourney(std::move(picks), interactive);
  ResetCalculation();
  const RouteRecord& r = CurrentRoute();
  // The end stations as chosen; a priced journey names them as its report
  // does (a city zone in place of the station). A journey that stops in
  // the calculation keeps the names as chosen, whatever the calculation
  // did with them on the way.
  std::optional<std::string> from, to;
  auto finish = [&]() -> JourneyOutcome {
    const bool named = out.status == JourneyStatus::kReported || !from;
    out.from = named ? NameOrNone(r.ssk) : from;
    out.to = named ? NameOrNone(r.dsk) : to;
    return std::move(out);
  };

  if (static_cast<int>(journey.rows.size()) > kMaxRouteRows) {
    out.status = JourneyStatus::kBadInput;
    out.message = kTooManyRowsMessage;
    return finish();
  }
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::size_t i = 0; i < journey.rows.size(); ++i) {
    rows.push_back(SplitRow(journey.rows[i]));
    if (rows.back().first.empty()) {
      out.status = JourneyStatus::kBadInput;
      out.message = std::string(kEmptyRowMessage) + std::to_string(i + 1);
      return finish();
    }
  }

  if (ChooseEndStation(kDeparture, journey.from, out) == Step::kStop) return finish();
  if (ChooseEndStation(1 - kDeparture, journey.to, out) == Step::kStop) return finish();
  from = r.ssk;
  to = r.dsk;
  if (journey.autoRoute) {
    if (!rows.empty()) {
      out.status = JourneyStatus::kBadInput;
      out.message = kAutoWithRowsMessage;
      return finish();
    }
    if (FindAutoRouteRows(*journey.autoRoute, out) == Step::kStop) return finish();
  }
  // The lines first, each narrowed by the one before it; then the
  // connecting stations, each narrowed by the lines on both sides.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (ResolveLine(static_cast<int>(i) + 1, rows[i].first, out) == Step::kStop) return finish();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].second.empty() && ResolveStation(static_cast<int>(i) + 1, rows[i].second, out) == Step::kStop)
      return finish();

  hooks_.ClearMessage();
  const CompleteRouteOutcome done = CompleteRoute();
  if (QuestionPending(out)) return finish();
  if (!done.reported) {
    if (done.message == kRouteDataMessage || done.message == kFareDataMessage) {
      out.status = JourneyStatus::kDataFault;
      out.message = done.message;
    } else {
      Refuse(out, done.message, kNotCompletedMessage);
    }
    return finish();
  }
  out.status = JourneyStatus::kReported;
  out.report = done.report;
  out.figures = FiguresOfResult(out.report);
  return finish();
}

}  // namespace tavo::calc

/*
 * Turns the automatic-route words of a command line or batch field into an AutoRequest, runs the
 * search for a journey and renders what it found. ApplyAutoField fills the request one word at a
 * time. Calculator::FindAutoRouteRows resolves the via station, calls FindAutoRoute and stores an
 * AutoRouteSummary in the outcome, converting each candidate with NamesOfCandidate. AutoRouteText
 * and WriteAutoRouteJson then print that summary as text or as a JSON object.
 */
#include "auto_route_cli.h"

#include "data/station_master.h"
#include "entry/line_entry.h"
#include "entry/report.h"
#include "entry/station_search.h"
#include "entry/typed_names.h"
#include "journey.h"
#include "json_writer.h"

namespace tavo::calc {
namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr std::string_view kNoViaStationMessage = "再考  該当駅なし: ";

std::string KmFigure(KmTenths km) {
  std::string t = KmText(km);
  // KmText pads the figure with leading spaces; only the figure itself is kept.
  return t.substr(t.find_first_not_of(' '));
}

std::string YenFigure(long long yen) {
  std::string digits = std::to_string(yen);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it, so 1234567
    // gives 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string RouteText(const AutoRouteNames& n) {
  std::string t;
  for (const std::string& r : n.rows) {
    if (!t.empty()) t += ' ';
    t += r;
  }
  return t;
}

void WriteNames(JsonWriter& w, const AutoRouteNames& n) {
  w.BeginObject();
  w.Key("rows").BeginArray();
  for (const std::string& r : n.rows) w.String(r);
  w.EndArray();
  w.Key("operating_km").Tenths(n.operatingKm);
  w.Key("fare_km").Tenths(n.fareKm);
  w.Key("fare").Int(n.fare);
  w.EndObject();
}

}  // namespace

std::optional<AutoRouteGoal> ParseAutoGoal(std::string_view text) {
  if (text == "shortest" || text == "最短") return AutoRouteGoal::kShortest;
  if (text == "cheapest" || text == "最安") return AutoRouteGoal::kCheapest;
  return std::nullopt;
}

std::string_view AutoGoalName(AutoRouteGoal goal) {
  return goal == AutoRouteGoal::kCheapest ? "cheapest" : "shortest";
}

std::variant<bool, std::string> ApplyAutoField(std::string_view field, std::optional<AutoRequest>& request) {
  // A field that does not start with -- is a route row: the result is false, and the request is
  // left as it was.
  if (!field.starts_with("--")) return false;
  // Works on a copy, so a wrong word leaves request untouched. The first accepted word creates the
  // request with AutoRequest's defaults.
  AutoRequest r = request.value_or(AutoRequest{});
  if (field.starts_with("--auto=")) {
    // The 7 skips "--auto=". An empty value fails ParseAutoGoal and is reported as a wrong value.
    const auto goal = ParseAutoGoal(field.substr(7));
    if (!goal) return std::string("--auto の値は shortest か cheapest です: ") + std::string(field.substr(7));
    r.goal = *goal;
  } else if (field.starts_with("--via=")) {
    if (field.size() == 6) return std::string("--via の駅名が空です");
    r.via = std::string(field.substr(6));
  } else if (field == "--no-shinkansen") {
    r.shinkansen = false;
  } else if (field == "--no-third-sector") {
    r.thirdSector = false;
  } else {
    return std::string("不明な指定: ") + std::string(field);
  }
  request = r;
  return true;
}

AutoRouteNames NamesOfCandidate(const AutoRouteCandidate& c) {
  AutoRouteNames n;
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    std::string row = LineDisplayName(c.rows[i].line);
    const ConnectingStationCode s = c.rows[i].station;
    // Every row but the last is followed by its connecting station's name when the code lies in
    // 1..kMaxConnectingStation. A code of 0 leaves the line name alone.
    if (i + 1 < c.rows.size() && s > 0 && s <= kMaxConnectingStation) row += ":" + ConnectingStationNames()[At(s)];
    n.rows.push_back(std::move(row));
  }
  n.operatingKm = c.operatingKm;
  n.fareKm = c.fareKm;
  n.fare = c.fare;
  return n;
}

std::string AutoRouteText(const AutoRouteSummary& s) {
  const bool cheapest = s.goal == AutoRouteGoal::kCheapest;
  std::string t = cheapest ? "自動経路 (最安): " : "自動経路 (最短): ";
  t += RouteText(s.route);
  if (s.via) t += "  [経由 " + *s.via + "]";
  t += "\n";
  // The comparison lines appear only for the cheapest goal when a shortest route was found. The
  // shortest goal prints the route line alone.
  if (cheapest && s.shortest) {
    t += "  片道運賃 " + YenFigure(s.route.fare) + "円, 営業キロ " + KmFigure(s.route.operatingKm) + " km\n";
    t += "最短経路: " + RouteText(*s.shortest) + "\n";
    t += "  片道運賃 " + YenFigure(s.shortest->fare) + "円, 営業キロ " + KmFigure(s.shortest->operatingKm) + " km\n";
  }
  return t;
}

void WriteAutoRouteJson(JsonWriter& w, const AutoRouteSummary& s) {
  w.BeginObject();
  w.Key("goal").String(AutoGoalName(s.goal));
  w.Key("via").OptionalString(s.via);
  w.Key("route");
  WriteNames(w, s.route);
  w.Key("shortest");
  // The shortest key is always written, as null when there is no comparison route.
  if (s.shortest)
    WriteNames(w, *s.shortest);
  else
    w.Null();
  w.Key("candidates_priced").Int(s.candidatesPriced);
  w.EndObject();
}

// The automatic route of a journey whose end stations are chosen: the via
// station looked up like an end station, the search, and the rows found
// put into the route for the calculation.
Calculator::Step Calculator::FindAutoRouteRows(const AutoRequest& request, JourneyOutcome& out) {
  AutoRouteOptions options;
  options.goal = request.goal;
  options.shinkansen = request.shinkansen;
  options.thirdSector = request.thirdSector;
  AutoRouteSummary summary;
  summary.goal = request.goal;
  if (request.via) {
    const StationNameMatch found = StationsForText(*request.via, false);
    // A via text that matches no station refuses the journey, with the typed text added to the
    // message.
    if (found.groups.empty()) {
      Refuse(out, std::string(kNoViaStationMessage) + *request.via, {});
      return Step::kStop;
    }
    int pick = 1;
    // Several matching groups are put to the user through hooks_.Ask. With three groups, an answer
    // of 2 picks groups[1], and an answer outside 1..3 leaves the question pending.
    if (found.groups.size() > 1) {
      pick = hooks_.Ask(kStationListTitle, found.entries);
      if (pick < 1 || pick > static_cast<int>(found.groups.size())) {
        QuestionPending(out);
        return Step::kStop;
      }
    }
    const StationGroup& g = found.groups[At(pick - 1)];
    // Entries from index 1 that have a nonzero line code become via points of the search, each as
    // a line code and station number.
    for (std::size_t i = 1; i < g.size(); ++i)
      if (g[i].lineCode != 0) options.via.push_back({g[i].lineCode, g[i].number});
    summary.via = g[1].name;
  }
  const AutoRouteResult r = FindAutoRoute(options);
  if (!r.found) {
    // Refuse gets the search's own message together with kAutoNoRouteMessage.
    Refuse(out, r.message, kAutoNoRouteMessage);
    return Step::kStop;
  }
  summary.route = NamesOfCandidate(r.route);
  if (r.shortest) summary.shortest = NamesOfCandidate(*r.shortest);
  summary.candidatesPriced = r.candidatesPriced;
  // Only a found route leaves a summary in the outcome; each earlier stop returns without one.
  out.autoRoute = std::move(summary);
  return Step::kDone;
}

}  // namespace tavo::calc

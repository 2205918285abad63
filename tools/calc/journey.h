// One journey of the command-line calculator: the two end stations and
// the route rows as text are resolved into the current route, the route is
// completed and priced by the calculation command, and what it came to is
// returned: the report as the result window shows it with its figures, a
// refusal, or the first question that got no answer.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "data/dates.h"
#include "auto_route_cli.h"
#include "cli_hooks.h"
#include "data/types.h"

namespace tavo::calc {

struct JourneyInput {
  std::string from;
  std::string to;
  // One text per route row: a line, or "LINE:STATION" with the connecting
  // station where the line is left.
  std::vector<std::string> rows;
  // The route found by the automatic route search instead of rows.
  std::optional<AutoRequest> autoRoute;
};

enum class JourneyStatus {
  kReported,   // the report is complete
  kRefused,    // a "再考" refusal or another message of the calculation
  kQuestion,   // a question that got no answer
  kBadPick,    // an answer of --pick that the question does not offer
  kBadInput,   // the journey as given cannot be read (an empty row, too many rows)
  kDataFault,  // the tables cannot follow or price the route
};

struct RouteRowName {
  std::string line;
  std::optional<std::string> station;  // none in the last row
};

struct CompanyKm {
  std::string name;
  KmTenths operating = 0;
  KmTenths fare = 0;  // fare-calculation kilometres (the operating figure where none is printed)
};

struct FareSet {
  long long adult = 0;
  long long child = 0;
  std::optional<long long> student;  // when the student fare is shown
};

// The figures of a priced journey, as the report shows them.
struct JourneyFigures {
  std::vector<RouteRowName> route;
  CompanyKm total;  // the JR total, company 0
  std::vector<CompanyKm> companies;
  FareSet fares;
  std::optional<FareSet> roundTrip;
  std::optional<FareSet> ic;  // never with a student fare
  std::optional<int> validityDays;
  std::vector<std::string> notes;
  // A special section covers the journey whose fare the data set lacks:
  // the fares are the distance fares.
  bool specialFareUnknown = false;
  // How sure the fare is (FareConfidence).
  std::string confidence = "published";
};

struct JourneyOutcome {
  JourneyStatus status = JourneyStatus::kRefused;
  // The refusal, the question as text, or what is wrong with the input.
  std::string message;
  std::optional<Question> question;
  std::optional<BadPick> badPick;
  std::string report;  // lines ended by "\n"
  // The end stations as the route names them (as the report prints them
  // once it is priced); none where no station was chosen.
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<JourneyFigures> figures;
  // Inside one large-city suburban section: the shortest route the report
  // offers, priced as the recalculation key prices it. With the shortest
  // route adopted (Calculator::AdoptShortest) the report and the figures
  // are already its own and this stays empty.
  std::optional<JourneyFigures> shortest;
  // The route rows as entered (the typed names resolved), before the
  // calculation completed and rewrote them; empty when it did not get so far.
  std::vector<RouteRowName> routeEntered;
  // Answers of --pick that no question took.
  std::vector<int> unusedPicks;
  // What the automatic route search found, when it was asked for.
  std::optional<AutoRouteSummary> autoRoute;
};

class Calculator {
 public:
  // The data set must be loaded; installs the hooks as the core's hooks.
  explicit Calculator(CliHooks& hooks);
  ~Calculator();
  Calculator(const Calculator&) = delete;
  Calculator& operator=(const Calculator&) = delete;

  JourneyOutcome Run(const JourneyInput& journey, std::vector<int> picks = {}, bool interactive = false);

  // Whether a journey whose report offers the shortest route is priced on
  // that route at once (the report is then the recalculated one).
  void AdoptShortest(bool on) { adoptShortest_ = on; }
  bool adoptsShortest() const { return adoptShortest_; }
  // The day every journey is priced for (the tariff in force on it); none:
  // the day of each calculation.
  void PriceOnDay(std::optional<DayNumber> day) { day_ = day; }
  std::optional<DayNumber> pricedOnDay() const { return day_; }

 private:
  enum class Step { kDone, kStop };
  // The automatic route into the rows of a journey whose end stations are
  // chosen (auto_route_cli.cpp).
  Step FindAutoRouteRows(const AutoRequest& request, JourneyOutcome& out);
  // Prices the offered shortest route into `out` (adopting it) or into
  // out.shortest (leaving the calculation as it was).
  void PriceShortestRoute(JourneyOutcome& out);
  // Stops the journey when a question went unanswered or a pick was bad.
  bool QuestionPending(JourneyOutcome& out) const;
  void Refuse(JourneyOutcome& out, std::string message, std::string_view fallback) const;

  // The day of a journey priced for the day of its calculation: the local
  // day is worked out again only when the clock has moved on a second (a
  // batch asks on every journey, and the conversion locks and looks at the
  // time zone each time).
  DayNumber ClockDay();

  CliHooks& hooks_;
  std::optional<DayNumber> day_;
  std::time_t clockSecond_ = 0;
  DayNumber clockDay_ = 0;
  bool adoptShortest_ = false;
};

// The report lines that are notes: every line after the heading, the
// route line and the `companyLines` kilometre lines that is not a fare
// line, the validity line, the tariff line (the JSON names the tariff in
// a field of its own) or empty.
std::vector<std::string> ReportNotes(std::string_view report, int companyLines,
                                     const std::vector<std::string_view>& fareLines);

// The rows of the current route by name (line; connecting station where
// one is set).
std::vector<RouteRowName> RouteRowNames();

// Splits a row text at its first ":" (or "：") into line and station;
// the station is empty when there is none.
std::pair<std::string, std::string> SplitRow(const std::string& row);

}  // namespace tavo::calc

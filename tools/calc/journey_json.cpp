/*
 * Turns a journey outcome into one JSON object, writing its keys in a fixed order through a
 * JsonWriter that appends to the caller's string. The file-local helpers share the km and fare
 * shapes between the priced route and the shortest-route alternative. Most keys depend on whether
 * figures exist: without them route, km, fares, validity_days, special_fare_unknown and tariff are
 * null, and notes is an empty array. JourneyJson is AppendJourneyJson into a fresh string with no
 * line number.
 */
#include "journey_json.h"

#include "entry/report.h"
#include "fare/tariff.h"
#include "json_writer.h"

namespace tavo::calc {
namespace {

// The total omits "name" and the per-company entries carry it. Kilometres are in tenths, so 1234
// is written as 123.4.
void WriteKm(JsonWriter& w, const CompanyKm& km, bool withName) {
  w.BeginObject();
  if (withName) w.Key("name").String(km.name);
  w.Key("operating").Tenths(km.operating);
  w.Key("fare").Tenths(km.fare);
  w.EndObject();
}

// Round-trip sets pass withStudent and may carry a null "student". IC sets pass false and have no
// "student" key at all.
void WriteFareSet(JsonWriter& w, const FareSet& f, bool withStudent) {
  w.BeginObject();
  w.Key("adult").Int(f.adult);
  w.Key("child").Int(f.child);
  if (withStudent) w.Key("student").OptionalInt(f.student);
  w.EndObject();
}

// Each row becomes {"line","station"}, with null for a row that has no station. An empty vector
// gives [].
void WriteRoute(JsonWriter& w, const std::vector<RouteRowName>& rows) {
  w.BeginArray();
  for (const RouteRowName& row : rows) {
    w.BeginObject();
    w.Key("line").String(row.line);
    w.Key("station").OptionalString(row.station);
    w.EndObject();
  }
  w.EndArray();
}

void WriteKmFigures(JsonWriter& w, const JourneyFigures& f) {
  w.BeginObject();
  w.Key("total");
  WriteKm(w, f.total, false);
  w.Key("companies").BeginArray();
  for (const CompanyKm& c : f.companies) WriteKm(w, c, true);
  w.EndArray();
  w.EndObject();
}

// The one-way fares come from f.fares. round_trip and ic are null when their optionals are empty.
void WriteFares(JsonWriter& w, const JourneyFigures& f) {
  w.BeginObject();
  w.Key("adult").Int(f.fares.adult);
  w.Key("child").Int(f.fares.child);
  w.Key("student").OptionalInt(f.fares.student);
  w.Key("round_trip");
  if (f.roundTrip)
    WriteFareSet(w, *f.roundTrip, true);
  else
    w.Null();
  w.Key("ic");
  if (f.ic)
    WriteFareSet(w, *f.ic, false);
  else
    w.Null();
  w.EndObject();
}

}  // namespace

// Passes no input line, so the default 0 leaves the "line" key out.
std::string JourneyJson(const JourneyOutcome& outcome) {
  std::string out;
  AppendJourneyJson(out, outcome);
  return out;
}

void AppendJourneyJson(std::string& out, const JourneyOutcome& outcome, long long inputLine) {
  // The writer flushes its buffer into out only when it is destroyed at the end of this call.
  JsonWriter w(out);
  w.BeginObject();
  // Only a positive number writes a "line" key.
  if (inputLine > 0) w.Key("line").Int(inputLine);
  w.Key("from").OptionalString(outcome.from);
  w.Key("to").OptionalString(outcome.to);
  // Null when the journey was not priced; every branch below tests f rather than the optional.
  const JourneyFigures* f = outcome.figures ? &*outcome.figures : nullptr;

  w.Key("route_entered");
  // An unpriced journey still shows the rows that were entered. With figures this is always an
  // array, possibly empty.
  if (!outcome.routeEntered.empty() || f)
    WriteRoute(w, outcome.routeEntered);
  else
    w.Null();
  w.Key("route");
  if (f)
    WriteRoute(w, f->route);
  else
    w.Null();

  w.Key("km");
  if (f)
    WriteKmFigures(w, *f);
  else
    w.Null();

  w.Key("fares");
  if (f)
    WriteFares(w, *f);
  else
    w.Null();

  w.Key("validity_days");
  // Also null for a priced journey whose figures carry no validity.
  if (f && f->validityDays)
    w.Int(*f->validityDays);
  else
    w.Null();

  w.Key("notes").BeginArray();
  if (f)
    for (const std::string& n : f->notes) w.String(n);
  w.EndArray();

  // Left out entirely, not written as null, when there is no automatic route.
  if (outcome.autoRoute) {
    w.Key("auto");
    WriteAutoRouteJson(w, *outcome.autoRoute);
  }

  // The cheaper shortest route offered inside a suburban section.
  w.Key("shortest_route");
  if (outcome.shortest) {
    w.BeginObject();
    w.Key("route");
    WriteRoute(w, outcome.shortest->route);
    w.Key("km");
    WriteKmFigures(w, *outcome.shortest);
    w.Key("fares");
    WriteFares(w, *outcome.shortest);
    w.EndObject();
  } else {
    w.Null();
  }

  // A special section whose fare is not in the data set: the fares above
  // are the distance fares.
  w.Key("special_fare_unknown");
  if (f)
    w.Bool(f->specialFareUnknown);
  else
    w.Null();

  // The tariff the fares are priced by.
  w.Key("tariff");
  if (f) {
    const TariffInForce& t = ActiveTariff();
    w.BeginObject();
    w.Key("name").String(t.name);
    // effective_from and from both hold the first day. until is null when lastDay is zero or less.
    w.Key("effective_from").String(IsoDay(t.firstDay));
    w.Key("confidence").String(f->confidence);
    w.Key("from").String(IsoDay(t.firstDay));
    w.Key("until");
    if (t.lastDay > 0)
      w.String(IsoDay(t.lastDay));
    else
      w.Null();
    w.EndObject();
  } else {
    w.Null();
  }

  w.Key("message");
  // A priced journey writes null. Any other message has all its trailing line feeds stripped.
  if (outcome.status == JourneyStatus::kReported) {
    w.Null();
  } else {
    std::string_view message = outcome.message;
    while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
    w.String(message);
  }
  // A question that stopped the journey, as data: what is asked and the
  // choices in the order --pick numbers them.
  if (outcome.question) {
    const Question& q = *outcome.question;
    // An empty query writes only the title; otherwise the title and query are joined by a
    // full-width colon.
    w.Key("question").String(q.query.empty() ? q.title : q.title + "：" + q.query);
    w.Key("choices").BeginArray();
    for (const std::string& c : q.entries) w.String(c);
    w.EndArray();
  }
  // Left out when the list is empty.
  if (!outcome.unusedPicks.empty()) {
    w.Key("unused_picks").BeginArray();
    for (int p : outcome.unusedPicks) w.Int(p);
    w.EndArray();
  }
  w.EndObject();
}

}  // namespace tavo::calc

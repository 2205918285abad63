/*
 * Chooses the fare table a route is priced on, and corrects its distance totals for turn-back
 * patterns, both from a FareKindRules table held in the data context and replaced through
 * SetFareKindRules. FareTableKind reads the current route's rows, end positions and kilometre
 * totals. It classifies each line, narrows area flags over the end stretches and middle rows, and
 * returns an encoded kind. ApplyKmCorrections changes the current route's ek and kk totals in
 * place, so every later reading of those totals sees the reduced figures.
 */
#include "engine/fare_kind.h"

#include <algorithm>
#include <utility>

#include "data/connection_tables.h"
#include "data/context.h"
#include "data/line_extras.h"
#include "engine/analyse.h"
#include "engine/records.h"

namespace tavo {

namespace {

FareKindRules& Rules() {
  return Data().parts.Get<FareKindRules>();
}

// How a line's class bears on the kind.
enum class KindClass { kTrunk, kLocal, kIslandLocal, kNeutral };

// Third-sector and BRT lines leave every flag as it is. A local line is island-local only when its
// company is ＪＲ四国 or ＪＲ九州, and every other class counts as trunk.
KindClass ClassForKind(LineCode line) {
  switch (ClassOfLine(line)) {
    case kLineClassThirdSector:
    case kLineClassBrt:
      return KindClass::kNeutral;
    case kLineClassLocal: {
      const int company = CompanyOfLine(line);
      return company == kCompanyShikoku || company == kCompanyKyushu ? KindClass::kIslandLocal
                                                                      : KindClass::kLocal;
    }
    default:
      return KindClass::kTrunk;
  }
}

std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace

const FareKindRules& ResolvedFareKindRules() { return Rules(); }
void SetFareKindRules(FareKindRules rules) { Rules() = std::move(rules); }
void ResetFareKindRules() { Rules() = {}; }

// Clears inY when the stretch leaves the yamanote area. Inside the osakaTrain area it sets inOsaka
// and keeps inE; otherwise it clears inE when the stretch leaves the tokyoTrain area. inY and inE
// are only ever cleared here, and inOsaka is only ever set.
void EndSegmentArea(LineCode line, KmTenths posA, KmTenths posB, bool& inOsaka, bool& inY, bool& inE) {
  const FareKindRules& r = Rules();
  if (!r.yamanote.Covers(line, posA, posB)) inY = false;
  if (r.osakaTrain.Covers(line, posA, posB))
    inOsaka = true;
  else if (!r.tokyoTrain.Covers(line, posA, posB))
    inE = false;
}

int FareTableKind() {
  const RouteRecord& route = CurrentRoute();
  const int nov = std::clamp<int>(route.nov, 0, kMaxRouteRows);

  // 1. BRT only: no JR fare table. Every row runs on the BRT from end to
  // end, on a BRT line or on the BRT stretches of a railway line.
  if (nov >= 1) {
    bool allBrt = true;
    for (int k = 1; k <= nov && allBrt; ++k) allBrt = RowBrtPart(route, k).whole;
    if (allBrt) return -1;
  }

  // 2., 3. The end stretches.
  bool allLocal = true, inE = true, inY = true, allK = true, inOsaka = false;
  auto stretch = [&](LineCode line, KmTenths a, std::optional<KmTenths> b) {
    if (b)
      EndSegmentArea(line, a, *b, inOsaka, inY, inE);
    else
      inY = inE = false;  // a junction the table does not hold lies in no area
  };
  if (nov == 1) {
    stretch(route.v[1].line, route.ssn, route.dsn);
  } else if (nov > 1) {
    stretch(route.v[1].line, route.ssn, ConnectingStationPosition(route.v[1].line, route.v[1].station));
    stretch(route.v[At(nov)].line, route.dsn,
            ConnectingStationPosition(route.v[At(nov)].line, route.v[At(nov - 1)].station));
  }

  // 4. Line classes, and the middle rows while the route may still lie in
  // an electric-train section.
  for (int k = 1; k <= nov; ++k) {
    const LineCode line = route.v[At(k)].line;
    switch (ClassForKind(line)) {
      case KindClass::kTrunk:
        allK = allLocal = false;
        break;
      case KindClass::kLocal:
        inE = inY = allK = false;
        break;
      case KindClass::kIslandLocal:
        inE = inY = allLocal = false;
        break;
      case KindClass::kNeutral:
        break;
    }
    // Middle rows are tested only while inE still holds, because no later row can set it again.
    if (k > 1 && k < nov && inE) {
      const auto a = ConnectingStationPosition(line, route.v[At(k - 1)].station);
      const auto b = ConnectingStationPosition(line, route.v[At(k)].station);
      if (a && b)
        EndSegmentArea(line, *a, *b, inOsaka, inY, inE);
      else
        inY = inE = false;
    }
  }

  // 5. The kind.
  int kind = 3;
  // Later steps win, so inY gives 1 even where inE or allLocal also hold. Example: rows all on
  // ＪＲ九州 local lines clear inE, inY and allLocal but keep allK, giving 3+100 = 103, or 1103 when
  // all of ek[0] is ＪＲ九州's.
  if (allLocal) kind = 4;
  if (inE) kind = 2;
  if (inY) kind = 1;
  if (allK) kind += 100;
  if (inE && inOsaka) kind += 200;

  // 6. Short routes partly on local lines use the local-line table.
  const std::int32_t ttlek = route.ek[0];
  const std::int32_t ttlkk = route.kk[0];
  // This drops any +100 or +200. Because it needs zero ＪＲ四国 and ＪＲ九州 distance, step 7 cannot add
  // to it, so the kind is then exactly 4.
  if (ttlek <= 100 && route.ek[kCompanyShikoku] == 0 && route.ek[kCompanyKyushu] == 0 && ttlek < ttlkk) kind = 4;

  // 7. Wholly on ＪＲ四国 or wholly on ＪＲ九州.
  if ((route.ek[kCompanyShikoku] > 0 && ttlek == route.ek[kCompanyShikoku]) ||
      (route.ek[kCompanyKyushu] > 0 && ttlek == route.ek[kCompanyKyushu]))
    kind += 1000;
  return kind;
}

void ApplyKmCorrections() {
  RouteRecord& route = CurrentRoute();
  const int nols = std::clamp<int>(route.nols, 0, kMaxSections);
  auto sec = [&](int i) -> const SegmentEntry& { return route.ls[At(i)]; };
  auto isBack = [](const TurnBackRule& r, LineCode line) {
    return std::find(r.backLines.begin(), r.backLines.end(), line) != r.backLines.end();
  };
  for (const TurnBackRule& r : Rules().turnBacks) {
    // The first Shinkansen section between the two stations, and nowhere else.
    int i = 0;
    for (int k = 1; k <= nols && i == 0; ++k) {
      const SegmentEntry& s = sec(k);
      if (s.line == r.shinkansen && ((s.from == r.far && s.to == r.turn) || (s.from == r.turn && s.to == r.far)))
        i = k;
    }
    if (i == 0) continue;
    const bool forward = i + 2 <= nols && sec(i).to == r.turn && isBack(r, sec(i + 1).line) &&
                         sec(i + 1).to == r.backTo && sec(i + 2).line == r.onward;
    const bool backward = i - 2 >= 1 && sec(i).from == r.turn && isBack(r, sec(i - 1).line) &&
                          sec(i - 1).from == r.backTo && sec(i - 2).line == r.onward;
    // Forward needs the Shinkansen section to end at the turn station, then a back-line section to
    // backTo, then a section on the onward line; backward is the mirror image. When both forms
    // match, each one subtracts.
    for (int form = 0; form < 2; ++form) {
      if (!(form == 0 ? forward : backward)) continue;
      const LineCode back = form == 0 ? sec(i + 1).line : sec(i - 1).line;
      const auto d = TryConnectionDistance(back, r.turn, r.backTo);
      if (!d) continue;
      const KmTenths op = d->operating;
      // A zero converted distance falls back to the operating one. Example: op 30 with converted 0
      // takes 60 from ek[0] and kk[0] and 30 from the back line's company entries. A company code
      // outside 1..kCompanyCount-1 changes only the totals.
      const KmTenths conv = d->converted == 0 ? op : d->converted;
      route.ek[0] -= 2 * op;
      route.kk[0] -= 2 * conv;
      const int company = CompanyOfLine(back);
      if (company > 0 && company < kCompanyCount) {
        route.ek[At(company)] -= op;
        route.kk[At(company)] -= conv;
      }
    }
  }
}

}  // namespace tavo

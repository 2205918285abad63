#include "memory/memory_calc.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "data/context.h"
#include "engine/assembly.h"
#include "engine/fare_lines.h"
#include "engine/route_sections.h"
#include "engine/rule_names.h"
#include "engine/separate_sections.h"
#include "entry/report.h"
#include "fare/fare_kind_util.h"
#include "fare/jr_fare.h"
#include "fare/tariff.h"

namespace tavo {

namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Kilometres of a chain up to which a journey over trunk and local lines is
// priced by the local-line table on its operating kilometres (10.0 km).
constexpr std::int64_t kLocalTableUpToKm = 100;
// Over 100 km a student fare is offered, over 600 km the round trip is
// discounted (operating kilometres of JR and BRT, in tenths).
constexpr std::int64_t kStudentOverKm = 1000;
constexpr std::int64_t kDiscountOverKm = 6000;

// ---- kinds -------------------------------------------------------------------------

struct KindName {
  std::int32_t kind;
  std::string_view name;
};
constexpr std::array<KindName, 8> kKindNames = {{
    {1, "山手線"},
    {2, "電車特定区間（東京）"},
    {3, "幹線"},
    {4, "地方交通線"},
    {103, "四国・九州の地方交通線完結"},
    {201, "大阪環状線"},
    {202, "電車特定区間（大阪）"},
    {-1, "対キロ表によらない"},
}};

// The kind of two journeys priced together, by the smaller (lo) and the
// larger (hi) of their kinds. kAnyKind matches every hi; kKindOfHi gives hi.
constexpr std::int32_t kAnyKind = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kKindOfHi = std::numeric_limits<std::int32_t>::max();
struct KindPairRule {
  std::int32_t lo;
  std::int32_t hi;
  std::int32_t kind;
};
constexpr std::array<KindPairRule, 23> kKindPairRules = {{
    // Yamanote zone / Osaka Loop zone with another journey.
    {1, 1, 1}, {1, 201, 1}, {1, 2, 2}, {1, 202, 2}, {1, 3, 3}, {1, 4, 3}, {1, 103, 3},
    // Electric-train section.
    {2, 2, 2}, {2, 201, 2}, {2, 202, 2}, {2, 3, 3}, {2, 4, 3}, {2, 103, 3},
    // Trunk lines take every other table in.
    {3, kAnyKind, 3},
    // Local lines: alone they stay local, with anything else trunk.
    {4, 4, 4}, {4, 103, 3}, {4, 201, 3}, {4, 202, 3},
    // Shikoku and Kyushu local lines.
    {103, 103, 103}, {103, 201, 3}, {103, 202, 3},
    // The Osaka tables and a chain still empty give way to the other kind.
    {201, kAnyKind, kKindOfHi}, {202, kAnyKind, kKindOfHi},
}};

// The rows of a route rebuilt from its sections with every separate
// Shinkansen section read as its conventional legs; `converted` is set
// when a section was replaced. Rows 1..n of the returned vector (index 0
// unused); empty when the rows cannot be rebuilt.
std::vector<RouteRow> RowsOnConventionalLines(const RouteRecord& r, bool& converted) {
  std::vector<SegmentEntry> sections(1);
  const int nols = std::clamp<int>(r.nols, 0, kMaxSections);
  for (int k = 1; k <= nols; ++k) {
    const SegmentEntry& s = r.ls[At(k)];
    const SeparateSection* rule = SeparateSectionOf(s);
    if (rule == nullptr) {
      sections.push_back(s);
      continue;
    }
    converted = true;
    if (s.from == rule->a) {
      sections.insert(sections.end(), rule->legs.begin(), rule->legs.end());
    } else {
      for (auto leg = rule->legs.rbegin(); leg != rule->legs.rend(); ++leg)
        sections.push_back({leg->line, leg->to, leg->from});
    }
  }
  std::vector<RouteRow> rows(sections.size() + 1);
  std::int16_t count = 0;
  const int n = static_cast<int>(sections.size()) - 1;
  if (n < 1 || !RowsFromSections(sections, n, rows, count)) return {};
  rows.resize(At(count) + 1);
  return rows;
}

// Journey A and journey B read backwards run over the same lines, left at
// the same connecting stations.
bool SameRouteBackwards(const std::vector<RouteRow>& a, const std::vector<RouteRow>& b) {
  if (a.size() != b.size() || a.size() < 2) return false;
  const std::size_t n = a.size() - 1;
  for (std::size_t k = 1; k <= n; ++k) {
    if (a[k].line != b[n + 1 - k].line) return false;
    if (k < n && a[k].station != b[n - k].station) return false;
  }
  return true;
}

// ---- report lines ------------------------------------------------------------------

void AddJourneyHeading(std::vector<std::string>& lines, int count, const RouteRecord& r) {
  lines.push_back("【区間" + std::to_string(count) + "】");
  lines.push_back(r.ssk + "→" + r.dsk);
  lines.push_back("経由: " + RouteText(r, ","));
}

void AddCompanyLines(std::vector<std::string>& lines, const RouteRecord& r) {
  for (int c = 0; c < kCompanyCount; ++c)
    if (r.ek[At(c)] > 0) lines.push_back(CompanyKmLine(r, c));
}

bool FitsKm(const std::array<std::int64_t, kCompanyCount>& km) {
  return std::all_of(km.begin(), km.end(), [](std::int64_t v) { return v >= 0 && v <= kInt32Max; });
}

MemorySlot const& SlotRecord(int slot) { return MemorySlots()[At(slot)]; }

}  // namespace

std::string ChainKindName(std::int32_t kind) {
  for (const KindName& k : kKindNames)
    if (k.kind == kind) return std::string(k.name);
  return std::to_string(kind);
}

std::int32_t ChainKindStep(std::int32_t chainKind, std::int32_t slotKind) {
  const std::int32_t lo = std::min(chainKind, slotKind);
  const std::int32_t hi = std::max(chainKind, slotKind);
  if (lo == -1) return hi;
  for (const KindPairRule& r : kKindPairRules) {
    if (r.lo != lo || (r.hi != kAnyKind && r.hi != hi)) continue;
    return r.kind == kKindOfHi ? hi : r.kind;
  }
  return 0;
}

bool ChainAdd(Chain& c, const RouteRecord& a, const datamixhoi& r) {
  if (r.brtFareCount < 0 || r.brtFareCount > kMaxBrtFares - c.result.brtFareCount) return false;

  // A chain keeps the single-company part while every journey in it has
  // it (the first journey brings its own).
  bool single = (c.journeys == 0 || c.kind > kFareKindSingleCompany) && r.fareKind > kFareKindSingleCompany;
  std::int32_t k = ChainKindStep(c.kind % kFareKindSingleCompany, r.fareKind % kFareKindSingleCompany);

  for (int i = 0; i < kCompanyCount; ++i) {
    c.ek[At(i)] += a.ek[At(i)];
    c.kk[At(i)] += a.kk[At(i)];
  }
  // Other-company amounts stay within int32 in any real chain; they are
  // summed in 64 bits and saturated so that no sum can overflow.
  const auto add32 = [](std::int32_t& to, std::int64_t v) {
    to = static_cast<std::int32_t>(std::clamp<std::int64_t>(to + v, std::numeric_limits<std::int32_t>::min(), kInt32Max));
  };
  add32(c.result.otherCompanyFare, r.otherCompanyFare);
  add32(c.result.otherCompanyExtra, r.otherCompanyExtra);
  add32(c.result.companySectionCount, r.companySectionCount);
  for (int i = 1; i <= r.brtFareCount; ++i) c.result.brtFares[At(c.result.brtFareCount + i)] = r.brtFares[At(i)];
  c.result.brtFareCount += r.brtFareCount;

  // Shikoku and Kyushu together are no single company.
  if (c.ek[kCompanyShikoku] > 0 && c.ek[kCompanyKyushu] > 0) single = false;
  if (c.ek[0] <= kLocalTableUpToKm && c.ek[kCompanyShikoku] == 0 && c.ek[kCompanyKyushu] == 0 && c.ek[0] < c.kk[0])
    k = kFareBaseLocal;
  if (single) k += kFareKindSingleCompany;
  c.kind = k;
  for (int i = 1; i <= 4; ++i) c.additions += r.additions[At(i)];
  if (const int own = ActiveTariff().ownCompany; own > 0 && own < kCompanyCount) {
    const CompanyShare share = ShareOfCompany(a, own);
    c.ownOperating += share.operating;
    c.ownFare += share.fare;
  }
  ++c.journeys;
  return true;
}

ChainOutcome ChainSlots(const std::vector<int>& slots) {
  ChainOutcome out;
  Chain& c = out.chain;
  for (int s : slots) {
    if (!SlotHoldsResult(s)) continue;
    const MemorySlot& m = SlotRecord(s);
    if (!ChainAdd(c, m.route, m.result)) {
      out.status = ChainOutcome::Status::kTooManyBrt;
      out.lines.clear();
      out.errorText = "BRT線の区間数が通算可能な最大値" + std::to_string(kMaxBrtFares) + "を超えました。";
      return out;
    }
    AddJourneyHeading(out.lines, c.journeys, m.route);
    AddCompanyLines(out.lines, m.route);
    out.lines.emplace_back();
  }
  if (c.journeys == 0) return out;

  out.lines.emplace_back("【通算結果】");
  const bool single = c.kind > kFareKindSingleCompany;
  out.lines.push_back("適用した運賃：" + ChainKindName(single ? c.kind % kFareKindSingleCompany : c.kind));
  if (single) out.lines.emplace_back(kChainSingleCompanyLine);

  out.status = ChainOutcome::Status::kNoFare;
  if (!FitsKm(c.ek) || !FitsKm(c.kk)) {
    out.lines.emplace_back(kChainNoFareLine);
    return out;
  }
  RouteRecord total;
  for (int i = 0; i < kCompanyCount; ++i) {
    total.ek[At(i)] = static_cast<KmTenths>(c.ek[At(i)]);
    total.kk[At(i)] = static_cast<KmTenths>(c.kk[At(i)]);
  }
  AddCompanyLines(out.lines, total);

  const bool fareKm = c.kind % 100 == kFareBaseTrunk;
  const auto& km = fareKm ? total.kk : total.ek;
  const auto whole = [](KmTenths t) { return static_cast<double>(RoundUpKm(t)); };
  out.fare = JRFare(c.kind, whole(km[0]), whole(km[kCompanyHokkaido]), whole(total.kk[kCompanyShikoku]),
                    whole(total.kk[kCompanyKyushu]), whole(total.ek[kCompanyShikoku]),
                    whole(total.ek[kCompanyKyushu]));
  const std::int64_t studentKm = c.ek[0] + c.ek[kCompanyBrt];
  datamixhoi& d = c.result;
  d.fareKind = c.kind;
  // Under a tariff with a company's own tables the chain is priced by them
  // as one journey (FitsKm above keeps the shares in range).
  if (std::int32_t own = 0;
      out.fare >= 0 && OwnTariffFareOfShare({static_cast<KmTenths>(c.ownOperating), static_cast<KmTenths>(c.ownFare)},
                                            total.ek[0], d, RoundUpKm(km[0]), out.fare, own))
    out.fare = own;
  const std::int64_t jr = static_cast<std::int64_t>(out.fare) + c.additions;
  if (out.fare < 0 || jr > kInt32Max) {
    out.fare = kNoFare;
    out.lines.emplace_back(kChainNoFareLine);
    return out;
  }
  d.jrFare = static_cast<std::int32_t>(jr);
  // No round-trip ticket under a tariff without them.
  d.ruleFlags[4] = ActiveTariff().roundTrip ? 1 : 0;
  d.ruleFlags[5] = d.ruleFlags[4] && studentKm > kDiscountOverKm ? 1 : 0;
  d.ruleFlags[6] = studentKm > kStudentOverKm ? 1 : 0;
  if (!BuildFareLines(d)) {
    out.lines.emplace_back(kChainNoFareLine);
    return out;
  }
  out.status = ChainOutcome::Status::kPriced;
  out.lines.emplace_back();
  for (int i = 1; i <= 4; ++i)
    if (d.fareLineFlags[At(i)]) out.lines.push_back(d.fareLines[At(i)]);
  return out;
}

CombineOutcome CombineSlots(const std::vector<int>& slots) {
  CombineOutcome out;
  std::vector<int> used;
  for (int s : slots)
    if (SlotHoldsResult(s)) used.push_back(s);

  // There and back over the same lines, one way by a Shinkansen section
  // that runs apart from the conventional line.
  if (used.size() == 2) {
    const RouteRecord& a = SlotRecord(std::min(used[0], used[1])).route;
    const RouteRecord& b = SlotRecord(std::max(used[0], used[1])).route;
    if (a.ssk == b.dsk && a.dsk == b.ssk) {
      bool converted = false;
      const std::vector<RouteRow> rowsA = RowsOnConventionalLines(a, converted);
      const std::vector<RouteRow> rowsB = RowsOnConventionalLines(b, converted);
      out.separateLineRoundTrip = converted && SameRouteBackwards(rowsA, rowsB);
    }
  }

  for (auto& row : out.available) row.fill(true);
  out.allIc = true;
  for (int s : used) {
    const MemorySlot& m = SlotRecord(s);
    const datamixhoi& r = m.result;
    ++out.journeys;
    if (r.fareLineFlags[3])
      out.anyIc = true;
    else
      out.allIc = false;
    for (std::size_t i = 1; i <= 4; ++i) {
      for (std::size_t j = 1; j <= 3; ++j) {
        if (r.fareTable[i][j] < 1)
          out.available[i][j] = false;
        else
          out.sums[i][j] += r.fareTable[i][j];
      }
    }
    AddJourneyHeading(out.lines, out.journeys, m.route);
    out.lines.emplace_back();
    for (std::size_t i = 1; i <= 4; ++i)
      if (r.fareLineFlags[i] && out.available[i][1]) out.lines.push_back(r.fareLines[i]);
    out.lines.emplace_back();
  }
  if (out.journeys == 0) return out;

  const auto& av = out.available;
  const auto& sum = out.sums;
  const auto student = [&](std::size_t i, std::int64_t v) -> std::optional<std::int64_t> {
    if (!av[i][3]) return std::nullopt;
    return v;
  };
  out.lines.emplace_back("【合算結果】");
  if (av[1][1] && av[1][2]) out.lines.push_back(FareLine(kOneWayHeading, sum[1][1], sum[1][2], student(1, sum[1][3])));
  if (av[2][1] && av[2][2])
    out.lines.push_back(FareLine(kRoundTripHeading, sum[2][1], sum[2][2], student(2, sum[2][3])));
  if (av[3][1] && av[3][2] && out.allIc) out.lines.push_back(FareLine(kIcHeading, sum[3][1], sum[3][2]));
  if (av[4][1] && av[4][2] && out.anyIc) out.lines.push_back(FareLine(kCheaperHeading, sum[4][1], sum[4][2]));
  if (out.separateLineRoundTrip && av[2][1] && av[2][2])
    out.lines.push_back(
        FareLine(kSeparateLineRoundTripHeading, sum[2][1] / 2, sum[2][2] / 2, student(2, sum[2][3] / 2)));
  return out;
}

std::string ReportText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += '\n';
  }
  return text;
}

}  // namespace tavo

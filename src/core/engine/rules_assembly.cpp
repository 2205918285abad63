// The fare-assembly tables, by line and station name.
#include "engine/rules_assembly.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "data/connection_tables.h"
#include "data/context.h"
#include "data/line_extras.h"
#include "data/tariff_file.h"
#include "fare/fare_tables.h"
#include "fare/tariff.h"

namespace tavo {

namespace {

// Fares of third-sector sections sold through with JR (10-yen units).
constexpr auto kThirdSector = std::to_array<ThirdSectorFareRule>({
    {"伊勢鉄道伊勢線", "", "", 52, 0, 0, false},
    {"土佐くろしお鉄道中村線", "", "", 21, 0, +1, false},
    {"智頭急行智頭線", "佐用", "智頭", 95, 0, +1, false},
    {"智頭急行智頭線", "上郡", "智頭", 132, 0, 0, false},
    {"智頭急行智頭線", "上郡", "佐用", 50, 0, 0, false},
    {"ほくほく線", "六日町", "十日町", 34, 0, 0, false},
    {"ほくほく線", "六日町", "犀潟", 109, 0, +1, false},
    {"ほくほく線", "十日町", "犀潟", 89, 0, +1, false},
    {"京都丹後鉄道宮津線", "西舞鶴", "豊岡", 150, 0, 0, false},
    {"青い森鉄道線", "青森", "野辺地", 105, 0, +1, false},
    {"青い森鉄道線", "青森", "八戸", 232, 0, 0, false},
    {"青い森鉄道線", "野辺地", "八戸", 136, 0, 0, false},
    {"青い森鉄道線", "目時", "青森", 317, 63, +1, false},
    {"青い森鉄道線", "目時", "野辺地", 183, 0, +1, false},
    {"青い森鉄道線", "目時", "八戸", 69, 0, +1, false},
    {"いわて銀河鉄道線", "盛岡", "好摩", 69, 0, +1, false},
    {"いわて銀河鉄道線", "盛岡", "目時", 242, 0, 0, false},
    {"いわて銀河鉄道線", "好摩", "目時", 173, 0, +1, false},
    {"妙高はねうまライン", "直江津", "上越妙高", 34, 0, 0, false},
    {"日本海ひすいライン", "直江津", "糸魚川", 90, 0, 0, false},
    {"あいの風とやま鉄道線", "高岡", "富山", 37, 0, +1, false},
    {"あいの風とやま鉄道線", "富山", "倶利伽羅", 87, 0, +1, false},
    {"あいの風とやま鉄道線", "高岡", "倶利伽羅", 47, 0, +1, false},
    {"IRいしかわ鉄道線", "倶利伽羅", "津幡", 23, 0, -1, false},
    {"IRいしかわ鉄道線", "倶利伽羅", "金沢", 37, 0, -1, false},
    {"IRいしかわ鉄道線", "津幡", "金沢", 27, 0, -1, true},
    {"ハピラインふくい線", "越前花堂", "福井", 17, 0, +1, false},
});

// 京都丹後鉄道: through fares over 宮津線 and 宮福線 via 宮津.
constexpr auto kThirdSectorThrough = std::to_array<ThirdSectorThroughRule>({
    {"京都丹後鉄道宮津線", "京都丹後鉄道宮福線", "豊岡", "福知山", 150},
    {"京都丹後鉄道宮津線", "京都丹後鉄道宮福線", "西舞鶴", "福知山", 120},
});

// 北陸線 (大聖寺–金沢) ↔ IRいしかわ鉄道 (金沢–津幡) ↔ 七尾線: 30 yen off the
// IR fare. The 北陸線 stretch passed to IRいしかわ鉄道 in March 2024, so in
// a data set of that date the rule finds no stretch and never applies.
constexpr auto kThirdSectorReductions = std::to_array<ThirdSectorReductionRule>({
    {"北陸線", "大聖寺", "金沢", "七尾線", 3},
});

// 加算運賃 of airport lines and of the 瀬戸大橋 (10-yen units).
constexpr auto kAdditions = std::to_array<FixedAdditionRule>({
    {1, {"関西空港線", "日根野", "関西空港"}, 22},
    {1, {"関西空港線", "りんくうタウン", "関西空港"}, 17},
    {1, {"関西空港線", "日根野", "りんくうタウン"}, 16},
    {2, {"千歳線(南千歳-新千歳空港)", "南千歳", "新千歳空港"}, 2},
    {3, {"宮崎空港線", "田吉", "宮崎空港"}, 13},
    {4, {"本四備讃線", "児島", "宇多津"}, 11},
});


// The railway sections around the 気仙沼線 and 大船渡線 BRT in which a
// journey joining BRT and railway gets the through discount.
constexpr auto kBrtEndSections = std::to_array<SpanName>({
    {"大船渡線", "一ノ関", "気仙沼"},
    {"気仙沼線", "前谷地", "柳津"},
    {"石巻線", "", ""},
    {"東北線(岩切-利府)", "", ""},
    {"東北線", "仙台", "有壁"},
    {"東北新幹線", "仙台", "くりこま高原"},
    {"仙石線", "あおば通", "陸前原ノ町"},
    {"仙石線", "福田町", "石巻"},
    {"陸羽東線", "小牛田", "鳴子御殿湯"},
    {"仙山線", "仙台", "東照宮"},
});

constexpr auto kBrtMiddleSections = std::to_array<SpanName>({
    {"大船渡線", "一ノ関", "気仙沼"},
    {"気仙沼線", "前谷地", "柳津"},
    {"石巻線", "", ""},
    {"東北線(岩切-利府)", "", ""},
    {"東北線", "仙台", "小牛田"},
    {"仙石線", "あおば通", "仙台"},
    {"仙石線", "高城町", "石巻"},
    {"陸羽東線", "小牛田", "古川"},
});

AssemblyRules& Rules() {
  return Data().parts.Get<AssemblyRules>();
}

DayNumber BuiltInFirstDay();
void KeepPricingDay();

// Counts the changes of the data set's tariffs and of the rules of this
// file, so that a context's tariff in force is taken again after one.
std::atomic<int>& Generation() {
  static std::atomic<int> generation{1};
  return generation;
}

}  // namespace

std::span<const ThirdSectorFareRule> ThirdSectorFareTable() { return kThirdSector; }
std::span<const ThirdSectorThroughRule> ThirdSectorThroughTable() { return kThirdSectorThrough; }
std::span<const ThirdSectorReductionRule> ThirdSectorReductionTable() {
  return kThirdSectorReductions;
}
std::span<const FixedAdditionRule> FixedAdditionTable() { return kAdditions; }
const IcAreaInfo* IcAreaByNumber(int area) {
  for (const IcAreaInfo& a : Rules().icAreas) {
    if (a.area == area) return &a;
  }
  return nullptr;
}
std::span<const SpanName> BrtEndSectionTable() { return kBrtEndSections; }
std::span<const SpanName> BrtMiddleSectionTable() { return kBrtMiddleSections; }

const AssemblyRules& ResolvedAssemblyRules() { return Rules(); }

namespace {

void IndexIcStretches(AssemblyRules& rules) {
  rules.icStretchesOfLine.assign(kLineTableSize, {});
  for (std::size_t i = 0; i < rules.icStretches.size(); ++i) {
    const LineCode line = rules.icStretches[i].stretch.line;
    if (line >= 1 && line < kLineTableSize)
      rules.icStretchesOfLine[static_cast<std::size_t>(line)].push_back(static_cast<std::uint32_t>(i));
  }
}

}  // namespace

std::vector<std::string> ResolveAssemblyRules() {
  RuleNameResolver names("第三セクター運賃");
  AssemblyRules rules;
  for (const ThirdSectorFareRule& t : kThirdSector) {
    ResolvedThirdSectorFare r;
    r.line = names.Line(t.line);
    bool ok = r.line != 0;
    if (ok && (!t.a.empty() || !t.b.empty())) {
      r.a = names.Station(t.line, t.a);
      r.b = names.Station(t.line, t.b);
      ok = r.a != 0 && r.b != 0;
    }
    r.fare = t.fare;
    r.extra = t.extra;
    r.sections = t.sections;
    r.reducible = t.reducible;
    if (ok) rules.thirdSector.push_back(r);
  }
  for (const ThirdSectorThroughRule& t : kThirdSectorThrough) {
    ResolvedThirdSectorThrough r;
    r.line1 = names.Line(t.line1);
    r.line2 = names.Line(t.line2);
    if (r.line1 == 0 || r.line2 == 0) continue;
    // Each outer station lies on one of the two lines.
    auto station = [&](std::string_view name) {
      ConnectingStationCode cs = ConnectingStationByName(r.line1, name);
      if (cs == 0) cs = ConnectingStationByName(r.line2, name);
      if (cs == 0) names.Fail("路線「" + std::string(t.line1) + "」「" + std::string(t.line2) + "」に接続駅「" +
                              std::string(name) + "」がありません。");
      return cs;
    };
    r.a = station(t.a);
    r.b = station(t.b);
    r.fare = t.fare;
    if (r.a && r.b) rules.thirdSectorThrough.push_back(r);
  }
  {
    // The stretch may be missing from a data set after the 2024 transfer:
    // not a data error.
    RuleNameResolver optional;
    for (const ThirdSectorReductionRule& t : kThirdSectorReductions) {
      ResolvedThirdSectorReduction r;
      const std::optional<LineSpan> s = ResolveSpan(optional, {t.endLine, t.endFrom, t.endTo});
      r.otherEndLine = optional.Line(t.otherEndLine);
      r.reduction = t.reduction;
      if (s && r.otherEndLine) {
        r.endStretch = *s;
        rules.thirdSectorReductions.push_back(r);
      }
    }
  }
  names.SetTable("加算運賃");
  for (const FixedAdditionRule& a : kAdditions) {
    if (std::optional<LineSpan> s = ResolveSpan(names, a.stretch)) rules.additions.push_back({a.slot, *s, a.amount});
  }
  // The barrier-free fee areas come with the data set, one area per
  // company.
  for (const BarrierFreeStretch& f : BarrierFreeStretches()) {
    auto area = std::find_if(rules.barrierFree.begin(), rules.barrierFree.end(),
                             [&](const BarrierFreeArea& a) { return a.company == f.company; });
    if (area == rules.barrierFree.end()) {
      rules.barrierFree.push_back({f.company, f.adult, {}, {}});
      area = rules.barrierFree.end() - 1;
    }
    area->adult = std::max(area->adult, f.adult);
    area->stretches.push_back(LineSpan{f.line, false, f.from, f.to});
    area->days.push_back(f.days);
  }
  // The IC-card fare areas come with the data set, already in positions.
  // A single station that is a connecting station decides its area for
  // every line through it (一ノ関 on 大船渡線, 会津若松 on 只見線, ...).
  for (const IcAreaRecord& a : IcAreaRecords()) rules.icAreas.push_back({a.area, a.name, a.standalone});
  for (const IcAreaStretch& i : IcAreaStretches()) {
    rules.icStretches.push_back({LineSpan{i.line, false, i.from, i.to}, i.area});
    if (i.from != i.to) continue;
    if (const std::optional<StationBracket> b = StationBrackets(i.line, i.from); b && b->low == b->high)
      rules.icStations.push_back({b->low, i.area});
  }
  names.SetTable("BRT乗継割引区間");
  for (const SpanName& n : kBrtEndSections) {
    if (std::optional<LineSpan> s = ResolveSpan(names, n)) rules.brtEndSections.push_back(*s);
  }
  for (const SpanName& n : kBrtMiddleSections) {
    if (std::optional<LineSpan> s = ResolveSpan(names, n)) rules.brtMiddleSections.push_back(*s);
  }
  IndexIcStretches(rules);
  Rules() = std::move(rules);
  KeepPricingDay();
  return names.TakeMissing();
}

void SetAssemblyRules(AssemblyRules rules) {
  IndexIcStretches(rules);
  Rules() = std::move(rules);
  KeepPricingDay();
}
void ResetAssemblyRules() {
  Rules() = AssemblyRules{};
  KeepPricingDay();
}

namespace {

DayNumber BuiltInFirstDay() { return ParseIsoDay(fare_tables::kTariffEra.firstDay).value_or(0); }

// The tariff and fees of the day priced, after the data set or the rules
// changed; a day before the set's earliest tariff becomes that tariff's
// first day.
void KeepPricingDay() {
  ++Generation();
  if (!SetPricingDay(PricingDay())) SetPricingDay(EarliestPricingDay());
}

}  // namespace

DayNumber PricingDay() {
  if (const DayNumber day = ActiveTariff().day) return day;
  return BuiltInFirstDay();
}

DayNumber EarliestPricingDay() {
  const std::span<const TariffRecord> tariffs = LoadedTariffs();
  return tariffs.empty() ? BuiltInFirstDay() : tariffs.front().firstDay;
}

bool SetPricingDay(DayNumber day) {
  const int generation = Generation().load();
  if (ActiveTariff().day == day && ActiveTariff().generation == generation) return true;
  TariffInForce tariff;
  tariff.day = day;
  tariff.generation = generation;
  const std::span<const TariffRecord> tariffs = LoadedTariffs();
  if (day < EarliestPricingDay()) return false;
  if (tariffs.empty()) {
    // The built-in tables alone.
    const auto& era = fare_tables::kTariffEra;
    tariff.name = std::string(era.name);
    tariff.firstDay = BuiltInFirstDay();
    tariff.lastDay = ParseIsoDay(era.lastDay).value_or(0);
    tariff.confidence = "published";
  } else {
    std::size_t i = 0;
    while (i + 1 < tariffs.size() && tariffs[i + 1].firstDay <= day) ++i;
    const TariffRecord& t = tariffs[i];
    tariff.name = t.name;
    tariff.firstDay = t.firstDay;
    tariff.lastDay = i + 1 < tariffs.size() ? PreviousDay(tariffs[i + 1].firstDay) : 0;
    tariff.confidence = t.confidence;
    tariff.roundTrip = t.roundTrip;
    RuleNameResolver optional;
    for (const SeparateStretch& s : t.separate) {
      if (const std::optional<LineSpan> span = ResolveSpan(optional, {s.line, s.from, s.to}))
        tariff.separate.push_back({span->line, span->lo, span->hi});
    }
    if (!t.BuiltIn()) {
      tariff.ownCompany = t.company;
      tariff.brtByOwnLocal = t.brtByOwnLocal;
      tariff.bands = t.bands;
      tariff.pairs = t.pairs;
    }
  }
  // The electric-train and Yamanote-zone tables hold their company's fee
  // of the day.
  for (const BarrierFreeArea& area : Rules().barrierFree) {
    if (area.company <= 0 || area.company >= kCompanyCount) continue;
    for (std::size_t i = 0; i < area.stretches.size(); ++i) {
      if (!area.InForce(i, day)) continue;
      auto& fee = tariff.cityTableFee[static_cast<std::size_t>(area.company)];
      fee = std::max(fee, area.adult);
    }
  }
  SetActiveTariff(tariff);
  return true;
}

}  // namespace tavo

// The suburban-section tables, by line and station name.
#include "data/context.h"
#include "engine/rules_suburban.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tavo {

namespace {

// 大都市近郊区間. Section numbers follow the areas of the suburban network
// file: 1 東京, 2 大阪, 3 福岡, 4 新潟, 5 仙台.
constexpr auto kSections = std::to_array<SuburbanSectionInfo>({
    {1, "東京近郊区間", false, false, true},
    {2, "大阪近郊区間", true, false, false},
    {3, "福岡近郊区間", false, true, false},
    {4, "新潟近郊区間", false, false, true},
    {5, "仙台近郊区間", false, false, true},
});

// Paths that the network's shortest path hides but that may be cheaper
// because they stay inside the electric-train section (電車特定区間):
// 千葉–南船橋 by 西船橋 instead of by 蘇我, 橋本–大船 by 横浜線 and 横浜
// instead of by 相模線, 拝島–八王子 by 立川 instead of by 八高線.
constexpr auto kVariants = std::to_array<PathVariantRule>({
    {"千葉", "南船橋", true, 4, 2,
     {{{"総武線", "西船橋"}, {"京葉線(西船橋-南船橋)", "南船橋"}}}, 2},
    {"橋本", "大船", true, 4, 2,
     {{{"横浜線", "新横浜"}, {"横浜線", "東神奈川"}, {"東海道線", "横浜"}, {"東海道線", "大船"}}},
     4},
    {"拝島", "八王子", false, 8, 2, {{{"青梅線", "立川"}, {"中央線", "八王子"}}}, 2},
});

// 北新地: from or to 北新地 through 尼崎 onto 東海道線 or 福知山線, the
// fare is taken on 1.2 km less.
constexpr auto kReductions = std::to_array<DistanceReductionRule>({
    {"北新地", "尼崎", {"東海道線", "福知山線"}, 12},
});

// 博多南線 (博多–博多南) belongs to ＪＲ西日本 although the 福岡 section is
// priced as ＪＲ九州.
constexpr auto kForeignEnds = std::to_array<ForeignEndRule>({
    {"博多南線", "博多南", "博多"},
});

SuburbanRules& Rules() {
  return Data().parts.Get<SuburbanRules>();
}

}  // namespace

std::span<const SuburbanSectionInfo> SuburbanSectionTable() { return kSections; }

const SuburbanSectionInfo* SuburbanSectionByNumber(int number) {
  for (const SuburbanSectionInfo& s : kSections) {
    if (s.number == number) return &s;
  }
  return nullptr;
}

std::span<const PathVariantRule> PathVariantTable() { return kVariants; }
std::span<const DistanceReductionRule> DistanceReductionTable() { return kReductions; }
std::span<const ForeignEndRule> ForeignEndTable() { return kForeignEnds; }

const SuburbanRules& ResolvedSuburbanRules() { return Rules(); }

std::vector<std::string> ResolveSuburbanRules() {
  RuleNameResolver names("最短経路の別経路");
  SuburbanRules rules;
  for (const PathVariantRule& v : kVariants) {
    ResolvedPathVariant r;
    r.legs = std::clamp(v.legs, 0, static_cast<int>(v.via.size()));
    if (r.legs == 0) continue;
    r.a = names.Station(v.via[0].line, v.a);
    r.b = names.Station(v.via[static_cast<std::size_t>(r.legs - 1)].line, v.b);
    r.oneBetween = v.oneBetween;
    r.candidateOffset = v.candidateOffset;
    r.segmentClass = v.segmentClass;
    bool ok = r.a != 0 && r.b != 0;
    for (int i = 0; i < r.legs; ++i) {
      const auto k = static_cast<std::size_t>(i);
      r.lines[k] = names.Line(v.via[k].line);
      r.stations[k] = r.lines[k] ? names.Station(v.via[k].line, v.via[k].to) : 0;
      ok = ok && r.lines[k] != 0 && r.stations[k] != 0;
    }
    if (ok) rules.variants.push_back(r);
  }
  names.SetTable("北新地の営業キロ");
  for (const DistanceReductionRule& d : kReductions) {
    ResolvedDistanceReduction r;
    r.station = std::string(d.station);
    r.junction = names.Station(d.lines[0], d.junction);
    bool ok = r.junction != 0;
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
      r.lines[i] = names.Line(d.lines[i]);
      ok = ok && r.lines[i] != 0;
    }
    r.reduction = d.reduction;
    if (ok) rules.reductions.push_back(r);
  }
  names.SetTable("他社線の端区間");
  for (const ForeignEndRule& f : kForeignEnds) {
    const std::optional<LineSpan> s = ResolveSpan(names, {f.line, f.from, f.station});
    const ConnectingStationCode cs = names.Station(f.line, f.station);
    if (s && cs != 0) rules.foreignEnds.push_back({cs, s->hi - s->lo});
  }
  Rules() = std::move(rules);
  return names.TakeMissing();
}

void SetSuburbanRules(SuburbanRules rules) { Rules() = std::move(rules); }
void ResetSuburbanRules() { Rules() = SuburbanRules{}; }

}  // namespace tavo

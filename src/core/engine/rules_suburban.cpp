// The suburban-section tables, by line and station name.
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

// Membership of the points of the network, first matching entry wins.
constexpr auto kMembers = std::to_array<SectionMember>({
    // 大阪近郊区間
    {2, {"山陽線(兵庫-和田岬)", "", ""}},
    {2, {"湖西線", "", ""}},
    {2, {"草津線", "", ""}},
    {2, {"奈良線", "", ""}},
    {2, {"片町線", "", ""}},
    {2, {"大阪環状線", "", ""}},
    {2, {"おおさか東線", "", ""}},
    {2, {"桜井線", "", ""}},
    {2, {"和歌山線", "", ""}},
    {2, {"阪和線", "", ""}},
    {2, {"阪和線(鳳-東羽衣)", "", ""}},
    {2, {"関西空港線", "", ""}},
    {2, {"加古川線", "", ""}},
    {2, {"桜島線", "", ""}},
    {2, {"JR東西線", "", ""}},
    {2, {"東海道線", "米原", "神戸"}},
    {2, {"山陽線", "神戸", "相生"}},
    {2, {"関西線", "柘植", "JR難波"}},
    {2, {"北陸線", "米原", "近江塩津"}},
    {2, {"山陰線", "京都", "園部"}},
    {2, {"福知山線", "尼崎", "谷川"}},
    {2, {"赤穂線", "相生", "播州赤穂"}},
    // 東京近郊区間
    {1, {"信越線", "", ""}},
    {1, {"吾妻線", "", ""}},
    {1, {"両毛線", "", ""}},
    {1, {"水郡線(上菅谷-常陸太田)", "", ""}},
    {1, {"水戸線", "", ""}},
    {1, {"烏山線", "", ""}},
    {1, {"日光線", "", ""}},
    {1, {"高崎線", "", ""}},
    {1, {"総武線", "", ""}},
    {1, {"総武線(錦糸町-御茶ノ水)", "", ""}},
    {1, {"成田線", "", ""}},
    {1, {"成田線(我孫子-成田)", "", ""}},
    {1, {"成田線(成田-成田空港)", "", ""}},
    {1, {"鹿島線", "", ""}},
    {1, {"京葉線", "", ""}},
    {1, {"京葉線(市川塩浜-西船橋)", "", ""}},
    {1, {"京葉線(西船橋-南船橋)", "", ""}},
    {1, {"内房線", "", ""}},
    {1, {"外房線", "", ""}},
    {1, {"東金線", "", ""}},
    {1, {"久留里線", "", ""}},
    {1, {"武蔵野線", "", ""}},
    {1, {"東北線(日暮里-尾久-赤羽)", "", ""}},
    {1, {"赤羽線", "", ""}},
    {1, {"東北線(赤羽-武蔵浦和-大宮)", "", ""}},
    {1, {"山手線", "", ""}},
    {1, {"東海道線(品川-鶴見)", "", ""}},
    {1, {"東海道線(鶴見-羽沢横浜国大)", "", ""}},
    {1, {"南武線", "", ""}},
    {1, {"南武線(尻手-浜川崎)", "", ""}},
    {1, {"川越線", "", ""}},
    {1, {"八高線", "", ""}},
    {1, {"青梅線", "", ""}},
    {1, {"五日市線", "", ""}},
    {1, {"鶴見線", "", ""}},
    {1, {"鶴見線(浅野-海芝浦)", "", ""}},
    {1, {"鶴見線(武蔵白石-大川)", "", ""}},
    {1, {"横浜線", "", ""}},
    {1, {"横須賀線", "", ""}},
    {1, {"根岸線", "", ""}},
    {1, {"相模線", "", ""}},
    {1, {"伊東線", "", ""}},
    {1, {"中央線(岡谷-辰野-塩尻)", "", ""}},
    {1, {"中央線", "東京", "塩尻"}},
    {1, {"篠ノ井線", "塩尻", "松本"}},
    {1, {"東北線", "東京", "黒磯"}},
    {1, {"常磐線", "日暮里", "浪江"}},
    {1, {"上越線", "高崎", "水上"}},
    {1, {"水郡線", "水戸", "常陸大子"}},
    {1, {"東海道線", "東京", "熱海"}},
    {1, {"小海線", "小淵沢", "野辺山"}},
    {1, {"大糸線", "松本", "穂高"}},
    // 仙台近郊区間
    {5, {"石巻線", "", ""}},
    {5, {"仙石線", "", ""}},
    {5, {"東北線(岩切-利府)", "", ""}},
    {5, {"東北線(松島-高城町)", "", ""}},
    {5, {"陸羽東線", "", ""}},
    {5, {"左沢線", "", ""}},
    {5, {"仙山線", "", ""}},
    {5, {"東北線", "矢吹", "平泉"}},
    {5, {"奥羽線", "福島", "新庄"}},
    {5, {"常磐線", "小高", "岩沼"}},
    {5, {"磐越東線", "船引", "郡山"}},
    {5, {"磐越西線", "郡山", "喜多方"}},
    // 新潟近郊区間
    {4, {"白新線", "", ""}},
    {4, {"越後線", "", ""}},
    {4, {"弥彦線", "", ""}},
    {4, {"信越線(直江津-新潟)", "", ""}},
    {4, {"羽越線", "新津", "村上"}},
    {4, {"磐越西線", "五泉", "新津"}},
    {4, {"上越線", "小千谷", "宮内"}},
    // 福岡近郊区間
    {3, {"博多南線", "", ""}},
    {3, {"筑豊線", "", ""}},
    {3, {"香椎線", "", ""}},
    {3, {"篠栗線", "", ""}},
    {3, {"後藤寺線", "", ""}},
    {3, {"日田彦山線", "", ""}},
    {3, {"鹿児島線", "門司港", "鳥栖"}},
    {3, {"日豊線", "小倉", "行橋"}},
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
  static SuburbanRules rules;
  return rules;
}

}  // namespace

std::span<const SuburbanSectionInfo> SuburbanSectionTable() { return kSections; }

const SuburbanSectionInfo* SuburbanSectionByNumber(int number) {
  for (const SuburbanSectionInfo& s : kSections) {
    if (s.number == number) return &s;
  }
  return nullptr;
}

std::span<const SectionMember> SectionMembershipTable() { return kMembers; }
std::span<const PathVariantRule> PathVariantTable() { return kVariants; }
std::span<const DistanceReductionRule> DistanceReductionTable() { return kReductions; }
std::span<const ForeignEndRule> ForeignEndTable() { return kForeignEnds; }

const SuburbanRules& ResolvedSuburbanRules() { return Rules(); }

std::vector<std::string> ResolveSuburbanRules() {
  RuleNameResolver names("大都市近郊区間");
  SuburbanRules rules;
  for (const SectionMember& m : kMembers) {
    if (std::optional<LineSpan> s = ResolveSpan(names, m.stretch)) rules.members.push_back({m.section, *s});
  }
  names.SetTable("最短経路の別経路");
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

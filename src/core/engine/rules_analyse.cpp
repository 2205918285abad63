// The tables of the route analysis, by line and station name: the limits
// of through ticketing with third-sector lines, the Shinkansen sections
// that run over a neighbouring conventional section, and the link lines
// to Hokkaido and to Shikoku.
#include <string>
#include <utility>

#include "data/context.h"
#include "engine/analyse.h"

namespace tavo {

namespace {

constexpr std::string_view kShinanoMessage = "しなの鉄道との連絡運輸には対応していません。";
constexpr std::string_view kEchigoMessage = "えちごトキめき鉄道の当該区間との連絡運輸には対応していません。";
constexpr std::string_view kAinokazeMessage = "あいの風とやま鉄道の当該区間との連絡運輸には対応していません。";
constexpr std::string_view kIsaribiMessage = "道南いさりび鉄道との連絡運輸には対応していません。";

AnalyseRules& Rules() {
  return Data().parts.Get<AnalyseRules>();
}

}  // namespace

// Third-sector lines and the part of them that is sold through with JR.
// えちごトキめき鉄道: 上越妙高–直江津 between the 北陸新幹線 and the 信越線,
// 糸魚川–直江津 between the 大糸線 and the 信越線, each not followed by the
// company's other line. あいの風とやま鉄道: not to 市振; 富山–倶利伽羅 not
// on to 金沢 by the IRいしかわ鉄道; from or to 高岡 only for the 城端線 and
// the 氷見線.
const std::vector<ThroughLimitName>& ThroughLimitNames() {
  static const std::vector<ThroughLimitName> t = {
      {"しなの鉄道線", true, {}, {}, {}, {}, {}, kShinanoMessage},
      {"妙高はねうまライン", false, {{"上越妙高", "直江津"}}, {"日本海ひすいライン"}, {}, {}, {}, kEchigoMessage},
      {"日本海ひすいライン", false, {{"糸魚川", "直江津"}}, {"妙高はねうまライン"}, {}, {}, {}, kEchigoMessage},
      {"あいの風とやま鉄道線",
       false,
       {},
       {},
       {"市振"},
       {{"富山", "倶利伽羅", "IRいしかわ鉄道線", "金沢"}},
       {{"高岡", {"城端線", "氷見線"}}},
       kAinokazeMessage},
      {"道南いさりび鉄道線", true, {}, {}, {}, {}, {}, kIsaribiMessage},
  };
  return t;
}

// 小倉–博多 by Shinkansen next to 博多–吉塚 or 小倉–西小倉 of the 鹿児島線
// (allowed as the turn-back to the 篠栗線 or the 日豊線), and 新下関–小倉
// next to 門司–小倉 of the 鹿児島線 or 新下関–幡生 of the 山陽線.
const std::vector<ShinkansenOverlapName>& ShinkansenOverlapNames() {
  static const std::vector<ShinkansenOverlapName> t = {
      {{"山陽新幹線", "小倉", "博多"},
       {{"鹿児島線", "吉塚", "博多"}, {"鹿児島線", "小倉", "西小倉"}},
       {"篠栗線", "日豊線"}},
      {{"山陽新幹線", "新下関", "小倉"}, {{"鹿児島線", "門司", "小倉"}, {"山陽線", "新下関", "幡生"}}, {}},
  };
  return t;
}

const LinkLineNames& LinkLineNameTable() {
  static const LinkLineNames t = {
      {"北海道新幹線"},
      {"道南いさりび鉄道線"},
      {"土佐くろしお鉄道中村線"},
      "宇野線",
      "本四備讃線",
      "予讃線",
      "茶屋町",
      "宇多津",
  };
  return t;
}

// 北千住–綾瀬 on the 常磐線 alone is sold as a journey on the Tokyo Metro
// (the trains run through from the 千代田線).
const std::vector<StationPairFareName>& StationPairFareNames() {
  static const std::vector<StationPairFareName> t = {
      {"常磐線", "北千住", "綾瀬", 15},
  };
  return t;
}

const AnalyseRules& ResolvedAnalyseRules() { return Rules(); }
void SetAnalyseRules(AnalyseRules rules) { Rules() = std::move(rules); }
void ResetAnalyseRules() { Rules() = {}; }

std::vector<std::string> ResolveAnalyseRules() {
  RuleNameResolver names;
  AnalyseRules rules;

  names.SetTable("連絡運輸の範囲");
  for (const ThroughLimitName& n : ThroughLimitNames()) {
    const std::size_t before = names.Missing().size();
    ThroughLimit r;
    r.line = names.Line(n.line);
    r.never = n.never;
    r.message = std::string(n.message);
    for (const auto& [a, b] : n.onlySections) r.onlySections.emplace_back(names.Station(n.line, a), names.Station(n.line, b));
    for (std::string_view l : n.notFollowedBy) r.notFollowedBy.push_back(names.Line(l));
    for (std::string_view s : n.notAt) r.notAt.push_back(names.Station(n.line, s));
    for (const auto& c : n.notContinuedBy)
      r.notContinuedBy.push_back({names.Station(n.line, c.a), names.Station(n.line, c.b), names.Line(c.nextLine),
                                  names.Station(c.nextLine, c.nextStation)});
    for (const auto& j : n.endJoins) {
      ThroughLimit::EndJoin e;
      e.station = names.Station(n.line, j.station);
      for (std::string_view l : j.lines) {
        e.lines.push_back(names.Line(l));
        if (names.Station(l, j.station) != e.station)
          names.Fail("接続駅「" + std::string(j.station) + "」が路線「" + std::string(l) + "」で別の駅です。");
      }
      r.endJoins.push_back(std::move(e));
    }
    if (names.Missing().size() == before) rules.throughLimits.push_back(std::move(r));
  }

  names.SetTable("新幹線と在来線の重複");
  for (const ShinkansenOverlapName& n : ShinkansenOverlapNames()) {
    const std::size_t before = names.Missing().size();
    ShinkansenOverlap r;
    if (auto leg = ResolveLeg(names, n.shinkansen)) r.shinkansen = *leg;
    if (auto legs = ResolveLegs(names, n.alongside)) r.alongside = std::move(*legs);
    for (std::string_view l : n.allowedBeyond) r.allowedBeyond.push_back(names.Line(l));
    if (names.Missing().size() != before) continue;
    // Every section must be one section of the segment list: two
    // neighbouring connecting stations of its line.
    bool neighbours = StationsBetween(r.shinkansen.line, r.shinkansen.from, r.shinkansen.to).empty();
    for (const SegmentEntry& s : r.alongside) neighbours = neighbours && StationsBetween(s.line, s.from, s.to).empty();
    if (!neighbours) {
      names.Fail(std::string(n.shinkansen.line) + " " + std::string(n.shinkansen.from) + "–" +
                 std::string(n.shinkansen.to) + ": 区間の間に別の接続駅があります。");
      continue;
    }
    rules.overlaps.push_back(std::move(r));
  }

  names.SetTable("北海道・四国への連絡線");
  const LinkLineNames& n = LinkLineNameTable();
  for (std::string_view l : n.hokkaidoLinks) rules.links.hokkaidoLinks.push_back(names.Line(l));
  for (std::string_view l : n.hokkaidoNotOther) rules.links.hokkaidoNotOther.push_back(names.Line(l));
  for (std::string_view l : n.shikokuSide) rules.links.shikokuSide.push_back(names.Line(l));
  rules.links.honshuLink = names.Line(n.honshuLink);
  rules.links.bridge = names.Line(n.bridge);
  rules.links.shikokuLink = names.Line(n.shikokuLink);
  rules.links.honshuJunction = names.Station(n.bridge, n.honshuJunction);
  rules.links.shikokuJunction = names.Station(n.bridge, n.shikokuJunction);
  if (names.Station(n.honshuLink, n.honshuJunction) != rules.links.honshuJunction ||
      names.Station(n.shikokuLink, n.shikokuJunction) != rules.links.shikokuJunction)
    names.Fail("本四連絡線の接続駅が路線ごとに別の駅です。");

  names.SetTable("駅間の特定の運賃");
  for (const StationPairFareName& p : StationPairFareNames()) {
    const auto a = names.Position(p.line, p.a);
    const auto b = names.Position(p.line, p.b);
    if (a && b) rules.stationPairFares.push_back({LineCodeByName(p.line), *a, *b, p.fare});
  }

  SetAnalyseRules(std::move(rules));
  return names.TakeMissing();
}

}  // namespace tavo

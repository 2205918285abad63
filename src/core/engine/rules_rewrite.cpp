// The route-rewriting tables, by line and station name: Shinkansen sections
// and their parallel conventional lines (16条の2), the alternative paths of
// 69条 and the inner Tokyo area with its paths (東京大環状線, 70条).
#include <utility>

#include "engine/rewrite.h"

namespace tavo {

namespace {

ParallelRuleName One(std::string_view shinkansen, std::string_view a, std::string_view b,
                     std::vector<LegName> parallel, bool conditional, int flag = 0, bool flagAlways = false) {
  return {shinkansen, a, "", b, std::move(parallel), conditional, flag, flagAlways};
}

ParallelRuleName Plain(std::string_view shinkansen, std::string_view a, std::string_view b,
                       std::string_view line, bool conditional, int flag = 0, bool flagAlways = false) {
  return One(shinkansen, a, b, {{line, a, b}}, conditional, flag, flagAlways);
}

}  // namespace

// Shinkansen sections and the conventional line they are charged as. Rows
// without `conditional` apply to every journey; the others only when the
// journey does not use a station between (see ParallelRuleName).
const std::vector<ParallelRuleName>& ParallelRuleNames() {
  static const std::vector<ParallelRuleName> t = {
      // 東海道・山陽新幹線
      Plain("東海道新幹線", "東京", "品川", "東海道線", false, 1),
      Plain("東海道新幹線", "小田原", "熱海", "東海道線", false, 1),
      {"東海道新幹線", "品川", "新横浜", "小田原", {{"東海道線", "品川", "小田原"}}, true, 1, true},
      Plain("東海道新幹線", "三島", "静岡", "東海道線", true),
      Plain("東海道新幹線", "熱海", "三島", "東海道線", false),
      Plain("東海道新幹線", "静岡", "掛川", "東海道線", false),
      Plain("東海道新幹線", "掛川", "浜松", "東海道線", false),
      Plain("東海道新幹線", "浜松", "豊橋", "東海道線", false),
      Plain("東海道新幹線", "豊橋", "三河安城", "東海道線", false),
      Plain("東海道新幹線", "三河安城", "名古屋", "東海道線", false),
      Plain("東海道新幹線", "米原", "京都", "東海道線", false),
      Plain("東海道新幹線", "京都", "新大阪", "東海道線", false),
      Plain("東海道新幹線", "名古屋", "米原", "東海道線", true),
      {"山陽新幹線", "新大阪", "新神戸", "西明石",
       {{"東海道線", "新大阪", "神戸"}, {"山陽線", "神戸", "西明石"}}, true, 2, true},
      Plain("山陽新幹線", "福山", "三原", "山陽線", true),
      Plain("山陽新幹線", "西明石", "姫路", "山陽線", false),
      Plain("山陽新幹線", "姫路", "相生", "山陽線", false),
      Plain("山陽新幹線", "相生", "岡山", "山陽線", false),
      Plain("山陽新幹線", "岡山", "新倉敷", "山陽線", false),
      Plain("山陽新幹線", "新倉敷", "福山", "山陽線", false),
      Plain("山陽新幹線", "徳山", "新山口", "山陽線", false),
      Plain("山陽新幹線", "新山口", "厚狭", "山陽線", false),
      Plain("山陽新幹線", "厚狭", "新下関", "山陽線", false),
      Plain("山陽新幹線", "三原", "広島", "山陽線", true),
      Plain("山陽新幹線", "広島", "徳山", "山陽線", true),
      // 東北新幹線
      {"東北新幹線", "盛岡", "新花巻", "北上", {{"東北線", "盛岡", "北上"}}, true},
      Plain("東北新幹線", "北上", "一ノ関", "東北線", true),
      Plain("東北新幹線", "郡山", "新白河", "東北線", false),
      Plain("東北新幹線", "新白河", "那須塩原", "東北線", false),
      {"東北新幹線", "一ノ関", "古川", "仙台", {{"東北線", "一ノ関", "仙台"}}, true, 4, true},
      Plain("東北新幹線", "仙台", "福島", "東北線", true, 4, true),
      Plain("東北新幹線", "福島", "郡山", "東北線", false, 4),
      Plain("東北新幹線", "那須塩原", "宇都宮", "東北線", false, 4),
      Plain("東北新幹線", "宇都宮", "小山", "東北線", false, 4),
      Plain("東北新幹線", "小山", "大宮", "東北線", false, 4),
      Plain("東北新幹線", "大宮", "上野", "東北線", false, 4),
      Plain("東北新幹線", "上野", "東京", "東北線", false, 4),
      // 上越新幹線
      Plain("上越新幹線", "大宮", "熊谷", "高崎線", false, 5),
      Plain("上越新幹線", "熊谷", "高崎", "高崎線", true, 5, true),
      Plain("上越新幹線", "高崎", "越後湯沢", "上越線", true),
      Plain("上越新幹線", "越後湯沢", "浦佐", "上越線", false),
      One("上越新幹線", "浦佐", "長岡", {{"上越線", "浦佐", "宮内"}, {"信越線(直江津-新潟)", "宮内", "長岡"}}, false),
      {"上越新幹線", "長岡", "燕三条", "新潟", {{"信越線(直江津-新潟)", "長岡", "新潟"}}, true, 5, true},
      // 九州新幹線, 西九州新幹線
      {"九州新幹線", "博多", "新鳥栖", "久留米", {{"鹿児島線", "博多", "久留米"}}, true},
      Plain("九州新幹線", "久留米", "筑後船小屋", "鹿児島線", false),
      Plain("九州新幹線", "筑後船小屋", "熊本", "鹿児島線", true),
      Plain("九州新幹線", "熊本", "新八代", "鹿児島線", false),
      Plain("九州新幹線", "川内", "鹿児島中央", "鹿児島線(川内-鹿児島)", false),
      Plain("西九州新幹線", "諫早", "長崎", "長崎線", false),
  };
  return t;
}

// 経路の特例 (69条): the path found in the route and the path charged.
const std::vector<AlternativePathName>& AlternativePathNames() {
  static const std::vector<AlternativePathName> t = {
      // 大沼–森: 渡島砂原経由 charged via 駒ケ岳.
      {{{"函館線(砂原支線)", "森", "大沼"}}, {{"函館線", "森", "大沼"}}, "", "", 0},
      // 日暮里–赤羽: 尾久経由 charged via 田端.
      {{{"東北線(日暮里-尾久-赤羽)", "日暮里", "赤羽"}}, {{"東北線", "日暮里", "赤羽"}}, "", "", 0},
      // 赤羽–大宮: 武蔵浦和経由 charged via 浦和.
      {{{"東北線(赤羽-武蔵浦和-大宮)", "赤羽", "大宮"}}, {{"東北線", "赤羽", "大宮"}}, "", "", 0},
      // 品川–鶴見: 新川崎経由 charged via 川崎, unless coming off the
      // Shinkansen from 新横浜.
      {{{"東海道線(品川-鶴見)", "品川", "鶴見"}}, {{"東海道線", "品川", "鶴見"}}, "東海道新幹線", "新横浜", 0},
      // 東京–蘇我: 京葉線 charged via 千葉.
      {{{"京葉線", "東京", "蘇我"}}, {{"総武線", "東京", "千葉"}, {"外房線", "千葉", "蘇我"}}, "", "", 0},
      // 山科–近江塩津: 米原経由 charged via 湖西線.
      {{{"東海道線", "山科", "米原"}, {"北陸線", "米原", "近江塩津"}}, {{"湖西線", "山科", "近江塩津"}}, "", "", 3},
      // 大阪–天王寺: 西九条・今宮経由 charged via 京橋.
      {{{"大阪環状線", "大阪", "今宮"}, {"関西線", "今宮", "天王寺"}}, {{"大阪環状線", "大阪", "天王寺"}}, "", "", 0},
      // 三原–海田市: 呉線 charged via 山陽線, unless coming off the
      // Shinkansen from 広島.
      {{{"呉線", "三原", "海田市"}}, {{"山陽線", "三原", "海田市"}}, "山陽新幹線", "広島", 0},
      // 岩国–櫛ケ浜: 山陽線 charged via 岩徳線.
      {{{"山陽線", "岩国", "櫛ケ浜"}}, {{"岩徳線", "岩国", "櫛ケ浜"}}, "", "", 0},
  };
  return t;
}

// The inner Tokyo area of 70条: a section lies inside when both its ends do.
const std::vector<SpanName>& InnerTokyoAreaNames() {
  static const std::vector<SpanName> t = {
      {"山手線", "", ""},
      {"東北線", "東京", "赤羽"},
      {"赤羽線", "", ""},
      {"東北線(日暮里-尾久-赤羽)", "", ""},
      {"東海道線", "東京", "品川"},
      {"総武線", "東京", "錦糸町"},
      {"総武線(錦糸町-御茶ノ水)", "", ""},
      {"中央線", "東京", "新宿"},
  };
  return t;
}

// The path charged between the points where a journey enters and leaves
// the inner area.
const std::vector<LoopPathName>& LoopPathNames() {
  static const std::vector<LoopPathName> t = {
      {{"東北線", "赤羽", "日暮里"}},
      {{"東北線", "赤羽", "秋葉原"}, {"総武線(錦糸町-御茶ノ水)", "秋葉原", "錦糸町"}},
      {{"東北線", "赤羽", "東京"}},
      {{"赤羽線", "赤羽", "池袋"}, {"山手線", "池袋", "新宿"}},
      {{"東北線", "赤羽", "東京"}, {"東海道線", "東京", "品川"}},
      {{"東北線", "日暮里", "秋葉原"}, {"総武線(錦糸町-御茶ノ水)", "秋葉原", "錦糸町"}},
      {{"東北線", "日暮里", "東京"}},
      {{"東北線", "日暮里", "田端"}, {"山手線", "田端", "新宿"}},
      {{"東北線", "日暮里", "東京"}, {"東海道線", "東京", "品川"}},
      {{"総武線", "錦糸町", "東京"}},
      {{"総武線(錦糸町-御茶ノ水)", "錦糸町", "御茶ノ水"}, {"中央線", "御茶ノ水", "新宿"}},
      {{"総武線", "錦糸町", "東京"}, {"東海道線", "東京", "品川"}},
      {{"中央線", "東京", "新宿"}},
      {{"東海道線", "東京", "品川"}},
      {{"中央線", "新宿", "代々木"}, {"山手線", "代々木", "品川"}},
  };
  return t;
}

// ---- resolution ---------------------------------------------------------------------

namespace {

std::optional<std::vector<SegmentEntry>> Sections(RuleNameResolver& names, const std::vector<PathLeg>& legs) {
  std::vector<SegmentEntry> out;
  for (const PathLeg& l : legs) {
    auto s = LegSections(l);
    if (!s) {
      names.Fail("区間を接続駅に分けられません。");
      return std::nullopt;
    }
    out.insert(out.end(), s->begin(), s->end());
  }
  return out;
}

}  // namespace

std::vector<std::string> ResolveRewriteRules() {
  RuleNameResolver names;
  RewriteRules rules;

  names.SetTable("新幹線と並行在来線");
  for (const ParallelRuleName& n : ParallelRuleNames()) {
    const std::size_t before = names.Missing().size();
    ParallelRule r;
    r.shinkansen = names.Line(n.shinkansen);
    r.a = names.Station(n.shinkansen, n.a);
    r.b = names.Station(n.shinkansen, n.b);
    if (!n.m.empty() && r.shinkansen != 0) {
      // A middle station that the data set does not make a connecting
      // station leaves one section a-b.
      r.m = ConnectingStationByName(r.shinkansen, n.m);
      if (r.m == 0 && !StationPositionByName(r.shinkansen, n.m))
        names.Fail("路線「" + std::string(n.shinkansen) + "」に駅「" + std::string(n.m) + "」がありません。");
    }
    r.conditional = n.conditional;
    r.flag = n.flag;
    r.flagAlways = n.flagAlways;
    if (auto legs = ResolveLegs(names, n.parallel)) r.parallel = std::move(*legs);
    if (names.Missing().size() != before) continue;
    if (r.parallel.empty() || r.parallel.front().from != r.a || r.parallel.back().to != r.b) {
      names.Fail(std::string(n.shinkansen) + " " + std::string(n.a) + "–" + std::string(n.b) +
                 ": 並行在来線の経路の両端が新幹線の区間と一致しません。");
      continue;
    }
    if (r.conditional) {
      if (r.m != 0) r.notEnd.push_back(r.m);
      for (std::size_t k = 0; k < r.parallel.size(); ++k) {
        const PathLeg& l = r.parallel[k];
        std::vector<ConnectingStationCode> between = StationsBetween(l.line, l.from, l.to);
        r.notEnd.insert(r.notEnd.end(), between.begin(), between.end());
        if (k + 1 < r.parallel.size()) r.notEnd.push_back(l.to);
        r.untouched.emplace_back(l.line, std::move(between));
        const auto pf = ConnectingStationPosition(l.line, l.from);
        const auto pt = ConnectingStationPosition(l.line, l.to);
        if (pf && pt) r.notInside.push_back({l.line, false, std::min(*pf, *pt), std::max(*pf, *pt)});
      }
      const auto pa = ConnectingStationPosition(r.shinkansen, r.a);
      const auto pb = ConnectingStationPosition(r.shinkansen, r.b);
      if (pa && pb) r.notInside.push_back({r.shinkansen, false, std::min(*pa, *pb), std::max(*pa, *pb)});
    }
    r.sections.assign(r.parallel.begin(), r.parallel.end());
    r.sectionsReversed = ReversedPath(r.sections);
    rules.parallel.push_back(std::move(r));
  }

  names.SetTable("経路の特例");
  for (const AlternativePathName& n : AlternativePathNames()) {
    const std::size_t before = names.Missing().size();
    AlternativePath r;
    if (auto legs = ResolveLegs(names, n.p)) r.pLegs = std::move(*legs);
    if (auto legs = ResolveLegs(names, n.q)) r.qLegs = std::move(*legs);
    if (!n.exceptLine.empty()) {
      r.exceptLine = names.Line(n.exceptLine);
      r.exceptStation = names.Station(n.exceptLine, n.exceptStation);
    }
    r.flag = n.flag;
    if (names.Missing().size() != before) continue;
    auto p = Sections(names, r.pLegs);
    auto q = Sections(names, r.qLegs);
    if (!p || !q) continue;
    r.p = std::move(*p);
    r.q = std::move(*q);
    r.pReversed = ReversedPath(r.p);
    r.qReversed = ReversedPath(r.q);
    rules.alternatives.push_back(std::move(r));
  }

  names.SetTable("東京大環状線");
  rules.innerTokyo = ResolveArea(names, InnerTokyoAreaNames());
  for (const LoopPathName& n : LoopPathNames()) {
    auto legs = ResolveLegs(names, n);
    if (!legs || legs->empty()) continue;
    LoopPath p;
    p.entry = legs->front().from;
    p.exit = legs->back().to;
    p.legs = std::move(*legs);
    rules.loops.push_back(std::move(p));
  }

  SetRewriteRules(std::move(rules));
  return names.TakeMissing();
}

}  // namespace tavo

// The areas and corrections of the fare-table kind, by line and station name.
#include <utility>

#include "engine/fare_kind.h"

namespace tavo {

// 山手線内: the lines inside the 山手線 loop and the loop itself.
const std::vector<SpanName>& YamanoteFareAreaNames() {
  static const std::vector<SpanName> t = {
      {"山手線", "", ""},
      {"東北線", "東京", "田端"},
      {"東海道線", "東京", "品川"},
      {"中央線", "東京", "新宿"},
      {"総武線(錦糸町-御茶ノ水)", "御茶ノ水", "秋葉原"},
  };
  return t;
}

// 電車特定区間 (東京).
const std::vector<SpanName>& TokyoTrainAreaNames() {
  static const std::vector<SpanName> t = {
      {"山手線", "", ""},
      {"東北線", "東京", "大宮"},
      {"東北線(日暮里-尾久-赤羽)", "", ""},
      {"赤羽線", "", ""},
      {"東北線(赤羽-武蔵浦和-大宮)", "", ""},
      {"常磐線", "日暮里", "取手"},
      {"東海道線", "東京", "大船"},
      {"東海道線(品川-鶴見)", "", ""},
      {"東海道線(鶴見-羽沢横浜国大)", "", ""},
      {"横須賀線", "", ""},
      {"根岸線", "", ""},
      {"横浜線", "", ""},
      {"南武線", "", ""},
      {"南武線(尻手-浜川崎)", "", ""},
      {"鶴見線", "", ""},
      {"鶴見線(浅野-海芝浦)", "", ""},
      {"鶴見線(武蔵白石-大川)", "", ""},
      {"武蔵野線", "", ""},
      {"中央線", "東京", "高尾"},
      {"青梅線", "立川", "青梅"},
      {"五日市線", "", ""},
      {"総武線", "東京", "千葉"},
      {"総武線(錦糸町-御茶ノ水)", "", ""},
      {"京葉線", "東京", "千葉みなと"},
      {"京葉線(市川塩浜-西船橋)", "", ""},
      {"京葉線(西船橋-南船橋)", "", ""},
  };
  return t;
}

// 電車特定区間 (大阪). The Shinkansen between 京都 and 姫路 counts with it.
const std::vector<SpanName>& OsakaTrainAreaNames() {
  static const std::vector<SpanName> t = {
      {"東海道線", "野洲", "神戸"},
      {"東海道新幹線", "京都", "新大阪"},
      {"山陽新幹線", "新大阪", "姫路"},
      {"山陽線", "神戸", "網干"},
      {"湖西線", "山科", "堅田"},
      {"奈良線", "京都", "城陽"},
      {"山陰線", "京都", "亀岡"},
      {"福知山線", "尼崎", "新三田"},
      {"関西線", "奈良", "JR難波"},
      {"片町線", "松井山手", "京橋"},
      {"大阪環状線", "", ""},
      {"桜島線", "", ""},
      {"JR東西線", "", ""},
      {"おおさか東線", "", ""},
      {"阪和線", "", ""},
      {"阪和線(鳳-東羽衣)", "", ""},
      {"関西空港線", "", ""},
  };
  return t;
}

// Shinkansen to the end station and back along the conventional line.
const std::vector<TurnBackRuleName>& TurnBackRuleNames() {
  // Each row gives the Shinkansen, its far and turn stations, the conventional lines leading back
  // from the turn station, the station reached by going back, and the onward line.
  static const std::vector<TurnBackRuleName> t = {
      {"山陽新幹線", "博多", "小倉", {"鹿児島線", "日豊線"}, "西小倉", "日豊線"},
      {"山陽新幹線", "小倉", "博多", {"鹿児島線"}, "吉塚", "篠栗線"},
  };
  return t;
}

// Resolves the three fare areas and then the turn-back rules. It installs them once with
// SetFareKindRules and returns the names that could not be found.
std::vector<std::string> ResolveFareKindRules() {
  RuleNameResolver names;
  FareKindRules rules;
  names.SetTable("山手線内");
  rules.yamanote = ResolveArea(names, YamanoteFareAreaNames());
  names.SetTable("電車特定区間(東京)");
  rules.tokyoTrain = ResolveArea(names, TokyoTrainAreaNames());
  names.SetTable("電車特定区間(大阪)");
  rules.osakaTrain = ResolveArea(names, OsakaTrainAreaNames());
  names.SetTable("新幹線折返しのキロ補正");
  for (const TurnBackRuleName& n : TurnBackRuleNames()) {
    // Counts the missing names before each rule. The rule is kept only if resolving it added none,
    // so a rule with any unresolved name is left out.
    const std::size_t before = names.Missing().size();
    TurnBackRule r;
    r.shinkansen = names.Line(n.shinkansen);
    r.far = names.Station(n.shinkansen, n.far);
    r.turn = names.Station(n.shinkansen, n.turn);
    for (std::string_view back : n.backLines) {
      r.backLines.push_back(names.Line(back));
      // The turn station must be the same connecting station on every back line as on the
      // Shinkansen.
      if (names.Station(back, n.turn) != r.turn)
        names.Fail("接続駅「" + std::string(n.turn) + "」が路線「" + std::string(back) + "」で別の駅です。");
      // backTo is overwritten on each back line, so the lookup on the last back line is kept. In
      // the first row, 西小倉 is looked up on 鹿児島線 and then on 日豊線, and the 日豊線 result stays.
      r.backTo = names.Station(back, n.backTo);
    }
    r.onward = names.Line(n.onward);
    if (names.Missing().size() == before) rules.turnBacks.push_back(std::move(r));
  }
  SetFareKindRules(std::move(rules));
  return names.TakeMissing();
}

}  // namespace tavo

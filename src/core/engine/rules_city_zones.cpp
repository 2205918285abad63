// The city zones (特定都区市内, 山手線内) by line and station name: the
// stations of each zone, its centre, the paths from the centre to the
// first connecting station outside it, and the stations of the 新神戸,
// 大阪・新大阪 and 北新地 rules.
#include <algorithm>
#include <array>
#include <bitset>
#include <utility>

#include "data/connection_tables.h"
#include "engine/city_zones.h"

namespace tavo {

// Each row gives a zone's name, reading, centre line and centre station, and the spans of its
// member stretches. Row k is zone k+1, so zone 1 is 札幌市内 and zone 12 is 福岡市内. The zone numbers in
// ZoneBoundaryNames count in this same order, so rows must not be reordered or inserted without
// renumbering those.
const std::vector<ZoneName>& ZoneNames() {
  // A function-local static, so the table is built once on first call and the returned reference
  // stays valid for the rest of the program.
  static const std::vector<ZoneName> t = {
      {"[札]札幌市内", "サッポロシナイ", "函館線", "札幌",
       {{"函館線", "ほしみ", "森林公園"}, {"札沼線", "桑園", "あいの里公園"}, {"千歳線", "白石", "上野幌"}}},
      {"[仙]仙台市内", "センダイシナイ", "東北線", "仙台",
       {{"東北線", "南仙台", "岩切"},
        {"東北新幹線", "仙台", ""},
        {"仙石線", "あおば通", "中野栄"},
        {"仙山線", "仙台", "奥新川"}}},
      {"[山]山手線内", "ヤマノテセンナイ", "東北線", "東京",
       {{"山手線", "", ""},
        {"東北線", "東京", "田端"},
        {"常磐線", "日暮里", ""},
        {"東海道線", "東京", "品川"},
        {"総武線(錦糸町-御茶ノ水)", "秋葉原", "御茶ノ水"},
        {"中央線", "東京", "新宿"},
        {"総武線", "東京", ""},
        {"京葉線", "東京", ""},
        {"東海道新幹線", "東京", "品川"},
        {"赤羽線", "池袋", ""},
        {"東海道線(品川-鶴見)", "品川", ""},
        {"東北線(日暮里-尾久-赤羽)", "日暮里", ""}}},
      {"[区]東京都区内", "トウキョウトクナイ", "東北線", "東京",
       {{"東北線", "東京", "赤羽"},
        {"常磐線", "日暮里", "金町"},
        {"東海道線", "東京", "蒲田"},
        {"総武線", "東京", "小岩"},
        {"総武線(錦糸町-御茶ノ水)", "", ""},
        {"京葉線", "東京", "葛西臨海公園"},
        {"東北線(日暮里-尾久-赤羽)", "", ""},
        {"赤羽線", "", ""},
        {"東北線(赤羽-武蔵浦和-大宮)", "赤羽", "浮間舟渡"},
        {"中央線", "東京", "西荻窪"},
        {"東海道線(品川-鶴見)", "品川", "西大井"}}},
      {"[浜]横浜市内", "ヨコハマシナイ", "東海道線", "横浜",
       {{"東海道線", "川崎", "戸塚"},
        {"東海道線(品川-鶴見)", "鶴見", ""},
        {"東海道線(鶴見-羽沢横浜国大)", "", ""},
        {"東海道新幹線", "新横浜", ""},
        {"南武線", "川崎", "矢向"},
        {"南武線(尻手-浜川崎)", "", ""},
        {"鶴見線", "", ""},
        {"鶴見線(浅野-海芝浦)", "", ""},
        {"鶴見線(武蔵白石-大川)", "", ""},
        {"横浜線", "東神奈川", "長津田"},
        {"根岸線", "横浜", "本郷台"}}},
      {"[名]名古屋市内", "ナゴヤシナイ", "東海道線", "名古屋",
       {{"東海道線", "南大高", "名古屋"},
        {"中央線", "新守山", "名古屋"},
        {"東海道新幹線", "名古屋", ""},
        {"関西線", "名古屋", "春田"}}},
      {"[京]京都市内", "キョウトシナイ", "東海道線", "京都",
       {{"東海道線", "山科", "桂川"}, {"湖西線", "山科", ""}, {"山陰線", "京都", "保津峡"}, {"奈良線", "京都", "桃山"}}},
      {"[阪]大阪市内", "オオサカシナイ", "東海道線", "大阪",
       {{"東海道線", "東淀川", "塚本"},
        {"東海道新幹線", "新大阪", ""},
        {"関西線", "加美", "JR難波"},
        {"大阪環状線", "", ""},
        {"阪和線", "天王寺", "杉本町"},
        {"桜島線", "", ""},
        {"片町線", "放出", "京橋"},
        {"JR東西線", "京橋", "加島"},
        {"おおさか東線", "新大阪", ""},
        {"おおさか東線", "JR淡路", "放出"},
        {"おおさか東線", "衣摺加美北", "新加美"}}},
      {"[神]神戸市内", "コウベシナイ", "東海道線", "神戸",
       {{"東海道線", "甲南山手", "神戸"}, {"山陽新幹線", "新神戸", ""}, {"山陽線", "神戸", "舞子"}, {"山陽線(兵庫-和田岬)", "", ""}}},
      {"[広]広島市内", "ヒロシマシナイ", "山陽線", "広島",
       {{"山陽新幹線", "広島", ""},
        {"山陽線", "瀬野", "五日市"},
        {"可部線", "", ""},
        {"呉線", "矢野", "海田市"},
        {"芸備線", "広島", "井原市"}}},
      {"[九]北九州市内", "キタキュウシュウシナ", "鹿児島線", "小倉",
       {{"山陽新幹線", "小倉", ""},
        {"山陽線", "門司", ""},
        {"鹿児島線", "門司港", "折尾"},
        {"筑豊線", "若松", "折尾"},
        {"日田彦山線", "城野", "呼野"},
        {"日豊線", "小倉", "朽網"}}},
      {"[福]福岡市内", "フクオカシナイ", "鹿児島線", "博多",
       {{"山陽新幹線", "博多", ""},
        {"鹿児島線", "福工大前", "南福岡"},
        {"香椎線", "西戸崎", "土井"},
        {"篠栗線", "柚須", ""},
        {"九州新幹線", "博多", ""}}},
  };
  return t;
}

// From each centre to the first connecting station outside its zone, in
// the order tried (the first that fits wins).
const std::vector<ZoneBoundaryName>& ZoneBoundaryNames() {
  // Each row holds a 1-based zone number in ZoneNames order, the lineCheck flag copied into
  // ZoneBoundary, and the legs of the path. One 横浜市内 row has a fourth field set to true; such a
  // row is measured from the first leg's start station instead of the zone centre.
  static const std::vector<ZoneBoundaryName> t = {
      // 札幌市内
      {1, false, {{"函館線", "札幌", "白石"}, {"函館線", "白石", "岩見沢"}}},
      {1, false, {{"函館線", "札幌", "桑園"}, {"函館線", "桑園", "長万部"}}},
      {1, false, {{"函館線", "札幌", "白石"}, {"千歳線", "白石", "南千歳"}}},
      {1, false, {{"函館線", "札幌", "桑園"}}},
      // 仙台市内
      {2, false, {{"東北線", "仙台", "岩切"}, {"東北線", "岩切", "松島"}}},
      {2, false, {{"東北新幹線", "仙台", "古川"}}},
      {2, false, {{"東北新幹線", "仙台", "福島"}}},
      {2, false, {{"東北線", "仙台", "岩沼"}}},
      {2, false, {{"仙山線", "仙台", "羽前千歳"}}},
      {2, false, {{"仙石線", "仙台", "高城町"}}},
      // 山手線内
      // The 東海道新幹線 from 東京 where it is a line of its own for fares
      // (where it is charged as the 東海道線 the route never holds it here).
      {3, false, {{"東海道新幹線", "東京", "新横浜"}}},
      {3, false, {{"東海道線", "東京", "品川"}, {"東海道線(品川-鶴見)", "品川", "武蔵小杉"}}},
      {3, false, {{"東海道線", "東京", "川崎"}}},
      {3, false, {{"中央線", "東京", "西国分寺"}}},
      {3, true, {{"東北線", "東京", "田端"}, {"山手線", "田端", "池袋"}, {"赤羽線", "池袋", "赤羽"}}},
      {3, true, {{"東北線", "東京", "赤羽"}}},
      {3, true, {{"東北線", "東京", "日暮里"}, {"東北線(日暮里-尾久-赤羽)", "日暮里", "赤羽"}}},
      {3, false, {{"東北線", "東京", "日暮里"}, {"常磐線", "日暮里", "新松戸"}}},
      {3, true, {{"東北線", "東京", "秋葉原"}, {"総武線(錦糸町-御茶ノ水)", "秋葉原", "錦糸町"}}},
      {3, true, {{"総武線", "東京", "錦糸町"}}},
      {3, false, {{"東海道線", "東京", "品川"}, {"東海道新幹線", "品川", "新横浜"}}},
      {3, false, {{"京葉線", "東京", "市川塩浜"}}},
      // 東京都区内
      {4, false, {{"東海道新幹線", "東京", "新横浜"}}},
      {4, false, {{"東海道線", "東京", "川崎"}}},
      {4, false, {{"東海道線", "東京", "品川"}, {"東海道線(品川-鶴見)", "品川", "武蔵小杉"}}},
      {4, false, {{"中央線", "東京", "西国分寺"}}},
      {4, false, {{"東北線", "東京", "赤羽"}, {"東北線(赤羽-武蔵浦和-大宮)", "赤羽", "武蔵浦和"}}},
      {4, false, {{"東北線", "東京", "南浦和"}}},
      {4, false, {{"東北線", "東京", "日暮里"}, {"常磐線", "日暮里", "新松戸"}}},
      {4, false, {{"総武線", "東京", "西船橋"}}},
      {4, false, {{"京葉線", "東京", "市川塩浜"}}},
      {4, false, {{"東海道線", "東京", "品川"}, {"東海道新幹線", "品川", "新横浜"}}},
      // 横浜市内
      {5, true, {{"東海道線", "横浜", "品川"}}},
      {5, true, {{"東海道線", "横浜", "鶴見"}, {"東海道線(品川-鶴見)", "鶴見", "武蔵小杉"}}},
      {5, true, {{"東海道線", "横浜", "川崎"}, {"南武線", "川崎", "武蔵小杉"}}},
      // Where the 東海道新幹線 is a line of its own for fares, a journey by
      // it at 新横浜 is measured from 新横浜 along it (the path is taken on
      // such days only).
      {5, false, {{"東海道新幹線", "新横浜", "小田原"}}, true},
      // A 新幹線 journey from 新横浜 is measured from 横浜 along the 東海道線,
      // which is one line with the 新幹線 for fares (新横浜 lies at 横浜's
      // kilometre), not by way of 東神奈川 and the 横浜線.
      {5, false, {{"東海道線", "横浜", "品川"}}},
      {5, false, {{"東海道線", "横浜", "小田原"}}},
      {5, false, {{"東海道線", "横浜", "東神奈川"}, {"横浜線", "東神奈川", "橋本"}}},
      {5, true, {{"東海道線", "横浜", "大船"}}},
      {5, true, {{"根岸線", "横浜", "大船"}}},
      // 名古屋市内
      {6, false, {{"東海道線", "名古屋", "大府"}}},
      {6, false, {{"中央線", "名古屋", "多治見"}}},
      {6, false, {{"関西線", "名古屋", "河原田"}}},
      {6, false, {{"東海道新幹線", "名古屋", "米原"}}},
      {6, false, {{"東海道線", "名古屋", "岐阜"}}},
      // 京都市内
      {7, false, {{"東海道線", "京都", "山科"}, {"湖西線", "山科", "近江塩津"}}},
      {7, false, {{"東海道線", "京都", "草津"}}},
      {7, false, {{"山陰線", "京都", "綾部"}}},
      {7, false, {{"奈良線", "京都", "木津"}}},
      {7, false, {{"東海道線", "京都", "新大阪"}}},
      // 大阪市内
      {8, false, {{"東海道線", "大阪", "京都"}}},
      {8, true, {{"東海道線", "大阪", "尼崎"}}},
      {8, true, {{"大阪環状線", "大阪", "京橋"}, {"JR東西線", "京橋", "尼崎"}}},
      {8, true, {{"大阪環状線", "大阪", "天王寺"}, {"関西線", "天王寺", "久宝寺"}}},
      {8, true, {{"大阪環状線", "大阪", "京橋"}, {"片町線", "京橋", "放出"}, {"おおさか東線", "放出", "久宝寺"}}},
      {8, false, {{"大阪環状線", "大阪", "京橋"}, {"片町線", "京橋", "木津"}}},
      {8, false, {{"東海道線", "大阪", "新大阪"}, {"山陽新幹線", "新大阪", "西明石"}}},
      {8, false, {{"大阪環状線", "大阪", "天王寺"}, {"阪和線", "天王寺", "鳳"}}},
      // 神戸市内
      {9, false, {{"東海道線", "神戸", "尼崎"}}},
      {9, false, {{"山陽線", "神戸", "西明石"}}},
      {9, false, {{"東海道線", "神戸", "新大阪"}}},
      // 広島市内
      {10, true, {{"山陽線", "広島", "三原"}}},
      {10, true, {{"山陽線", "広島", "海田市"}, {"呉線", "海田市", "三原"}}},
      {10, false, {{"芸備線", "広島", "三次"}}},
      {10, false, {{"山陽線", "広島", "宮島口"}}},
      {10, false, {{"山陽新幹線", "広島", "徳山"}}},
      // 北九州市内
      {11, false, {{"鹿児島線", "小倉", "門司"}, {"山陽線", "門司", "下関"}}},
      {11, false, {{"山陽新幹線", "小倉", "新下関"}}},
      {11, false, {{"日豊線", "小倉", "大分"}}},
      {11, false, {{"日豊線", "小倉", "城野"}, {"日田彦山線", "城野", "田川後藤寺"}}},
      {11, false, {{"鹿児島線", "小倉", "香椎"}}},
      {11, false, {{"鹿児島線", "小倉", "折尾"}, {"筑豊線", "折尾", "新飯塚"}}},
      {11, false, {{"山陽新幹線", "小倉", "博多"}}},
      // 福岡市内
      {12, false, {{"鹿児島線", "博多", "折尾"}}},
      {12, true, {{"鹿児島線", "博多", "香椎"}, {"香椎線", "香椎", "長者原"}}},
      {12, true, {{"鹿児島線", "博多", "吉塚"}, {"篠栗線", "吉塚", "長者原"}}},
      {12, false, {{"鹿児島線", "博多", "原田"}}},
      {12, false, {{"山陽新幹線", "博多", "小倉"}}},
      {12, false, {{"九州新幹線", "博多", "新鳥栖"}}},
  };
  return t;
}

// The arrival and departure joint stations both resolve to 大阪 on the 東海道線; they differ only in the
// name and reading, which put the two stations in opposite order.
const JointStationName& JointStationForArrival() {
  static const JointStationName j{"大阪・新大阪", "オオサカ・シンオオサ", "東海道線", "大阪"};
  return j;
}

const JointStationName& JointStationForDeparture() {
  static const JointStationName j{"新大阪・大阪", "シンオオサカ・オオサ", "東海道線", "大阪"};
  return j;
}

// ---- resolution ---------------------------------------------------------------------

namespace {

// Keeps at most the first kStationLines lines through the station, so a stored line list never
// exceeds that size; shorter lists are kept whole.
std::vector<StationLineEntry> CentreLines(ConnectingStationCode cs) {
  std::vector<StationLineEntry> lines = LinesThroughStation(cs);
  if (lines.size() > static_cast<std::size_t>(kStationLines)) lines.resize(kStationLines);
  return lines;
}

}  // namespace

// Steps run in a fixed order. Zones and their centres are resolved first, because the station-zone
// map and the boundary check both read them. Then come the boundary paths, the 大阪・新大阪 joint
// stations, the 新神戸 data and the 北新地 data. The finished rules are installed once with
// SetCityZoneRules, and the names the resolver could not find are returned.
std::vector<std::string> ResolveCityZoneRules() {
  // Each later SetTable call replaces this table label for the lookups that follow it.
  RuleNameResolver names("特定都区市内");
  CityZoneRules rules;

  const auto& zoneNames = ZoneNames();
  // zones is indexed from 1, so zones[0] keeps its default. The bound also stops at the table
  // size, so a short ZoneNames leaves the higher zones default.
  for (int z = 1; z <= kZoneCount && z <= static_cast<int>(zoneNames.size()); ++z) {
    const ZoneName& n = zoneNames[static_cast<std::size_t>(z) - 1];
    Zone& zone = rules.zones[static_cast<std::size_t>(z)];
    zone.name = n.name;
    zone.reading = n.reading;
    // A centre that fails to resolve is 0; it then gets no line list.
    zone.centre = names.Station(n.centreLine, n.centre);
    if (zone.centre != 0) zone.lines = CentreLines(zone.centre);
    zone.members = ResolveArea(names, n.members);
  }
  // The zone of every connecting station: the first zone holding one of
  // its positions (one pass over the connection table). A zone's stretches
  // are looked at only for a record on one of its lines.
  std::array<std::bitset<kLineTableSize>, kZoneCount + 1> zoneLines{};
  // For each zone, marks every valid line code that carries one of its member spans. This lets the
  // scan below skip the span search for records on other lines.
  for (int z = 1; z <= kZoneCount; ++z)
    for (const LineSpan& span : rules.zones[static_cast<std::size_t>(z)].members.spans)
      if (IsValidLineCode(span.line)) zoneLines[static_cast<std::size_t>(z)].set(static_cast<std::size_t>(span.line));
  // Makes a single pass over the connection table. Records with an invalid line or station code
  // are skipped.
  for (const ConnectionRecord& r : ConnectionKmTable()) {
    if (!IsValidLineCode(r.lineCode) || !IsValidConnectingStationCode(r.stationCode)) continue;
    int found = 0;
    // The loop stops at the first zone that holds the record's position. The cheap bitset test
    // runs before Contains, so Contains is only called for zones that have a span on that line.
    for (int z = 1; z <= kZoneCount && found == 0; ++z)
      if (zoneLines[static_cast<std::size_t>(z)].test(static_cast<std::size_t>(r.lineCode)) &&
          rules.zones[static_cast<std::size_t>(z)].members.Contains(r.lineCode, r.operatingPosition))
        found = z;
    // A station has one record per line, and each record may find a different zone. For example,
    // one record lying in both zone 3 (山手線内) and zone 4 (東京都区内) finds 3, and a second record found
    // only in zone 4 does not overwrite it.
    if (found != 0) {
      std::uint8_t& zone = rules.stationZone[static_cast<std::size_t>(r.stationCode)];
      // 0 means no zone has been assigned yet. found is at least 1, so a stored zone is never
      // reset to 0, and the smallest zone number over all of the station's records is kept.
      if (zone == 0 || found < zone) zone = static_cast<std::uint8_t>(found);
    }
  }

  names.SetTable("特定都区市内の境界");
  // Rows are resolved one by one. A row whose legs fail to resolve or come out empty is dropped,
  // and the rows after it are still tried.
  for (const ZoneBoundaryName& n : ZoneBoundaryNames()) {
    auto legs = ResolveLegs(names, n.legs);
    if (!legs || legs->empty()) continue;
    ZoneBoundary b;
    b.zone = n.zone;
    b.lineCheck = n.lineCheck;
    // lastLine and boundary are read from the legs before the legs are moved into sections;
    // reading them after the move would see a moved-from vector.
    b.lastLine = legs->back().line;
    b.boundary = legs->back().to;
    b.sections = std::move(*legs);
    // Clamping keeps an out-of-range zone number inside the zones array.
    const ConnectingStationCode centre = rules.zones[static_cast<std::size_t>(std::clamp(n.zone, 0, kZoneCount))].centre;
    // For an own-centre row, the centre and its lines come from the path itself, and no comparison
    // with the zone centre is made.
    if (n.ownCentre) {
      b.centre = b.sections.front().from;
      b.centreLines = CentreLines(b.centre);
    } else if (b.sections.front().from != centre) {
      names.Fail("境界の経路が中心駅から始まりません。");
      continue;
    }
    rules.boundaries.push_back(std::move(b));
  }

  names.SetTable("大阪・新大阪");
  // The structured binding copies each pair of pointers, so the writes through out reach
  // rules.jointArrival and rules.jointDeparture.
  for (auto [named, out] : {std::pair{&JointStationForArrival(), &rules.jointArrival},
                            std::pair{&JointStationForDeparture(), &rules.jointDeparture}}) {
    out->name = named->name;
    out->reading = named->reading;
    out->station = names.Station(named->line, named->station);
    if (out->station != 0) out->lines = CentreLines(out->station);
  }
  rules.osaka = names.Station("東海道線", "大阪");
  rules.shinOsaka = names.Station("東海道線", "新大阪");
  rules.kobe = names.Station("東海道線", "神戸");
  rules.himeji = names.Station("山陽線", "姫路");
  rules.tokaido = names.Line("東海道線");
  rules.sanyoShinkansen = names.Line("山陽新幹線");
  // The 新大阪 rules need one connecting station for both the 山陽新幹線 and the 東海道線; if the two names
  // resolve differently, the mismatch is reported.
  if (names.Station("山陽新幹線", "新大阪") != rules.shinOsaka) names.Fail("新大阪が新幹線と在来線で別の駅です。");

  names.SetTable("新神戸");
  rules.shinKobeName = "新神戸";
  // 新神戸 need not be a connecting station: then no section starts there.
  rules.shinKobe = ConnectingStationByName(names.Line("山陽新幹線"), "新神戸");
  // The position lookup runs only for its checking of the name on the 山陽新幹線; the position it
  // returns is discarded.
  if (rules.shinKobe == 0) names.Position("山陽新幹線", "新神戸");
  rules.nishiAkashi = names.Station("山陽新幹線", "西明石");
  // The conventional stretch 新大阪–神戸–西明石 that runs beside the 山陽新幹線 through 新神戸.
  rules.shinKobeConventional = ResolveArea(names, {{"東海道線", "新大阪", "神戸"}, {"山陽線", "神戸", "西明石"}});

  names.SetTable("北新地");
  rules.kitashinchiName = "北新地";
  rules.tsukamotoName = "塚本";
  rules.fukuchiyama = names.Line("福知山線");
  {
    // Charged as from 大阪: the difference between 北新地–尼崎 on the JR東西線
    // and 大阪–尼崎 on the 東海道線.
    const auto a = names.Position("JR東西線", "北新地");
    // Each distance is taken as an absolute difference, so the direction in which positions grow
    // on either line does not matter. For example, if 北新地–尼崎 came to 120 and 大阪–尼崎 to 100, the
    // reduction would be 20.
    const auto b = names.Position("JR東西線", "尼崎");
    const auto c = names.Position("東海道線", "大阪");
    const auto d = names.Position("東海道線", "尼崎");
    // If any of the four positions is missing, kitashinchiReduction keeps its default.
    if (a && b && c && d) rules.kitashinchiReduction = std::abs(*b - *a) - std::abs(*d - *c);
  }

  // rules is moved here, so nothing may read it after this call.
  SetCityZoneRules(std::move(rules));
  return names.TakeMissing();
}

}  // namespace tavo

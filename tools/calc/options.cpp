/*
 * Turns the argument vector into Options or an ArgumentError whose Japanese text is shown before
 * the usage text. One pass sorts each argument into a positional word, a flag, or an option with a
 * value given inline after '=' or as the next argument. It checks each value as it goes. A second
 * stage checks combinations in a fixed order: help returns at once, --auto words are assembled,
 * then the --chain/--combine mode applies its own rules, then --batch, and last the single journey
 * FROM TO ROW.... ParsePicks parses the --pick lists, and UsageText is the fixed help text.
 */
#include "options.h"

#include "data/dates.h"

#include <array>

#include "data/decimal_text.h"

namespace tavo::calc {
namespace {

// Options that take a value, given as "--name VALUE" or "--name=VALUE".
constexpr std::array<std::string_view, 8> kValueOptions = {"--data", "--pick", "--batch", "--output",
                                                            "--auto", "--via",  "--jobs",  "--date"};
// Options without a value.
constexpr std::array<std::string_view, 10> kFlagOptions = {"--json",    "--interactive",  "--sjis",
                                                           "--timing",  "--shortest",     "--help",
                                                           "--chain",   "--combine",      "--no-shinkansen",
                                                           "--no-third-sector"};

// A linear search. The lists hold ten names at most.
template <std::size_t N>
bool Listed(const std::array<std::string_view, N>& list, std::string_view name) {
  for (std::string_view n : list)
    if (n == name) return true;
  return false;
}

// Wraps the message so that a return statement converts it into the error alternative of the
// result variant.
ArgumentError Error(std::string text) { return {std::move(text)}; }

}  // namespace

// Splits on every comma and keeps order and duplicates: "2,1,2" gives {2, 1, 2}. One bad item
// rejects the whole list rather than dropping that item.
std::optional<std::vector<int>> ParsePicks(const std::string& text) {
  std::vector<int> picks;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::optional<int> n = ParseDecimal(item);
    // A leading '+' is refused on top of the range check, so "+1" fails even if ParseDecimal reads
    // it.
    if (!n || *n < 1 || item.front() == '+') return std::nullopt;
    picks.push_back(*n);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return picks;
}

std::variant<Options, ArgumentError> ParseArguments(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  std::optional<AutoRequest> autoWords;  // --via and the --no- words
  std::optional<AutoRouteGoal> autoGoal;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and any word without a leading '-' are positional, as is every argument after
    // "--".
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      positional.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "-h") {
      o.help = true;
      continue;
    }
    // Only the first '=' splits, so "--via=a=b" has the value "a=b". "--pick=" gives a present but
    // empty value.
    const std::size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    std::optional<std::string> value;
    if (eq != std::string::npos) value = a.substr(eq + 1);
    if (Listed(kFlagOptions, name)) {
      // A flag written with '=' is rejected even when the value after it is empty.
      if (value) return Error(name + " は値をとりません");
      if (name == "--json") o.json = true;
      if (name == "--interactive") o.interactive = true;
      if (name == "--sjis") o.sjis = true;
      if (name == "--timing") o.timing = true;
      if (name == "--shortest") o.shortest = true;
      if (name == "--help") o.help = true;
      // These words are only collected into autoWords. They are valid only together with --auto,
      // which is checked after the loop.
      if (name == "--no-shinkansen" || name == "--no-third-sector") ApplyAutoField(name, autoWords);
      if (name == "--chain" || name == "--combine") {
        const MemoryMode mode = name == "--chain" ? MemoryMode::kChain : MemoryMode::kCombine;
        // Repeating the same memory flag is accepted. Mixing --chain and --combine is an error
        // whichever comes first.
        if (o.memory != MemoryMode::kNone && o.memory != mode) return Error("--chain と --combine は同時に使えません");
        o.memory = mode;
      }
      continue;
    }
    if (!Listed(kValueOptions, name)) return Error("不明なオプション: " + a);
    // Without '=', the next argument is taken as the value whatever it looks like: "--data --json"
    // makes "--json" the data directory.
    if (!value) {
      if (i + 1 >= args.size()) return Error(name + " の値がありません");
      value = args[++i];
    }
    if (name == "--data") {
      if (value->empty()) return Error("--data のディレクトリが空です");
      o.dataDir = *value;
    } else if (name == "--pick") {
      const auto picks = ParsePicks(*value);
      if (!picks) return Error("--pick の値は 1 以上の番号をコンマで区切って与えます: " + *value);
      // Repeated --pick options append: "--pick 1 --pick 2,3" gives {1, 2, 3}.
      o.picks.insert(o.picks.end(), picks->begin(), picks->end());
    } else if (name == "--batch") {
      if (value->empty()) return Error("--batch のファイル名が空です");
      o.batchFile = *value;
    } else if (name == "--auto") {
      if (!ParseAutoGoal(*value)) return Error("--auto の値は shortest か cheapest です: " + *value);
      autoGoal = ParseAutoGoal(*value);
    } else if (name == "--via") {
      if (value->empty()) return Error("--via の駅名が空です");
      // The value is passed on in the same "--via=STATION" form that a batch row's via field uses.
      ApplyAutoField("--via=" + *value, autoWords);
    } else if (name == "--jobs") {
      const std::optional<int> n = ParseDecimal(*value);
      // Zero, negative and '+'-signed counts are refused, so a present jobs value is always at
      // least 1.
      if (!n || *n < 1 || value->front() == '+') return Error("--jobs の値は 1 以上の数です: " + *value);
      o.jobs = *n;
    } else if (name == "--date") {
      const std::optional<DayNumber> day = ParseIsoDay(*value);
      if (!day) return Error("--date の値は YYYY-MM-DD の日付です: " + *value);
      o.date = day;
    } else if (name == "--output") {
      if (value->empty()) return Error("--output のファイル名が空です");
      o.outputFile = *value;
    }
  }
  // Help returns before any combination check. Unknown options and bad values still fail, because
  // the loop has already reported them.
  if (o.help) return o;
  if (autoWords && !autoGoal) return Error("--via, --no-shinkansen と --no-third-sector は --auto とともに使います");
  if (autoGoal) {
    // Without --via or --no- words, the request starts from a default AutoRequest, and only the
    // goal comes from --auto.
    AutoRequest request = autoWords.value_or(AutoRequest{});
    request.goal = *autoGoal;
    o.journey.autoRoute = request;
  }
  // The memory modes are checked before the general --sjis/--timing/--jobs rules, and they return
  // on their own path. Those later rules never apply to them.
  if (o.memory != MemoryMode::kNone) {
    if (o.journey.autoRoute) return Error("--auto は --chain、--combine とともに使えません");
    if (!o.picks.empty()) return Error("--chain と --combine では --pick は使えません (--interactive で答えます)");
    if (o.outputFile) return Error("--chain と --combine では --output は使えません");
    if (o.timing) return Error("--timing は --chain、--combine とともに使えません");
    if (o.jobs) return Error("--jobs は --chain、--combine とともに使えません");
    if (o.batchFile) {
      if (!positional.empty()) return Error("--batch では経路を引数に与えません");
      if (o.interactive) return Error("--batch では --interactive は使えません");
      return o;
    }
    // SplitJourneys returns a problem text on failure. Otherwise the "/"-separated journeys are in
    // o.journeys, and o.journey stays unset.
    if (auto problem = SplitJourneys(positional, o.journeys)) return Error(*problem);
    return o;
  }
  // These three options each need their partner option outside the memory modes.
  if (o.sjis && !o.outputFile) return Error("--sjis は --output とともに使います");
  if (o.timing && !o.batchFile) return Error("--timing は --batch とともに使います");
  if (o.jobs && !o.batchFile) return Error("--jobs は --batch とともに使います");
  if (o.batchFile) {
    if (!positional.empty()) return Error("--batch では発駅・着駅を引数に与えません");
    if (!o.picks.empty() || o.interactive) return Error("--batch では --pick と --interactive は使えません");
    return o;
  }
  // The first two positional words are origin and destination, and the rest are route rows: "東京 大阪
  // 東海道線" gives from 東京, to 大阪, rows {東海道線}.
  if (positional.size() < 2) return Error(positional.empty() ? "発駅と着駅がありません" : "着駅がありません");
  o.journey.from = positional[0];
  o.journey.to = positional[1];
  o.journey.rows.assign(positional.begin() + 2, positional.end());
  // An automatic route chooses its own rows, so given rows conflict with it. --auto with only FROM
  // TO passes.
  if (o.journey.autoRoute && !o.journey.rows.empty()) return Error("--auto では経由の行を与えません");
  return o;
}

std::string UsageText() {
  return "使い方: tavo-calc [--data DIR] [--date YYYY-MM-DD] [--json] [--shortest] [--pick N[,N...]] [--interactive]\n"
         "                 [--output FILE [--sjis]] FROM TO [ROW ...]\n"
         "        tavo-calc [...] --auto shortest|cheapest [--via STATION] [--no-shinkansen]\n"
         "                 [--no-third-sector] FROM TO\n"
                  "        tavo-calc [--data DIR] [--shortest] [--output FILE [--sjis]] [--timing] [--jobs N] --batch FILE|-\n"
         "        tavo-calc [--data DIR] [--json] [--interactive] --chain|--combine FROM TO [ROW ...] / FROM TO [ROW ...] ...\n"
         "        tavo-calc [--data DIR] --chain|--combine --batch FILE|-\n"
         "\n"
         "  FROM, TO          発駅と着駅: 表示名 (東京)、かな (とうきょう) またはローマ字 (toukyou)\n"
         "  ROW               経由の路線 (東海道線)、または 路線:接続駅 (その路線を離れる接続駅)\n"
         "                    経由を与えなければ、計算と同じく経路を補います\n"
         "  --data DIR        鉄道データのディレクトリ (既定: プログラムのディレクトリ、なければ作業ディレクトリ)\n"
         "  --json            結果を 1 つの JSON オブジェクトで出力します\n"
         "  --pick N[,N...]   問い合わせ (候補の選択) に順に番号で答えます\n"
         "  --interactive     答えのない問い合わせを端末で尋ねます\n"
         "  --output FILE     計算結果をファイルに追記します (--sjis: Shift_JIS で)\n"
         "  --shortest        大都市近郊区間内で最短経路が示されるときは、その経路で計算し直します\n"
         "  --date YYYY-MM-DD 運賃適用日 (購入日): その日の運賃表で計算します (既定: 計算する日)\n"
         "  --batch FILE      1 行に 1 経路 (タブ区切り: 発駅, 着駅, 経由...) を計算し、\n"
         "                    1 行ずつ JSON で出力します (- は標準入力)。各行の \"line\" は\n"
         "                    入力の行番号です。空行は計算せず、答えの行も出しません\n"
         "  --timing          --batch の計算件数と速度を標準エラーに出力します\n"
         "  --jobs N          --batch を N 個のスレッドで計算します (既定: CPU のコア数)。出力は入力の順です\n"
         "                    (--output とともには 1 個で計算します)\n"
         "  --chain           / で区切った 2-8 経路の距離を通算し、1 経路として運賃を計算します\n"
         "  --combine         / で区切った 2-8 経路の運賃を合算します\n"
         "                    --batch とともに: 空行で区切った経路のまとまりごとに 1 行の JSON を出力します\n"
         "  --auto shortest|cheapest\n"
         "                    経由を自動で選びます: 営業キロの最短経路 (shortest) または運賃の最も安い経路 (cheapest)\n"
         "  --via STATION     --auto の経路が通る駅 (経由駅)\n"
         "  --no-shinkansen   --auto の経路に新幹線を使いません\n"
         "  --no-third-sector --auto の経路に第三セクター線と BRT を使いません\n"
         "                    --batch では経由の欄に --auto=GOAL, --via=STATION, --no-shinkansen,\n"
         "                    --no-third-sector を書けます (経由の行のない経路には --auto の指定が使われます)\n"
         "\n"
         "終了コード: 0 計算結果を出力, 1 データエラー, 2 引数の誤り, 3 再考 (理由を出力) または問い合わせ "
         "(選択肢を出力)\n";
}

}  // namespace tavo::calc

// Pricing real routes end to end on the compiled data set: a route as
// route entry leaves it (the two end stations chosen, the rows of lines
// and connecting stations typed) goes through the calculation command,
// which completes and checks it, expands it into sections, analyses it,
// applies the city-zone steps, prices it and composes the report text.
//
// BM_PriceRouteSet prices the whole set once per iteration and reports
// the CPU time per route ("time_per_route") and the routes per second
// ("routes_per_s"); run with
// repetitions, the median of the repetitions is the figure to read.
// BM_PriceRoute/<route> prices one route, to see which kind of route costs
// what.
//
// The data set is taken from the build's bin/ directory (where the
// tavo_data target compiles it), or from the directory named by the
// environment variable TAVO_BENCH_DATA. When TAVO_BENCH_REPORTS names a
// file, the report of every route is written there before the timing, so
// that a change made for speed can be checked to leave every figure as it
// was.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_main.h"
#include "data/data_files.h"
#include "data/hooks.h"
#include "data/railway_data.h"
#include "data/station_master.h"
#include "engine/city_zones.h"
#include "engine/records.h"
#include "engine/rule_names.h"
#include "engine/suburban.h"
#include "entry/complete_route.h"
#include "entry/station_search.h"

namespace tavo {
namespace {

// One route row: the line and the connecting station where it is left
// (empty in the last row).
struct Row {
  std::string_view line;
  std::string_view leftAt;
};

struct BenchRoute {
  std::string_view name;  // benchmark label
  std::string_view from;
  std::vector<Row> rows;
  std::string_view to;
};

// Journeys of every kind the engine prices: Shinkansen, city zones, the
// suburban sections with their shortest-route search, local lines, the
// companies of Hokkaido, Shikoku and Kyushu, company boundaries, several
// rows.
const std::vector<BenchRoute>& Routes() {
  static const std::vector<BenchRoute> routes = {
      {"tokyo-shinosaka", "東京", {{"東海道新幹線", ""}}, "新大阪"},
      {"tokyo-osaka", "東京", {{"東海道線", ""}}, "大阪"},
      {"tokyo-hakata", "東京", {{"東海道新幹線", "新大阪"}, {"山陽新幹線", ""}}, "博多"},
      {"shinjuku-hachioji", "新宿", {{"中央線", ""}}, "八王子"},
      {"shibuya-yokohama", "渋谷", {{"山手線", "品川"}, {"東海道線", ""}}, "横浜"},
      {"nishifunabashi-fuchuhommachi", "西船橋", {{"武蔵野線", ""}}, "府中本町"},
      {"tokyo-naritaairport", "東京",
       {{"総武線", "佐倉"}, {"成田線", "成田"}, {"成田線(成田-成田空港)", ""}},
       "成田空港"},
      {"sendai-morioka", "仙台", {{"東北線", ""}}, "盛岡"},
      {"ueno-aomori", "上野", {{"東北新幹線", "新青森"}, {"奥羽線", ""}}, "青森"},
      {"nagoya-matsumoto", "名古屋", {{"中央線", "塩尻"}, {"篠ノ井線", ""}}, "松本"},
      {"kyoto-nara", "京都", {{"奈良線", "木津"}, {"関西線", ""}}, "奈良"},
      {"osaka-wakayama", "大阪", {{"大阪環状線", "天王寺"}, {"阪和線", ""}}, "和歌山"},
      {"niigata-nagaoka", "新潟", {{"信越線(直江津-新潟)", ""}}, "長岡"},
      {"maibara-tsuruga", "米原", {{"北陸線", ""}}, "敦賀"},
      {"sapporo-asahikawa", "札幌", {{"函館線", ""}}, "旭川"},
      {"hakodate-sapporo", "函館",
       {{"函館線", "長万部"}, {"室蘭線", "沼ノ端"}, {"千歳線", "白石"}, {"函館線", ""}},
       "札幌"},
      {"takamatsu-matsuyama", "高松", {{"予讃線", ""}}, "松山"},
      {"okayama-takamatsu", "岡山",
       {{"宇野線", "茶屋町"}, {"本四備讃線", "宇多津"}, {"予讃線", ""}},
       "高松"},
      {"hakata-kagoshimachuo", "博多", {{"九州新幹線", ""}}, "鹿児島中央"},
      {"kumamoto-oita", "熊本", {{"豊肥線", ""}}, "大分"},
  };
  return routes;
}

// Hooks without a window: no question may be asked (a route of the set is
// entered completely), everything shown is dropped. CompleteRoute returns
// the message line and the report text itself.
class BenchHooks : public UiHooks {
 public:
  void SetMessage(std::string_view) override {}
  int SelectFromList(std::string_view title, const std::vector<std::string>&, int) override {
    ++questions;
    lastQuestion = std::string(title);
    return 0;
  }
  void SetSelectionQuery(std::string_view) override {}
  void FocusRouteCell(int) override {}
  void ResultWrite(std::string_view) override {}
  void ResultNewLine() override {}
  void ResultWriteLine(std::string_view) override {}
  void ShowResult() override {}
  bool AskYesNo(std::string_view) override { return false; }
  void ErrorBox(std::string_view caption, std::string_view text) override {
    std::cerr << caption << ": " << text << "\n";
  }
  bool ConfirmExit() override { return true; }

  int questions = 0;
  std::string lastQuestion;
};

BenchHooks& BenchUi() {
  static BenchHooks hooks;
  return hooks;
}

// The end station `name` as the station search commits it, taking the
// name group of the station that lies on `line`.
bool ChooseStation(StationSide side, std::string_view name, LineCode line) {
  for (int row = kFirstStationRow; row < MasterRowCount(MasterSource::kStationMaster); ++row) {
    const StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
    if (rec.lineCode != line || !StationNameMatches(rec.name, name)) continue;
    const StationCandidates found = CollectStationCandidates(rec.reading, true);
    for (int g = 1; g <= static_cast<int>(found.entries.size()); ++g) {
      const auto group = CandidatesOfGroup(found, g);
      if (group[1].name != rec.name) continue;
      CommitStationChoice(side, group);
      return true;
    }
    return false;
  }
  return false;
}

// Everything one calculation starts from, as the result window's clear
// leaves it.
void ResetCalculation() {
  ClearRouteBuffers();
  ResetResult(CurrentResult());
  ResetSuburbanState();
  ResetCityZoneState();
  Completion() = {};
}

// A route of the set, entered: the route record before the calculation.
struct EnteredRoute {
  std::string name;
  RouteRecord record;
};

// Enters a route; the reason in `why` when a name is not in the data set.
bool Enter(const BenchRoute& route, EnteredRoute* out, std::string* why) {
  ResetCalculation();
  ResetRouteRecord(CurrentRoute());
  RouteRecord& r = CurrentRoute();
  int k = 0;
  for (const Row& row : route.rows) {
    ++k;
    const LineCode line = LineCodeByName(row.line);
    if (line == 0) {
      *why = "no line " + std::string(row.line);
      return false;
    }
    ConnectingStationCode cs = 0;
    if (!row.leftAt.empty()) {
      cs = ConnectingStationByName(line, row.leftAt);
      if (cs == 0) {
        *why = "no connecting station " + std::string(row.leftAt) + " on " + std::string(row.line);
        return false;
      }
    }
    r.v[static_cast<std::size_t>(k)] = {static_cast<std::int16_t>(line), static_cast<std::int16_t>(cs)};
  }
  r.nov = static_cast<std::int16_t>(k);
  if (!ChooseStation(StationSide::kDeparture, route.from, r.v[1].line) ||
      !ChooseStation(StationSide::kArrival, route.to, r.v[static_cast<std::size_t>(k)].line)) {
    *why = "station search does not offer " + std::string(route.from) + " or " + std::string(route.to);
    return false;
  }
  out->name = std::string(route.name);
  out->record = r;
  return true;
}

// Prices one entered route; the report text's length (0 when refused).
// Kept out of line so that a profiler can collect exactly the pricing
// (valgrind --tool=callgrind --toggle-collect='*Price(*').
[[gnu::noinline]] std::size_t Price(const EnteredRoute& route) {
  ResetCalculation();
  CurrentRoute() = route.record;
  const CompleteRouteOutcome out = CompleteRoute();
  return out.reported ? out.report.size() : 0;
}

struct Setup {
  bool ok = false;
  std::string error;
  std::vector<EnteredRoute> routes;
  std::string reports;  // every route's report, in set order
};

// Loads the data set, resolves the rule tables, enters every route and
// prices it once to check that it is reported.
const Setup& TheSetup() {
  static const Setup setup = [] {
    Setup s;
    const char* env = std::getenv("TAVO_BENCH_DATA");
    std::string dir = env != nullptr && *env != '\0' ? env : TAVO_DATA_DIR;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    SetHooks(&BenchUi());
    if (const DataStatus d = LoadDataSet(dir); !d) {
      s.error = "the data set in " + dir + " does not load: " + d.text + " " + d.detail +
                " (build the tavo_data target, or set TAVO_BENCH_DATA)";
      return s;
    }
    DataDirectory() = dir;
    if (const DataStatus d = ResolveRuleTablesStatus(); !d) {
      s.error = "rule tables: " + d.detail;
      return s;
    }
    for (const BenchRoute& route : Routes()) {
      EnteredRoute entered;
      std::string why;
      if (!Enter(route, &entered, &why)) {
        s.error = std::string(route.name) + ": " + why;
        return s;
      }
      BenchUi().questions = 0;
      ResetCalculation();
      CurrentRoute() = entered.record;
      const CompleteRouteOutcome out = CompleteRoute();
      if (BenchUi().questions != 0) {
        s.error = std::string(route.name) + ": the calculation asks \"" + BenchUi().lastQuestion + "\"";
        return s;
      }
      if (!out.reported || out.report.empty()) {
        s.error = std::string(route.name) + ": not reported: " + out.message;
        return s;
      }
      s.reports += "==== " + std::string(route.name) + "\n" + out.report;
      s.routes.push_back(std::move(entered));
    }
    if (const char* file = std::getenv("TAVO_BENCH_REPORTS"); file != nullptr && *file != '\0') {
      std::ofstream reports(file, std::ios::binary);
      reports << s.reports;
      if (!reports) {
        s.error = std::string("cannot write the reports to ") + file;
        return s;
      }
    }
    s.ok = true;
    return s;
  }();
  return setup;
}

void BM_PriceRouteSet(benchmark::State& state) {
  const Setup& setup = TheSetup();
  if (!setup.ok) {
    state.SkipWithError(setup.error.c_str());
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const EnteredRoute& route : setup.routes) bytes += Price(route);
    benchmark::DoNotOptimize(bytes);
  }
  const double n = static_cast<double>(setup.routes.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(setup.routes.size()));
  state.counters["routes_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
  // CPU seconds per route (the inverted rate), printed with its SI prefix
  // ("21.5us").
  state.counters["time_per_route"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PriceRouteSet)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);

void BM_PriceRoute(benchmark::State& state, std::size_t index) {
  const Setup& setup = TheSetup();
  if (!setup.ok || index >= setup.routes.size()) {
    state.SkipWithError(setup.ok ? "no such route" : setup.error.c_str());
    return;
  }
  const EnteredRoute& route = setup.routes[index];
  for (auto _ : state) benchmark::DoNotOptimize(Price(route));
  state.counters["routes_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// One benchmark per route of the set.
const bool kPerRouteRegistered = [] {
  for (std::size_t i = 0; i < Routes().size(); ++i) {
    benchmark::RegisterBenchmark(("BM_PriceRoute/" + std::string(Routes()[i].name)).c_str(),
                                 BM_PriceRoute, i)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true);
  }
  return true;
}();

}  // namespace
}  // namespace tavo

TAVO_BENCHMARK_MAIN()

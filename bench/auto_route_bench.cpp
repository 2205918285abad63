// The automatic route search on the compiled data set: 1,000 pairs of
// stations drawn at random (a fixed seed, so every run draws the same
// pairs) from the station master, each searched for its shortest and for
// its cheapest route. The end stations are chosen before the timing; one
// search per pair is timed on its own, in processor time of the thread (so
// that other programs on a shared machine do not count), and the median,
// the 90th percentile and the worst time per pair are reported as counters
// (microseconds), with the number of pairs for which a route was found and
// the routes priced and network searches made per pair.
//
// The data set is taken from the build's bin/ directory or from the
// directory named by TAVO_BENCH_DATA.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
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
#include "entry/auto_route.h"
#include "entry/station_search.h"

namespace tavo {
namespace {

constexpr int kPairs = 1000;
constexpr unsigned kSeed = 20260401;

bool LoadData() {
  static const bool loaded = [] {
    const char* env = std::getenv("TAVO_BENCH_DATA");
    std::string dir = env != nullptr ? env : TAVO_DATA_DIR;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (!LoadDataSet(dir).ok) return false;
    DataDirectory() = dir;
    ResolveRuleTables();
    return true;
  }();
  return loaded;
}

// Commits the station of master row `row` as the station search does.
bool Commit(StationSide side, int row) {
  const StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
  const StationCandidates found = CollectStationCandidates(rec.reading, true);
  for (int g = 1; g <= static_cast<int>(found.entries.size()); ++g) {
    const auto group = CandidatesOfGroup(found, g);
    if (group[1].name != rec.name) continue;
    CommitStationChoice(side, group);
    return true;
  }
  return false;
}

// The current route with both end stations chosen, one per pair.
const std::vector<RouteRecord>& Pairs() {
  static const std::vector<RouteRecord> pairs = [] {
    std::vector<RouteRecord> out;
    std::mt19937 random(kSeed);
    const int rows = MasterRowCount(MasterSource::kStationMaster);
    std::uniform_int_distribution<int> pick(kFirstStationRow, rows - 1);
    while (static_cast<int>(out.size()) < kPairs) {
      const int a = pick(random), b = pick(random);
      ResetRouteRecord(CurrentRoute());
      if (!Commit(StationSide::kDeparture, a) || !Commit(StationSide::kArrival, b)) continue;
      if (CurrentRoute().ssk == CurrentRoute().dsk) continue;
      out.push_back(CurrentRoute());
    }
    return out;
  }();
  return pairs;
}

double ThreadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void SearchPairs(benchmark::State& state, AutoRouteGoal goal) {
  if (!LoadData()) {
    state.SkipWithError("the compiled railway data set was not found");
    return;
  }
  RecordingHooks hooks;
  SetHooks(&hooks);
  const std::vector<RouteRecord>& pairs = Pairs();
  AutoRouteOptions options;
  options.goal = goal;
  std::vector<double> micros;
  long found = 0;
  long priced = 0;
  long searches = 0;
  for (auto _ : state) {
    micros.clear();
    found = 0;
    priced = 0;
    searches = 0;
    for (const RouteRecord& pair : pairs) {
      CurrentRoute() = pair;
      const double start = ThreadMicros();
      const AutoRouteResult r = SearchAutoRoute(options);
      const double end = ThreadMicros();
      benchmark::DoNotOptimize(r);
      micros.push_back(end - start);
      if (r.found) ++found;
      priced += r.candidatesPriced;
      searches += r.pathSearches;
    }
  }
  SetHooks(nullptr);
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p90_us"] = micros[micros.size() * 9 / 10];
  state.counters["worst_us"] = micros.back();
  state.counters["found"] = static_cast<double>(found);
  state.counters["priced_per_pair"] = static_cast<double>(priced) / static_cast<double>(pairs.size());
  state.counters["searches_per_pair"] = static_cast<double>(searches) / static_cast<double>(pairs.size());
}

void BM_AutoRouteShortest(benchmark::State& state) { SearchPairs(state, AutoRouteGoal::kShortest); }
void BM_AutoRouteCheapest(benchmark::State& state) { SearchPairs(state, AutoRouteGoal::kCheapest); }

BENCHMARK(BM_AutoRouteShortest)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AutoRouteCheapest)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tavo

TAVO_BENCHMARK_MAIN()

// A route and its reverse are one journey for the tariff: both are
// accepted or both refused, and both cost the same. The one exception is a
// route that ends where it meets itself (9-shaped), a one-way route, whose
// reverse passes its departure again and is refused. Random routes are
// built by walking the compiled network (from a connecting station along a
// line to another connecting station, a few times over) and priced in both
// directions as route entry prices them (CompleteRoute).
//
// The number of routes is TAVO_REVERSE_ROUTES (default 1500, which keeps
// the test quick in the ordinary run); the seed is TAVO_REVERSE_SEED
// (default 20250401). The test prints how many routes it compared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "data/connection_tables.h"
#include "data/hooks.h"
#include "data/station_master.h"
#include "engine/analyse.h"
#include "engine/city_zones.h"
#include "engine/records.h"
#include "engine/rule_names.h"
#include "engine/suburban.h"
#include "engine_route_by_name.h"
#include "entry/complete_route.h"
#include "entry/line_entry.h"
#include "entry/station_search.h"
#include "test_support.h"

namespace tavo {
namespace {

using StationGroup = std::array<StationMasterRecord, kMaxChosenCandidates + 1>;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end != nullptr && *end == '\0' && n > 0 ? n : fallback;
}

struct Walk {
  ConnectingStationCode from = 0;
  std::vector<RouteRow> rows;  // the last row's station is the arrival
  ConnectingStationCode to = 0;
};

struct Verdict {
  bool reported = false;
  std::string message;
  std::int32_t fare = 0;
  std::int32_t ic = 0;
  bool passesDepartureAgain = false;  // refused for coming back through its departure
  bool operator==(const Verdict& o) const { return reported == o.reported && fare == o.fare && ic == o.ic; }
};

class ReverseRouteTest : public test::RealDataTest {
 protected:
  void SetUp() override {
    test::RealDataTest::SetUp();
    if (IsSkipped()) return;
    SetHooks(&hooks_);
    CurrentSettings() = Settings{};
    ResetLineEntry();
    Completion() = {};
  }
  void TearDown() override {
    ResetRouteRecord(CurrentRoute());
    ResetResult(CurrentResult());
    ResetCityZoneState();
    ResetSuburbanState();
    Completion() = {};
    SetHooks(nullptr);
  }

  // The connecting stations of every line, and the station-search group
  // of every connecting station that the search offers under its name.
  void Survey() {
    const auto& names = ConnectingStationNames();
    for (LineCode l = 1; l <= kMaxLine; ++l) {
      for (ConnectingStationCode cs = 1; cs <= kMaxConnectingStation; ++cs) {
        if (names[static_cast<std::size_t>(cs)].empty()) continue;
        if (ConnectingStationPosition(l, cs)) {
          onLine_[l].push_back(cs);
          linesOf_[cs].push_back(l);
        }
      }
    }
    for (int row = kFirstStationRow; row < MasterRowCount(MasterSource::kStationMaster); ++row) {
      const StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
      for (ConnectingStationCode cs : onLineNamed(rec)) {
        if (groups_.count(cs)) continue;
        const StationCandidates found = CollectStationCandidates(rec.reading, true);
        for (int g = 1; g <= static_cast<int>(found.entries.size()); ++g) {
          const StationGroup group = CandidatesOfGroup(found, g);
          if (group[1].name == names[static_cast<std::size_t>(cs)]) {
            groups_[cs] = group;
            break;
          }
        }
      }
    }
  }
  // The connecting stations named like the record that lie on its line.
  std::vector<ConnectingStationCode> onLineNamed(const StationMasterRecord& rec) const {
    std::vector<ConnectingStationCode> out;
    const auto it = onLine_.find(rec.lineCode);
    if (it == onLine_.end()) return out;
    for (ConnectingStationCode cs : it->second)
      if (ConnectingStationNames()[static_cast<std::size_t>(cs)] == rec.name) out.push_back(cs);
    return out;
  }

  // A random walk of 1..6 rows; false when it cannot be made. Some rows
  // change line and are left at the station they start from.
  bool RandomWalk(std::mt19937& rng, Walk& w) {
    std::uniform_int_distribution<std::size_t> pickStation(0, stations_.size() - 1);
    w = {};
    ConnectingStationCode at = stations_[pickStation(rng)];
    w.from = at;
    const int rows = std::uniform_int_distribution<int>(1, 6)(rng);
    LineCode previous = 0;
    for (int k = 0; k < rows; ++k) {
      std::vector<LineCode> lines;
      for (LineCode l : linesOf_[at])
        if (l != previous) lines.push_back(l);
      if (lines.empty()) break;
      const LineCode line = lines[std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(rng)];
      // Now and then a row that changes line and is left at the same
      // station (it goes nowhere): the rows around it must still be judged
      // as one journey, doubling back or not.
      if (k > 0 && k + 1 < rows && std::uniform_int_distribution<int>(0, 7)(rng) == 0) {
        w.rows.push_back({static_cast<std::int16_t>(line), static_cast<std::int16_t>(at)});
        previous = line;
        continue;
      }
      std::vector<ConnectingStationCode> next;
      for (ConnectingStationCode cs : onLine_[line])
        if (cs != at && groups_.count(cs)) next.push_back(cs);
      if (next.empty()) break;
      at = next[std::uniform_int_distribution<std::size_t>(0, next.size() - 1)(rng)];
      w.rows.push_back({static_cast<std::int16_t>(line), static_cast<std::int16_t>(at)});
      previous = line;
    }
    if (w.rows.empty()) return false;
    w.to = at;
    w.rows.back().station = 0;
    return w.to != w.from;
  }

  static Walk Reversed(const Walk& w) {
    Walk r;
    r.from = w.to;
    r.to = w.from;
    const std::size_t n = w.rows.size();
    for (std::size_t i = 0; i < n; ++i) {
      const LineCode line = w.rows[n - 1 - i].line;
      const ConnectingStationCode leftAt = i + 1 < n ? w.rows[n - 2 - i].station : 0;
      r.rows.push_back({static_cast<std::int16_t>(line), static_cast<std::int16_t>(leftAt)});
    }
    return r;
  }

  Verdict Price(const Walk& w) {
    ResetRouteRecord(CurrentRoute());
    ResetResult(CurrentResult());
    ClearRouteBuffers();
    ResetCityZoneState();
    ResetSuburbanState();
    Completion() = {};
    hooks_.messages.clear();
    hooks_.selections.clear();
    hooks_.result.clear();
    CommitStationChoice(StationSide::kDeparture, groups_.at(w.from));
    CommitStationChoice(StationSide::kArrival, groups_.at(w.to));
    RouteRecord& r = CurrentRoute();
    for (std::size_t k = 0; k < w.rows.size(); ++k) r.v[k + 1] = w.rows[k];
    const CompleteRouteOutcome out = CompleteRoute();
    Verdict v;
    v.reported = out.reported;
    v.message = out.message;
    if (out.reported) {
      v.fare = CurrentResult().fareTable[1][1];
      v.ic = CurrentResult().icFare;
    } else {
      v.passesDepartureAgain = PassesItsDepartureAgain();
    }
    return v;
  }

  static std::string Text(const Walk& w) {
    const auto& cs = ConnectingStationNames();
    std::ostringstream s;
    s << cs[static_cast<std::size_t>(w.from)] << " ";
    for (const RouteRow& row : w.rows) {
      s << LineNames()[static_cast<std::size_t>(row.line)];
      if (row.station != 0) s << ":" << cs[static_cast<std::size_t>(row.station)];
      s << " ";
    }
    s << "-> " << cs[static_cast<std::size_t>(w.to)];
    return s.str();
  }

  RecordingHooks hooks_;
  std::map<LineCode, std::vector<ConnectingStationCode>> onLine_;
  std::map<ConnectingStationCode, std::vector<LineCode>> linesOf_;
  std::map<ConnectingStationCode, StationGroup> groups_;
  std::vector<ConnectingStationCode> stations_;
};

TEST_F(ReverseRouteTest, EveryRouteAndItsReverseGetTheSameVerdictAndFare) {
  Survey();
  for (const auto& [cs, group] : groups_) stations_.push_back(cs);
  ASSERT_GT(stations_.size(), 300u);

  const long wanted = EnvNumber("TAVO_REVERSE_ROUTES", 1500);
  std::mt19937 rng(static_cast<std::mt19937::result_type>(EnvNumber("TAVO_REVERSE_SEED", 20250401)));
  long compared = 0, priced = 0, differing = 0, nineShaped = 0;
  Walk w;
  while (compared < wanted) {
    if (!RandomWalk(rng, w)) continue;
    const Walk back = Reversed(w);
    const Verdict there = Price(w);
    const Verdict again = Price(back);
    ++compared;
    if (there.reported && again.reported) ++priced;
    if (there == again) continue;
    if ((there.reported && again.passesDepartureAgain) || (again.reported && there.passesDepartureAgain)) {
      ++nineShaped;
      continue;
    }
    ++differing;
    if (differing <= 20)
      ADD_FAILURE() << Text(w) << ": " << (there.reported ? std::to_string(there.fare) + " yen" : there.message)
                    << " / reverse " << Text(back) << ": "
                    << (again.reported ? std::to_string(again.fare) + " yen" : again.message)
                    << " (IC " << there.ic << " / " << again.ic << ")";
  }
  std::cout << "[ reverse  ] routes compared: " << compared << " (priced both ways: " << priced
            << ", one way only as ending where it meets itself: " << nineShaped << ", differing: " << differing
            << ")\n";
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace tavo

// Random routes over the compiled data set: the input steers a walk from a
// station along a line, over junctions onto other lines, to a station of
// the last line; the journey goes through completion, analysis and
// pricing the way tavo-calc prices it. A journey that asks a question is
// priced again with every question answered by its first entry.
//
// A journey priced without a question is also priced the other way round
// (the same stations, the rows reversed); unless that asks a question, it
// must be priced too, at the same adult fare, unless the route ends where
// it meets itself (a one-way route whose reverse passes its departure
// again and is refused). TAVO_FUZZ_REVERSE=0 in the
// environment leaves this check out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli_hooks.h"
#include "data/connection_tables.h"
#include "data/station_master.h"
#include "engine/analyse.h"
#include "fuzz_support.h"
#include "journey.h"

namespace {

using namespace tavo;

struct Network {
  std::vector<LineCode> lines;                        // lines with stations
  std::map<LineCode, std::vector<std::string>> stationsOf;
};

const Network& RealNetwork() {
  static const Network network = [] {
    Network n;
    const int rows = MasterRowCount(MasterSource::kStationMaster);
    for (int row = kFirstStationRow; row < rows; ++row) {
      const StationMasterRecord s = ReadMasterRow(MasterSource::kStationMaster, row);
      if (!s.name.empty() && s.lineCode > 0 && s.lineCode <= kMaxLine && !LineNames()[s.lineCode].empty())
        n.stationsOf[s.lineCode].push_back(s.name);
    }
    for (const auto& [line, names] : n.stationsOf) n.lines.push_back(line);
    return n;
  }();
  return network;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::LoadRealDataOnce();
  static calc::CliHooks hooks;
  static calc::Calculator calculator(hooks);
  static const bool reverse = [] {
    const char* v = std::getenv("TAVO_FUZZ_REVERSE");
    return v == nullptr || std::string(v) != "0";
  }();
  const Network& net = RealNetwork();
  if (net.lines.empty()) std::abort();
  fuzz::Bytes in(data, size);

  LineCode line = net.lines[static_cast<std::size_t>(in.Below(static_cast<int>(net.lines.size())))];
  const std::vector<std::string>& first = net.stationsOf.at(line);
  calc::JourneyInput j;
  j.from = first[static_cast<std::size_t>(in.Below(static_cast<int>(first.size())))];
  std::vector<std::string> lines{LineNames()[line]}, stations;
  const int legs = in.Below(6);
  for (int leg = 0; leg < legs; ++leg) {
    const auto junctions = LineJunctions(line);
    if (junctions.empty()) break;
    const JunctionEntry e = junctions[static_cast<std::size_t>(in.Below(static_cast<int>(junctions.size())))];
    if (e.otherLine <= 0 || e.otherLine > kMaxLine || !net.stationsOf.count(e.otherLine)) break;
    stations.push_back(ConnectingStationNames()[static_cast<std::size_t>(e.stationCode)]);
    line = e.otherLine;
    lines.push_back(LineNames()[line]);
  }
  const std::vector<std::string>& last = net.stationsOf.at(line);
  j.to = last[static_cast<std::size_t>(in.Below(static_cast<int>(last.size())))];
  for (std::size_t k = 0; k < lines.size(); ++k)
    j.rows.push_back(k < stations.size() ? lines[k] + ":" + stations[k] : lines[k]);
  const calc::JourneyOutcome forward = calculator.Run(j);
  if (forward.status == calc::JourneyStatus::kQuestion) (void)calculator.Run(j, std::vector<int>(8, 1));

  if (reverse && forward.status == calc::JourneyStatus::kReported) {
    calc::JourneyInput back;
    back.from = j.to;
    back.to = j.from;
    for (std::size_t k = lines.size(); k-- > 0;)
      back.rows.push_back(k > 0 ? lines[k] + ":" + stations[k - 1] : lines[k]);
    const calc::JourneyOutcome backward = calculator.Run(back);
    const bool nineShaped = backward.status == calc::JourneyStatus::kRefused && PassesItsDepartureAgain();
    if (backward.status != calc::JourneyStatus::kQuestion && !nineShaped &&
        (backward.status != calc::JourneyStatus::kReported ||
         backward.figures->fares.adult != forward.figures->fares.adult)) {
      std::string rows;
      for (const std::string& row : j.rows) rows += " " + row;
      std::fprintf(stderr, "reverse differs: %s -> %s:%s\n%s\n---\n%s%s\n", j.from.c_str(), j.to.c_str(),
                   rows.c_str(), forward.report.c_str(), backward.report.c_str(), backward.message.c_str());
      std::abort();
    }
  }
  return 0;
}

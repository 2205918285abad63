// One file of a small data set (TAVO_FUZZ_FILE) replaced by the input; the
// set is loaded as at start and, when it loads, looked up and read the way
// the calculations read it. The rest of the set is intact.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "data/connection_tables.h"
#include "data/fare_files.h"
#include "data/manifest.h"
#include "data/station_master.h"
#include "data/suburban_network.h"
#include "data_fixture.h"
#include "entry/station_search.h"
#include "fuzz_support.h"

namespace {

using namespace tavo;

std::string Words(const std::vector<std::int16_t>& words) {
  std::string bytes;
  for (std::int16_t w : words) {
    bytes += static_cast<char>(static_cast<std::uint16_t>(w) & 0xFF);
    bytes += static_cast<char>(static_cast<std::uint16_t>(w) >> 8);
  }
  return bytes;
}

// The small set: the test fixture, a user alias list with one station
// alias and one route set, and the manifest of it all.
std::map<std::string, std::string> BaseSet() {
  std::map<std::string, std::string> set;
  set["TAVO_SD.CSV"] = test::FixtureMasterCsv();
  set["TAVO_CD.DAT"] = Words(test::ConnectionWords(test::FixtureConnectionRecords()));
  set["TAVO_NN.DAT"] = Words(test::FixtureIndexWords());
  set["TAVO_CS.DAT"] = Words(test::JunctionWords(test::FixtureJunctions()));
  set["TAVO_LX.CSV"] = test::FixtureLineExtrasCsv();
  set["TAVO_USD.CSV"] = "h,1\n1,0,,アオバ\n0,1,甲乙,コウオツ\n";
  set["TAVO_URT.DAT"] = Words({10, 1, 11, 2, 20, 0});
  return set;
}

void Exercise() {
  (void)TryLoadUserFiles();
  for (const char* key : {"", "ア", "アオバ", "イズミ", "コウオツ", "ン"}) {
    (void)CollectStationCandidates(key, false);
    (void)CollectStationCandidates(key, true);
  }
  const int rows = MasterRowCount(MasterSource::kStationMaster);
  for (int row = 0; row < rows && row < 2000; row += 7) (void)ReadMasterRow(MasterSource::kStationMaster, row);
  for (LineCode l = 0; l <= 6; ++l) {
    for (const JunctionEntry& j : LineJunctions(l)) (void)TryCStoKm(j.otherLine, j.stationCode);
    for (ConnectingStationCode s = 0; s <= 45; ++s) (void)TryCStoKm(l, s);
  }
  if (const auto sf = SectionFareRecords(); sf.ok())
    for (const SectionFareRecord& r : sf.value) (void)SectionFareFits(r, {1, 50}, {2, 100});
  (void)RouteFareRecords();
  for (int a = 100; a <= 103; ++a)
    for (int b = 100; b <= 103; ++b) (void)ReadPathEntry(a, b);
  for (int n = 0; n <= 4; ++n) (void)ReadSegmentRecord(n);
  for (int start = -1; start <= 8; ++start) (void)ReadRouteSet(start);
}

}  // namespace

// With TAVO_FUZZ_WRITE_SEED=PATH the target writes its file of the small
// set to PATH and ends: how the seed corpus was made.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* path = std::getenv("TAVO_FUZZ_WRITE_SEED")) {
    std::map<std::string, std::string> set = BaseSet();
    set[kManifestFile] = WriteManifest(set);
    if (const auto f = set.find(TAVO_FUZZ_FILE); f != set.end()) fuzz::WriteFile(path, f->second);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The manifest is in the set only for its own target: elsewhere it would
  // refuse every changed file before any reader sees it.
  static const std::map<std::string, std::string> base = [] {
    std::map<std::string, std::string> set = BaseSet();
    if (std::string(TAVO_FUZZ_FILE) == kManifestFile) set[kManifestFile] = WriteManifest(set);
    return set;
  }();
  const std::string& dir = fuzz::ScratchDir();
  static const bool written = [&] {
    for (const auto& [name, bytes] : base) fuzz::WriteFile(dir + name, bytes);
    return true;
  }();
  (void)written;
  const std::string target = TAVO_FUZZ_FILE;
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFile(dir + target, input);
  if (target == kManifestFile) (void)CheckManifest(dir);
  if (LoadDataSet(dir)) Exercise();
  ResetRailwayData();
  // Back to the base set for the next input.
  if (const auto b = base.find(target); b != base.end()) {
    fuzz::WriteFile(dir + target, b->second);
  } else {
    std::remove((dir + target).c_str());
  }
  return 0;
}

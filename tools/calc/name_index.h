// Names as the user writes them on the command line. A station, line or
// connecting station may be given by its displayed name (東京, 東海道線)
// or by a reading in kana or romaji; a displayed name that matches exactly
// wins over every reading. The index of displayed names is built once from
// the loaded data set, and the outcome of each station text is kept, so
// that a batch of journeys reads nothing again.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/station_master.h"
#include "data/types.h"
#include "entry/station_search.h"

namespace tavo::calc {

using StationGroup = std::array<StationMasterRecord, kMaxChosenCandidates + 1>;

// What a station text can stand for: one group per entry of the candidate
// list (the stations of one name), in list order. Empty when nothing
// matches.
struct StationLookup {
  std::vector<std::string> entries;  // list texts, colour markers kept
  std::vector<StationGroup> groups;
  // Per group: the highest connecting-station code named like the
  // station, 0 when none is.
  std::vector<ConnectingStationCode> connectingCodes;
};

// The endings of line names by which a combined name "A・B<ending>" also
// answers to "A<ending>" and "B<ending>" (the Shinkansen that the data set
// keeps as one line under a combined name). The longer ending first.
inline constexpr std::array<std::string_view, 2> kCombinedNameEndings = {"新幹線", "線"};

class NameIndex {
 public:
  // Reads the names of the loaded data set (station master rows, line and
  // connecting-station name tables).
  void Build();

  // The stations a text stands for: the stations displayed under exactly
  // that name; otherwise the stations whose reading equals the text in
  // katakana, or failing that begins with it (grouped by name as the
  // station search groups them). The outcome is kept per text.
  const StationLookup& LookUpStation(const std::string& text);

  // Real lines whose displayed name is exactly `name`; when none, the
  // lines whose combined name answers to it. Empty when neither.
  std::vector<LineCode> LinesNamed(const std::string& name) const;
  // Connecting stations whose displayed name is exactly `name`.
  std::vector<ConnectingStationCode> ConnectingStationsNamed(const std::string& name) const;

 private:
  std::unordered_map<std::string, StationGroup> stationsByName_;
  std::unordered_map<std::string, std::vector<LineCode>> linesByName_;
  std::unordered_map<std::string, std::vector<LineCode>> linesByPartName_;
  std::unordered_map<std::string, std::vector<ConnectingStationCode>> connectingByName_;
  // Displayed names without their line prefix ("(讃)高松" under "高松"),
  // so that a place name typed in kanji finds every station of that name.
  std::unordered_map<std::string, std::vector<std::string>> namesByBase_;
  std::unordered_map<std::string, StationLookup> stationLookups_;
};

// The names a combined line name answers to besides itself: "東海道・山陽新幹線"
// gives 東海道新幹線 and 山陽新幹線. Empty for a name without "・" or
// without one of the endings.
std::vector<std::string> PartNamesOfCombinedName(std::string_view name);

}  // namespace tavo::calc

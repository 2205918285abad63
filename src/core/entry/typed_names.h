// What a typed station, line or connecting-station text can stand for,
// found the way people write names: the displayed name, the name without
// its line mark ("白石" for "(函)白石"), its spelling variants (竜ヶ水 and
// 竜ケ水), a line name with or without "本線"/"線" and for its section and
// branch entries (成田線 for 成田線(我孫子-成田)), "新幹線" for every
// Shinkansen, and the reading in kana or romaji (exact readings first,
// long vowels unmarked where nothing else matches).
//
// These functions only collect candidates; they ask nothing. Choosing
// among them by the lines of the route is the job of the route entry
// (typed_route.h) and of the cell entry (line_entry.h).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "data/station_master.h"
#include "data/types.h"
#include "entry/station_search.h"

namespace tavo {

// The stations of one name (at most 8, one per line), numbered from 1 as
// the end-station fields hold them; entry 0 is unused.
using StationGroup = std::array<StationMasterRecord, kMaxChosenCandidates + 1>;

struct StationNameMatch {
  std::vector<std::string> entries;  // list texts (name; "\6" marker for an alias-only station)
  std::vector<StationGroup> groups;  // one per entry
};

// The stations a typed end-station text stands for, one group per name,
// at most 40 groups: the displayed name; else the names without their line
// mark; else the spelling variants; else the readings (exact, then for
// romaji the readings equal without long vowels, then, with `prefix`,
// readings that begin with the text).
StationNameMatch StationsForText(std::string_view text, bool prefix = true);

struct LineNameMatch {
  std::vector<LineCode> codes;  // real lines, the exactly named line first
  // The line whose name is exactly what was typed (東海道線 among the
  // entries of 東海道線); 0 when the text names only a family or a reading.
  LineCode preferred = 0;
};

// The real lines a typed line text stands for: the displayed name and
// every section or branch entry of that name ("東海道本線", "東海道" and
// "東海道線" alike), the parts of a combined Shinkansen name, every
// Shinkansen for "新幹線"; else the readings as for stations.
LineNameMatch LinesForText(std::string_view text);

// The connecting stations a typed text stands for (displayed name, name
// without line mark, spelling variants, readings), at most 20.
std::vector<ConnectingStationCode> ConnectingStationsForText(std::string_view text);

// The names a combined line name answers to besides itself: "東海道・山陽新幹線"
// gives 東海道新幹線 and 山陽新幹線. Empty for a name without "・" or
// without a line ending.
std::vector<std::string> PartNamesOfCombinedName(std::string_view name);

// The line name without its section in parentheses: "成田線(我孫子-成田)"
// gives "成田線"; the name itself when it has none.
std::string_view LineBaseName(std::string_view name);

}  // namespace tavo

// Station search: what the user types into the departure or arrival field
// (romaji, kana, kanji) becomes a chosen station. The text is turned into
// katakana, matched against the readings of the user's station aliases and
// of the station master, and the matches are grouped by station name; when
// more than one name remains, the user picks one through
// Hooks().SelectFromList. The chosen station goes into the departure or
// arrival fields of the current route and into the station history.
//
// A caller without a dialog (the command-line calculator) can take the
// grouped candidates from CollectStationCandidates and commit a group with
// CommitStationChoice.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "data/station_master.h"
#include "engine/records.h"
#include "entry/history.h"

namespace tavo {

enum class StationSide { kDeparture = 0, kArrival = 1 };

inline constexpr int kMaxStationCandidates = 61;   // candidates 1..61
inline constexpr int kMaxStationListEntries = 40;  // entries of the candidate list
inline constexpr int kMaxChosenCandidates = kStationLines;  // 8, one per sdt entry
inline constexpr int kSearchKeyBytes = 30;

// Result codes of SearchStation and ChooseStation.
inline constexpr int kStationChosen = 1;
inline constexpr int kStationNotFound = 2;  // nothing matched, or the choice was cancelled
inline constexpr int kStationEmptyKey = 3;

inline constexpr std::string_view kEmptyKeyMessage = "再考　該当駅なし";
inline constexpr std::string_view kNoMatchMessage = "再考  該当駅なし";
inline constexpr std::string_view kStationListTitle = "発着駅候補";
// Colour marker of a list entry found only through an alias reading.
inline constexpr std::string_view kAliasOnlyMarker = "\\6";

struct StationCandidate {
  StationMasterRecord record;  // number = operating-km position on lineCode
  bool aliasOnly = false;      // found only through an alias with another reading
  int group = 0;               // 1-based list entry; 0 = not listed
};

// The working storage of one search, grouped as the list shows it.
struct StationCandidates {
  std::string key;        // the katakana key as searched (cut to 30 bytes)
  bool aliasMatched = false;
  int count = 0;          // candidates 1..count are used
  std::array<StationCandidate, kMaxStationCandidates + 1> candidates{};
  // One text per group: the station name, with the "\6" marker when the
  // group's first candidate was found only through an alias.
  std::vector<std::string> entries;
};

// Collects the candidates for a katakana key (exact: the whole reading
// equals the key; otherwise the reading starts with it) and groups them.
// Asks nothing and writes no message.
StationCandidates CollectStationCandidates(std::string_view key, bool exact);
// The candidates of list entry `group` (1-based), in candidate order, at
// most 8; unused entries are empty records.
std::array<StationMasterRecord, kMaxChosenCandidates + 1> CandidatesOfGroup(
    const StationCandidates& found, int group);

// Searches and, when several names match, asks the user. Returns
// kStationChosen (the choice is in ChosenCandidates()), kStationNotFound
// or kStationEmptyKey, and writes the message line.
int SearchStation(std::string_view key, bool exact);
// The candidates of the last successful search (entries 1..8; empty
// records where unused).
const std::array<StationMasterRecord, kMaxChosenCandidates + 1>& ChosenCandidates();

// Searches for what the user typed and, when a station is chosen, commits
// it to `side`. An empty text returns kStationEmptyKey at once and changes
// nothing; a failed search leaves the previous choice as it was.
int ChooseStation(StationSide side, std::string_view text, bool exact);
// Writes chosen candidates into the station fields of `side` (name,
// reading, the side's sdt half, its connecting-station code) and adds the
// station to the history. Candidate 1 must be a station (non-empty name).
void CommitStationChoice(StationSide side,
                         const std::array<StationMasterRecord, kMaxChosenCandidates + 1>& chosen);

// Copies name, reading and the 8 line pairs of a history entry into the
// station fields of `side`; the connecting-station code is left as it was.
void SetStationFromHistory(StationSide side, const HistoryRecord& entry);
// sscs (dscs) := the highest connecting-station code named like ssk (dsk),
// 0 when none is, or when no station is chosen.
void DeriveConnectingStationCode(StationSide side);

}  // namespace tavo

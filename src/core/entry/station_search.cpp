#include "entry/station_search.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "data/context.h"
#include "data/data_files.h"
#include "data/hooks.h"
#include "data/user_files.h"
#include "entry/left_out_stations.h"
#include "entry/text_utils.h"
#include "entry/typed_names.h"
#include "entry/typed_text.h"

namespace tavo {
namespace {

// The candidates of the last station chosen in this calculation context.
struct ChosenPart {
  std::array<StationMasterRecord, kMaxChosenCandidates + 1> chosen{};
};

std::array<StationMasterRecord, kMaxChosenCandidates + 1>& Chosen() { return Calc().parts.Get<ChosenPart>().chosen; }

// The first `n` bytes of a text, without splitting a character.
std::string Head(std::string_view text, int n) {
  return Utf8SafeCopy(text, 1, static_cast<std::int16_t>(n));
}

bool ReadingMatches(const std::string& reading, const std::string& key, bool exact) {
  if (exact) return reading == key;
  return Head(reading, static_cast<int>(key.size())) == key;
}

// Rows are sorted by reading: the scan ends at the first reading whose
// first n bytes sort after the key.
bool ReadingSortsAfter(std::string_view reading, const std::string& key) {
  return reading.substr(0, key.size()) > std::string_view(key);
}

// The station an alias row stands for, found through the station index.
// Nothing when the alias names no station of the master: its line code is
// not a line, no index record has exactly its key, or the record does not
// lead to a station row with that key.
std::optional<StationMasterRecord> StationOfAlias(const StationMasterRecord& alias) {
  const std::optional<int> recordNumber = TryFindStationIndexRecord(alias.lineCode, alias.number);
  if (!recordNumber) return std::nullopt;
  const StationIndexRecord index = ReadStationIndexRecord(*recordNumber);
  if (index.lineCode != alias.lineCode || index.position != alias.number) return std::nullopt;
  const int row = index.masterLine - 1;
  if (row < kFirstStationRow || row >= MasterRowCount(MasterSource::kStationMaster)) return std::nullopt;
  StationMasterRecord station = ReadMasterRow(MasterSource::kStationMaster, row);
  if (station.name.empty() || station.lineCode != alias.lineCode || station.number != alias.number)
    return std::nullopt;
  return station;
}

void AddCandidate(StationCandidates& found, StationMasterRecord record, bool aliasOnly) {
  if (found.count >= kMaxStationCandidates) return;
  ++found.count;
  found.candidates[static_cast<std::size_t>(found.count)] = {std::move(record), aliasOnly, 0};
}

void ScanStationAliases(StationCandidates& found, bool exact) {
  if (!UserFilesAvailable()) return;
  const int last = std::min(StationAliasCount(), MasterRowCount(MasterSource::kUserAliases) - 1);
  if (last < 1) return;
  const std::string& key = found.key;
  for (int row = FindRowByReading(MasterSource::kUserAliases, key, 1, last);
       row <= last && found.count < kMaxStationCandidates; ++row) {
    const StationMasterRecord alias = ReadMasterRow(MasterSource::kUserAliases, row);
    if (ReadingSortsAfter(alias.reading, key)) break;
    if (!ReadingMatches(alias.reading, key, exact)) continue;
    std::optional<StationMasterRecord> station = StationOfAlias(alias);
    if (!station) continue;  // an alias that names no station offers nothing
    const bool aliasOnly = Head(station->reading, static_cast<int>(key.size())) != key;
    AddCandidate(found, std::move(*station), aliasOnly);
    found.aliasMatched = true;
  }
}

void ScanStationMaster(StationCandidates& found, bool exact) {
  const int last = MasterRowCount(MasterSource::kStationMaster) - 1;
  if (last < kFirstStationRow) return;
  const std::string& key = found.key;
  for (int row = FindRowByReading(MasterSource::kStationMaster, key, kFirstStationRow, last); row <= last;
       ++row) {
    StationMasterRecord station = ReadMasterRow(MasterSource::kStationMaster, row);
    if (ReadingSortsAfter(station.reading, key)) break;
    if (ReadingMatches(station.reading, key, exact) && found.count <= kMaxStationCandidates - 1)
      AddCandidate(found, std::move(station), false);
    if (found.count >= kMaxStationCandidates - 1) break;
  }
}

// After an alias matched: candidates in name order, and each station
// (same name, same line) kept once. It stays marked as found only through
// an alias when every copy was.
void SortAndMergeCandidates(StationCandidates& found) {
  auto& c = found.candidates;
  for (int a = 1; a < found.count; ++a)
    for (int b = a + 1; b <= found.count; ++b)
      if (c[static_cast<std::size_t>(a)].record.name > c[static_cast<std::size_t>(b)].record.name)
        std::swap(c[static_cast<std::size_t>(a)], c[static_cast<std::size_t>(b)]);
  // The copies of one station need not lie side by side (a name on two
  // lines can come as line X, line Y, line X), so the whole run of equal
  // names is searched.
  for (int a = 1; a < found.count; ++a) {
    StationCandidate& kept = c[static_cast<std::size_t>(a)];
    int b = a + 1;
    while (b <= found.count && c[static_cast<std::size_t>(b)].record.name == kept.record.name) {
      if (c[static_cast<std::size_t>(b)].record.lineCode != kept.record.lineCode) {
        ++b;
        continue;
      }
      kept.aliasOnly = kept.aliasOnly && c[static_cast<std::size_t>(b)].aliasOnly;
      for (int m = b; m < found.count; ++m)
        c[static_cast<std::size_t>(m)] = std::move(c[static_cast<std::size_t>(m) + 1]);
      c[static_cast<std::size_t>(found.count)] = {};
      --found.count;
    }
  }
}

void GroupCandidates(StationCandidates& found) {
  for (int i = 1; i <= found.count; ++i) {
    StationCandidate& cand = found.candidates[static_cast<std::size_t>(i)];
    const bool opensEntry =
        i == 1 || cand.record.name != found.candidates[static_cast<std::size_t>(i) - 1].record.name;
    if (opensEntry) {
      if (static_cast<int>(found.entries.size()) >= kMaxStationListEntries) break;
      found.entries.push_back(cand.aliasOnly ? std::string(kAliasOnlyMarker) + cand.record.name
                                             : cand.record.name);
    }
    cand.group = static_cast<int>(found.entries.size());
  }
}

}  // namespace

StationCandidates CollectStationCandidates(std::string_view key, bool exact) {
  StationCandidates found;
  found.key = Head(key, kSearchKeyBytes);
  if (found.key.empty()) return found;
  ScanStationAliases(found, exact);
  ScanStationMaster(found, exact);
  if (found.aliasMatched) SortAndMergeCandidates(found);
  GroupCandidates(found);
  return found;
}

std::array<StationMasterRecord, kMaxChosenCandidates + 1> CandidatesOfGroup(const StationCandidates& found,
                                                                            int group) {
  std::array<StationMasterRecord, kMaxChosenCandidates + 1> chosen{};
  if (group < 1) return chosen;
  int n = 0;
  // A name on more than 8 lines keeps its first 8: the station fields and
  // the history entry hold 8 lines.
  for (int i = 1; i <= found.count && n < kMaxChosenCandidates; ++i)
    if (found.candidates[static_cast<std::size_t>(i)].group == group)
      chosen[static_cast<std::size_t>(++n)] = found.candidates[static_cast<std::size_t>(i)].record;
  return chosen;
}

int SearchStation(std::string_view key, bool exact) {
  if (Head(key, kSearchKeyBytes).empty()) {
    Hooks().SetMessage(kEmptyKeyMessage);
    return kStationEmptyKey;
  }
  const StationCandidates found = CollectStationCandidates(key, exact);
  if (found.entries.empty()) {
    Hooks().SetMessage(LeftOutStationMessage(found.key, exact).value_or(std::string(kNoMatchMessage)));
    return kStationNotFound;
  }
  Hooks().SetMessage("");
  int choice = 1;
  if (found.entries.size() > 1) {
    choice = Hooks().SelectFromList(kStationListTitle, found.entries, 1);
    if (choice < 1 || choice > static_cast<int>(found.entries.size())) return kStationNotFound;
  }
  Chosen() = CandidatesOfGroup(found, choice);
  return kStationChosen;
}

const std::array<StationMasterRecord, kMaxChosenCandidates + 1>& ChosenCandidates() { return Chosen(); }

int ChooseStation(StationSide side, std::string_view text, bool exact) {
  if (text.empty()) return kStationEmptyKey;
  const std::string key = TypedReadingKey(text);
  if (!key.empty() && CollectStationCandidates(key, exact).entries.empty()) {
    // Not a reading as the search takes it: the displayed name (白石 for
    // (函)白石, 竜ヶ水), or romaji as Hepburn writes it (tokyo).
    const StationNameMatch named = StationsForText(text, !exact);
    if (!named.groups.empty()) {
      Hooks().SetMessage("");
      int choice = 1;
      if (named.groups.size() > 1) {
        choice = Hooks().SelectFromList(kStationListTitle, named.entries, 1);
        if (choice < 1 || choice > static_cast<int>(named.groups.size())) return kStationNotFound;
      }
      Chosen() = named.groups[static_cast<std::size_t>(choice) - 1];
      CommitStationChoice(side, ChosenCandidates());
      return kStationChosen;
    }
  }
  const int result = SearchStation(key, exact);
  if (result == kStationChosen) CommitStationChoice(side, ChosenCandidates());
  return result;
}

void CommitStationChoice(StationSide side,
                         const std::array<StationMasterRecord, kMaxChosenCandidates + 1>& chosen) {
  RouteRecord& route = CurrentRoute();
  auto& lines = route.sdt[static_cast<std::size_t>(side)];
  HistoryRecord entry = BlankHistoryRecord();
  for (std::size_t i = 1; i <= kMaxChosenCandidates; ++i) {
    const StationLineEntry pair{chosen[i].lineCode, chosen[i].number};
    lines[i] = pair;
    entry.lines[i] = pair;
  }
  entry.name = chosen[1].name;
  entry.reading = chosen[1].reading;
  // The history is a convenience: a station is chosen even when it cannot
  // be recorded there.
  AddToHistory(entry);
  if (side == StationSide::kDeparture) {
    route.ssk = chosen[1].name;
    route.ssKana = chosen[1].reading;
  } else {
    route.dsk = chosen[1].name;
    route.dsKana = chosen[1].reading;
  }
  DeriveConnectingStationCode(side);
}

void SetStationFromHistory(StationSide side, const HistoryRecord& entry) {
  RouteRecord& route = CurrentRoute();
  route.sdt[static_cast<std::size_t>(side)] = entry.lines;
  route.sdt[static_cast<std::size_t>(side)][0] = {};
  if (side == StationSide::kDeparture) {
    route.ssk = entry.name;
    route.ssKana = entry.reading;
  } else {
    route.dsk = entry.name;
    route.dsKana = entry.reading;
  }
}

void DeriveConnectingStationCode(StationSide side) {
  RouteRecord& route = CurrentRoute();
  const std::string& name = side == StationSide::kDeparture ? route.ssk : route.dsk;
  std::int16_t code = 0;
  // Without a chosen station there is no code (unnamed codes have the
  // empty name too).
  // Codes of one name come in ascending order: the highest is taken.
  if (const auto codes = ConnectingStationCodesNamed(name); !codes.empty())
    code = static_cast<std::int16_t>(codes.back());
  (side == StationSide::kDeparture ? route.sscs : route.dscs) = code;
}

}  // namespace tavo

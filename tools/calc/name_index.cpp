/*
 * Indexes the names of the loaded data set so that command-line text can be resolved to station
 * groups, line codes and connecting-station codes. Build fills every map from the station master
 * and the line and connecting-station name tables, and it must run before any lookup.
 * LookUpStation tries an exact displayed name first, then a name without its line prefix, then a
 * katakana reading, and keeps each outcome in stationLookups_. Build clears that cache, so
 * references returned earlier do not survive the next Build.
 */
#include "name_index.h"

#include <algorithm>

#include "entry/text_utils.h"

namespace tavo::calc {
namespace {

// The separator is a multi-byte character, so every search and step past it counts bytes through
// kNameSeparator.size(), not 1.
constexpr std::string_view kNameSeparator = "・";

// The name without a leading line prefix in parentheses: "(讃)高松" → "高松";
// empty when the name has no prefix.
std::string_view BaseName(std::string_view name) {
  // Only an ASCII '(' at the very start counts as a prefix, so a name with the parenthesis
  // elsewhere has no base name.
  if (name.empty() || name.front() != '(') return {};
  const std::size_t close = name.find(')');
  // A missing ')' gives no base name, and so does one that ends the name: "(讃)" alone returns
  // empty rather than an empty remainder.
  if (close == std::string_view::npos || close + 1 >= name.size()) return {};
  return name.substr(close + 1);
}

// Compares bytes, so a multi-byte ending such as "線" matches only whole on its own bytes.
bool EndsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// Builds a lookup from the reading alone. An empty katakana key returns no entries. The second
// CollectStationCandidates call, with false, runs only when the first finds nothing. Group numbers
// passed to CandidatesOfGroup run from 1, one per entry, so entries and groups stay index-aligned.
StationLookup LookUpByReading(const std::string& text) {
  StationLookup out;
  const std::string key = ToKatakana(text);
  if (key.empty()) return out;
  StationCandidates found = CollectStationCandidates(key, true);
  if (found.entries.empty()) found = CollectStationCandidates(key, false);
  out.entries = found.entries;
  for (std::size_t g = 1; g <= found.entries.size(); ++g)
    out.groups.push_back(CandidatesOfGroup(found, static_cast<int>(g)));
  return out;
}

}  // namespace

// Trace for "東海道・山陽新幹線": the separator is present, and "新幹線" is tried before "線", so the stem is
// "東海道・山陽". Its parts give 東海道新幹線 and 山陽新幹線. Empty parts are skipped, so "・山陽新幹線" gives only
// 山陽新幹線.
std::vector<std::string> PartNamesOfCombinedName(std::string_view name) {
  std::vector<std::string> out;
  if (name.find(kNameSeparator) == std::string_view::npos) return out;
  // The first matching ending wins, so the order of kCombinedNameEndings decides between "新幹線" and
  // its suffix "線".
  const auto ending = std::find_if(kCombinedNameEndings.begin(), kCombinedNameEndings.end(),
                                   [&](std::string_view e) { return EndsWith(name, e); });
  if (ending == kCombinedNameEndings.end()) return out;
  const std::string_view stem = name.substr(0, name.size() - ending->size());
  for (std::size_t start = 0;;) {
    const std::size_t cut = stem.find(kNameSeparator, start);
    // For the last part, cut is npos and is passed straight on as the length, so substr takes the
    // rest of the stem.
    const std::string_view part = stem.substr(start, cut == std::string_view::npos ? cut : cut - start);
    if (!part.empty()) out.push_back(std::string(part) + std::string(*ending));
    if (cut == std::string_view::npos) break;
    start = cut + kNameSeparator.size();
  }
  return out;
}

// Rebuilds every map from scratch, the lookup cache included, so lookups made before a data reload
// are not reused afterwards.
void NameIndex::Build() {
  stationsByName_.clear();
  linesByName_.clear();
  linesByPartName_.clear();
  connectingByName_.clear();
  stationLookups_.clear();
  namesByBase_.clear();

  // Stations of one name in master order, at most 8: the lines a chosen
  // station keeps.
  std::unordered_map<std::string, int> used;
  const int rows = MasterRowCount(MasterSource::kStationMaster);
  for (int row = kFirstStationRow; row < rows; ++row) {
    StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
    if (rec.name.empty() || rec.lineCode == 0) continue;
    // A new name starts at 0. The count is per displayed name across the whole master, not per
    // line.
    int& n = used[rec.name];
    if (n >= kMaxChosenCandidates) continue;
    // The base name is recorded only for a name's first row, so each full name appears at most
    // once in a base's list, in master order.
    if (n == 0) {
      if (const std::string_view base = BaseName(rec.name); !base.empty())
        namesByBase_[std::string(base)].push_back(rec.name);
    }
    StationGroup& group = stationsByName_[rec.name];
    // Slots are filled from index 1 upwards, and slot 0 stays default. With kMaxChosenCandidates
    // rows the last index equals the array's final slot.
    group[static_cast<std::size_t>(++n)] = std::move(rec);
  }

  const auto& lineNames = LineNames();
  // Line codes are indexes into lineNames, starting at 1. A name may land in both linesByName_
  // and, through its parts, in linesByPartName_.
  for (LineCode c = 1; c <= kMaxLine; ++c) {
    const std::string& name = lineNames[static_cast<std::size_t>(c)];
    if (name.empty()) continue;
    linesByName_[name].push_back(c);
    for (const std::string& part : PartNamesOfCombinedName(name)) linesByPartName_[part].push_back(c);
  }
  const auto& stationNames = ConnectingStationNames();
  // Codes are visited in rising order, so each name's code list is sorted ascending.
  for (ConnectingStationCode c = 1; c <= kMaxConnectingStation; ++c) {
    const std::string& name = stationNames[static_cast<std::size_t>(c)];
    if (!name.empty()) connectingByName_[name].push_back(c);
  }
}

// The reference points into stationLookups_. It stays valid across later insertions, because
// unordered_map rehashing keeps element references, until Build clears the map.
const StationLookup& NameIndex::LookUpStation(const std::string& text) {
  if (const auto hit = stationLookups_.find(text); hit != stationLookups_.end()) return hit->second;
  StationLookup out;
  // An exact displayed name gives a single entry and never falls through to the base-name or
  // reading search.
  if (const auto named = stationsByName_.find(text); named != stationsByName_.end()) {
    out.entries.push_back(text);
    out.groups.push_back(named->second);
  } else if (const auto based = namesByBase_.find(text); based != namesByBase_.end()) {
    for (const std::string& name : based->second) {
      out.entries.push_back(name);
      // at() cannot miss here, because Build adds a name to namesByBase_ only together with its
      // stationsByName_ group.
      out.groups.push_back(stationsByName_.at(name));
    }
  } else {
    out = LookUpByReading(text);
  }
  for (const StationGroup& g : out.groups) {
    // Slot 1 holds the group's first station. Its name is matched against connecting-station
    // names.
    const std::vector<ConnectingStationCode> codes = ConnectingStationsNamed(g[1].name);
    // The code lists are ascending, so back() is the highest code with that name. 0 marks a group
    // with none, which keeps connectingCodes aligned with groups.
    out.connectingCodes.push_back(codes.empty() ? 0 : codes.back());
  }
  // The text was not found at the top, so emplace always inserts here.
  return stationLookups_.emplace(text, std::move(out)).first->second;
}

std::vector<LineCode> NameIndex::LinesNamed(const std::string& name) const {
  // Returns a copy. An exact name hides every combined-name match, even when the name is also a
  // part of some combined name.
  if (const auto hit = linesByName_.find(name); hit != linesByName_.end()) return hit->second;
  if (const auto hit = linesByPartName_.find(name); hit != linesByPartName_.end()) return hit->second;
  return {};
}

std::vector<ConnectingStationCode> NameIndex::ConnectingStationsNamed(const std::string& name) const {
  if (const auto hit = connectingByName_.find(name); hit != connectingByName_.end()) return hit->second;
  return {};
}

}  // namespace tavo::calc

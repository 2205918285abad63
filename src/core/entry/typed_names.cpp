#include "entry/typed_names.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <utility>
#include <vector>

#include "data/connection_tables.h"
#include "data/context.h"
#include "data/csv.h"
#include "data/data_files.h"
#include "entry/line_entry.h"
#include "entry/text_utils.h"
#include "entry/typed_text.h"

namespace tavo {
namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr std::string_view kLineEnding = "線";
constexpr std::string_view kMainLineEnding = "本線";
constexpr std::string_view kShinkansen = "新幹線";
constexpr std::string_view kLineReadingEnding = "セン";  // the reading of 線
constexpr std::string_view kMainLineReadingEnding = "ホンセン";
constexpr std::string_view kNameSeparator = "・";
constexpr std::array<std::string_view, 2> kCombinedNameEndings = {"新幹線", "線"};

bool EndsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

const CsvDocument& Master() { return MasterDocument(MasterSource::kStationMaster); }
std::string_view NameCell(int row) { return Master().Cell(2, row); }
std::string_view ReadingCell(int row) { return Master().Cell(3, row); }

// ---- stations ------------------------------------------------------------------

// Station rows of the master grouped by name, in the order the names first
// occur, at most 8 stations a name and 40 names.
class Grouper {
 public:
  void Add(int row) {
    StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
    if (rec.name.empty() || rec.lineCode == 0) return;
    auto it = std::find(out_.entries.begin(), out_.entries.end(), rec.name);
    if (it == out_.entries.end()) {
      if (static_cast<int>(out_.entries.size()) >= kMaxStationListEntries) return;
      out_.entries.push_back(rec.name);
      out_.groups.emplace_back();
      counts_.push_back(0);
      it = out_.entries.end() - 1;
    }
    const std::size_t g = static_cast<std::size_t>(it - out_.entries.begin());
    if (counts_[g] >= kMaxChosenCandidates) return;
    for (int i = 1; i <= counts_[g]; ++i)
      if (out_.groups[g][At(i)].lineCode == rec.lineCode && out_.groups[g][At(i)].number == rec.number) return;
    out_.groups[g][At(++counts_[g])] = std::move(rec);
  }
  bool empty() const { return out_.entries.empty(); }
  StationNameMatch Take() { return std::move(out_); }

 private:
  StationNameMatch out_;
  std::vector<int> counts_;
};

// Every station row for which `match` holds, grouped by name.
StationNameMatch ScanStations(const std::function<bool(int)>& match) {
  Grouper g;
  const int rows = MasterRowCount(MasterSource::kStationMaster);
  for (int row = kFirstStationRow; row < rows; ++row)
    if (match(row)) g.Add(row);
  return g.Take();
}

// A name index kept with the data set and shared by every context that
// calculates on it: made at first use (once, by whichever thread asks
// first) and made again whenever the name tables change (`fill` puts its
// entries in an empty index).
template <class Index, class Fill>
const Index& SharedIndex(Fill fill) {
  struct Kept {
    std::mutex mutex;
    std::atomic<std::uint64_t> madeFor{0};  // the name tables' change count + 1; 0 = not made
    Index index;
  };
  Kept& kept = Data().parts.Get<Kept>();
  const std::uint64_t wanted = NameTablesGeneration() + 1;
  if (kept.madeFor.load(std::memory_order_acquire) != wanted) {
    const std::lock_guard lock(kept.mutex);
    if (kept.madeFor.load(std::memory_order_relaxed) != wanted) {
      kept.index = Index{};
      fill(kept.index);
      kept.madeFor.store(wanted, std::memory_order_release);
    }
  }
  return kept.index;
}

// Names with a number each, looked up by the exact name: a hash table
// whose chains run through the entries. Made once per data set, so that
// its making costs little more than reading the names (no sort).
class NameNumbers {
 public:
  void Reserve(std::size_t n) { entries_.reserve(n); }
  // Empty names (most names have no base name) are kept apart, so that no
  // chain grows long.
  void Add(std::string_view name, int number) {
    if (name.empty())
      empty_.push_back(number);
    else
      entries_.push_back({name, number, 0});
  }
  // Builds the table; the entries added before are found from then on.
  void Finish() {
    std::size_t size = 16;
    while (size < entries_.size()) size *= 2;  // chains of one or two entries
    buckets_.assign(size, 0);
    // Inserted last to first at the chain heads: each chain lists its
    // entries in the order they were added.
    for (std::size_t i = entries_.size(); i-- > 0;) {
      std::uint32_t& head = buckets_[Bucket(entries_[i].name)];
      entries_[i].next = head;
      head = static_cast<std::uint32_t>(i + 1);
    }
  }
  // The numbers under `name`, ascending.
  std::vector<int> Under(std::string_view name) const {
    std::vector<int> numbers;
    if (name.empty()) numbers = empty_;
    if (name.empty() || buckets_.empty()) {
      std::sort(numbers.begin(), numbers.end());
      return numbers;
    }
    for (std::uint32_t e = buckets_[Bucket(name)]; e != 0; e = entries_[e - 1].next)
      if (entries_[e - 1].name == name) numbers.push_back(entries_[e - 1].number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }

 private:
  struct Entry {
    std::string_view name;
    int number = 0;
    std::uint32_t next = 0;  // the next entry of the chain + 1, 0 = end
  };
  std::size_t Bucket(std::string_view name) const { return Hash(name) & (buckets_.size() - 1); }
  // A name's length and its first and last eight bytes mixed (names are
  // a few characters long; a chain compares whole names).
  static std::size_t Hash(std::string_view name) {
    std::uint64_t head = 0, tail = 0;
    const std::size_t n = name.size();
    if (n >= 8) {
      std::memcpy(&head, name.data(), 8);
      std::memcpy(&tail, name.data() + n - 8, 8);
    } else if (n > 0) {
      std::memcpy(&head, name.data(), n);
    }
    std::uint64_t h = head * 0x9E3779B97F4A7C15ull ^ (tail + n) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 32;
    h ^= h >> 15;
    return static_cast<std::size_t>(h);
  }
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> buckets_;
  std::vector<int> empty_;
};

// Names with a number each (a master row, a connecting-station code), by
// displayed name and by the name without its line mark.
struct NameAndBaseIndex {
  NameNumbers byName;
  NameNumbers byBaseName;

  void Reserve(std::size_t n) {
    byName.Reserve(n);
    byBaseName.Reserve(n);
  }
  void Add(std::string_view name, int number) {
    byName.Add(name, number);
    byBaseName.Add(NameWithoutLineMark(name), number);
  }
  void Finish() {
    byName.Finish();
    byBaseName.Finish();
  }
};

// The station rows of the master.
const NameAndBaseIndex& NameIndex() {
  struct StationRowsIndex : NameAndBaseIndex {};
  return SharedIndex<StationRowsIndex>([](NameAndBaseIndex& i) {
    const int rows = MasterRowCount(MasterSource::kStationMaster);
    i.Reserve(static_cast<std::size_t>(std::max(rows, 0)));
    const CsvDocument& master = Master();
    for (int row = kFirstStationRow; row < rows; ++row) i.Add(master.Cell(2, row), row);
    i.Finish();
  });
}

// The connecting stations by code.
const NameAndBaseIndex& ConnectingIndex() {
  struct ConnectingStationsIndex : NameAndBaseIndex {};
  return SharedIndex<ConnectingStationsIndex>([](NameAndBaseIndex& i) {
    const auto& names = ConnectingStationNames();
    for (ConnectingStationCode c = 1; c <= kMaxConnectingStation; ++c)
      if (!names[At(c)].empty()) i.Add(names[At(c)], c);
    i.Finish();
  });
}

// The rows of `entries` under `name`, grouped as ScanStations groups them.
StationNameMatch IndexedStations(const NameNumbers& entries, std::string_view name) {
  Grouper g;
  for (int row : entries.Under(name)) g.Add(row);
  return g.Take();
}

// The numbers under any of `keys` in `index` (sorted (name, number)
// pairs), ascending, each once.
template <class Number>
std::vector<Number> NumbersUnderAny(const std::vector<std::pair<std::string, Number>>& index,
                                    const std::vector<std::string>& keys) {
  std::vector<Number> numbers;
  for (const std::string& key : keys) {
    auto it = std::lower_bound(index.begin(), index.end(), key,
                               [](const std::pair<std::string, Number>& e, const std::string& k) { return e.first < k; });
    for (; it != index.end() && it->first == key; ++it) numbers.push_back(it->second);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// The station rows by folded name (ヶ, ヵ and が as ケ, の as ノ), under
// both the displayed name and the name without its line mark: (folded, row),
// sorted.
const std::vector<std::pair<std::string, int>>& FoldedIndex() {
  struct FoldedNameIndex {
    std::vector<std::pair<std::string, int>> entries;
  };
  return SharedIndex<FoldedNameIndex>([](FoldedNameIndex& i) {
    const int rows = MasterRowCount(MasterSource::kStationMaster);
    i.entries.reserve(2 * static_cast<std::size_t>(std::max(rows, 0)));
    for (int row = kFirstStationRow; row < rows; ++row) {
      const std::string_view name = NameCell(row);
      const std::string_view base = NameWithoutLineMark(name);
      i.entries.emplace_back(FoldedName(name), row);
      if (!base.empty()) i.entries.emplace_back(FoldedName(base), row);
    }
    std::sort(i.entries.begin(), i.entries.end());
  }).entries;
}

// The station rows whose name or name without its line mark folds to
// `folded`, grouped in row order as ScanStations groups them.
StationNameMatch FoldedStations(const std::string& folded) {
  const std::vector<int> rows = NumbersUnderAny(FoldedIndex(), {folded});
  Grouper g;
  for (int row : rows) g.Add(row);
  return g.Take();
}

StationNameMatch FromCandidates(const StationCandidates& found) {
  StationNameMatch out;
  out.entries = found.entries;
  for (std::size_t g = 1; g <= found.entries.size(); ++g)
    out.groups.push_back(CandidatesOfGroup(found, static_cast<int>(g)));
  return out;
}

// The groups of `more` that `into` does not hold yet, appended.
void Merge(StationNameMatch& into, StationNameMatch more) {
  for (std::size_t i = 0; i < more.entries.size(); ++i) {
    if (static_cast<int>(into.entries.size()) >= kMaxStationListEntries) break;
    if (std::find(into.entries.begin(), into.entries.end(), more.entries[i]) != into.entries.end()) continue;
    into.entries.push_back(std::move(more.entries[i]));
    into.groups.push_back(std::move(more.groups[i]));
  }
}

// ---- lines -----------------------------------------------------------------------

// The ways a typed line name is written for the displayed name: as typed,
// "本線" as "線", and with "線" added.
std::vector<std::string> LineNameForms(const std::string& t) {
  std::vector<std::string> forms = {t};
  if (EndsWith(t, kMainLineEnding))
    forms.push_back(t.substr(0, t.size() - kMainLineEnding.size()) + std::string(kLineEnding));
  else if (!EndsWith(t, kLineEnding))
    forms.push_back(t + std::string(kLineEnding));
  return forms;
}

std::vector<std::string> LineReadingForms(const std::string& key) {
  std::vector<std::string> forms = {key};
  if (EndsWith(key, kMainLineReadingEnding))
    forms.push_back(key.substr(0, key.size() - kMainLineReadingEnding.size()) + std::string(kLineReadingEnding));
  return forms;
}

bool Contains(const std::vector<std::string>& v, std::string_view s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

void AddLine(std::vector<LineCode>& codes, LineCode c) {
  if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
}

// The lines whose reading rows satisfy `match`, with every entry sharing
// the displayed base name of a line found.
std::vector<LineCode> ScanLineReadings(const std::function<bool(std::string_view)>& match) {
  std::vector<LineCode> codes;
  const int last = std::min(kLastLineRow, MasterRowCount(MasterSource::kStationMaster) - 1);
  for (int row = kFirstLineRow; row <= last && static_cast<int>(codes.size()) < kMaxRouteCandidates; ++row) {
    const std::string_view reading = ReadingCell(row);
    if (reading.empty() || !match(reading)) continue;
    const StationMasterRecord rec = ReadMasterRow(MasterSource::kStationMaster, row);
    if (IsValidLineCode(rec.lineCode)) AddLine(codes, rec.lineCode);
  }
  return codes;
}

// The lines by displayed name, and by the names of their family (the
// displayed name without its bracket, and each part of a combined name
// such as "A・B線"): (name, code), sorted.
struct LineNameIndex {
  std::vector<std::pair<std::string, LineCode>> byName;
  std::vector<std::pair<std::string, LineCode>> byFamily;
};

const LineNameIndex& LineIndex() {
  return SharedIndex<LineNameIndex>([](LineNameIndex& i) {
    const auto& names = LineNames();
    for (LineCode c = 1; c <= kMaxLine; ++c) {
      const std::string& name = names[At(c)];
      if (name.empty()) continue;
      i.byName.emplace_back(name, c);
      const std::string_view base = LineBaseName(name);
      i.byFamily.emplace_back(std::string(base), c);
      for (std::string& part : PartNamesOfCombinedName(base)) i.byFamily.emplace_back(std::move(part), c);
    }
    std::sort(i.byName.begin(), i.byName.end());
    std::sort(i.byFamily.begin(), i.byFamily.end());
  });
}

}  // namespace

// ---- names --------------------------------------------------------------------------

std::vector<std::string> PartNamesOfCombinedName(std::string_view name) {
  std::vector<std::string> out;
  if (name.find(kNameSeparator) == std::string_view::npos) return out;
  const auto ending = std::find_if(kCombinedNameEndings.begin(), kCombinedNameEndings.end(),
                                   [&](std::string_view e) { return EndsWith(name, e); });
  if (ending == kCombinedNameEndings.end()) return out;
  const std::string_view stem = name.substr(0, name.size() - ending->size());
  for (std::size_t start = 0;;) {
    const std::size_t cut = stem.find(kNameSeparator, start);
    const std::string_view part = stem.substr(start, cut == std::string_view::npos ? cut : cut - start);
    if (!part.empty()) out.push_back(std::string(part) + std::string(*ending));
    if (cut == std::string_view::npos) break;
    start = cut + kNameSeparator.size();
  }
  return out;
}

std::string_view LineBaseName(std::string_view name) {
  const std::size_t open = name.find('(');
  if (open == std::string_view::npos || open == 0) return name;
  return name.substr(0, open);
}

// ---- stations -----------------------------------------------------------------------

StationNameMatch StationsForText(std::string_view text, bool prefix) {
  const std::string t = NormaliseTypedText(text);
  if (t.empty()) return {};
  // The displayed name, then the names without their line mark.
  StationNameMatch named = IndexedStations(NameIndex().byName, t);
  if (!named.entries.empty()) return named;
  named = IndexedStations(NameIndex().byBaseName, t);
  if (!named.entries.empty()) return named;
  if (!HasLatinLetter(t)) {
    named = FoldedStations(FoldedName(t));
    if (!named.entries.empty()) return named;
  }

  // The readings.
  const std::string key = Utf8SafeCopy(TypedReadingKey(t), 1, kSearchKeyBytes);
  if (key.empty()) return {};
  const std::string loose = LooseReading(key);
  const bool romaji = HasLatinLetter(t);
  StationNameMatch found = FromCandidates(CollectStationCandidates(key, true));
  if (romaji && !loose.empty())
    Merge(found, ScanStations([&](int row) { return LooseReading(ReadingCell(row)) == loose; }));
  if (!found.entries.empty() || !prefix) return found;
  found = FromCandidates(CollectStationCandidates(key, false));
  if (found.entries.empty() && !loose.empty())
    found = ScanStations([&](int row) { return LooseReading(ReadingCell(row)).starts_with(loose); });
  found.byPrefix = true;
  return found;
}

// ---- lines ----------------------------------------------------------------------------

namespace {

LineNameMatch WorkOutLinesForText(std::string_view text) {
  LineNameMatch out;
  const std::string t = NormaliseTypedText(text);
  if (t.empty()) return out;
  const std::vector<std::string> forms = LineNameForms(t);
  const auto& names = LineNames();

  // The displayed names, then the families.
  const LineNameIndex& index = LineIndex();
  for (LineCode c : NumbersUnderAny(index.byName, forms)) {
    if (out.preferred == 0) out.preferred = c;
    AddLine(out.codes, c);
  }
  for (LineCode c : NumbersUnderAny(index.byFamily, forms)) AddLine(out.codes, c);
  if (out.codes.empty() && t == kShinkansen) {
    for (LineCode c = 1; c <= kMaxLine; ++c)
      if (EndsWith(LineBaseName(names[At(c)]), kShinkansen)) AddLine(out.codes, c);
  }
  if (!out.codes.empty()) return out;

  // The readings: exact (with or without "セン"), then without long vowels,
  // then the readings that begin with the text.
  const std::string fullKey = TypedReadingKey(t);
  const std::string key = Utf8SafeCopy(fullKey, 1, kSearchKeyBytes);
  if (key.empty()) return out;
  // "tohoku shinkansen": the Shinkansen named after the line read "tohoku sen".
  const std::string fullLoose = LooseReading(fullKey);
  const std::string looseShinkansen = LooseReading("シンカンセン");
  if (EndsWith(fullLoose, looseShinkansen) && fullLoose.size() > looseShinkansen.size()) {
    const std::string stem = fullLoose.substr(0, fullLoose.size() - looseShinkansen.size()) + "セン";
    for (LineCode c : ScanLineReadings([&](std::string_view r) { return LooseReading(r) == stem; })) {
      const std::string_view base = LineBaseName(names[At(c)]);
      if (!EndsWith(base, kLineEnding)) continue;
      const LineNameMatch shinkansen = LinesForText(
          std::string(base.substr(0, base.size() - kLineEnding.size())) + std::string(kShinkansen));
      for (LineCode s : shinkansen.codes) AddLine(out.codes, s);
    }
    if (!out.codes.empty()) return out;
  }
  // Exact readings ("...ホンセン" as "...セン" too); for romaji also without
  // long vowels, and readings cut at the field's 30 bytes that the typed
  // reading begins with; then the readings that begin with the text.
  const std::vector<std::string> keys = LineReadingForms(key);
  out.codes = ScanLineReadings([&](std::string_view r) { return Contains(keys, r); });
  if (out.codes.empty() && HasLatinLetter(t)) {
    std::vector<std::string> looseKeys;
    for (const std::string& k : keys) looseKeys.push_back(LooseReading(k));
    out.codes = ScanLineReadings([&](std::string_view r) { return Contains(looseKeys, LooseReading(r)); });
    if (out.codes.empty())
      out.codes = ScanLineReadings([&](std::string_view r) {
        return r.size() + 3 > static_cast<std::size_t>(kSearchKeyBytes) && fullLoose.starts_with(LooseReading(r));
      });
  }
  if (out.codes.empty()) out.codes = FindRouteCodeCandidates(kLineColumn, key);
  if (out.codes.empty() && HasLatinLetter(t)) {
    const std::string loose = LooseReading(key);
    if (!loose.empty())
      out.codes = ScanLineReadings([&](std::string_view r) { return LooseReading(r).starts_with(loose); });
  }
  // A line found by its reading brings the entries of the same name.
  std::vector<LineCode> withFamily;
  for (LineCode c : out.codes) {
    AddLine(withFamily, c);
    const std::string_view base = LineBaseName(names[At(c)]);
    for (LineCode d = 1; d <= kMaxLine; ++d)
      if (!names[At(d)].empty() && LineBaseName(names[At(d)]) == base) AddLine(withFamily, d);
  }
  out.codes = std::move(withFamily);
  // One family found by its reading: the entry named as the family is the
  // line meant unless the route says otherwise.
  if (out.codes.size() > 1) {
    const std::string_view base = LineBaseName(names[At(out.codes.front())]);
    const bool oneFamily = std::all_of(out.codes.begin(), out.codes.end(),
                                       [&](LineCode c) { return LineBaseName(names[At(c)]) == base; });
    for (LineCode c : out.codes)
      if (oneFamily && names[At(c)] == base) out.preferred = c;
  }
  return out;
}

// The lines of each text typed, kept per calculation context: a batch
// names the same few hundred lines again and again. The answer follows
// from the name tables and the master alone, so it is kept until they
// change; emptied at its limit, which bounds the memory of a long batch.
struct KnownLineTexts {
  static constexpr std::size_t kLimit = 1024;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::uint64_t madeFor = 0;  // the name tables' change count + 1; 0 = none kept
  std::unordered_map<std::string, LineNameMatch, Hash, std::equal_to<>> lines;
};

}  // namespace

LineNameMatch LinesForText(std::string_view text) {
  KnownLineTexts& known = Calc().parts.Get<KnownLineTexts>();
  const std::uint64_t wanted = NameTablesGeneration() + 1;
  if (known.madeFor != wanted) {
    known.lines.clear();
    known.madeFor = wanted;
  }
  if (const auto it = known.lines.find(text); it != known.lines.end()) return it->second;
  LineNameMatch found = WorkOutLinesForText(text);
  // Kept under the tables as they are after the lookup.
  KnownLineTexts& after = Calc().parts.Get<KnownLineTexts>();
  if (after.madeFor == NameTablesGeneration() + 1) {
    if (after.lines.size() >= KnownLineTexts::kLimit) after.lines.clear();
    after.lines.emplace(std::string(text), found);
  }
  return found;
}

// ---- connecting stations -------------------------------------------------------------

std::vector<ConnectingStationCode> ConnectingStationsForText(std::string_view text) {
  std::vector<ConnectingStationCode> codes;
  const std::string t = NormaliseTypedText(text);
  if (t.empty()) return codes;
  const auto& names = ConnectingStationNames();
  auto scanNames = [&](const std::function<bool(std::string_view)>& match) {
    for (ConnectingStationCode c = 1; c <= kMaxConnectingStation; ++c)
      if (!names[At(c)].empty() && match(names[At(c)])) codes.push_back(c);
  };
  codes = ConnectingIndex().byName.Under(t);
  if (codes.empty()) codes = ConnectingIndex().byBaseName.Under(t);
  if (codes.empty() && !HasLatinLetter(t)) {
    const std::string folded = FoldedName(t);
    scanNames([&](std::string_view n) {
      const std::string_view base = NameWithoutLineMark(n);
      return FoldedName(n) == folded || (!base.empty() && FoldedName(base) == folded);
    });
  }
  if (!codes.empty()) return codes;

  const std::string key = Utf8SafeCopy(TypedReadingKey(t), 1, kSearchKeyBytes);
  if (key.empty()) return codes;
  const int last = std::min(kLastConnectingRow, MasterRowCount(MasterSource::kStationMaster) - 1);
  auto scanReadings = [&](const std::function<bool(std::string_view)>& match) {
    for (int row = kFirstConnectingRow; row <= last && static_cast<int>(codes.size()) < kMaxRouteCandidates;
         ++row) {
      const std::string_view reading = ReadingCell(row);
      if (reading.empty() || !match(reading)) continue;
      const int code = ReadMasterRow(MasterSource::kStationMaster, row).number;
      if (IsValidConnectingStationCode(code) && std::find(codes.begin(), codes.end(), code) == codes.end())
        codes.push_back(code);
    }
  };
  const std::string loose = LooseReading(key);
  scanReadings([&](std::string_view r) { return r == key; });
  if (HasLatinLetter(t) && !loose.empty()) scanReadings([&](std::string_view r) { return LooseReading(r) == loose; });
  if (!codes.empty()) return codes;
  codes = FindRouteCodeCandidates(kStationColumn, key);
  if (codes.empty() && !loose.empty())
    scanReadings([&](std::string_view r) { return LooseReading(r).starts_with(loose); });
  return codes;
}

}  // namespace tavo

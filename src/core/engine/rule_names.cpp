#include "engine/rule_names.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <span>
#include <string_view>
#include <unordered_map>

#include "data/connection_tables.h"
#include "data/context.h"
#include "data/csv.h"
#include "data/data_files.h"
#include "data/line_extras.h"
#include "data/station_master.h"
#include "engine/analyse.h"
#include "engine/city_zones.h"
#include "engine/fare_kind.h"
#include "engine/rewrite.h"
#include "engine/rules_assembly.h"
#include "engine/rules_suburban.h"
#include "engine/separate_sections.h"

namespace tavo {

namespace {

// The line names the rule tables were resolved against, kept with the
// data set.
struct SourceNamesPart {
  std::vector<std::pair<LineCode, std::string>> names;
};

std::vector<std::pair<LineCode, std::string>>& SourceNames() { return Data().parts.Get<SourceNamesPart>().names; }

// Counts the changes of the resolved names in the whole process, so that a
// cache made from one data set is never taken for another's.
std::atomic<std::uint64_t>& Generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

// ヶ (U+30F6) is written ケ (U+30B1) by some sources.
std::string FoldSpelling(std::string_view s) {
  static constexpr std::string_view kSmallKe = "\xE3\x83\xB6";  // ヶ
  static constexpr std::string_view kKe = "\xE3\x82\xB1";       // ケ
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s.substr(i, kSmallKe.size()) == kSmallKe) {
      out += kKe;
      i += kSmallKe.size();
    } else {
      out += s[i];
      ++i;
    }
  }
  return out;
}

std::string_view WithoutPrefix(std::string_view name) {
  if (name.empty() || name.front() != '(') return name;
  const std::size_t close = name.find(')');
  if (close == std::string_view::npos) return name;
  return name.substr(close + 1);
}

std::string Quote(std::string_view s) { return "「" + std::string(s) + "」"; }

constexpr std::string_view kSmallKe = "\xE3\x83\xB6";  // ヶ

// A station of the master as the rule tables look it up: where its name
// lies in the master's text (cut as MasterRowName cuts it), how long its
// leading "(...)" mark is (0 for none), whether the name holds a ヶ (the
// one spelling that is folded), and its position on its line.
struct CachedStation {
  std::uint32_t name = 0;
  std::uint8_t nameSize = 0;
  std::uint8_t prefix = 0;
  bool smallKe = false;
  std::int16_t position = 0;
};

// The station master's stations by line, in row order, read once per
// master document; the names stay in the document.
struct StationCache {
  int rows = -1;
  std::uint64_t names = 0;  // the name tables' change count it was read at
  // The stations of line l are stations[lineStart[l] .. lineStart[l + 1]).
  std::vector<CachedStation> stations;
  std::vector<std::uint32_t> lineStart;
};

StationCache& Cache() {
  return Data().parts.Get<StationCache>();
}

// A cell read as ParseCellInteger reads it, 0 when it is no integer: a
// short run of digits at once, anything else by ParseCellInteger.
long long CellNumber(std::string_view cell) {
  if (!cell.empty() && cell.size() <= 4) {
    unsigned v = 0;
    for (char c : cell) {
      const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
      if (digit > 9) return ParseCellInteger(cell).value_or(0);
      v = v * 10 + digit;
    }
    return v;
  }
  return ParseCellInteger(cell).value_or(0);
}

std::span<const CachedStation> StationsOfLine(LineCode line) {
  StationCache& c = Cache();
  const int rows = MasterRowCount(MasterSource::kStationMaster);
  if (c.rows != rows || c.names != NameTablesGeneration()) {
    // The cells read as ReadMasterRow reads them, without its copies;
    // the stations counted by line first, then put in place.
    const CsvDocument& doc = MasterDocument(MasterSource::kStationMaster);
    const char* const text = doc.text.data();
    const int first = std::min(kFirstStationRow, std::max(rows, 0));
    std::vector<std::uint8_t> lineOfRow(static_cast<std::size_t>(std::max(rows, 0) - first));
    c.lineStart.assign(kLineTableSize + 1, 0);
    for (int row = first; row < rows; ++row) {
      const auto line = static_cast<std::uint8_t>(CellNumber(doc.Cell(0, row)));
      lineOfRow[static_cast<std::size_t>(row - first)] = line;
      if (line >= 1 && line <= kMaxLine) ++c.lineStart[line + 1u];
    }
    for (std::size_t l = 1; l < c.lineStart.size(); ++l) c.lineStart[l] += c.lineStart[l - 1];
    c.stations.assign(c.lineStart.back(), CachedStation{});
    std::vector<std::uint32_t> next(c.lineStart.begin(), c.lineStart.end() - 1);
    for (int row = first; row < rows; ++row) {
      const std::uint8_t line = lineOfRow[static_cast<std::size_t>(row - first)];
      if (line < 1 || line > kMaxLine) continue;
      // A name longer than MasterRowName gives is cut by it.
      const std::string_view cell = doc.Cell(2, row);
      const std::string_view name =
          cell.size() <= kNameBytes ? cell : MasterRowName(MasterSource::kStationMaster, row);
      const std::string_view bare = WithoutPrefix(name);
      CachedStation& s = c.stations[next[line]++];
      s.name = static_cast<std::uint32_t>(name.data() - text);
      s.nameSize = static_cast<std::uint8_t>(name.size());
      s.prefix = static_cast<std::uint8_t>(name.size() - bare.size());
      s.smallKe = name.find(kSmallKe) != std::string_view::npos;
      s.position = static_cast<std::int16_t>(CellNumber(doc.Cell(1, row)));
    }
    c.rows = rows;
    c.names = NameTablesGeneration();
  }
  if (line < 0 || static_cast<std::size_t>(line) + 1 >= c.lineStart.size()) return {};
  return std::span<const CachedStation>(c.stations)
      .subspan(c.lineStart[static_cast<std::size_t>(line)],
               c.lineStart[static_cast<std::size_t>(line) + 1] - c.lineStart[static_cast<std::size_t>(line)]);
}

void ForgetStations() { Cache() = {}; }

// Folding keeps a name's length (ヶ and ケ take three bytes each): names
// of two lengths match only when the data name drops a leading mark.
inline bool MayMatchByLength(std::string_view dataName, std::string_view ruleName) {
  return dataName.size() == ruleName.size() || (!dataName.empty() && dataName.front() == '(');
}

// The line codes by name while the rule tables are resolved, as
// LineCodeByName finds them one by one (a source name before a displayed
// one, the first source row of a name, the lowest code of a displayed
// name): the names do not change meanwhile.
struct LineNameIndex {
  std::unordered_map<std::string_view, LineCode> source;
  std::unordered_map<std::string_view, LineCode> display;
};
thread_local const LineNameIndex* tLineNames = nullptr;

// Makes the index and has LineCodeByName use it while this object lives.
class ScopedLineNameIndex {
 public:
  ScopedLineNameIndex() {
    const auto& sources = SourceNames();
    index_.source.reserve(sources.size());
    for (const auto& [code, source] : sources)
      if (!source.empty()) index_.source.emplace(source, code);
    const auto& display = LineNames();
    index_.display.reserve(kMaxLine);
    for (LineCode code = 1; code <= kMaxLine; ++code)
      if (const std::string& name = display[static_cast<std::size_t>(code)]; !name.empty())
        index_.display.emplace(name, code);
    previous_ = tLineNames;
    tLineNames = &index_;
  }
  ~ScopedLineNameIndex() { tLineNames = previous_; }
  ScopedLineNameIndex(const ScopedLineNameIndex&) = delete;
  ScopedLineNameIndex& operator=(const ScopedLineNameIndex&) = delete;

 private:
  LineNameIndex index_;
  const LineNameIndex* previous_ = nullptr;
};

}  // namespace

bool StationNameMatches(std::string_view dataName, std::string_view ruleName) {
  if (ruleName.empty()) return false;
  if (!MayMatchByLength(dataName, ruleName)) return false;
  if (dataName.front() != '(') {
    // Names of one length without a mark: the same, or the same but for
    // ヶ (E3 83 B6) against ケ (E3 82 B1), which first differ on the
    // second byte of such a character.
    const std::size_t j = static_cast<std::size_t>(
        std::mismatch(dataName.begin(), dataName.end(), ruleName.begin()).first - dataName.begin());
    if (j == dataName.size()) return true;
    const auto d = static_cast<unsigned char>(dataName[j]), r = static_cast<unsigned char>(ruleName[j]);
    const bool keOrSmallKe = j > 0 && static_cast<unsigned char>(dataName[j - 1]) == 0xE3 &&
                             ((d == 0x83 && r == 0x82) || (d == 0x82 && r == 0x83));
    if (!keOrSmallKe) return false;
  }
  if (dataName == ruleName) return true;
  // Without a ヶ on either side the spelling needs no folding.
  if (dataName.find(kSmallKe) == std::string_view::npos && ruleName.find(kSmallKe) == std::string_view::npos)
    return WithoutPrefix(dataName) == ruleName;
  const std::string rule = FoldSpelling(ruleName);
  return FoldSpelling(dataName) == rule || FoldSpelling(WithoutPrefix(dataName)) == rule;
}

std::uint64_t RuleNamesGeneration() { return Generation(); }

void LoadSourceLineNames() {
  ++Generation();
  const auto rows = SourceLineNameRows();
  SourceNames().assign(rows.begin(), rows.end());
}

void SetSourceLineNames(std::vector<std::pair<LineCode, std::string>> names) {
  ++Generation();
  SourceNames() = std::move(names);
}

void ResetSourceLineNames() {
  ++Generation();
  SourceNames().clear();
}

LineCode LineCodeByName(std::string_view name) {
  if (name.empty()) return 0;
  if (const LineNameIndex* index = tLineNames) {
    if (const auto it = index->source.find(name); it != index->source.end()) return it->second;
    if (const auto it = index->display.find(name); it != index->display.end()) return it->second;
    return 0;
  }
  for (const auto& [code, source] : SourceNames())
    if (source == name) return code;
  const auto& display = LineNames();
  for (LineCode code = 1; code <= kMaxLine; ++code)
    if (display[static_cast<std::size_t>(code)] == name) return code;
  return 0;
}

std::optional<KmTenths> StationPositionByName(LineCode line, std::string_view station) {
  if (!IsValidLineCode(line) || station.empty()) return std::nullopt;
  // StationNameMatches, with what it works out of the master's name kept.
  const bool plainRule = station.find(kSmallKe) == std::string_view::npos;
  const std::span<const CachedStation> stations = StationsOfLine(line);
  const char* const text = MasterDocument(MasterSource::kStationMaster).text.data();
  for (const CachedStation& s : stations) {
    const std::string_view name(text + s.name, s.nameSize);
    const bool match = plainRule && !s.smallKe
                           ? name == station || (s.prefix != 0 && name.substr(s.prefix) == station)
                           : StationNameMatches(name, station);
    if (match) return s.position;
  }
  // A connecting station named so (a line end without a station row).
  const auto& names = ConnectingStationNames();
  for (const ConnectionRecord& r : LineConnectionRecords(line)) {
    if (!IsValidConnectingStationCode(r.stationCode)) continue;
    const std::string& name = names[static_cast<std::size_t>(r.stationCode)];
    if (MayMatchByLength(name, station) && StationNameMatches(name, station)) return r.operatingPosition;
  }
  return std::nullopt;
}

ConnectingStationCode ConnectingStationByName(LineCode line, std::string_view station) {
  if (!IsValidLineCode(line) || station.empty()) return 0;
  const auto& names = ConnectingStationNames();
  const auto records = LineConnectionRecords(line);
  for (const ConnectionRecord& r : records) {
    if (!IsValidConnectingStationCode(r.stationCode)) continue;
    const std::string& name = names[static_cast<std::size_t>(r.stationCode)];
    if (MayMatchByLength(name, station) && StationNameMatches(name, station)) return r.stationCode;
  }
  // The station of that name on the line, when it is a connecting station
  // known under another spelling.
  if (auto p = StationPositionByName(line, station)) {
    for (const ConnectionRecord& r : records)
      if (r.operatingPosition == *p) return r.stationCode;
  }
  return 0;
}

std::optional<KmTenths> ConnectingStationPosition(LineCode line, ConnectingStationCode cs) {
  // One look in the table indexed by line and station.
  if (const std::optional<KmPair> p = TryCStoKm(line, cs)) return p->operating;
  return std::nullopt;
}

std::vector<ConnectingStationCode> StationsBetween(LineCode line, ConnectingStationCode a,
                                                   ConnectingStationCode b) {
  std::vector<std::pair<KmTenths, ConnectingStationCode>> found;
  const auto pa = ConnectingStationPosition(line, a);
  const auto pb = ConnectingStationPosition(line, b);
  if (!pa || !pb) return {};
  const KmTenths lo = std::min(*pa, *pb);
  const KmTenths hi = std::max(*pa, *pb);
  for (const ConnectionRecord& r : LineConnectionRecords(line))
    if (r.operatingPosition > lo && r.operatingPosition < hi)
      found.emplace_back(std::abs(r.operatingPosition - *pa), r.stationCode);
  std::sort(found.begin(), found.end());
  std::vector<ConnectingStationCode> out;
  out.reserve(found.size());
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

std::optional<std::vector<SegmentEntry>> LegSections(const PathLeg& leg) {
  if (!ConnectingStationPosition(leg.line, leg.from) || !ConnectingStationPosition(leg.line, leg.to))
    return std::nullopt;
  std::vector<ConnectingStationCode> stops;
  stops.push_back(leg.from);
  for (ConnectingStationCode c : StationsBetween(leg.line, leg.from, leg.to)) stops.push_back(c);
  stops.push_back(leg.to);
  std::vector<SegmentEntry> out;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i)
    out.push_back({leg.line, static_cast<std::int16_t>(stops[i]), static_cast<std::int16_t>(stops[i + 1])});
  return out;
}

std::vector<StationLineEntry> LinesThroughStation(ConnectingStationCode cs) {
  std::vector<StationLineEntry> out;
  std::span<const ConnectionRecord> all = ConnectionKmTable();
  for (std::size_t i = 1; i < all.size(); ++i)
    if (all[i].stationCode == cs && IsValidLineCode(all[i].lineCode))
      out.push_back({static_cast<std::uint8_t>(all[i].lineCode), all[i].operatingPosition});
  return out;
}

// ---- RuleNameResolver -------------------------------------------------------------

void RuleNameResolver::Fail(std::string what) {
  std::string msg = "ルール表";
  if (!table_.empty()) msg += "（" + table_ + "）";
  msg += ": " + what;
  missing_.push_back(std::move(msg));
}

LineCode RuleNameResolver::Line(std::string_view line) {
  const LineCode code = LineCodeByName(line);
  if (code == 0) Fail("路線" + Quote(line) + "がデータにありません。");
  return code;
}

ConnectingStationCode RuleNameResolver::Station(std::string_view line, std::string_view station) {
  const LineCode code = Line(line);
  if (code == 0) return 0;
  const ConnectingStationCode cs = ConnectingStationByName(code, station);
  if (cs == 0) Fail("路線" + Quote(line) + "に接続駅" + Quote(station) + "がありません。");
  return cs;
}

std::optional<KmTenths> RuleNameResolver::Position(std::string_view line, std::string_view station) {
  const LineCode code = Line(line);
  if (code == 0) return std::nullopt;
  auto p = StationPositionByName(code, station);
  if (!p) Fail("路線" + Quote(line) + "に駅" + Quote(station) + "がありません。");
  return p;
}

// ---- areas and legs -----------------------------------------------------------------

void LineArea::MarkLines() {
  marked_.reset();
  markedCount_ = static_cast<std::size_t>(-1);
  for (const LineSpan& s : spans) {
    // A line beyond the marks leaves the area gone over whole.
    if (s.line < 0 || static_cast<std::size_t>(s.line) >= marked_.size()) return;
    marked_.set(static_cast<std::size_t>(s.line));
  }
  markedCount_ = spans.size();
}

bool LineArea::Contains(LineCode line, KmTenths p) const {
  if (!MayHold(line)) return false;
  return std::any_of(spans.begin(), spans.end(), [&](const LineSpan& s) { return s.Contains(line, p); });
}

bool LineArea::Covers(LineCode line, KmTenths a, KmTenths b) const {
  if (!MayHold(line)) return false;
  const KmTenths lo = std::min(a, b);
  const KmTenths hi = std::max(a, b);
  // From `lo`, go as far as the stretches of the line reach one after the
  // other (each must hold the point reached so far); passes over the few
  // stretches until none takes it further, without a sorted copy.
  KmTenths reach = lo;
  bool started = false;
  for (bool progress = true; progress;) {
    progress = false;
    for (const LineSpan& s : spans) {
      if (s.line == 0 || s.line != line) continue;
      if (s.whole) return true;
      if (s.lo <= reach && s.hi >= reach && (!started || s.hi > reach)) {
        reach = s.hi;
        started = true;
        progress = true;
      }
    }
  }
  return started && reach >= hi;
}

std::optional<LineSpan> ResolveSpan(RuleNameResolver& names, const SpanName& span) {
  const LineCode line = names.Line(span.line);
  if (line == 0) return std::nullopt;
  LineSpan out;
  out.line = line;
  if (span.from.empty()) {
    out.whole = true;
    return out;
  }
  const auto a = StationPositionByName(line, span.from);
  if (!a) names.Fail("路線" + Quote(span.line) + "に駅" + Quote(span.from) + "がありません。");
  std::optional<KmTenths> b = a;
  if (!span.to.empty() && span.to != span.from) {
    b = StationPositionByName(line, span.to);
    if (!b) names.Fail("路線" + Quote(span.line) + "に駅" + Quote(span.to) + "がありません。");
  }
  if (!a || !b) return std::nullopt;
  out.lo = std::min(*a, *b);
  out.hi = std::max(*a, *b);
  return out;
}

LineArea ResolveArea(RuleNameResolver& names, const std::vector<SpanName>& spans) {
  LineArea area;
  for (const SpanName& s : spans)
    if (auto r = ResolveSpan(names, s)) area.spans.push_back(*r);
  area.MarkLines();
  return area;
}

std::optional<PathLeg> ResolveLeg(RuleNameResolver& names, const LegName& leg) {
  const LineCode line = names.Line(leg.line);
  if (line == 0) return std::nullopt;
  const ConnectingStationCode from = ConnectingStationByName(line, leg.from);
  const ConnectingStationCode to = ConnectingStationByName(line, leg.to);
  if (from == 0) names.Fail("路線" + Quote(leg.line) + "に接続駅" + Quote(leg.from) + "がありません。");
  if (to == 0) names.Fail("路線" + Quote(leg.line) + "に接続駅" + Quote(leg.to) + "がありません。");
  if (from == 0 || to == 0) return std::nullopt;
  return PathLeg{static_cast<std::uint8_t>(line), static_cast<std::int16_t>(from), static_cast<std::int16_t>(to)};
}

std::optional<std::vector<PathLeg>> ResolveLegs(RuleNameResolver& names, const std::vector<LegName>& legs) {
  std::vector<PathLeg> out;
  bool ok = true;
  for (const LegName& l : legs) {
    if (auto r = ResolveLeg(names, l))
      out.push_back(*r);
    else
      ok = false;
  }
  if (!ok) return std::nullopt;
  return out;
}

// ---- all tables ---------------------------------------------------------------------

std::vector<std::string> ResolveRuleTables() {
  LoadSourceLineNames();
  return ResolveLoadedRuleTables();
}

DataStatus ResolveRuleTablesStatus() {
  const std::vector<std::string> missing = ResolveRuleTables();
  if (missing.empty()) return DataOk();
  DataStatus s;
  s.ok = false;
  s.caption = std::string(kDataFileErrorCaption);
  s.text = "鉄道データに規則表の名前がありません。\r\n";
  for (const std::string& m : missing) {
    s.text += m + "\r\n";
    s.detail += m + "\n";
  }
  s.text += "異常終了します。";
  return s;
}

std::vector<std::string> ResolveLoadedRuleTables() {
  ++Generation();
  ForgetStations();
  const ScopedLineNameIndex lineNames;
  std::vector<std::string> missing;
  auto add = [&](std::vector<std::string> m) {
    missing.insert(missing.end(), std::make_move_iterator(m.begin()), std::make_move_iterator(m.end()));
  };
  add(ResolveFareKindRules());
  add(ResolveRewriteRules());
  add(ResolveCityZoneRules());
  add(ResolveSuburbanRules());
  add(ResolveAssemblyRules());
  add(ResolveAnalyseRules());
  add(ResolveSeparateSections());
  return missing;
}

void ResetRuleTables() {
  ++Generation();
  ForgetStations();
  ResetFareKindRules();
  ResetRewriteRules();
  ResetCityZoneRules();
  ResetSuburbanRules();
  ResetAssemblyRules();
  ResetAnalyseRules();
  ResetSeparateSections();
}

}  // namespace tavo

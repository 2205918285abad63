/*
 * Compiles the suburban section and fare-zone tables into the suburban network and its outputs.
 * WriteSuburbanNetwork reads both source texts, and the two Parse functions check each row into
 * SuburbanSources. BuildSuburbanNetwork then resolves every stretch against the compiled Network
 * and merges the stretches per line. It rejects overlaps between areas, takes the connecting
 * stations inside each area as its nodes, cuts segments between consecutive nodes and fills the
 * path matrix through AreaPaths. EncodeSuburbanFile and SuburbanLineExtraRows turn that one
 * SuburbanNetwork into the TAVO_DKK.DAT bytes and the A, N and Z rows, so both outputs share its
 * node order and record numbers.
 */
#include "suburban.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "fares_tsv.h"
#include "suburban_paths.h"
#include "text.h"

namespace tavo::datac {

namespace {

// A closed range of operating positions on one line. ResolveStretch always builds it with lo <=
// hi, and MergeIntervals and Covers rely on that.
struct Interval {
  KmTenths lo = 0;
  KmTenths hi = 0;
};

using LineIntervals = std::map<LineCode, std::vector<Interval>>;

const std::vector<std::string> kSectionColumns = {"area", "line", "from", "to"};
const std::vector<std::string> kZoneColumns = {"zone", "line", "from", "to"};

struct ZoneName {
  const char* name;
  FareZone zone;
};
// 山手線内 and 大阪環状線内 are the same kind of zone for the fare tables.
constexpr ZoneName kZoneNames[] = {
    {"山手線内", FareZone::kYamanote},
    {"大阪環状線内", FareZone::kYamanote},
    {"電車特定区間", FareZone::kElectric},
};

// Only copies the cells and the row's location for messages; CheckStretchCells checks the cells
// and ResolveStretch checks the names.
LineStretchSource StretchOf(const TsvTable& table, const TsvRow& row) {
  LineStretchSource s;
  s.lineNumber = row.lineNumber;
  s.where = table.Where(row);
  s.line = table.Cell(row, "line");
  s.from = table.Cell(row, "from");
  s.to = table.Cell(row, "to");
  return s;
}

// Example: from "A" with an empty to is refused, while both cells empty means the whole line and
// is resolved later by ResolveStretch.
bool CheckStretchCells(const LineStretchSource& s, Diagnostics* diagnostics) {
  if (s.line.empty()) {
    diagnostics->Error(s.where + ": no line named");
    return false;
  }
  if (s.from.empty() != s.to.empty()) {
    diagnostics->Error(s.where + ": give both end stations of the stretch on " + s.line +
                       ", or neither for the whole line");
    return false;
  }
  return true;
}

// A converted position of 0 counts as no converted position, so the operating position is used in
// its place.
KmTenths ConvertedOf(const LineStation& s) {
  return s.converted != 0 ? s.converted : s.position;
}

// The line and the positions of a stretch; errors name the source row.
bool ResolveStretch(const Network& network, const LineStretchSource& s, const Line** line,
                    Interval* interval, Diagnostics* diagnostics) {
  const Line* found = network.FindLine(s.line);
  if (found == nullptr) {
    diagnostics->Error(s.where + ": line " + s.line + " is not in the data set");
    return false;
  }
  if (s.from.empty()) {
    if (found->sourceNames.size() > 1) {
      diagnostics->Error(s.where + ": line " + s.line +
                         " joins several source lines; name the two end stations");
      return false;
    }
    // The whole-line form takes the first and last stored stations as its ends.
    if (found->stations.empty()) {
      diagnostics->Error(s.where + ": line " + s.line + " has no stations");
      return false;
    }
    *line = found;
    *interval = Interval{found->stations.front().position, found->stations.back().position};
    return true;
  }
  // Both names are looked up before returning, so one run reports both bad stations of a row.
  std::optional<StationRef> a = network.FindStation(s.line, s.from);
  std::optional<StationRef> b = network.FindStation(s.line, s.to);
  bool ok = true;
  if (!a) {
    diagnostics->Error(s.where + ": station " + s.from + " is not on line " + s.line);
    ok = false;
  }
  if (!b) {
    diagnostics->Error(s.where + ": station " + s.to + " is not on line " + s.line);
    ok = false;
  }
  if (!ok) return false;
  *line = found;
  *interval = Interval{std::min(a->position, b->position), std::max(a->position, b->position)};
  return true;
}

// Sorts and joins overlapping or touching intervals of every line.
void MergeIntervals(LineIntervals* intervals) {
  // Example: [0,50], [30,80], [80,120], [150,200] become [0,120], [150,200]. Touching ends join
  // because both ends of an interval are included.
  for (auto& [code, list] : *intervals) {
    std::sort(list.begin(), list.end(),
              [](const Interval& x, const Interval& y) { return x.lo < y.lo; });
    std::vector<Interval> merged;
    for (const Interval& iv : list) {
      if (!merged.empty() && iv.lo <= merged.back().hi) {
        merged.back().hi = std::max(merged.back().hi, iv.hi);
      } else {
        merged.push_back(iv);
      }
    }
    list = std::move(merged);
  }
}

// True only when a single merged interval holds all of [lo, hi], so callers must merge first. With
// lo == hi it tests one point.
bool Covers(const LineIntervals& intervals, LineCode line, KmTenths lo, KmTenths hi) {
  auto it = intervals.find(line);
  if (it == intervals.end()) return false;
  for (const Interval& iv : it->second) {
    if (iv.lo <= lo && hi <= iv.hi) return true;
  }
  return false;
}

// Falls back to the numeric code, so a message can still be built for a code the network does not
// know.
std::string StationName(const Network& network, ConnectingStationCode code) {
  const ConnectingStation* s = network.StationByCode(code);
  return s != nullptr ? s->name : std::to_string(code);
}

}  // namespace

bool ParseSuburbanSections(std::string_view text, SuburbanSources* sources,
                           Diagnostics* diagnostics) {
  TsvTable table;
  // A table that fails as a whole stops here. Bad rows are skipped with ok set to false, so every
  // bad row is reported in one run.
  if (!ParseTsv(text, kSuburbanSectionsFile, kSectionColumns, &table, diagnostics)) return false;
  bool ok = true;
  for (const TsvRow& row : table.rows) {
    SectionSource section;
    section.stretch = StretchOf(table, row);
    const std::string& areaText = table.Cell(row, "area");
    // An out-of-range area would later index past areaIntervals, so it is refused here.
    if (!ParseWholeNumber(areaText, &section.area) || section.area < 1 ||
        section.area > kSuburbanAreaCount) {
      diagnostics->Error(section.stretch.where + ": area \"" + areaText +
                         "\" is not a number from 1 to 5");
      ok = false;
      continue;
    }
    if (!CheckStretchCells(section.stretch, diagnostics)) {
      ok = false;
      continue;
    }
    sources->sections.push_back(std::move(section));
  }
  return ok;
}

bool ParseSuburbanZones(std::string_view text, SuburbanSources* sources,
                        Diagnostics* diagnostics) {
  TsvTable table;
  if (!ParseTsv(text, kSuburbanZonesFile, kZoneColumns, &table, diagnostics)) return false;
  bool ok = true;
  for (const TsvRow& row : table.rows) {
    FareZoneSource zone;
    zone.stretch = StretchOf(table, row);
    const std::string& name = table.Cell(row, "zone");
    bool known = false;
    // The names in kZoneNames are distinct, so at most one matches. Both ring-line names give
    // kYamanote.
    for (const ZoneName& z : kZoneNames) {
      if (name == z.name) {
        zone.zone = z.zone;
        known = true;
      }
    }
    if (!known) {
      diagnostics->Error(zone.stretch.where + ": unknown zone \"" + name + "\"");
      ok = false;
      continue;
    }
    if (!CheckStretchCells(zone.stretch, diagnostics)) {
      ok = false;
      continue;
    }
    sources->zones.push_back(std::move(zone));
  }
  return ok;
}

bool BuildSuburbanNetwork(const Network& network, const SuburbanSources& sources,
                          SuburbanNetwork* result, Diagnostics* diagnostics) {
  *result = SuburbanNetwork{};
  bool ok = true;

  // Stretches of every area, and of every fare zone, by line.
  std::array<LineIntervals, kSuburbanAreaCount> areaIntervals;
  for (const SectionSource& section : sources.sections) {
    const Line* line = nullptr;
    Interval iv;
    if (!ResolveStretch(network, section.stretch, &line, &iv, diagnostics)) {
      ok = false;
      continue;
    }
    // Only area rows are limited to trunk and local lines. Zone rows below accept any line that
    // resolves.
    if (line->lineClass != LineClass::kTrunk && line->lineClass != LineClass::kLocal) {
      diagnostics->Error(section.stretch.where + ": line " + section.stretch.line +
                         " is not a JR conventional line; suburban sections hold only those");
      ok = false;
      continue;
    }
    // Areas 1..5 map to indices 0..4. Rows of one area and line gather here and are merged later.
    areaIntervals[static_cast<std::size_t>(section.area - 1)][line->code].push_back(iv);
  }
  LineIntervals yamanote;
  LineIntervals electric;
  for (const FareZoneSource& zone : sources.zones) {
    const Line* line = nullptr;
    Interval iv;
    if (!ResolveStretch(network, zone.stretch, &line, &iv, diagnostics)) {
      ok = false;
      continue;
    }
    (zone.zone == FareZone::kYamanote ? yamanote : electric)[line->code].push_back(iv);
  }
  // Every resolve error of both tables is reported before the build stops.
  if (!ok) return false;
  for (LineIntervals& intervals : areaIntervals) MergeIntervals(&intervals);
  MergeIntervals(&yamanote);
  MergeIntervals(&electric);

  // The stretches as written; a point of a line lies in one area at most.
  for (int k = 1; k <= kSuburbanAreaCount; ++k) {
    for (const auto& [code, list] : areaIntervals[static_cast<std::size_t>(k - 1)]) {
      for (const Interval& iv : list) result->stretches.push_back({k, code, iv.lo, iv.hi});
    }
  }
  // Intervals of one area are already merged and disjoint, so only rows of different areas can
  // clash. Ends are inclusive, so sharing one point is an overlap: area 1 [0,100] and area 2
  // [100,200] are reported as "100-100".
  for (std::size_t i = 0; i < result->stretches.size(); ++i) {
    for (std::size_t j = i + 1; j < result->stretches.size(); ++j) {
      const SuburbanStretchRow& x = result->stretches[i];
      const SuburbanStretchRow& y = result->stretches[j];
      if (x.line != y.line || x.area == y.area || x.from > y.to || y.from > x.to) continue;
      const Line* line = network.LineByCode(x.line);
      diagnostics->Error(std::string(kSuburbanSectionsFile) + ": on line " +
                         (line != nullptr ? line->name : std::to_string(x.line)) +
                         " the stretches of suburban areas " + std::to_string(x.area) + " and " +
                         std::to_string(y.area) + " overlap (" + FormatKm(std::max(x.from, y.from)) +
                         "-" + FormatKm(std::min(x.to, y.to)) + " km)");
      ok = false;
    }
  }
  if (!ok) return false;

  // Nodes: the connecting stations inside each area's stretches.
  std::map<ConnectingStationCode, int> areaOfStation;
  // The set keeps each station once, even when it appears on several lines of the area, and sorts
  // by code. That ascending order fixes node number i.
  for (int k = 1; k <= kSuburbanAreaCount; ++k) {
    std::set<ConnectingStationCode> nodes;
    for (const auto& [code, list] : areaIntervals[static_cast<std::size_t>(k - 1)]) {
      const Line* line = network.LineByCode(code);
      if (line == nullptr) continue;
      for (const LineStation& s : line->stations) {
        if (s.connecting != 0 && Covers(areaIntervals[static_cast<std::size_t>(k - 1)], code,
                                        s.position, s.position)) {
          nodes.insert(s.connecting);
        }
      }
    }
    for (ConnectingStationCode cs : nodes) {
      // The first area that claimed the station is kept in the map, so the message names it and
      // the later one.
      auto [it, inserted] = areaOfStation.emplace(cs, k);
      if (!inserted) {
        diagnostics->Error(std::string(kSuburbanSectionsFile) + ": connecting station " +
                           StationName(network, cs) + " lies in suburban areas " +
                           std::to_string(it->second) + " and " + std::to_string(k));
        ok = false;
      }
    }
    SuburbanArea& area = result->areas[static_cast<std::size_t>(k - 1)];
    area.number = k;
    area.nodes.assign(nodes.begin(), nodes.end());
    // Node numbers are written as area x 100 + i, so a 100th node would run into the next area's
    // numbers.
    if (static_cast<int>(area.nodes.size()) > kMaxSuburbanNodes) {
      diagnostics->Error(std::string(kSuburbanSectionsFile) + ": suburban area " +
                         std::to_string(k) + " has " + std::to_string(area.nodes.size()) +
                         " nodes, more than " + std::to_string(kMaxSuburbanNodes));
      ok = false;
    }
  }
  if (!ok) return false;

  // Segments: consecutive connecting stations along each stretch.
  for (int k = 1; k <= kSuburbanAreaCount; ++k) {
    for (const auto& [code, list] : areaIntervals[static_cast<std::size_t>(k - 1)]) {
      const Line* line = network.LineByCode(code);
      if (line == nullptr) continue;
      for (const Interval& iv : list) {
        // previous is reset for each interval, so no segment bridges the gap between two separate
        // stretches of one line.
        const LineStation* previous = nullptr;
        for (const LineStation& s : line->stations) {
          // Only connecting stations inside this interval take part. Every endpoint is therefore a
          // node of area k, which index.at below depends on.
          if (s.connecting == 0 || s.position < iv.lo || s.position > iv.hi) continue;
          // Two consecutive entries with the same connecting code would make a zero-node segment,
          // so none is cut.
          if (previous != nullptr && previous->connecting != s.connecting) {
            SuburbanSegment seg;
            seg.area = k;
            seg.line = code;
            seg.from = previous->connecting;
            seg.to = s.connecting;
            seg.operatingKm = s.position - previous->position;
            seg.convertedKm = ConvertedOf(s) - ConvertedOf(*previous);
            // The converted length is taken as absolute; the operating length is used as the
            // difference of positions.
            if (seg.convertedKm < 0) seg.convertedKm = -seg.convertedKm;
            // A local line always gets the local class, whatever zone covers it. On trunk lines
            // the Yamanote zone wins over the electric zone. A segment only half inside a zone
            // interval gets neither zone class.
            if (line->lineClass == LineClass::kLocal) {
              seg.segmentClass = kSegmentLocalLine;
            } else if (Covers(yamanote, code, previous->position, s.position)) {
              seg.segmentClass = kSegmentYamanoteZone;
            } else if (Covers(electric, code, previous->position, s.position)) {
              seg.segmentClass = kSegmentElectricOnly;
            } else {
              seg.segmentClass = kSegmentOtherTrunk;
            }
            result->segments.push_back(seg);
          }
          previous = &s;
        }
      }
    }
  }
  // The path matrix stores a segment as -record in a signed 16-bit word, so record numbers cannot
  // pass 32767.
  if (result->segments.size() > 32767) {
    diagnostics->Error(std::string(kSuburbanSectionsFile) + ": " +
                       std::to_string(result->segments.size()) +
                       " segments do not fit the 16-bit record numbers");
    return false;
  }
  for (const SuburbanSegment& seg : result->segments) {
    // Each length is written as one 16-bit word by EncodeSuburbanFile.
    if (seg.operatingKm > 32767 || seg.convertedKm > 32767) {
      diagnostics->Error(std::string(kSuburbanSectionsFile) + ": segment " +
                         StationName(network, seg.from) + "-" + StationName(network, seg.to) +
                         " is too long for a 16-bit word");
      return false;
    }
  }

  // Path matrix, area after area.
  std::int64_t offset = 0;
  // offset is d(k), the running total of pair entries. Example: area 1 with 4 nodes has 6 pairs,
  // so area 2 starts at offset 6.
  for (int k = 1; k <= kSuburbanAreaCount; ++k) {
    SuburbanArea& area = result->areas[static_cast<std::size_t>(k - 1)];
    area.firstPairOffset = offset;
    const int n = static_cast<int>(area.nodes.size());
    std::map<ConnectingStationCode, int> index;
    // Maps a station code to its 0-based node index, in the ascending order of area.nodes.
    for (int i = 0; i < n; ++i) index[area.nodes[static_cast<std::size_t>(i)]] = i;
    std::vector<PathSegment> local;
    std::vector<int> recordOf;  // local segment -> record number
    for (std::size_t r = 0; r < result->segments.size(); ++r) {
      const SuburbanSegment& seg = result->segments[r];
      if (seg.area != k) continue;
      local.push_back(PathSegment{index.at(seg.from), index.at(seg.to), seg.convertedKm,
                                  seg.operatingKm});
      // Record numbers count from 1 over the segments of all areas, since part 2 of the file holds
      // one shared record list.
      recordOf.push_back(static_cast<int>(r) + 1);
    }
    AreaPaths paths(n, local);
    // Pairs i < j go in row-major order, matching PairEntryNumber. Example: with n = 4 the pair
    // (2,3) is entry 4: (2-1)(8-2)/2 + 1.
    for (int i = 1; i <= n; ++i) {
      for (int j = i + 1; j <= n; ++j) {
        PathEntry e = paths.Entry(i - 1, j - 1);
        std::int16_t word = 0;
        if (e.kind == PathEntry::kSegment) {
          // A direct segment is written as its negative record number. A via entry is written as
          // the station code of the intermediate node, not its node number. No path leaves 0.
          word = static_cast<std::int16_t>(-recordOf[static_cast<std::size_t>(e.segment)]);
        } else if (e.kind == PathEntry::kVia) {
          word = static_cast<std::int16_t>(area.nodes[static_cast<std::size_t>(e.via)]);
        }
        result->matrix.push_back(word);
      }
    }
    offset += area.PairCount();
  }
  return true;
}

std::string EncodeSuburbanFile(const SuburbanNetwork& suburban) {
  std::string bytes;
  // Keeps the low 16 bits of the value and writes the low byte first, which makes the file
  // little-endian.
  auto put = [&bytes](std::int32_t value) {
    const std::uint16_t word = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    bytes.push_back(static_cast<char>(word & 0xFF));
    bytes.push_back(static_cast<char>(word >> 8));
  };
  for (std::int16_t word : suburban.matrix) put(word);
  for (const SuburbanSegment& seg : suburban.segments) {
    // Each record has four words in the order line, operating km, converted km, class; no area or
    // end stations are written.
    put(seg.line);
    put(seg.operatingKm);
    put(seg.convertedKm);
    put(seg.segmentClass);
  }
  return bytes;
}

std::vector<std::string> SuburbanLineExtraRows(const SuburbanNetwork& suburban) {
  std::vector<std::string> rows;
  for (const SuburbanArea& area : suburban.areas) {
    if (area.nodes.empty()) continue;  // an area without nodes has no row
    rows.push_back("A," + std::to_string(area.number) + "," + std::to_string(area.nodes.size()) +
                   "," + std::to_string(area.firstPairOffset));
  }
  for (const SuburbanArea& area : suburban.areas) {
    for (std::size_t i = 0; i < area.nodes.size(); ++i) {
      // Example: the third node of area 2 is written 203.
      rows.push_back("N," + std::to_string(area.number * 100 + static_cast<int>(i) + 1) + "," +
                     std::to_string(area.nodes[i]));
    }
  }
  for (const SuburbanStretchRow& z : suburban.stretches) {
    rows.push_back("Z," + std::to_string(z.area) + "," + std::to_string(z.line) + "," +
                   std::to_string(z.from) + "," + std::to_string(z.to));
  }
  return rows;
}

bool WriteSuburbanNetwork(const CompileContext& context) {
  Diagnostics* diagnostics = context.diagnostics;
  SuburbanSources sources;
  bool ok = true;
  std::string text;
  bool missing = false;
  // A missing section table is only a warning and the network is built empty. A parse failure does
  // not stop the zone table from being read, so its errors are reported too.
  if (ReadSourceText(context.sourceDir, kSuburbanSectionsFile, &text, &missing, diagnostics)) {
    ok = ParseSuburbanSections(text, &sources, diagnostics) && ok;
  } else if (missing) {
    diagnostics->Warning(std::string(kSuburbanSectionsFile) +
                         " is missing: the suburban network is written empty");
  } else {
    ok = false;
  }
  if (ReadSourceText(context.sourceDir, kSuburbanZonesFile, &text, &missing, diagnostics)) {
    ok = ParseSuburbanZones(text, &sources, diagnostics) && ok;
  } else if (missing) {
    // The warning is given only when there are sections whose segments it would affect.
    if (!sources.sections.empty()) {
      diagnostics->Warning(std::string(kSuburbanZonesFile) +
                           " is missing: every trunk segment is classed as outside the "
                           "Yamanote zone and the electric-train sections");
    }
  } else {
    ok = false;
  }
  if (!ok) return false;
  SuburbanNetwork suburban;
  if (!BuildSuburbanNetwork(*context.network, sources, &suburban, diagnostics)) return false;
  // The file is written even when every area is empty, and the matrix and record list are then
  // empty.
  context.output->files["TAVO_DKK.DAT"] = EncodeSuburbanFile(suburban);
  for (std::string& row : SuburbanLineExtraRows(suburban)) {
    context.output->extraLineExtraRows.push_back(std::move(row));
  }
  return true;
}

namespace {
// The writer is registered during static initialisation of this file.
const bool kRegistered = RegisterExtraWriter("suburban", 10, &WriteSuburbanNetwork);
}  // namespace

}  // namespace tavo::datac

/*
 * Compiles the source TSV tables into a Network and a BuildInfo summary. Station rows from every
 * lines-*.tsv file are grouped by source line. Exclusions are applied, and lines.tsv maps source
 * lines onto numbered tariff lines. The rows are placed with positions, identities and
 * coordinates, and entries are joined end to end at their join stations. Names and readings are
 * then resolved per identity, connecting stations are chosen and numbered, and lines, owners,
 * corrections and junctions are filled. Every fault goes to Diagnostics, and the build returns
 * false after each stage that has any error, so later stages can rely on the checks made earlier.
 */
#include "build.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "numbering.h"
#include "text.h"

namespace tavo::datac {

namespace {

// What the user is told of a station whose operating km the sources lack.
constexpr const char* kNoKmMessage = "営業キロが未確認のため";
// ... of a station of exclusions.tsv without a message of its own.
constexpr const char* kLeftOutMessage = "運賃計算の対象外のため";

// The line classes of the sources and their codes in the line extras.
struct ClassName {
  std::string_view name;
  LineClass lineClass;
};
// The class texts of the sources. An unlisted text is an error wherever a class is read.
constexpr std::array<ClassName, 5> kClassNames = {{
    {"幹線", LineClass::kTrunk},
    {"地方交通線", LineClass::kLocal},
    {"新幹線", LineClass::kShinkansen},
    {"第三セクター", LineClass::kThirdSector},
    {"BRT", LineClass::kBrt},
}};

// Returns nullopt for a text not in kClassNames, which callers report as an unknown class.
std::optional<LineClass> ClassByName(std::string_view name) {
  for (const ClassName& c : kClassNames) {
    if (c.name == name) return c.lineClass;
  }
  return std::nullopt;
}

// Gives "file:number" for messages, with the row's line number as recorded by the table reader.
std::string Where(const SourceTable& table, std::size_t row) {
  std::string file = std::filesystem::path(table.path).filename().string();
  return file + ":" + std::to_string(table.lineNumbers[row]);
}

// One station row of the sources after reading.
struct Row {
  std::string where;
  std::string sourceLine;
  std::string lineReading;
  int seq = 0;
  std::string station;
  std::string reading;
  // Absent when op_km is empty or unreadable. Such a row is later left out with a warning rather
  // than placed.
  std::optional<KmTenths> km;
  std::string company;
  std::string className;
};

// The code must lie in 1..kCompanyCount-1. Rows outside that range are reported and left out of
// the map.
struct Company {
  int code = 0;
  bool wholeLine = false;  // a line wholly of this company is counted for it
  bool island = false;     // ＪＲ北海道, ＪＲ四国, ＪＲ九州
};

// A station row placed on a tariff line.
struct Placed {
  std::string sourceLine;
  std::string station;  // source name
  std::string reading;
  // The key that makes rows of different source lines, or a duplicated row, count as one station.
  std::string identity;
  KmTenths position = 0;
  int company = 0;  // owner of the stretch from here to the next station
  std::optional<LineClass> sectionClass;
  std::string companyName;
  bool hasGeo = false;
  double lat = 0;
  double lng = 0;
};

// One lines.tsv row. Several entries may share a tariff code, and every entry after the first
// names the station where it continues the line.
struct LineEntry {
  std::string sourceLine;
  std::string name;
  std::string reading;
  std::string className;
  std::string joinAt;
  std::string where;
};

struct TariffLine {
  LineCode code = 0;
  std::vector<LineEntry> entries;
  // Positions rise along the whole line once entries are joined.
  std::vector<Placed> stations;
};

using Key2 = std::pair<std::string, std::string>;

}  // namespace

bool BuildNetwork(const std::string& sourceDir, Network* network, BuildInfo* info,
                  Diagnostics* diag) {
  namespace fs = std::filesystem;
  *network = Network{};
  *info = BuildInfo{};
  const fs::path dir(sourceDir);
  std::string error;
  // A failed read is reported and the other tables are still read, so one run lists every missing
  // or malformed file. The check after the fixed tables stops before any nullopt is dereferenced.
  auto read = [&](const std::string& name,
                  const std::vector<std::string>& columns) -> std::optional<SourceTable> {
    std::optional<SourceTable> t = ReadSourceTable((dir / name).string(), columns, &error);
    if (!t) diag->Error(error);
    return t;
  };

  // --- Tables ---------------------------------------------------------------
  auto companies = read("companies.tsv", {"company", "code", "whole_line", "island"});
  auto lineTable = read("lines.tsv", {"code", "source_line", "name", "reading", "class", "join_at"});
  auto exclusions = read("exclusions.tsv", {"kind", "line", "station", "reason"});
  auto geo = read("stations-geo.tsv", {"line", "seq", "station", "seo_code", "lat", "lng"});
  auto identities = read("station_identity.tsv", {"line", "station", "identity"});
  auto names = read("station_names.tsv", {"line", "station", "name"});
  auto named = read("named_stations.tsv", {"line", "station", "reason"});
  auto omissions = read("junction_omissions.tsv", {"station", "line_a", "line_b", "reason"});
  auto converted = read("converted_km.tsv", {"line", "station", "converted_km", "source"});
  auto lengths = read("line_lengths.tsv", {"line", "official_km", "verdict", "note"});
  if (!diag->Ok()) return false;

  std::vector<fs::path> rowFiles;
  std::error_code ec;
  // A directory that cannot be read leaves rowFiles empty, which is reported below. Only names
  // that begin with "lines-" and end in .tsv count, so lines.tsv itself is not a row file.
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    std::string file = e.path().filename().string();
    if (file.rfind("lines-", 0) == 0 && e.path().extension() == ".tsv") rowFiles.push_back(e.path());
  }
  // Sorting fixes the file order, and with it the order of sourceOrder and of rows within a source
  // line spread over several files.
  std::sort(rowFiles.begin(), rowFiles.end());
  if (rowFiles.empty()) {
    diag->Error(sourceDir + ": no lines-*.tsv station rows");
    return false;
  }

  std::map<std::string, Company> companyByName;
  for (std::size_t i = 0; i < companies->rows.size(); ++i) {
    // atoi turns a non-numeric code into 0, which the range check then rejects. A repeated company
    // name keeps its last row.
    int code = std::atoi(companies->Cell(i, companies->Column("code")).c_str());
    if (code < 1 || code >= kCompanyCount) {
      diag->Error(Where(*companies, i) + ": company code out of range");
      continue;
    }
    companyByName[companies->Cell(i, companies->Column("company"))] =
        Company{code, companies->Cell(i, companies->Column("whole_line")) == "1",
                companies->Cell(i, companies->Column("island")) == "1"};
  }

  // --- Station rows -----------------------------------------------------------
  std::vector<std::string> sourceOrder;            // source line names, first appearance
  std::map<std::string, std::vector<Row>> rowsOf;  // by source line
  for (const fs::path& file : rowFiles) {
    auto t = read(file.filename().string(), {"line", "line_reading", "seq", "station",
                                             "station_reading", "op_km", "company", "class"});
    if (!t) continue;
    for (std::size_t i = 0; i < t->rows.size(); ++i) {
      Row r;
      r.where = Where(*t, i);
      r.sourceLine = t->Cell(i, t->Column("line"));
      r.lineReading = t->Cell(i, t->Column("line_reading"));
      r.seq = std::atoi(t->Cell(i, t->Column("seq")).c_str());
      r.station = t->Cell(i, t->Column("station"));
      r.reading = t->Cell(i, t->Column("station_reading"));
      const std::string& km = t->Cell(i, t->Column("op_km"));
      r.km = ParseKmTenths(km);
      // An empty km cell is not an error. The row is kept without km and left out later with a
      // warning.
      if (!r.km && !Trim(km).empty()) diag->Error(r.where + ": operating km '" + km + "' unreadable");
      r.company = t->Cell(i, t->Column("company"));
      r.className = t->Cell(i, t->Column("class"));
      if (r.sourceLine.empty() || r.station.empty()) {
        diag->Error(r.where + ": line or station missing");
        continue;
      }
      // Records each source line at its first row, so sourceOrder follows file order, then row
      // order.
      if (!rowsOf.count(r.sourceLine)) sourceOrder.push_back(r.sourceLine);
      rowsOf[r.sourceLine].push_back(std::move(r));
      ++info->sourceRows;
    }
  }
  info->sourceLines = static_cast<int>(sourceOrder.size());
  if (!diag->Ok()) return false;

  // --- Exclusions -------------------------------------------------------------
  std::set<std::string> excludedLines;
  std::set<Key2> excludedRows;
  // Stations of the sources left out, as the user is told of them; those
  // whose name a compiled station has are dropped at the end.
  std::vector<LeftOutStation> leftOut;
  // The reading is kept in katakana, like compiled stations, so left-out stations are searched the
  // same way.
  auto leaveOut = [&](const Row& r, const std::string& reason) {
    leftOut.push_back({r.station, HiraganaToKatakana(Trim(r.reading)), reason});
  };
  for (std::size_t i = 0; i < exclusions->rows.size(); ++i) {
    const std::string& kind = exclusions->Cell(i, exclusions->Column("kind"));
    const std::string& line = exclusions->Cell(i, exclusions->Column("line"));
    const std::string& station = exclusions->Cell(i, exclusions->Column("station"));
    const std::string& reason = exclusions->Cell(i, exclusions->Column("reason"));
    const std::string& given = exclusions->Cell(i, exclusions->Column("message"));
    // A row without a message of its own gets the general wording.
    const std::string message = given.empty() ? kLeftOutMessage : given;
    if (!rowsOf.count(line)) {
      diag->Error(Where(*exclusions, i) + ": unknown line " + line);
      continue;
    }
    if (kind == "line") {
      excludedLines.insert(line);
      info->leftOutLines.push_back({line, reason});
      for (const Row& r : rowsOf[line]) leaveOut(r, message);
    } else if (kind == "station") {
      bool found = false;
      for (const Row& r : rowsOf[line]) {
        if (r.station != station) continue;
        found = true;
        leaveOut(r, message);
      }
      if (!found) diag->Error(Where(*exclusions, i) + ": no station " + station + " on " + line);
      // The pair is excluded even when no row matched, but the error already reported stops the
      // build.
      excludedRows.insert({line, station});
      info->leftOutRows.push_back({line + " " + station, reason});
    } else {
      diag->Error(Where(*exclusions, i) + ": kind must be line or station");
    }
  }

  // --- Identities and coordinates -------------------------------------------
  struct GeoRow {
    std::string code;
    bool hasCoordinates = false;
    double lat = 0;
    double lng = 0;
  };
  // Coordinates are keyed by line, sequence number and station together, so a name that recurs on
  // one line still finds its own row.
  std::map<std::tuple<std::string, int, std::string>, GeoRow> geoOf;
  for (std::size_t i = 0; i < geo->rows.size(); ++i) {
    GeoRow g;
    g.code = geo->Cell(i, geo->Column("seo_code"));
    const std::string& lat = geo->Cell(i, geo->Column("lat"));
    const std::string& lng = geo->Cell(i, geo->Column("lng"));
    // Coordinates count only when both cells are filled. A text strtod cannot read becomes 0.
    if (!lat.empty() && !lng.empty()) {
      g.hasCoordinates = true;
      g.lat = std::strtod(lat.c_str(), nullptr);
      g.lng = std::strtod(lng.c_str(), nullptr);
    }
    geoOf[{geo->Cell(i, geo->Column("line")), std::atoi(geo->Cell(i, geo->Column("seq")).c_str()),
           geo->Cell(i, geo->Column("station"))}] = g;
  }
  std::map<Key2, std::string> identityOverride;
  for (std::size_t i = 0; i < identities->rows.size(); ++i) {
    identityOverride[{identities->Cell(i, identities->Column("line")),
                      identities->Cell(i, identities->Column("station"))}] =
        identities->Cell(i, identities->Column("identity"));
  }

  // --- Tariff lines -------------------------------------------------------------
  std::map<LineCode, TariffLine> tariff;
  std::set<std::string> mapped;
  for (std::size_t i = 0; i < lineTable->rows.size(); ++i) {
    LineEntry e;
    e.where = Where(*lineTable, i);
    LineCode code = std::atoi(lineTable->Cell(i, lineTable->Column("code")).c_str());
    e.sourceLine = lineTable->Cell(i, lineTable->Column("source_line"));
    e.name = lineTable->Cell(i, lineTable->Column("name"));
    e.reading = lineTable->Cell(i, lineTable->Column("reading"));
    e.className = lineTable->Cell(i, lineTable->Column("class"));
    e.joinAt = lineTable->Cell(i, lineTable->Column("join_at"));
    if (code < 1) {
      diag->Error(e.where + ": line code must be 1 or more");
      continue;
    }
    if (!rowsOf.count(e.sourceLine)) {
      diag->Error(e.where + ": source line " + e.sourceLine + " has no station rows");
      continue;
    }
    if (excludedLines.count(e.sourceLine)) {
      diag->Error(e.where + ": " + e.sourceLine + " is both numbered and left out");
      continue;
    }
    if (!mapped.insert(e.sourceLine).second) {
      diag->Error(e.where + ": source line " + e.sourceLine + " listed twice");
      continue;
    }
    // The tariff line is created on first sight of its code, and entries keep lines.tsv order.
    TariffLine& t = tariff[code];
    t.code = code;
    // The first entry of a code must leave join_at empty, and every later one must give it: code 5
    // with rows A (no join_at) then B (join_at X) is valid.
    if (t.entries.empty() != e.joinAt.empty()) {
      diag->Error(e.where + ": join_at is given exactly for the entries after a line's first");
      continue;
    }
    t.entries.push_back(e);
  }
  // Every source line must be either numbered or excluded, so no station rows are silently
  // dropped.
  for (const std::string& s : sourceOrder) {
    if (!mapped.count(s) && !excludedLines.count(s)) {
      diag->Error("lines.tsv: source line " + s + " is neither numbered nor left out (exclusions.tsv)");
    }
  }
  const int lineCount = static_cast<int>(tariff.size());
  if (lineCount > kMaxLine) {
    diag->Error("too many lines: " + std::to_string(lineCount) + " (at most " + std::to_string(kMaxLine) +
                "): join what is one tariff line or leave lines out in exclusions.tsv");
  }
  {
    // The map iterates codes in ascending order, so a gap is found at its first missing value:
    // codes {1, 2, 4} report 3.
    LineCode expect = 1;
    for (const auto& [code, t] : tariff) {
      if (code != expect) {
        diag->Error("lines.tsv: line codes must run 1.." + std::to_string(lineCount) + " without gaps; " +
                    std::to_string(expect) + " is missing");
        break;
      }
      ++expect;
    }
  }
  if (!diag->Ok()) return false;

  // Place the rows of every entry on its tariff line.
  for (auto& [code, t] : tariff) {
    for (const LineEntry& e : t.entries) {
      std::vector<Placed> placed;
      for (const Row& r : rowsOf[e.sourceLine]) {
        // Rows excluded by station are skipped without a message here. They are already in
        // leftOut.
        if (excludedRows.count({e.sourceLine, r.station})) continue;
        if (!r.km) {
          diag->Warning(r.where + ": " + e.sourceLine + " " + r.station + " left out: no operating km");
          info->leftOutRows.push_back({e.sourceLine + " " + r.station, "no operating km in the sources"});
          leaveOut(r, kNoKmMessage);
          continue;
        }
        Placed p;
        p.sourceLine = e.sourceLine;
        p.station = r.station;
        p.reading = HiraganaToKatakana(Trim(r.reading));
        p.position = *r.km;
        // BRT rows are owned by a company named "BRT" whatever their company cell says, so
        // companies.tsv needs such a row.
        p.companyName = r.className == "BRT" ? "BRT" : r.company;
        auto company = companyByName.find(p.companyName);
        if (company == companyByName.end()) {
          diag->Error(r.where + ": company " + p.companyName + " not in companies.tsv");
        } else {
          p.company = company->second.code;
        }
        p.sectionClass = ClassByName(r.className);
        if (!p.sectionClass) diag->Error(r.where + ": unknown class " + r.className);
        // Identity comes from station_identity.tsv first, then the geo row's code. A station with
        // neither is an error.
        auto override = identityOverride.find({e.sourceLine, r.station});
        auto g = geoOf.find({e.sourceLine, r.seq, r.station});
        if (g != geoOf.end()) {
          p.hasGeo = g->second.hasCoordinates;
          p.lat = g->second.lat;
          p.lng = g->second.lng;
        }
        if (override != identityOverride.end()) {
          p.identity = override->second;
        } else if (g != geoOf.end() && !g->second.code.empty()) {
          p.identity = g->second.code;
        } else {
          diag->Error(r.where + ": " + e.sourceLine + " " + r.station +
                      " has no station identity (stations-geo.tsv or station_identity.tsv)");
        }
        // The same station listed twice in a row (a line given in two files).
        if (!placed.empty() && placed.back().identity == p.identity) {
          if (placed.back().position != p.position) {
            diag->Error(r.where + ": " + r.station + " listed twice on " + e.sourceLine + " at " +
                        FormatKm(placed.back().position) + " and " + FormatKm(p.position));
          } else {
            info->mergedDuplicates.push_back(e.sourceLine + " " + r.station + " " + FormatKm(p.position));
            placed.back().company = p.company;
            placed.back().companyName = p.companyName;
            placed.back().sectionClass = p.sectionClass;
          }
          continue;
        }
        placed.push_back(std::move(p));
      }
      if (placed.empty()) {
        diag->Error(e.where + ": " + e.sourceLine + " has no station with operating km");
        continue;
      }
      // The first entry fixes the line's positions, and later entries are shifted onto it.
      if (e.joinAt.empty()) {
        t.stations = std::move(placed);
        continue;
      }
      // Continue the line: the entry's positions are shifted so that the
      // join station keeps the position it has on the line so far.
      auto onLine = std::find_if(t.stations.begin(), t.stations.end(),
                                 [&](const Placed& p) { return p.station == e.joinAt; });
      auto onEntry = std::find_if(placed.begin(), placed.end(),
                                  [&](const Placed& p) { return p.station == e.joinAt; });
      // Example: the line so far ends at X at 120.0 km (1200) and the entry starts at X at 0.0.
      // The offset is 1200, so the entry's next station at 5.3 (53) becomes 1253. The entry's own
      // copy of X is dropped, and the line's X takes the entry's owner and class for the stretch
      // onward.
      if (onLine == t.stations.end() || onEntry == placed.end() || onLine != t.stations.end() - 1 ||
          onEntry != placed.begin()) {
        diag->Error(e.where + ": " + e.joinAt + " must end the line so far and begin " + e.sourceLine);
        continue;
      }
      KmTenths offset = onLine->position - onEntry->position;
      onLine->company = onEntry->company;
      onLine->companyName = onEntry->companyName;
      onLine->sectionClass = onEntry->sectionClass;
      for (auto it = placed.begin() + 1; it != placed.end(); ++it) {
        it->position += offset;
        t.stations.push_back(std::move(*it));
      }
    }
  }
  if (!diag->Ok()) return false;

  // Positions must rise along every line.
  for (auto& [code, t] : tariff) {
    for (std::size_t i = 1; i < t.stations.size(); ++i) {
      // Positions must rise strictly, so two stations at the same km on one line are an error.
      if (t.stations[i].position <= t.stations[i - 1].position) {
        diag->Error(t.entries.front().sourceLine + ": positions not rising at " + t.stations[i - 1].station +
                    " " + FormatKm(t.stations[i - 1].position) + " -> " + t.stations[i].station + " " +
                    FormatKm(t.stations[i].position));
      }
    }
    if (t.stations.size() < 2) diag->Error(t.entries.front().sourceLine + ": fewer than two stations");
  }
  if (!diag->Ok()) return false;

  // --- Station names and readings --------------------------------------------
  std::map<Key2, std::string> nameOverride;
  // Each override must name a placed station by source line and source station name.
  for (std::size_t i = 0; i < names->rows.size(); ++i) {
    Key2 key{names->Cell(i, names->Column("line")), names->Cell(i, names->Column("station"))};
    bool found = false;
    for (const auto& [code, t] : tariff) {
      for (const Placed& p : t.stations) found = found || (p.sourceLine == key.first && p.station == key.second);
    }
    if (!found) diag->Error(Where(*names, i) + ": no station " + key.second + " on " + key.first);
    nameOverride[key] = names->Cell(i, names->Column("name"));
  }
  std::map<std::string, std::string> nameOfIdentity;
  std::map<std::string, std::string> readingOfIdentity;
  std::map<std::string, std::set<std::string>> sourceNamesOfIdentity;
  // An override sets the displayed name of the whole identity, and overrides for one identity must
  // agree.
  for (const auto& [code, t] : tariff) {
    for (const Placed& p : t.stations) {
      sourceNamesOfIdentity[p.identity].insert(p.station);
      auto o = nameOverride.find({p.sourceLine, p.station});
      if (o == nameOverride.end()) continue;
      auto [it, inserted] = nameOfIdentity.emplace(p.identity, o->second);
      if (!inserted && it->second != o->second) {
        diag->Error("station_names.tsv: one station named both " + it->second + " and " + o->second);
      }
    }
  }
  // An identity without an override takes its single source name. Several differing source names
  // need an explicit override.
  for (const auto& [identity, sources] : sourceNamesOfIdentity) {
    if (nameOfIdentity.count(identity)) continue;
    if (sources.size() > 1) {
      std::string list;
      for (const std::string& s : sources) list += " " + s;
      diag->Error("one station has several names in the sources:" + list +
                  " (give its name in station_names.tsv)");
      continue;
    }
    nameOfIdentity[identity] = *sources.begin();
  }
  // The first reading in code and station order wins for an identity. Later differing readings
  // only warn.
  for (const auto& [code, t] : tariff) {
    for (const Placed& p : t.stations) {
      auto [it, inserted] = readingOfIdentity.emplace(p.identity, p.reading);
      if (!inserted && it->second != p.reading) {
        diag->Warning(p.sourceLine + " " + p.station + ": reading " + p.reading + " differs from " +
                      it->second + " elsewhere; the first is used");
      }
    }
  }
  {
    // Two identities may not share a displayed name, because lookup goes by that name.
    std::map<std::string, std::set<std::string>> identitiesOfName;
    for (const auto& [identity, name] : nameOfIdentity) identitiesOfName[name].insert(identity);
    for (const auto& [name, ids] : identitiesOfName) {
      if (ids.size() < 2) continue;
      std::string where;
      for (const auto& [code, t] : tariff) {
        for (const Placed& p : t.stations) {
          if (ids.count(p.identity)) where += " " + p.sourceLine;
        }
      }
      diag->Error("different stations share the name " + name + " (on" + where +
                  "): give them distinct names in station_names.tsv");
    }
  }
  if (!diag->Ok()) return false;

  // --- Connecting stations ----------------------------------------------------
  std::map<std::string, std::set<LineCode>> linesOfIdentity;
  for (const auto& [code, t] : tariff) {
    for (const Placed& p : t.stations) linesOfIdentity[p.identity].insert(code);
  }
  std::set<std::string> connecting;
  for (const auto& [identity, lineSet] : linesOfIdentity) {
    if (lineSet.size() > 1) connecting.insert(identity);
  }
  for (const auto& [code, t] : tariff) {
    connecting.insert(t.stations.front().identity);
    connecting.insert(t.stations.back().identity);
  }
  // Matches a line's station by source name or by displayed name. Every placed identity has a
  // displayed name by now, since identities without one stopped the build above.
  auto findPlaced = [&](const std::string& line, const std::string& station) -> const Placed* {
    for (const auto& [code, t] : tariff) {
      for (const Placed& p : t.stations) {
        if ((p.sourceLine == line) && (p.station == station || nameOfIdentity[p.identity] == station)) return &p;
      }
    }
    return nullptr;
  };
  for (std::size_t i = 0; i < named->rows.size(); ++i) {
    const Placed* p = findPlaced(named->Cell(i, named->Column("line")), named->Cell(i, named->Column("station")));
    if (p == nullptr) {
      diag->Error(Where(*named, i) + ": no such station");
      continue;
    }
    // Only stations that were not already connecting are counted as named.
    if (connecting.insert(p->identity).second) ++info->namedStations;
  }
  if (static_cast<int>(connecting.size()) > kMaxConnectingStation) {
    diag->Error("too many connecting stations: " + std::to_string(connecting.size()) + " (at most " +
                std::to_string(kMaxConnectingStation) + ")");
  }
  if (!diag->Ok()) return false;

  // Numbering.
  std::vector<std::string> nodes(connecting.begin(), connecting.end());
  std::map<std::string, int> nodeOf;
  for (std::size_t i = 0; i < nodes.size(); ++i) nodeOf[nodes[i]] = static_cast<int>(i);
  std::vector<NumberingLine> numberingLines;
  std::vector<long long> rank(nodes.size(), -1);
  for (const auto& [code, t] : tariff) {
    NumberingLine nl;
    nl.name = t.entries.front().name.empty() ? t.entries.front().sourceLine : t.entries.front().name;
    long long index = 0;
    for (const Placed& p : t.stations) {
      auto it = nodeOf.find(p.identity);
      if (it == nodeOf.end()) continue;
      nl.nodes.push_back(it->second);
      long long& r = rank[static_cast<std::size_t>(it->second)];
      if (r < 0) r = static_cast<long long>(code) * 100000 + index;
      ++index;
    }
    numberingLines.push_back(std::move(nl));
  }
  // The codes returned are used from 1 upwards as indexes code-1. falling holds one entry per
  // tariff line, in the same code order as numberingLines.
  NumberingResult numbering = NumberConnectingStations(static_cast<int>(nodes.size()), numberingLines, rank);
  if (!numbering.ok) {
    diag->Error(numbering.error);
    return false;
  }

  // Converted positions given by published figures.
  std::map<Key2, KmTenths> convertedOverride;
  for (std::size_t i = 0; i < converted->rows.size(); ++i) {
    auto km = ParseKmTenths(converted->Cell(i, converted->Column("converted_km")));
    if (!km) {
      diag->Error(Where(*converted, i) + ": converted km unreadable");
      continue;
    }
    convertedOverride[{converted->Cell(i, converted->Column("line")),
                       converted->Cell(i, converted->Column("station"))}] = *km;
  }

  // --- The network ----------------------------------------------------------------
  network->connectingStations.resize(nodes.size());
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    int code = numbering.codeOfNode[n];
    ConnectingStation& cs = network->connectingStations[static_cast<std::size_t>(code - 1)];
    cs.code = code;
    cs.identity = nodes[n];
    cs.name = nameOfIdentity[nodes[n]];
    cs.reading = readingOfIdentity[nodes[n]];
  }
  std::size_t lineIndex = 0;
  // Lines are appended in ascending code. With codes running 1..n without gaps, lines[code-1] is
  // the line of that code, which the junction table relies on.
  for (auto& [code, t] : tariff) {
    Line line;
    line.code = code;
    const LineEntry& first = t.entries.front();
    line.name = first.name.empty() ? first.sourceLine : first.name;
    std::string reading = first.reading;
    // Without a reading in lines.tsv, the first station row's line reading is used.
    if (reading.empty()) reading = rowsOf[first.sourceLine].front().lineReading;
    line.reading = HiraganaToKatakana(Trim(reading));
    for (const LineEntry& e : t.entries) line.sourceNames.push_back(e.sourceLine);
    line.codesFallAlongKm = numbering.falling[lineIndex++];
    // The limit is in bytes of the UTF-8 name, not characters.
    if (line.name.size() > kNameBytes) {
      diag->Error("line name " + line.name + " longer than " + std::to_string(kNameBytes) +
                  " bytes: shorten it in lines.tsv");
    }
    // Class: given, or the one class of every section.
    std::string givenClass;
    for (const LineEntry& e : t.entries) {
      if (!e.className.empty()) givenClass = e.className;
    }
    if (!givenClass.empty()) {
      auto c = ClassByName(givenClass);
      if (!c) diag->Error(first.where + ": unknown class " + givenClass);
      else line.lineClass = *c;
    } else {
      std::set<LineClass> classes;
      // The last station starts no section, so its class is not counted.
      for (std::size_t i = 0; i + 1 < t.stations.size(); ++i) {
        if (t.stations[i].sectionClass) classes.insert(*t.stations[i].sectionClass);
      }
      if (classes.size() != 1) {
        diag->Error(line.name + ": sections of several classes; give the line's class in lines.tsv");
      } else {
        line.lineClass = *classes.begin();
      }
    }
    // Owners.
    for (std::size_t i = 0; i + 1 < t.stations.size(); ++i) {
      const Placed& a = t.stations[i];
      const Placed& b = t.stations[i + 1];
      if (!line.owners.empty() && line.owners.back().company == a.company && line.owners.back().to == a.position) {
        line.owners.back().to = b.position;
      } else {
        line.owners.push_back({a.position, b.position, a.company});
      }
    }
    // wholeCompany is set only when one company owns every stretch and that company is marked
    // whole_line.
    bool whole = !line.owners.empty();
    for (const CompanyStretch& s : line.owners) whole = whole && s.company == line.owners.front().company;
    if (whole) {
      for (const auto& [name, c] : companyByName) {
        if (c.code == line.owners.front().company && c.wholeLine) line.wholeCompany = c.code;
      }
    }
    // Stations.
    for (const Placed& p : t.stations) {
      LineStation s;
      s.name = nameOfIdentity[p.identity];
      s.reading = readingOfIdentity[p.identity];
      s.sourceName = p.station;
      s.identity = p.identity;
      s.position = p.position;
      // Positions of 0.1 km times 1.1, rounded half up: 12.3 km (123) gives 1353, and (1353+5)/10
      // = 135, or 13.5 km. A negative value rounds away from zero the same way.
      if (line.HasConvertedKm()) {
        auto o = convertedOverride.find({p.sourceLine, p.station});
        if (o != convertedOverride.end()) {
          s.converted = o->second;
        } else {
          // Operating km from the origin x 1.1, rounded half up to 0.1 km.
          long long v = static_cast<long long>(p.position) * 11;
          s.converted = static_cast<KmTenths>(v >= 0 ? (v + 5) / 10 : -((-v + 5) / 10));
        }
      }
      auto it = nodeOf.find(p.identity);
      if (it != nodeOf.end()) s.connecting = numbering.codeOfNode[static_cast<std::size_t>(it->second)];
      s.hasCoordinates = p.hasGeo;
      s.latitude = p.lat;
      s.longitude = p.lng;
      line.stations.push_back(std::move(s));
    }
    network->lines.push_back(std::move(line));
  }
  // Every converted_km.tsv row must name a placed station, even one on a line without converted
  // km.
  for (const auto& [key, km] : convertedOverride) {
    const Placed* p = findPlaced(key.first, key.second);
    if (p == nullptr) diag->Error("converted_km.tsv: no station " + key.second + " on " + key.first);
  }
  // Each connecting station lists the lines through it in code order, with its position and
  // converted km on each.
  for (const Line& line : network->lines) {
    for (const LineStation& s : line.stations) {
      if (s.connecting == 0) continue;
      ConnectingStation& cs = network->connectingStations[static_cast<std::size_t>(s.connecting - 1)];
      cs.lines.push_back({line.code, s.position, s.converted});
    }
  }

  // Fixed boundary corrections: a stretch of an island company at an end of
  // a line that is counted for another company.
  for (const Line& line : network->lines) {
    if (line.wholeCompany != 0 || line.owners.size() < 2) continue;
    for (std::size_t i = 0; i < line.owners.size(); ++i) {
      const CompanyStretch& s = line.owners[i];
      bool island = false;
      for (const auto& [name, c] : companyByName) island = island || (c.code == s.company && c.island);
      if (!island) continue;
      bool atStart = i == 0;
      bool atEnd = i + 1 == line.owners.size();
      if (!atStart && !atEnd) {
        diag->Error(line.name + ": a stretch of company " + std::to_string(s.company) +
                    " in the middle of the line cannot be corrected at a line end");
        continue;
      }
      const LineStation& end = atEnd ? line.stations.back() : line.stations.front();
      network->corrections.push_back({line.code, end.connecting, end.position, s.to - s.from, s.company});
    }
  }

  // --- Junctions --------------------------------------------------------------------
  std::set<std::tuple<std::string, LineCode, LineCode>> omitted;  // identity, line, line
  for (std::size_t i = 0; i < omissions->rows.size(); ++i) {
    const std::string& station = omissions->Cell(i, omissions->Column("station"));
    const std::string& la = omissions->Cell(i, omissions->Column("line_a"));
    const std::string& lb = omissions->Cell(i, omissions->Column("line_b"));
    const Placed* pa = findPlaced(la, station);
    const Placed* pb = findPlaced(lb, station);
    const Line* a = network->FindLine(la);
    const Line* b = network->FindLine(lb);
    // Both lines must resolve the station to the same identity, or the pair does not meet there.
    if (pa == nullptr || pb == nullptr || a == nullptr || b == nullptr || pa->identity != pb->identity) {
      diag->Error(Where(*omissions, i) + ": " + la + " and " + lb + " do not meet at " + station);
      continue;
    }
    // Both orders are stored, so the check while building junctions needs only one lookup per
    // pair.
    omitted.insert({pa->identity, a->code, b->code});
    omitted.insert({pa->identity, b->code, a->code});
    info->omittedJunctions.push_back(station + ": " + la + " / " + lb);
  }
  // One list per line at index code-1. Connecting stations are taken in code order, and each adds
  // every other line through it unless that pair is omitted.
  network->junctions.resize(network->lines.size());
  for (const Line& line : network->lines) {
    std::vector<Junction>& list = network->junctions[static_cast<std::size_t>(line.code - 1)];
    std::vector<const LineStation*> byCode;
    for (const LineStation& s : line.stations) {
      if (s.connecting != 0) byCode.push_back(&s);
    }
    std::sort(byCode.begin(), byCode.end(),
              [](const LineStation* a, const LineStation* b) { return a->connecting < b->connecting; });
    info->connectionRecords += static_cast<int>(byCode.size());
    for (const LineStation* s : byCode) {
      for (LineCode other : linesOfIdentity[s->identity]) {
        if (other == line.code || omitted.count({s->identity, line.code, other})) continue;
        list.push_back({other, s->connecting});
      }
    }
    info->junctionEntries += static_cast<int>(list.size());
  }
  // The counts are summed over all lines and checked against the fixed table sizes. These errors
  // surface through the final return.
  if (info->connectionRecords > kConnectionRecordCount) {
    diag->Error("too many connection records: " + std::to_string(info->connectionRecords) + " (at most " +
                std::to_string(kConnectionRecordCount) + ")");
  }
  if (info->junctionEntries > kMaxJunctionPairs) {
    diag->Error("too many junction entries: " + std::to_string(info->junctionEntries) + " (at most " +
                std::to_string(kMaxJunctionPairs) +
                "): join lines, leave lines out, or omit junctions where no change of train is possible");
  }

  // --- Line lengths of the independent check ---------------------------------------
  for (std::size_t i = 0; i < lengths->rows.size(); ++i) {
    BuildInfo::LineLength l;
    l.sourceLine = lengths->Cell(i, lengths->Column("line"));
    l.official = lengths->Cell(i, lengths->Column("official_km"));
    l.verdict = lengths->Cell(i, lengths->Column("verdict"));
    l.note = lengths->Cell(i, lengths->Column("note"));
    auto rows = rowsOf.find(l.sourceLine);
    if (rows != rowsOf.end()) {
      KmTenths lo = 0;
      KmTenths hi = 0;
      bool any = false;
      for (const Row& r : rows->second) {
        if (!r.km) continue;
        lo = any ? std::min(lo, *r.km) : *r.km;
        hi = any ? std::max(hi, *r.km) : *r.km;
        any = true;
      }
      l.ours = hi - lo;
      l.end = hi;
    }
    info->lengths.push_back(std::move(l));
  }

  // --- Stations left out on purpose ---------------------------------------------
  // A name that a compiled station has (in the sources or as displayed) is
  // found by the search anyway; the rest are listed once by name.
  std::set<std::string> compiledNames;
  for (const auto& [identity, sources] : sourceNamesOfIdentity) compiledNames.insert(sources.begin(), sources.end());
  for (const auto& [identity, name] : nameOfIdentity) compiledNames.insert(name);
  std::set<std::string> listed;
  for (LeftOutStation& l : leftOut) {
    if (compiledNames.count(l.name) || !listed.insert(l.name).second) continue;
    network->leftOutStations.push_back(std::move(l));
  }
  // Errors from the last stages reach the caller here, since no earlier return covers them.
  return diag->Ok();
}

}  // namespace tavo::datac

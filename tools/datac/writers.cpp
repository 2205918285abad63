/*
 * Turns the compiled network into the station master CSV, the binary station index, the connection
 * and junction tables and the line-extras CSV. WriteStationMaster must run before
 * WriteStationIndex. The index stores the master's file line for each (line, position) key, and
 * AppendSection records that line while it numbers the rows. The binary files are sequences of
 * little-endian 16-bit words written by AppendWord.
 */
#include "writers.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "build.h"
#include "text.h"

namespace tavo::datac {

// The value goes through int16_t to uint16_t, so -1 is written as 0xFF 0xFF; the low byte comes
// first.
void AppendWord(std::string* bytes, int value) {
  auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  bytes->push_back(static_cast<char>(word & 0xFF));
  bytes->push_back(static_cast<char>(word >> 8));
}

namespace {

// One row of a section of the station master.
struct MasterRow {
  std::string col0;
  std::string col1;
  std::string name;
  std::string reading;
  // For lines and connecting stations this holds their code; for station keys it holds the line
  // code, then the position.
  std::tuple<int, int> order;  // tie-break after the reading
  // Used only in the keyed section, where it becomes the key of fileLineOfStation.
  std::pair<LineCode, KmTenths> key{0, 0};
};

void AppendSection(std::vector<MasterRow> rows, std::size_t fixedRows, StationMaster* master,
                   int* fileLine, bool keyed) {
  // Rows are ordered by reading, and rows with the same reading by order, so equal readings still
  // come out in one fixed order.
  std::sort(rows.begin(), rows.end(), [](const MasterRow& a, const MasterRow& b) {
    return std::tie(a.reading, a.order) < std::tie(b.reading, b.order);
  });
  // Unused rows of a fixed section: empty reading, so they sort first.
  std::size_t padding = fixedRows > rows.size() ? fixedRows - rows.size() : 0;
  // Padding comes before the data and counts toward fileLine. With more rows than fixedRows
  // nothing is dropped and the section just runs longer; with fixedRows 0 no padding is written.
  for (std::size_t i = 0; i < padding; ++i) {
    master->bytes += ",,,\n";
    ++*fileLine;
  }
  for (const MasterRow& r : rows) {
    master->bytes += CsvCell(r.col0) + "," + CsvCell(r.col1) + "," + CsvCell(r.name) + "," +
                     CsvCell(r.reading) + "\n";
    ++*fileLine;
    if (keyed) master->fileLineOfStation[r.key] = *fileLine;
  }
}

}  // namespace

StationMaster WriteStationMaster(const Network& network) {
  StationMaster master;
  master.bytes = "line,number,name,reading\n";
  int fileLine = 1;
  std::vector<MasterRow> lines;
  for (const Line& line : network.lines) {
    // Lines put their code in the first column, connecting stations in the second and station keys
    // in both; names and readings are cut to the byte limits on a character boundary.
    lines.push_back({std::to_string(line.code), "", Utf8Cut(line.name, kNameBytes),
                     Utf8Cut(line.reading, kReadingBytes), {line.code, 0}, {}});
  }
  AppendSection(std::move(lines), kLastLineRow - kFirstLineRow + 1, &master, &fileLine, false);
  std::vector<MasterRow> stations;
  for (const ConnectingStation& cs : network.connectingStations) {
    stations.push_back({"", std::to_string(cs.code), Utf8Cut(cs.name, kNameBytes),
                        Utf8Cut(cs.reading, kReadingBytes), {cs.code, 0}, {}});
  }
  AppendSection(std::move(stations), kLastConnectingRow - kFirstConnectingRow + 1, &master, &fileLine,
                false);
  std::vector<MasterRow> keys;
  for (const Line& line : network.lines) {
    for (const LineStation& s : line.stations) {
      keys.push_back({std::to_string(line.code), std::to_string(s.position), Utf8Cut(s.name, kNameBytes),
                      Utf8Cut(s.reading, kReadingBytes), {line.code, s.position}, {line.code, s.position}});
    }
  }
  // Station keys have no fixed size and are the only section whose file lines are recorded.
  AppendSection(std::move(keys), 0, &master, &fileLine, true);
  return master;
}

std::string WriteStationIndex(const Network& network, const StationMaster& master) {
  std::string bytes;
  // Four header words come first: format, line count, connecting-station count and the number of
  // keys in the master. Four words per station follow, in network order.
  AppendWord(&bytes, 1);  // format
  AppendWord(&bytes, static_cast<int>(network.lines.size()));
  AppendWord(&bytes, static_cast<int>(network.connectingStations.size()));
  AppendWord(&bytes, static_cast<int>(master.fileLineOfStation.size()));
  for (const Line& line : network.lines) {
    for (const LineStation& s : line.stations) {
      auto it = master.fileLineOfStation.find({line.code, s.position});
      AppendWord(&bytes, line.code);
      AppendWord(&bytes, s.position);
      AppendWord(&bytes, s.converted);
      AppendWord(&bytes, it == master.fileLineOfStation.end() ? 0 : it->second);
    }
  }
  return bytes;
}

std::string WriteConnectionKm(const Network& network) {
  struct Record {
    LineCode line;
    ConnectingStationCode station;
    KmTenths position;
    KmTenths converted;
  };
  std::vector<Record> records;
  for (const Line& line : network.lines) {
    for (const LineStation& s : line.stations) {
      // Only stations with a nonzero connecting code get a record.
      if (s.connecting != 0) records.push_back({line.code, s.connecting, s.position, s.converted});
    }
  }
  // Sorted by line and then connecting station. Records beyond kConnectionRecordCount are dropped
  // after sorting, so those of the highest line codes go first.
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return std::tie(a.line, a.station) < std::tie(b.line, b.station);
  });
  // N is the number of records: the lookups search the records read, so
  // no filler records are written after them.
  if (records.size() > static_cast<std::size_t>(kConnectionRecordCount)) records.resize(kConnectionRecordCount);
  std::string bytes;
  AppendWord(&bytes, 1);  // format
  AppendWord(&bytes, kConnectionRecordCount);  // capacity
  AppendWord(&bytes, static_cast<int>(records.size()));
  // A zero word completes the four-word header, the same size as one record.
  AppendWord(&bytes, 0);
  for (const Record& r : records) {
    AppendWord(&bytes, r.line);
    AppendWord(&bytes, r.station);
    AppendWord(&bytes, r.position);
    AppendWord(&bytes, r.converted);
  }
  return bytes;
}

std::string WriteLineJunctions(const Network& network) {
  // Index 0 is never written. Entries start at 1, so an entry left unset points at the first pair.
  std::vector<int> start(kJunctionStartCount + 1, 1);
  std::vector<Junction> list;
  for (LineCode code = 1; code <= kMaxLine; ++code) {
    start[static_cast<std::size_t>(code)] = static_cast<int>(list.size()) + 1;
    if (static_cast<std::size_t>(code) <= network.junctions.size()) {
      for (const Junction& j : network.junctions[static_cast<std::size_t>(code - 1)]) {
        // Junctions past kMaxJunctionPairs are left out, and lines whose code exceeds the size of
        // network.junctions get empty ranges.
        if (list.size() < static_cast<std::size_t>(kMaxJunctionPairs)) list.push_back(j);
      }
    }
  }
  // The last entry is set to one past the final pair, so the range of the last line can be closed.
  start[kJunctionStartCount] = static_cast<int>(list.size()) + 1;
  std::string bytes;
  for (int i = 1; i <= kJunctionStartCount; ++i) AppendWord(&bytes, start[static_cast<std::size_t>(i)]);
  // The pair area is padded with zero pairs up to kJunctionPairCount but never shortened below the
  // list.
  const std::size_t pairs = std::max(list.size(), static_cast<std::size_t>(kJunctionPairCount));
  for (std::size_t i = 0; i < pairs; ++i) {
    if (i < list.size()) {
      AppendWord(&bytes, list[i].other);
      AppendWord(&bytes, list[i].station);
    } else {
      AppendWord(&bytes, 0);
      AppendWord(&bytes, 0);
    }
  }
  return bytes;
}

std::string WriteLineExtras(const Network& network, const std::vector<std::string>& extraRows) {
  // Row kinds come in a fixed order: L, O, B, S, E, the caller's extra rows, then G. Only source
  // names and the E fields go through CsvCell; numbers are written bare.
  std::string out = "kind,a,b,c,d,e\n";
  for (const Line& line : network.lines) {
    out += "L," + std::to_string(line.code) + "," + std::to_string(line.wholeCompany) + "," +
           std::to_string(static_cast<int>(line.lineClass)) + "\n";
  }
  for (const Line& line : network.lines) {
    for (const CompanyStretch& s : line.owners) {
      out += "O," + std::to_string(line.code) + "," + std::to_string(s.from) + "," + std::to_string(s.to) +
             "," + std::to_string(s.company) + "\n";
    }
  }
  for (const BoundaryCorrection& b : network.corrections) {
    out += "B," + std::to_string(b.line) + "," + std::to_string(b.station) + "," + std::to_string(b.position) +
           "," + std::to_string(b.km) + "," + std::to_string(b.company) + "\n";
  }
  for (const Line& line : network.lines) {
    for (const std::string& source : line.sourceNames) {
      out += "S," + std::to_string(line.code) + "," + CsvCell(source) + "\n";
    }
  }
  for (const LeftOutStation& l : network.leftOutStations) {
    out += "E," + CsvCell(l.name) + "," + CsvCell(l.reading) + "," + CsvCell(l.reason) + "\n";
  }
  // Extra rows are appended exactly as given, without quoting or checks.
  for (const std::string& row : extraRows) out += row + "\n";
  for (const Line& line : network.lines) {
    for (const LineStation& s : line.stations) {
      // Only stations with coordinates get a G row, which holds latitude and longitude at six
      // decimals.
      if (!s.hasCoordinates) continue;
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.6f,%.6f", s.latitude, s.longitude);
      out += "G," + std::to_string(line.code) + "," + std::to_string(s.position) + "," + buffer + "\n";
    }
  }
  return out;
}

}  // namespace tavo::datac

/*
 * Checks a built network and writes a plain-text report, section by section, while each fault also
 * goes to diag as an error or warning. CheckNetwork runs the sections in order: station positions
 * and connecting codes along each line, merged duplicates, line lengths against official figures,
 * junction symmetry, crowded stations, name and reading limits, left-out items and capacities. It
 * ends with CountsText, which gives per-company totals. CompanyAt assigns each station to the
 * company whose stretch covers its position. LeadingKm pulls the number out of an official length
 * figure.
 */
#include "check.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "text.h"

namespace tavo::datac {

namespace {

// The company owning the stretch that starts (or, at the line's end, ends)
// at a position.
int CompanyAt(const Line& line, KmTenths position) {
  // Stretches are half-open, so a station exactly on a boundary belongs to the stretch starting
  // there; with stretches 0–50.0 and 50.0–80.0, position 50.0 goes to the second.
  for (const CompanyStretch& s : line.owners) {
    if (position >= s.from && position < s.to) return s.company;
  }
  // The line's last station sits at the last stretch's end and so falls through to the last owner;
  // a line with no owners gives company 0.
  return line.owners.empty() ? 0 : line.owners.back().company;
}

// Leading number of an official figure such as "443.8 (...)"; nullopt when
// it does not start with one.
std::optional<KmTenths> LeadingKm(const std::string& text) {
  std::size_t end = 0;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) ++end;
  return ParseKmTenths(text.substr(0, end));
}

}  // namespace

std::string CountsText(const Network& network) {
  std::ostringstream out;
  // keys counts every line entry, so a station on three lines adds three, while places counts
  // distinct identities once.
  std::size_t keys = 0;
  std::set<std::string> places;
  for (const Line& line : network.lines) {
    keys += line.stations.size();
    for (const LineStation& s : line.stations) places.insert(s.identity);
  }
  out << "lines " << network.lines.size() << ", stations " << places.size() << " (" << keys
      << " station keys), connecting stations "
      << network.connectingStations.size() << "\n";
  // Indexed by company number; the sets count a line or connecting station once per company even
  // when it appears in several stretches, whereas stations is a plain tally of line entries.
  std::vector<std::set<LineCode>> lines(kCompanyCount);
  std::vector<std::size_t> stations(kCompanyCount, 0);
  std::vector<std::set<ConnectingStationCode>> connecting(kCompanyCount);
  for (const Line& line : network.lines) {
    // A line with stretches of two companies counts toward both.
    for (const CompanyStretch& s : line.owners) lines[static_cast<std::size_t>(s.company)].insert(line.code);
    for (const LineStation& s : line.stations) {
      int company = CompanyAt(line, s.position);
      ++stations[static_cast<std::size_t>(company)];
      if (s.connecting != 0) connecting[static_cast<std::size_t>(company)].insert(s.connecting);
    }
  }
  // Starts at 1, so anything given company 0 is tallied but never listed.
  for (int c = 1; c < kCompanyCount; ++c) {
    out << "  " << kCompanyNames[static_cast<std::size_t>(c)] << ": lines " << lines[static_cast<std::size_t>(c)].size()
        << ", stations " << stations[static_cast<std::size_t>(c)] << ", connecting stations "
        << connecting[static_cast<std::size_t>(c)].size() << "\n";
  }
  return out.str();
}

std::string CheckNetwork(const Network& network, const BuildInfo& info, Diagnostics* diag) {
  std::ostringstream report;
  auto section = [&](const std::string& title) { report << "\n== " << title << "\n"; };

  // Positions monotone; keys unique; connecting codes monotone.
  section("positions and connecting-station codes along every line");
  // Counts this section's faults only; each one also goes to diag as an error.
  int problems = 0;
  for (const Line& line : network.lines) {
    std::set<KmTenths> seen;
    for (std::size_t i = 0; i < line.stations.size(); ++i) {
      const LineStation& s = line.stations[i];
      // A repeated position anywhere is caught here; if the repeat is adjacent, the rising check
      // below counts it a second time.
      if (!seen.insert(s.position).second) {
        diag->Error(line.name + ": two stations at " + FormatKm(s.position));
        ++problems;
      }
      if (i > 0 && s.position <= line.stations[i - 1].position) {
        diag->Error(line.name + ": positions not rising at " + s.name);
        ++problems;
      }
    }
    std::vector<ConnectingStationCode> codes;
    for (const LineStation& s : line.stations) {
      if (s.connecting != 0) codes.push_back(s.connecting);
    }
    // Codes may rise or fall along a line: 12, 15, 40 passes, 12, 40, 15 fails. For 12, 12 both
    // sort checks pass, but adjacent_find rejects the repeat. Fewer than two codes also fails.
    bool rising = std::is_sorted(codes.begin(), codes.end());
    bool falling = std::is_sorted(codes.rbegin(), codes.rend());
    if (codes.size() < 2 || !(rising || falling) ||
        std::adjacent_find(codes.begin(), codes.end()) != codes.end()) {
      diag->Error(line.name + ": connecting-station codes not monotone along the line");
      ++problems;
    }
    // Uses front() and back(), so every line must have at least one station here.
    if (line.stations.front().connecting == 0 || line.stations.back().connecting == 0) {
      diag->Error(line.name + ": a line end is not a connecting station");
      ++problems;
    }
    if (line.HasConvertedKm()) {
      for (const LineStation& s : line.stations) {
        // Position 0 is the origin, where a converted km of 0 is expected.
        if (s.converted == 0 && s.position != 0) {
          diag->Error(line.name + " " + s.name + ": converted km missing");
          ++problems;
        }
      }
    }
  }
  report << (problems == 0 ? "ok\n" : std::to_string(problems) + " problems\n");

  section("duplicate rows");
  if (info.mergedDuplicates.empty()) report << "none\n";
  for (const std::string& d : info.mergedDuplicates) report << "merged (same station, same km): " << d << "\n";

  section("line lengths against the independent check");
  {
    // Groups by source line because one line may have several length rows; a line counts as
    // matched if any row agrees with either its own length or its end km.
    std::map<std::string, std::vector<const BuildInfo::LineLength*>> byLine;
    for (const BuildInfo::LineLength& l : info.lengths) byLine[l.sourceLine].push_back(&l);
    int matched = 0;
    for (const auto& [name, rows] : byLine) {
      // Lengths for lines absent from the network are neither matched nor reported.
      if (network.FindLine(name) == nullptr) continue;
      bool match = false;
      for (const BuildInfo::LineLength* l : rows) {
        auto official = LeadingKm(l->official);
        // Some figures are cumulative from an origin beyond the entry.
        match = match || (official && (*official == l->ours || *official == l->end));
      }
      if (match) {
        ++matched;
        continue;
      }
      // On a mismatch only the first row of the line is reported.
      const BuildInfo::LineLength* l = rows.front();
      std::string text = name + ": ours " + FormatKm(l->ours) + ", official " + l->official + " (" + l->verdict +
                         ": " + l->note + ")";
      diag->Warning("length " + text);
      report << "differs: " << text << "\n";
    }
    report << matched << " lines match\n";
  }

  section("junction symmetry");
  {
    std::set<std::tuple<LineCode, LineCode, ConnectingStationCode>> entries;
    for (std::size_t i = 0; i < network.junctions.size(); ++i) {
      // junctions[i] holds the junctions of line i+1. The set stores (from line, to line, station)
      // and drops exact duplicates.
      for (const Junction& j : network.junctions[i]) entries.insert({static_cast<LineCode>(i + 1), j.other, j.station});
    }
    int asymmetric = 0;
    for (const auto& [a, b, cs] : entries) {
      // An entry (3, 7, 120) needs (7, 3, 120) at the same station; a reverse entry at a different
      // station does not count.
      if (!entries.count({b, a, cs})) {
        ++asymmetric;
        diag->Error("junction " + std::to_string(a) + "->" + std::to_string(b) + " at " + std::to_string(cs) +
                    " has no reverse entry");
      }
    }
    report << entries.size() << " entries, " << asymmetric << " without a reverse entry\n";
    for (const std::string& o : info.omittedJunctions) report << "omitted on purpose: " << o << "\n";
  }

  section("stations on more than 8 lines");
  {
    int many = 0;
    for (const ConnectingStation& cs : network.connectingStations) {
      // Exceeding kMaxLinesPerStation is only a warning.
      if (cs.lines.size() > static_cast<std::size_t>(kMaxLinesPerStation)) {
        ++many;
        diag->Warning(cs.name + " lies on " + std::to_string(cs.lines.size()) + " lines");
        report << cs.name << ": " << cs.lines.size() << " lines\n";
      }
    }
    if (many == 0) report << "none\n";
  }

  section("names and readings");
  {
    int count = 0;
    auto look = [&](const std::string& what, const std::string& name, const std::string& reading) {
      // Limits are in bytes, not characters; Utf8Cut shows what the name would become after
      // cutting.
      if (name.size() > kNameBytes) {
        diag->Warning(what + " name " + name + " longer than 33 bytes (cut to " + Utf8Cut(name, kNameBytes) + ")");
        report << what << " name over 33 bytes: " << name << "\n";
        ++count;
      }
      if (reading.size() > kReadingBytes) {
        diag->Warning(what + " " + name + ": reading longer than 30 bytes (cut to " +
                      Utf8Cut(reading, kReadingBytes) + ")");
        report << what << " reading over 30 bytes: " << name << " " << reading << "\n";
        ++count;
      }
      // Runs for every name, including an empty reading, whatever IsKatakanaReading makes of it.
      if (!IsKatakanaReading(reading)) {
        diag->Warning(what + " " + name + ": reading '" + reading + "' is not all katakana");
        report << what << " reading not kana: " << name << " '" << reading << "'\n";
        ++count;
      }
    };
    std::set<std::string> seen;
    for (const Line& line : network.lines) look("line", line.name, line.reading);
    for (const Line& line : network.lines) {
      for (const LineStation& s : line.stations) {
        // Each station identity is checked once, using the name and reading of its first line
        // entry.
        if (seen.insert(s.identity).second) look("station", s.name, s.reading);
      }
    }
    std::set<std::string> cutNames;
    for (const ConnectingStation& cs : network.connectingStations) {
      // Connecting-station names must stay distinct after cutting; a clash is an error but does
      // not raise count, so the all-clear line can still print.
      if (!cutNames.insert(Utf8Cut(cs.name, kNameBytes)).second) {
        diag->Error("connecting-station name " + cs.name + " not unique after cutting to 33 bytes");
      }
    }
    if (count == 0) report << "all within limits and in katakana\n";
  }

  section("left out");
  for (const BuildInfo::LeftOut& l : info.leftOutLines) report << "line " << l.what << ": " << l.reason << "\n";
  for (const BuildInfo::LeftOut& l : info.leftOutRows) report << "row " << l.what << ": " << l.reason << "\n";
  report << network.leftOutStations.size() << " stations named to the station search as left out\n";

  section("capacities");
  std::size_t keys = 0;
  for (const Line& line : network.lines) keys += line.stations.size();
  report << "lines " << network.lines.size() << " of " << kMaxLine << "\n"
         << "connecting stations " << network.connectingStations.size() << " of " << kMaxConnectingStation
         << " (" << info.namedStations << " named by the rule tables only)\n"
         << "connection records " << info.connectionRecords << " of " << kConnectionRecordCount << "\n"
         << "junction entries " << info.junctionEntries << " (the classic file holds " << kJunctionPairCount
         << "; a longer list is written whole)\n"
         << "station keys " << keys << "\n";
  // 32767 is the largest signed 16-bit value; only the total of line entries is checked, not each
  // table's limit.
  if (keys > 32767) diag->Error("more station keys than the 16-bit station index can count");

  section("counts per company");
  report << CountsText(network);
  return report.str();
}

}  // namespace tavo::datac

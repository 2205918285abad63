/*
 * Lookups over the compiled network and the registry of extra writers. Code lookups index the
 * vectors directly, since code n sits at index n-1, and confirm the stored code. Name lookups scan
 * linearly and try display names before source names. Writers collect in a function-local static
 * registry as their files initialise and are later run together in sorted order.
 */
#include "network.h"

#include <algorithm>
#include <tuple>

namespace tavo::datac {

const Line* Network::LineByCode(LineCode code) const {
  // Zero, negative or past-the-end codes give nullptr, and so does an entry whose stored code
  // differs from the one asked for.
  if (code < 1 || static_cast<std::size_t>(code) > lines.size()) return nullptr;
  const Line& line = lines[static_cast<std::size_t>(code - 1)];
  return line.code == code ? &line : nullptr;
}

const ConnectingStation* Network::StationByCode(ConnectingStationCode code) const {
  if (code < 1 || static_cast<std::size_t>(code) > connectingStations.size()) return nullptr;
  const ConnectingStation& station = connectingStations[static_cast<std::size_t>(code - 1)];
  return station.code == code ? &station : nullptr;
}

const Line* Network::FindLine(std::string_view name) const {
  for (const Line& line : lines) {
    if (line.name == name) return &line;
  }
  // Source names are consulted only when no line has the name as its display name.
  for (const Line& line : lines) {
    for (const std::string& source : line.sourceNames) {
      if (source == name) return &line;
    }
  }
  return nullptr;
}

const ConnectingStation* Network::FindConnectingStation(std::string_view name) const {
  for (const ConnectingStation& station : connectingStations) {
    if (station.name == name) return &station;
  }
  // By source name: only when exactly one place carries it.
  const ConnectingStation* found = nullptr;
  // A station matches when some line it lies on has a station tied to this code whose source name
  // equals the name asked for.
  for (const ConnectingStation& station : connectingStations) {
    bool matches = false;
    for (const ConnectingStation::At& at : station.lines) {
      const Line* line = LineByCode(at.line);
      if (line == nullptr) continue;
      for (const LineStation& s : line->stations) {
        if (s.connecting == station.code && s.sourceName == name) matches = true;
      }
    }
    if (matches) {
      // A second matching station makes the name ambiguous: nullptr rather than either station.
      if (found != nullptr) return nullptr;
      found = &station;
    }
  }
  return found;
}

std::optional<StationRef> Network::FindStation(std::string_view lineName,
                                               std::string_view stationName) const {
  const Line* line = FindLine(lineName);
  if (line == nullptr) return std::nullopt;
  const LineStation* hit = nullptr;
  for (const LineStation& s : line->stations) {
    if (s.name == stationName) {
      hit = &s;
      break;
    }
  }
  // Source names are tried only when no station on the line has the name as display name; the
  // first station along the line wins.
  if (hit == nullptr) {
    for (const LineStation& s : line->stations) {
      if (s.sourceName == stationName) {
        hit = &s;
        break;
      }
    }
  }
  if (hit == nullptr) return std::nullopt;
  return StationRef{line->code, hit->position, hit->converted, hit->connecting};
}

namespace {

struct RegisteredWriter {
  std::string name;
  int order = 0;
  ExtraWriter writer;
};

// Built on first use, so registration from another file's static initialiser does not depend on
// which file initialises first.
std::vector<RegisteredWriter>& Registry() {
  static std::vector<RegisteredWriter> registry;
  return registry;
}

}  // namespace

bool RegisterExtraWriter(std::string name, int order, ExtraWriter writer) {
  Registry().push_back({std::move(name), order, std::move(writer)});
  return true;
}

bool RunExtraWriters(const CompileContext& context) {
  // A sorted copy leaves the registry in registration order; equal orders are broken by name, so
  // the run order does not depend on link order.
  std::vector<RegisteredWriter> writers = Registry();
  std::stable_sort(writers.begin(), writers.end(),
                   [](const RegisteredWriter& a, const RegisteredWriter& b) {
                     return std::tie(a.order, a.name) < std::tie(b.order, b.name);
                   });
  bool ok = true;
  // Every writer runs even after one fails, so all their errors are collected.
  for (const RegisteredWriter& w : writers) {
    if (!w.writer(context)) {
      // The generic message is added only when no error is recorded yet, so a failed run with
      // diagnostics present carries at least one message.
      if (context.diagnostics != nullptr && context.diagnostics->errors.empty()) {
        context.diagnostics->Error("writer " + w.name + " failed");
      }
      ok = false;
    }
  }
  return ok;
}

}  // namespace tavo::datac

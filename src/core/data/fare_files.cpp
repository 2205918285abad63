#include "data/fare_files.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "data/data_files.h"
#include "data/word_file.h"

namespace tavo {
namespace {

constexpr std::size_t kHeadWords = 8;

template <class Record>
struct FareFileCache {
  bool loaded = false;
  std::vector<Record> records;
};

FareFileCache<SectionFareRecord>& SectionCache() {
  static FareFileCache<SectionFareRecord> cache;
  return cache;
}

FareFileCache<RouteFareRecord>& RouteCache() {
  static FareFileCache<RouteFareRecord> cache;
  return cache;
}

bool KeyLess(StationKey a, StationKey b) { return std::tuple(a.line, a.position) < std::tuple(b.line, b.position); }

std::size_t BodyWords(int rows) { return 1 + 2 * static_cast<std::size_t>(std::max(rows - 2, 0)); }

DataStatus LoadSectionFares(std::vector<SectionFareRecord>& out) {
  const std::string path = DataFilePath(kSectionFareFile);
  const auto file = ReadWordFile(path);
  if (!file) return DataFileNotReadable(path, "open or read failed");
  if (file->trailingByte || file->size() % kHeadWords != 0)
    return DataFileNotReadable(path, "ends inside record " + std::to_string(file->size() / kHeadWords + 1));
  out.clear();
  for (std::size_t w = 0; w < file->size(); w += kHeadWords)
    out.push_back({file->at(w), file->at(w + 1), file->at(w + 2), file->at(w + 3), file->at(w + 4),
                   file->at(w + 5), file->at(w + 6), file->at(w + 7)});
  // The IC-card fares, one word per record; a data set of an older
  // compiler has none.
  const std::string icPath = DataFilePath(kSectionFareIcFile);
  if (!DataFileExists(icPath)) return DataOk();
  const auto ic = ReadWordFile(icPath);
  if (!ic) return DataFileNotReadable(icPath, "open or read failed");
  if (ic->trailingByte || ic->size() != out.size())
    return DataFileNotReadable(icPath, "holds " + std::to_string(ic->size()) + " words for " +
                                           std::to_string(out.size()) + " special fares");
  for (std::size_t i = 0; i < out.size(); ++i) out[i].icYen = ic->at(i);
  return DataOk();
}

DataStatus LoadRouteFares(std::vector<RouteFareRecord>& out) {
  const std::string path = DataFilePath(kRouteFareFile);
  const auto file = ReadWordFile(path);
  if (!file) return DataFileNotReadable(path, "open or read failed");
  out.clear();
  std::size_t w = 0;
  while (w < file->size()) {
    const std::string where = "record " + std::to_string(out.size() + 1);
    if (file->size() - w < kHeadWords) return DataFileNotReadable(path, "ends inside the head of " + where);
    RouteFareRecord r{file->at(w), file->at(w + 1), file->at(w + 2), file->at(w + 3),
                      file->at(w + 4), file->at(w + 5), file->at(w + 6), file->at(w + 7), {}};
    w += kHeadWords;
    const std::size_t body = BodyWords(r.rows);
    if (file->size() - w < body) return DataFileNotReadable(path, "ends inside the body of " + where);
    r.body.assign(file->words.begin() + static_cast<std::ptrdiff_t>(w),
                  file->words.begin() + static_cast<std::ptrdiff_t>(w + body));
    w += body;
    out.push_back(std::move(r));
  }
  if (file->trailingByte) return DataFileNotReadable(path, "ends in half a word");
  return DataOk();
}

template <class Record>
DataResult<std::span<const Record>> Records(FareFileCache<Record>& cache,
                                            DataStatus (*load)(std::vector<Record>&)) {
  DataResult<std::span<const Record>> result;
  if (!cache.loaded) {
    result.status = load(cache.records);
    if (!result.status) {
      cache.records.clear();
      return result;
    }
    cache.loaded = true;
  }
  result.value = cache.records;
  return result;
}

// Route row i (1..nov) of the route read from its departure, or reversed
// (from the arrival): the line of row nov+1-i, left at the station of row
// nov-i.
RouteRow OrientedRow(const RouteRecord& route, int i, bool reversed) {
  const auto& v = route.v;
  if (!reversed) return v[static_cast<std::size_t>(i)];
  return {v[static_cast<std::size_t>(route.nov + 1 - i)].line, v[static_cast<std::size_t>(route.nov - i)].station};
}

}  // namespace

DataResult<std::span<const SectionFareRecord>> SectionFareRecords() {
  return Records(SectionCache(), &LoadSectionFares);
}

DataResult<std::span<const RouteFareRecord>> RouteFareRecords() { return Records(RouteCache(), &LoadRouteFares); }

bool SectionFareFits(const SectionFareRecord& rec, StationKey p, StationKey q) {
  const StationKey a = KeyLess(q, p) ? q : p;
  const StationKey b = KeyLess(q, p) ? p : q;
  if (rec.lineA != a.line || rec.lineB != b.line) return false;
  if (rec.mode >= 100) return rec.fromA == a.position && rec.fromB == b.position;
  return rec.fromA <= a.position && a.position <= rec.toA && rec.fromB <= b.position && b.position <= rec.toB;
}

SectionFareUse MatchSectionFare(const SectionFareRecord& rec, StationKey departure, StationKey arrival,
                                LineCode firstLine, LineCode lastLine, int routeRows) {
  if (!SectionFareFits(rec, departure, arrival)) return SectionFareUse::kNoMatch;
  const bool thisRoute = departure.line == firstLine && arrival.line == lastLine && rec.mode % 100 >= routeRows;
  return thisRoute ? SectionFareUse::kThisRoute : SectionFareUse::kOtherRoute;
}

DataResult<SectionFareSearch> FindSectionFare(std::span<const StationLineEntry> departure,
                                              std::span<const StationLineEntry> arrival,
                                              LineCode firstLine, LineCode lastLine, int routeRows) {
  DataResult<SectionFareSearch> result;
  const auto records = SectionFareRecords();
  if (!records.ok()) {
    result.status = records.status;
    return result;
  }
  const auto used = [](std::span<const StationLineEntry> list) {
    std::size_t n = 0;
    while (n < list.size() && list[n].line != 0) ++n;
    return list.first(n);
  };
  const auto dep = used(departure), arr = used(arrival);
  for (const SectionFareRecord& rec : records.value) {
    for (const StationLineEntry& r : dep) {
      for (const StationLineEntry& s : arr) {
        const auto use = MatchSectionFare(rec, {r.line, r.position}, {s.line, s.position}, firstLine, lastLine,
                                          routeRows);
        if (use == SectionFareUse::kOtherRoute) result.value.elsewhereFare = rec.fare;
        if (use == SectionFareUse::kThisRoute) {
          result.value.found = true;
          result.value.fare = rec.fare;
          result.value.icYen = rec.icYen;
          return result;
        }
      }
    }
  }
  return result;
}

DataResult<SectionFareSearch> FindSectionFare(const RouteRecord& route) {
  const int nov = std::clamp<int>(route.nov, 0, kMaxRouteRows);
  return FindSectionFare(std::span(route.sdt[0]).subspan(1), std::span(route.sdt[1]).subspan(1),
                         route.v[1].line, route.v[static_cast<std::size_t>(nov)].line, route.nov);
}

bool RouteFareApplies(const RouteFareRecord& rec, const RouteRecord& route) {
  if (route.nov < 1 || route.nov > kMaxRouteRows || rec.rows != route.nov) return false;
  const StationKey dep{route.ssl, route.ssn}, arr{route.dsl, route.dsn};
  const bool reversed = !KeyLess(dep, arr);
  const StationKey a = reversed ? arr : dep, b = reversed ? dep : arr;
  if (rec.lineA != a.line || rec.lineB != b.line) return false;
  if (a.position < rec.fromA || a.position > rec.toA || b.position < rec.fromB || b.position > rec.toB) return false;
  if (rec.rows < 2) return true;  // the one body word is not compared
  if (rec.body.size() < BodyWords(rec.rows)) return false;
  if (rec.body[0] != OrientedRow(route, 1, reversed).station) return false;
  for (int k = 2; k <= rec.rows - 1; ++k) {
    const RouteRow row = OrientedRow(route, k, reversed);
    if (rec.body[static_cast<std::size_t>(2 * k - 3)] != row.line ||
        rec.body[static_cast<std::size_t>(2 * k - 2)] != row.station)
      return false;
  }
  return true;
}

DataResult<RouteFareSearch> FindRouteFare(const RouteRecord& route) {
  DataResult<RouteFareSearch> result;
  const auto records = RouteFareRecords();
  if (!records.ok()) {
    result.status = records.status;
    return result;
  }
  for (const RouteFareRecord& rec : records.value) {
    if (RouteFareApplies(rec, route)) {
      result.value = {true, rec.fare};
      break;
    }
  }
  return result;
}

void ResetFareFiles() {
  SectionCache() = {};
  RouteCache() = {};
}

}  // namespace tavo

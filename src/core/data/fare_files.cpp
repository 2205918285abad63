/*
 * Reads the special-fare and route-fare files into caches held by the data context, and tells
 * whether a special-fare record covers a pair of end points. SectionFareRecords and
 * RouteFareRecords both go through Records, which runs the matching loader only while its cache is
 * not marked loaded. The records then stay in place until ResetFareFiles replaces both caches. A
 * failed load leaves the cache empty and unloaded, so the next call reads the file again. Section
 * records are a fixed 8 words each, with an optional side file adding one IC-card fare word per
 * record. Route records are an 8-word head followed by a body whose length comes from the head's
 * rows word.
 */
#include "data/fare_files.h"

#include <string>

#include "data/context.h"
#include "data/data_files.h"
#include "data/word_file.h"

namespace tavo {
namespace {

// Words in a section-fare record, and in the head of a route-fare record.
constexpr std::size_t kHeadWords = 8;

// The loaded flag tells a file that was read and holds no records apart from one not read yet.
template <class Record>
struct FareFileCache {
  bool loaded = false;
  std::vector<Record> records;
};

FareFileCache<SectionFareRecord>& SectionCache() {
  return Data().parts.Get<FareFileCache<SectionFareRecord>>();
}

FareFileCache<RouteFareRecord>& RouteCache() {
  return Data().parts.Get<FareFileCache<RouteFareRecord>>();
}

DataStatus LoadSectionFares(std::vector<SectionFareRecord>& out) {
  const std::string path = DataFilePath(kSectionFareFile);
  const auto file = ReadWordFile(path);
  if (!file) return DataFileNotReadable(path, "open or read failed");
  // A section file must be a whole number of records; for example 20 words fail as "ends inside
  // record 3" (20 / 8 = 2, plus 1).
  if (file->trailingByte || file->size() % kHeadWords != 0)
    return DataFileNotReadable(path, "ends inside record " + std::to_string(file->size() / kHeadWords + 1));
  out.clear();
  for (std::size_t w = 0; w < file->size(); w += kHeadWords)
    out.push_back({file->at(w), file->at(w + 1), file->at(w + 2), file->at(w + 3), file->at(w + 4),
                   file->at(w + 5), file->at(w + 6), file->at(w + 7)});
  // The IC-card fares, one word per record; a data set of an older
  // compiler has none.
  const std::string icPath = DataFilePath(kSectionFareIcFile);
  // Without the IC file every icYen keeps its default of 0.
  if (!DataFileExists(icPath)) return DataOk();
  const auto ic = ReadWordFile(icPath);
  if (!ic) return DataFileNotReadable(icPath, "open or read failed");
  // The IC file must give exactly one word per record read; on a mismatch the whole load fails and
  // Records discards the records already in out.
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
    // The head is read first because the body length depends on its rows word: rows 4 gives 1 + 2
    // x 2 = 5 body words, while rows 0, 1 or 2 give 1.
    if (file->size() - w < kHeadWords) return DataFileNotReadable(path, "ends inside the head of " + where);
    RouteFareRecord r{file->at(w), file->at(w + 1), file->at(w + 2), file->at(w + 3),
                      file->at(w + 4), file->at(w + 5), file->at(w + 6), file->at(w + 7), {}};
    w += kHeadWords;
    const std::size_t body = RouteFareBodyWords(r.rows);
    if (file->size() - w < body) return DataFileNotReadable(path, "ends inside the body of " + where);
    r.body.assign(file->words.begin() + static_cast<std::ptrdiff_t>(w),
                  file->words.begin() + static_cast<std::ptrdiff_t>(w + body));
    w += body;
    out.push_back(std::move(r));
  }
  // This check comes only after every whole word is used, so a record cut short is reported before
  // the half word.
  if (file->trailingByte) return DataFileNotReadable(path, "ends in half a word");
  return DataOk();
}

template <class Record>
DataResult<std::span<const Record>> Records(FareFileCache<Record>& cache,
                                            DataStatus (*load)(std::vector<Record>&)) {
  DataResult<std::span<const Record>> result;
  if (!cache.loaded) {
    result.status = load(cache.records);
    // On failure the partial records are dropped and loaded stays false, so the returned span is
    // empty and the next call tries again.
    if (!result.status) {
      cache.records.clear();
      return result;
    }
    cache.loaded = true;
  }
  // The span views the cached vector and stays valid only until the cache is reset or loaded
  // again.
  result.value = cache.records;
  return result;
}

}  // namespace

DataResult<std::span<const SectionFareRecord>> SectionFareRecords() {
  return Records(SectionCache(), &LoadSectionFares);
}

DataResult<std::span<const RouteFareRecord>> RouteFareRecords() { return Records(RouteCache(), &LoadRouteFares); }

bool SectionFareFits(const SectionFareRecord& rec, StationKey p, StationKey q) {
  // The lower point is matched against lineA's section; for example p = (12, 50) and q = (7, 300)
  // give a = q and b = p.
  const StationKey a = EndPointBefore(q, p) ? q : p;
  const StationKey b = EndPointBefore(q, p) ? p : q;
  if (rec.lineA != a.line || rec.lineB != b.line) return false;
  // From mode 100 up, only the exact positions fromA and fromB match, and toA and toB are not
  // consulted.
  if (rec.mode >= 100) return rec.fromA == a.position && rec.fromB == b.position;
  return rec.fromA <= a.position && a.position <= rec.toA && rec.fromB <= b.position && b.position <= rec.toB;
}

SectionFareUse MatchSectionFare(const SectionFareRecord& rec, StationKey departure, StationKey arrival,
                                LineCode firstLine, LineCode lastLine, int routeRows) {
  if (!SectionFareFits(rec, departure, arrival)) return SectionFareUse::kNoMatch;
  // For example, mode 103 makes a route of 3 rows this route's fare and a route of 4 rows another
  // route's.
  const bool thisRoute = departure.line == firstLine && arrival.line == lastLine && rec.mode % 100 >= routeRows;
  return thisRoute ? SectionFareUse::kThisRoute : SectionFareUse::kOtherRoute;
}

void ResetFareFiles() {
  // Fresh caches clear the loaded flags, so the next request reads the files again.
  SectionCache() = {};
  RouteCache() = {};
}

}  // namespace tavo

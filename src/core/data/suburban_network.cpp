/*
 * Reads TAVO_DKK.DAT into a cache of 16-bit words held in the data context and answers path-matrix
 * and segment-record lookups from it. Every read goes through WordAt, which calls EnsureLoaded, so
 * the first lookup loads the file and later ones index the cached words. PathEntryWord and
 * PathMatrixWords turn node pairs and record numbers into word offsets from the area table. The
 * generation counter goes up on each load and reset, so values worked out from the words can be
 * recomputed.
 */
#include "data/suburban_network.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "data/context.h"
#include "data/data_files.h"
#include "data/word_file.h"

namespace tavo {
namespace {

struct NetworkCache {
  bool loaded = false;
  WordFile file;
};

NetworkCache& Cache() {
  return Data().parts.Get<NetworkCache>();
}

// A process-wide static outside the cache, so ResetSuburbanNetwork does not set it back to 0 and
// the number keeps rising.
std::atomic<std::uint64_t>& Generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

// A failed read leaves `loaded` false, so the next lookup tries the file again and reports the
// error again.
DataStatus EnsureLoaded() {
  NetworkCache& c = Cache();
  if (c.loaded) return DataOk();
  const std::string path = DataFilePath(kSuburbanNetworkFile);
  auto file = ReadWordFile(path);
  if (!file) return DataFileNotReadable(path, "open or read failed");
  c.file = std::move(*file);
  c.loaded = true;
  ++Generation();
  return DataOk();
}

// The word at `index`, or the data-file error when the file is shorter
// (`what` names the word read; it is asked for only then).
template <typename What>
DataResult<std::int16_t> WordAt(long long index, const What& what) {
  DataResult<std::int16_t> r;
  r.status = EnsureLoaded();
  if (!r.ok()) return r;
  // A negative or past-the-end index gives the error; `what` is called only here, so the message
  // text is built only on failure.
  if (index < 0 || static_cast<unsigned long long>(index) >= Cache().file.size()) {
    r.status = DataFileNotReadable(DataFilePath(kSuburbanNetworkFile), "ends before " + what());
    return r;
  }
  r.value = Cache().file.at(static_cast<std::size_t>(index));
  return r;
}

}  // namespace

std::optional<int> PathEntryWord(int firstNode, int secondNode, const SuburbanAreaTable& areas) {
  const int k = firstNode / 100;
  if (k < 1 || k > kSuburbanAreaCount || secondNode / 100 != k) return std::nullopt;
  const SuburbanArea& area = areas[static_cast<std::size_t>(k)];
  const long long n = area.nodes, d = area.firstPairOffset;
  // Taking min and max makes the order of the two nodes irrelevant. The nodes' values modulo 100
  // are their numbers within area k.
  const long long i = std::min(firstNode, secondNode) % 100, j = std::max(firstNode, secondNode) % 100;
  if (i < 1 || j > n || i == j || d < 0) return std::nullopt;
  // Example with n = 5 and d = 0, nodes 104 and 102: i = 2, j = 4, so 0 + 1 × 8 / 2 + 2 − 1 = word
  // 5. That follows the four words 0..3 of node 1's pairs and word 4 for the pair 2–3.
  return static_cast<int>(d + (i - 1) * (2 * n - i) / 2 + (j - i) - 1);
}

int PathMatrixWords(const SuburbanAreaTable& areas) {
  long long words = 0;
  for (int k = 1; k <= kSuburbanAreaCount; ++k) {
    const SuburbanArea& a = areas[static_cast<std::size_t>(k)];
    // The matrix ends at the largest end of any area, not at the sum of the areas. Areas with no
    // nodes count for nothing. Example: n = 5, d = 0 ends at word 10.
    if (a.nodes > 0) words = std::max<long long>(words, a.firstPairOffset + 1LL * a.nodes * (a.nodes - 1) / 2);
  }
  return static_cast<int>(words);
}

DataResult<std::int16_t> ReadPathEntry(int firstNode, int secondNode, const SuburbanAreaTable& areas) {
  const auto word = PathEntryWord(firstNode, secondNode, areas);
  if (!word) {
    DataResult<std::int16_t> r;
    // A pair not in the matrix is reported as an inconsistency in the node numbers, not as a file
    // error.
    r.status = DataInconsistent("大都市近郊区間の節点" + std::to_string(firstNode) + "と" +
                                std::to_string(secondNode) + "の組は経路表にありません");
    return r;
  }
  return WordAt(*word, [&] { return "path entry " + std::to_string(firstNode) + "-" + std::to_string(secondNode); });
}

DataResult<std::int16_t> ReadPathEntry(int firstNode, int secondNode) {
  return ReadPathEntry(firstNode, secondNode, SuburbanAreas());
}

DataResult<SegmentRecord> ReadSegmentRecord(int number, const SuburbanAreaTable& areas) {
  DataResult<SegmentRecord> r;
  if (number < 1) {
    r.status = DataInconsistent("大都市近郊区間の区間番号" + std::to_string(number) + "は不正です");
    return r;
  }
  // Record n starts 4(n − 1) words after the matrix. Checking its last word covers all four words,
  // and the call also loads the file.
  const long long first = PathMatrixWords(areas) + 4LL * (number - 1);
  const auto last = WordAt(first + 3, [number] { return "segment record " + std::to_string(number); });
  if (!last.ok()) {
    r.status = last.status;
    return r;
  }
  const WordFile& f = Cache().file;
  const auto at = [&f, first](int w) { return f.at(static_cast<std::size_t>(first + w)); };
  r.value = {at(0), at(1), at(2), at(3)};
  return r;
}

DataResult<SegmentRecord> ReadSegmentRecord(int number) { return ReadSegmentRecord(number, SuburbanAreas()); }

DataStatus CheckSuburbanNetwork() {
  if (DataStatus s = EnsureLoaded(); !s) return s;
  const long long matrix = PathMatrixWords(SuburbanAreas());
  // A set trailingByte fails the check too, and gets the same message.
  if (static_cast<long long>(Cache().file.size()) < matrix || Cache().file.trailingByte)
    return DataFileNotReadable(DataFilePath(kSuburbanNetworkFile), "shorter than the path matrix");
  return DataOk();
}

void ResetSuburbanNetwork() {
  Cache() = {};
  ++Generation();
}

std::uint64_t SuburbanNetworkGeneration() { return Generation().load(std::memory_order_relaxed); }

}  // namespace tavo

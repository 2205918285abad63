#include "data/csv.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

#include "data/context.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavo {

LoadedBytes::LoadedBytes(std::string text) : held_(std::make_unique<std::string>(std::move(text))) {
  data_ = held_->data();
  size_ = held_->size();
}

LoadedBytes::LoadedBytes(LoadedBytes&& other) noexcept
    : data_(other.data_), size_(other.size_), map_(other.map_), mapSize_(other.mapSize_), held_(std::move(other.held_)) {
  other.data_ = "";
  other.size_ = 0;
  other.map_ = nullptr;
  other.mapSize_ = 0;
}

LoadedBytes& LoadedBytes::operator=(LoadedBytes&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    map_ = other.map_;
    mapSize_ = other.mapSize_;
    held_ = std::move(other.held_);
    other.data_ = "";
    other.size_ = 0;
    other.map_ = nullptr;
    other.mapSize_ = 0;
  }
  return *this;
}

LoadedBytes::~LoadedBytes() { Release(); }

void LoadedBytes::Release() {
  if (map_ != nullptr) ::munmap(map_, mapSize_);
  map_ = nullptr;
  mapSize_ = 0;
  held_.reset();
  data_ = "";
  size_ = 0;
}

std::optional<LoadedBytes> LoadedBytes::Map(const std::string& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    if (static_cast<unsigned long long>(st.st_size) > limit) {
      ::close(fd);
      return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map != MAP_FAILED) {
      LoadedBytes bytes;
      bytes.map_ = map;
      bytes.mapSize_ = size;
      bytes.data_ = static_cast<const char*>(map);
      bytes.size_ = size;
      return bytes;
    }
  } else {
    ::close(fd);
  }
  // An empty file, one that is not a regular file or cannot be mapped: read.
  std::optional<std::string> text = ReadWholeFile(path, limit);
  if (!text) return std::nullopt;
  return LoadedBytes(std::move(*text));
}

namespace {

// Counts the bytes equal to `a` and to `b` in text[0, n) sixteen at a
// time: each lane of a counter adds one for every match, and the lanes
// are summed before they can overflow.
#if defined(__SSE2__)
std::pair<std::size_t, std::size_t> CountTwoBytes(const char* text, std::size_t n, char a, char b) {
  std::size_t countA = 0, countB = 0;
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), zero = _mm_setzero_si128();
  std::size_t i = 0;
  while (i + 16 <= n) {
    __m128i sumA = zero, sumB = zero;
    // At most 255 blocks per round: a lane's count stays within a byte.
    for (int round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      sumA = _mm_sub_epi8(sumA, _mm_cmpeq_epi8(v, va));
      sumB = _mm_sub_epi8(sumB, _mm_cmpeq_epi8(v, vb));
    }
    const __m128i totalA = _mm_sad_epu8(sumA, zero), totalB = _mm_sad_epu8(sumB, zero);
    countA += static_cast<std::size_t>(_mm_cvtsi128_si32(totalA)) +
              static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(totalA, 8)));
    countB += static_cast<std::size_t>(_mm_cvtsi128_si32(totalB)) +
              static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(totalB, 8)));
  }
  for (; i < n; ++i) {
    countA += text[i] == a;
    countB += text[i] == b;
  }
  return {countA, countB};
}
#else
std::pair<std::size_t, std::size_t> CountTwoBytes(const char* text, std::size_t n, char a, char b) {
  std::size_t countA = 0, countB = 0;
  for (std::size_t i = 0; i < n; ++i) {
    countA += text[i] == a;
    countB += text[i] == b;
  }
  return {countA, countB};
}
#endif

// A text without quotes and CRs: its cells are the bytes between its
// commas and line ends, read in place. Every comma and line end ends a
// cell, every line end a row; a last line without a line end is a row.
void IndexPlainText(std::string_view text, CsvDocument& doc) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  const auto [commas, lineEnds] = CountTwoBytes(p, n, ',', '\n');
  const bool openLastRow = n > 0 && p[n - 1] != '\n';
  // The exact number of cells and rows: written in place, not pushed.
  doc.cellEnds.resize(commas + lineEnds + (openLastRow ? 1 : 0));
  doc.rowStarts.resize(lineEnds + (openLastRow ? 1 : 0));
  std::uint32_t* cell = doc.cellEnds.data();
  std::uint32_t* row = doc.rowStarts.data();
  std::uint32_t cells = 0;         // cells ended so far
  std::uint32_t rowFirstCell = 0;  // the first cell of the current row
  auto comma = [&](std::size_t at) {
    cell[cells++] = static_cast<std::uint32_t>(at);
  };
  auto lineEnd = [&](std::size_t at) {
    cell[cells++] = static_cast<std::uint32_t>(at);
    *row++ = rowFirstCell;
    rowFirstCell = cells;
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i vComma = _mm_set1_epi8(','), vLf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vLf)));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vComma))) | lfs;
    for (; mask != 0; mask &= mask - 1) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (lfs & (1u << bit))
        lineEnd(i + bit);
      else
        comma(i + bit);
    }
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == ',') comma(i);
    else if (p[i] == '\n') lineEnd(i);
  }
  if (openLastRow) {
    cell[cells++] = static_cast<std::uint32_t>(n);
    *row = rowFirstCell;
  }
}

bool PlainText(std::string_view text) {
  return std::memchr(text.data(), '"', text.size()) == nullptr &&
         std::memchr(text.data(), '\r', text.size()) == nullptr;
}

// The first position at or after `from` of a byte that ends a run of plain
// cell text (outside quotes: a comma, a quote or a line end; inside
// quotes: a quote); the size of the text when there is none.
std::size_t RunEnd(std::string_view text, std::size_t from, bool inQuotes) {
  const std::size_t n = text.size();
  if (inQuotes) {
    const std::size_t q = text.find('"', from);
    return q == std::string_view::npos ? n : q;
  }
  // One table look a byte: the bytes that end a plain run.
  static constexpr auto kEnds = [] {
    std::array<bool, 256> ends{};
    ends[static_cast<unsigned char>(',')] = ends[static_cast<unsigned char>('"')] = true;
    ends[static_cast<unsigned char>('\n')] = ends[static_cast<unsigned char>('\r')] = true;
    return ends;
  }();
  std::size_t i = from;
  while (i < n && !kEnds[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

// Any text: quotes resolved and CR LF line ends taken, the cells written
// one gap byte apart over the bytes they are read from. What is written
// never runs ahead of what is read: every cell read but the last is
// followed by at least one separator byte, which the gap takes, and
// quotes only drop out.
CsvDocument ParseQuotedBuffer(std::string&& buffer) {
  CsvDocument doc;
  std::string out = std::move(buffer);
  const std::string_view text(out);
  std::size_t w = 0;  // the end of the text written so far
  auto put = [&](std::size_t from, std::size_t count) {
    if (w != from) std::memmove(out.data() + w, out.data() + from, count);
    w += count;
  };
  // Room for every cell and row at once (a comma or line end inside
  // quotes counts too, so this is an upper bound): the offsets are not
  // copied while they grow.
  const auto [separators, lineEnds] = CountTwoBytes(text.data(), text.size(), ',', '\n');
  doc.cellEnds.reserve(separators + lineEnds + 1);
  doc.rowStarts.reserve(lineEnds + 1);
  std::size_t cellStart = 0;     // where the current cell's text begins
  std::size_t rowFirstCell = 0;  // the number of the current row's first cell
  bool inQuotes = false;
  bool rowStarted = false;  // something of the current row has been seen
  auto endCell = [&] {
    doc.cellEnds.push_back(static_cast<std::uint32_t>(w));
    ++w;  // the gap before the next cell
    cellStart = w;
  };
  auto endRow = [&] {
    endCell();
    doc.rowStarts.push_back(static_cast<std::uint32_t>(rowFirstCell));
    rowFirstCell = doc.cellEnds.size();
    rowStarted = false;
  };
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (inQuotes) {
      if (c != '"') {
        // Plain text up to the next quote, taken at once.
        const std::size_t end = RunEnd(text, i, true);
        put(i, end - i);
        i = end;
        continue;
      }
      if (i + 1 < n && text[i + 1] == '"') {
        out[w++] = '"';
        i += 2;
      } else {
        inQuotes = false;
        ++i;
      }
      continue;
    }
    if (c == '"' && w == cellStart) {
      inQuotes = true;
      rowStarted = true;
      ++i;
    } else if (c == ',') {
      endCell();
      rowStarted = true;
      ++i;
    } else if (c == '\n' || (c == '\r' && i + 1 < n && text[i + 1] == '\n')) {
      i += c == '\r' ? 2 : 1;
      endRow();
    } else {
      // This byte is cell text (a quote or a CR among others), and so is
      // the plain text after it.
      const std::size_t end = RunEnd(text, i + 1, false);
      put(i, end - i);
      rowStarted = true;
      i = end;
    }
  }
  if (rowStarted || inQuotes) endRow();
  // The text up to the end of the last cell (the gap after it was never
  // written and may lie beyond the bytes read).
  out.resize(doc.cellEnds.empty() ? 0 : doc.cellEnds.back());
  doc.text = LoadedBytes(std::move(out));
  return doc;
}

}  // namespace

std::size_t CountByte(std::string_view text, char byte) {
  return CountTwoBytes(text.data(), text.size(), byte, byte).first;
}

CsvDocument ParseCsv(std::string_view text) { return ParseCsvBuffer(std::string(text)); }

CsvDocument ParseCsvBuffer(std::string&& buffer) {
  if (buffer.size() >= std::numeric_limits<std::uint32_t>::max()) return {};
  if (!PlainText(buffer)) return ParseQuotedBuffer(std::move(buffer));
  CsvDocument doc;
  doc.text = LoadedBytes(std::move(buffer));
  IndexPlainText(doc.text.view(), doc);
  return doc;
}

CsvDocument ParseCsvBytes(LoadedBytes&& bytes) {
  if (bytes.size() >= std::numeric_limits<std::uint32_t>::max()) return {};
  if (!PlainText(bytes.view())) return ParseQuotedBuffer(std::string(bytes.view()));
  CsvDocument doc;
  doc.text = std::move(bytes);
  IndexPlainText(doc.text.view(), doc);
  return doc;
}

namespace {

// The bytes the data set under load holds for its loaders.
struct PrereadPart {
  std::map<std::string, LoadedBytes> bytes;
};

std::optional<LoadedBytes> TakePreread(const std::string& path) {
  // Files are read outside any calculation too (the data compiler).
  CalcContext* context = BoundContext();
  if (context == nullptr) return std::nullopt;
  auto& held = context->data->parts.Get<PrereadPart>().bytes;
  const auto it = held.find(path);
  if (it == held.end()) return std::nullopt;
  LoadedBytes bytes = std::move(it->second);
  held.erase(it);
  return bytes;
}

// A file's bytes into a string, read in one piece (no preread bytes).
std::optional<std::string> ReadFromDisk(const std::string& path, std::size_t limit) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return std::nullopt;
  std::string text;
  struct stat st {};
  // One read into a buffer of the file's size (one byte more, to see the
  // end); a file that grows meanwhile is read on in steps.
  if (::fstat(::fileno(in), &st) == 0 && st.st_size >= 0) {
    if (static_cast<unsigned long long>(st.st_size) > limit) {
      std::fclose(in);
      return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
  }
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(used + (1 << 16));
    const std::size_t want = std::min(text.size() - used, limit - used + 1);
    const std::size_t got = std::fread(text.data() + used, 1, want, in);
    used += got;
    if (got == 0 || used > limit) break;
  }
  std::fclose(in);
  if (used > limit) return std::nullopt;
  text.resize(used);
  return text;
}

}  // namespace

PrereadFiles::PrereadFiles(std::map<std::string, LoadedBytes> bytesByPath) {
  Data().parts.Get<PrereadPart>().bytes = std::move(bytesByPath);
}

PrereadFiles::PrereadFiles(const std::map<std::string, std::string>& bytesByPath) {
  auto& held = Data().parts.Get<PrereadPart>().bytes;
  held.clear();
  for (const auto& [path, bytes] : bytesByPath) held.emplace(path, LoadedBytes(bytes));
}

PrereadFiles::~PrereadFiles() { Data().parts.Get<PrereadPart>().bytes.clear(); }

std::optional<LoadedBytes> ReadFileBytes(const std::string& path, std::size_t limit) {
  if (std::optional<LoadedBytes> held = TakePreread(path)) {
    if (held->size() <= limit) return held;
    return std::nullopt;
  }
  std::optional<std::string> text = ReadFromDisk(path, limit);
  if (!text) return std::nullopt;
  return LoadedBytes(std::move(*text));
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit) {
  if (std::optional<LoadedBytes> held = TakePreread(path)) {
    if (held->size() <= limit) return std::string(held->view());
    return std::nullopt;
  }
  return ReadFromDisk(path, limit);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  return ReadWholeFile(path, std::numeric_limits<std::size_t>::max() - 1);
}

std::optional<CsvDocument> LoadCsvFile(const std::string& path) {
  std::optional<LoadedBytes> bytes = ReadFileBytes(path, std::numeric_limits<std::size_t>::max() - 1);
  if (!bytes) return std::nullopt;
  return ParseCsvBytes(std::move(*bytes));
}

std::optional<long long> ParseCellInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  constexpr long long kLimit = std::numeric_limits<long long>::max() / 10 - 9;
  long long value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    if (value > kLimit) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace tavo

#include "data/csv.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

#include "data/context.h"

namespace tavo {

std::string_view CsvDocument::Cell(int col, int row) const {
  if (col < 0 || col >= CellCount(row)) return {};
  const std::size_t k = rowStarts[static_cast<std::size_t>(row)] + static_cast<std::size_t>(col);
  const std::size_t begin = k == 0 ? 0 : cellEnds[k - 1];
  return std::string_view(text).substr(begin, cellEnds[k] - begin);
}

int CsvDocument::CellCount(int row) const {
  if (row < 0 || row >= RowCount()) return 0;
  const std::size_t r = static_cast<std::size_t>(row);
  const std::size_t end = r + 1 < rowStarts.size() ? rowStarts[r + 1] : cellEnds.size();
  return static_cast<int>(end - rowStarts[r]);
}

namespace {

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

}  // namespace

std::size_t CountByte(std::string_view text, char byte) {
  std::size_t count = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, byte, static_cast<std::size_t>(end - p)));
    if (p == nullptr) break;
    ++count;
    ++p;
  }
  return count;
}

CsvDocument ParseCsv(std::string_view text) { return ParseCsvBuffer(std::string(text)); }

CsvDocument ParseCsvBuffer(std::string&& buffer) {
  CsvDocument doc;
  if (buffer.size() >= std::numeric_limits<std::uint32_t>::max()) return doc;
  // The cell texts are written over the buffer they are read from: what is
  // written never runs ahead of what is read (quotes and separators only
  // drop out), so the file's bytes become the document's text without a
  // second copy of the file in memory.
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
  const std::size_t separators = CountByte(text, ',');
  const std::size_t lineEnds = CountByte(text, '\n');
  doc.cellEnds.reserve(separators + lineEnds + 1);
  doc.rowStarts.reserve(lineEnds + 1);
  std::size_t cellStart = 0;     // where the current cell's text begins
  std::size_t rowFirstCell = 0;  // the number of the current row's first cell
  bool inQuotes = false;
  bool rowStarted = false;  // something of the current row has been seen
  auto endCell = [&] {
    doc.cellEnds.push_back(static_cast<std::uint32_t>(w));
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
  out.resize(w);
  doc.text = std::move(out);
  return doc;
}

namespace {

// The bytes the data set under load holds for its loaders.
struct PrereadPart {
  std::map<std::string, std::string> bytes;
};

std::optional<std::string> TakePreread(const std::string& path) {
  // Files are read outside any calculation too (the data compiler).
  CalcContext* context = BoundContext();
  if (context == nullptr) return std::nullopt;
  auto& held = context->data->parts.Get<PrereadPart>().bytes;
  const auto it = held.find(path);
  if (it == held.end()) return std::nullopt;
  std::string bytes = std::move(it->second);
  held.erase(it);
  return bytes;
}

}  // namespace

PrereadFiles::PrereadFiles(std::map<std::string, std::string> bytesByPath) {
  Data().parts.Get<PrereadPart>().bytes = std::move(bytesByPath);
}

PrereadFiles::~PrereadFiles() { Data().parts.Get<PrereadPart>().bytes.clear(); }

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit) {
  if (std::optional<std::string> held = TakePreread(path)) {
    if (held->size() <= limit) return held;
    return std::nullopt;
  }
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

std::optional<std::string> ReadWholeFile(const std::string& path) {
  return ReadWholeFile(path, std::numeric_limits<std::size_t>::max() - 1);
}

std::optional<CsvDocument> LoadCsvFile(const std::string& path) {
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return std::nullopt;
  return ParseCsvBuffer(std::move(*text));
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

#include "data/csv.h"

#include <sys/stat.h>

#include <cstdio>
#include <limits>

namespace tavo {

std::string_view CsvDocument::Cell(int col, int row) const {
  if (row < 0 || row >= RowCount()) return {};
  const auto& cells = rows[static_cast<std::size_t>(row)];
  if (col < 0 || col >= static_cast<int>(cells.size())) return {};
  return cells[static_cast<std::size_t>(col)];
}

int CsvDocument::CellCount(int row) const {
  if (row < 0 || row >= RowCount()) return 0;
  return static_cast<int>(rows[static_cast<std::size_t>(row)].size());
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
  std::size_t i = from;
  while (i < n) {
    const char c = text[i];
    if (c == ',' || c == '"' || c == '\n' || c == '\r') break;
    ++i;
  }
  return i;
}

}  // namespace

CsvDocument ParseCsv(std::string_view text) {
  CsvDocument doc;
  std::vector<std::string> row;
  std::string cell;
  bool inQuotes = false;
  bool rowStarted = false;  // something of the current row has been seen
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (inQuotes) {
      if (c != '"') {
        // Plain text up to the next quote, taken at once.
        const std::size_t end = RunEnd(text, i, true);
        cell.append(text.substr(i, end - i));
        i = end;
        continue;
      }
      if (i + 1 < n && text[i + 1] == '"') {
        cell += '"';
        i += 2;
      } else {
        inQuotes = false;
        ++i;
      }
      continue;
    }
    if (c == '"' && cell.empty()) {
      inQuotes = true;
      rowStarted = true;
      ++i;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
      rowStarted = true;
      ++i;
    } else if (c == '\n' || (c == '\r' && i + 1 < n && text[i + 1] == '\n')) {
      i += c == '\r' ? 2 : 1;
      row.push_back(std::move(cell));
      cell.clear();
      doc.rows.push_back(std::move(row));
      row.clear();
      rowStarted = false;
    } else {
      // This byte is cell text (a quote or a CR among others), and so is
      // the plain text after it.
      const std::size_t end = RunEnd(text, i + 1, false);
      cell.append(text.substr(i, end - i));
      rowStarted = true;
      i = end;
    }
  }
  if (rowStarted || inQuotes) {
    row.push_back(std::move(cell));
    doc.rows.push_back(std::move(row));
  }
  return doc;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return std::nullopt;
  std::string text;
  struct stat st {};
  if (::fstat(::fileno(in), &st) == 0 && st.st_size > 0) text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(used + (1 << 16));
    const std::size_t got = std::fread(text.data() + used, 1, text.size() - used, in);
    used += got;
    if (got == 0) break;
  }
  std::fclose(in);
  text.resize(used);
  return text;
}

std::optional<CsvDocument> LoadCsvFile(const std::string& path) {
  const std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return std::nullopt;
  return ParseCsv(*text);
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

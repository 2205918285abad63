#include "data/csv.h"

#include <fstream>
#include <iterator>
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

CsvDocument ParseCsv(std::string_view text) {
  CsvDocument doc;
  std::vector<std::string> row;
  std::string cell;
  bool inQuotes = false;
  bool rowStarted = false;  // something of the current row has been seen
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (inQuotes) {
      if (c != '"') {
        cell += c;
      } else if (i + 1 < n && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        inQuotes = false;
      }
      continue;
    }
    if (c == '"' && cell.empty()) {
      inQuotes = true;
      rowStarted = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
      rowStarted = true;
    } else if (c == '\n' || (c == '\r' && i + 1 < n && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      row.push_back(std::move(cell));
      cell.clear();
      doc.rows.push_back(std::move(row));
      row.clear();
      rowStarted = false;
    } else {
      cell += c;
      rowStarted = true;
    }
  }
  if (rowStarted || inQuotes) {
    row.push_back(std::move(cell));
    doc.rows.push_back(std::move(row));
  }
  return doc;
}

std::optional<CsvDocument> LoadCsvFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return ParseCsv(text);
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

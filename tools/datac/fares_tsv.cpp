/*
 * Reads tariff tables from text. A whole file is loaded, a leading UTF-8 byte-order mark is
 * dropped, and comment and blank lines are skipped. The first remaining line becomes the header,
 * and every later line becomes a row of tab-split cells that keeps its file line number. Cells are
 * then looked up by column name, with absent cells reading as empty.
 */
#include "fares_tsv.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace tavo::datac {

namespace {

// Cell returns a reference, so an absent cell refers to this lasting empty string.
const std::string kEmpty;

// n tabs give n + 1 cells: a, tab, tab, b gives a, empty, b, and a trailing tab gives a trailing
// empty cell.
std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      cells.emplace_back(line.substr(start));
      break;
    }
    cells.emplace_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  return cells;
}

bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

}  // namespace

// Linear scan; a name repeated in the header finds its first column.
int TsvTable::Column(std::string_view name) const {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return static_cast<int>(i);
  }
  return -1;
}

const std::string& TsvTable::Cell(const TsvRow& row, std::string_view column) const {
  int index = Column(column);
  if (index < 0 || static_cast<std::size_t>(index) >= row.cells.size()) return kEmpty;
  return row.cells[static_cast<std::size_t>(index)];
}

std::string TsvTable::Where(const TsvRow& row) const {
  return fileName + " line " + std::to_string(row.lineNumber);
}

bool ParseTsv(std::string_view text, std::string fileName,
              const std::vector<std::string>& requiredColumns, TsvTable* table,
              Diagnostics* diagnostics) {
  table->fileName = std::move(fileName);
  table->header.clear();
  table->rows.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool haveHeader = false;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    // Counted before lines are skipped, so Where names the line as an editor shows it.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A comment needs '#' as the very first character.
    if (line.empty() || line.front() == '#' || IsBlank(line)) continue;
    if (!haveHeader) {
      table->header = SplitTabs(line);
      haveHeader = true;
      continue;
    }
    table->rows.push_back(TsvRow{lineNumber, SplitTabs(line)});
  }
  if (!haveHeader) {
    diagnostics->Error(table->fileName + ": no header line");
    return false;
  }
  bool ok = true;
  // Every missing column is reported, not only the first.
  for (const std::string& column : requiredColumns) {
    if (table->Column(column) < 0) {
      diagnostics->Error(table->fileName + ": the header has no column \"" + column + "\"");
      ok = false;
    }
  }
  return ok;
}

bool ReadSourceText(const std::string& dir, const std::string& fileName, std::string* text,
                    bool* missing, Diagnostics* diagnostics) {
  *missing = false;
  std::string path = dir;
  // An empty dir leaves the bare file name.
  if (!path.empty() && path.back() != '/') path += '/';
  path += fileName;
  std::ifstream in(path, std::ios::binary);
  // Any failure to open, not only a missing file, is reported as missing.
  if (!in) {
    *missing = true;
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    diagnostics->Error(fileName + ": cannot be read");
    return false;
  }
  *text = buffer.str();
  return true;
}

bool ReadTsvFile(const std::string& dir, const std::string& fileName,
                 const std::vector<std::string>& requiredColumns, TsvTable* table,
                 bool* missing, Diagnostics* diagnostics) {
  std::string text;
  if (!ReadSourceText(dir, fileName, &text, missing, diagnostics)) return false;
  return ParseTsv(text, fileName, requiredColumns, table, diagnostics);
}

bool ParseWholeNumber(std::string_view text, int* value) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes no '+' or blanks; the end test rejects trailing text such as 12a, and a value
  // beyond int fails with an error code.
  auto [ptr, ec] = std::from_chars(first, last, *value);
  return ec == std::errc() && ptr == last;
}

}  // namespace tavo::datac

// A CSV document held whole in memory: comma separator, double-quote
// quoting ("" inside quotes is one quote; separators and line breaks inside
// quotes belong to the cell), LF or CR LF line ends. Cells are UTF-8 text
// taken byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

struct CsvDocument {
  // The cells' text one after the other (quotes resolved), where each cell
  // ends, and the first cell of each row: one allocation for the text
  // instead of one per cell.
  // Offsets are 32-bit: half the memory of the data set's largest tables.
  std::string text;
  std::vector<std::uint32_t> cellEnds;
  std::vector<std::uint32_t> rowStarts;

  // Number of rows; the last line of the file counts even without a line
  // end, an empty text has no rows.
  int RowCount() const { return static_cast<int>(rowStarts.size()); }
  // The cell at column `col` of row `row`, both counted from 0; a cell
  // that does not exist (any negative or too large index) is empty.
  std::string_view Cell(int col, int row) const;
  // Number of cells of a row (0 for a row that does not exist).
  int CellCount(int row) const;
};

// How many times `byte` occurs in `text` (memchr finds each at once).
std::size_t CountByte(std::string_view text, char byte);

// A text of 4 GiB or more is no CSV document of this program: it has no
// rows.
CsvDocument ParseCsv(std::string_view text);
// The same, the document's text written over the bytes given (no second
// copy of a whole file).
CsvDocument ParseCsvBuffer(std::string&& buffer);
// The bytes of a file, read in one piece; nothing when it cannot be
// opened. A read that fails on the way gives what came before.
std::optional<std::string> ReadWholeFile(const std::string& path);
// The same, but nothing when the file holds more than `limit` bytes (it is
// not read beyond that).
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit);

// The bytes of files already read once in this load (the manifest check
// reads every file of the set to check its size and CRC), by path, held
// by the data set being loaded while such an object lives: ReadWholeFile
// takes a file's bytes from them, once, instead of reading the file from
// disk again, so that each file of the data set is read once per load.
class PrereadFiles {
 public:
  explicit PrereadFiles(std::map<std::string, std::string> bytesByPath);
  ~PrereadFiles();
  PrereadFiles(const PrereadFiles&) = delete;
  PrereadFiles& operator=(const PrereadFiles&) = delete;
};
// Reads the whole file; nothing when it cannot be opened or read.
std::optional<CsvDocument> LoadCsvFile(const std::string& path);

// A cell read as a decimal integer: leading blanks and a sign allowed,
// then at least one digit and nothing else; nothing otherwise (also when
// the value does not fit in 64 bits).
std::optional<long long> ParseCellInteger(std::string_view text);

}  // namespace tavo

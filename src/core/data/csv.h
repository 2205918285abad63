// A CSV document held whole in memory: comma separator, double-quote
// quoting ("" inside quotes is one quote; separators and line breaks inside
// quotes belong to the cell), LF or CR LF line ends. Cells are UTF-8 text
// taken byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

// The bytes of a file, read-only: either a private read-only mapping of
// the file (the data set's files, which are replaced only by renaming a
// new file over them, never rewritten in place) or a text held in memory.
// A mapping costs no copy and no zero-filled heap pages, and its pages
// come from the page cache several at a time. The address of the bytes
// stays the same when the object is moved.
class LoadedBytes {
 public:
  LoadedBytes() = default;
  explicit LoadedBytes(std::string text);
  LoadedBytes(LoadedBytes&& other) noexcept;
  LoadedBytes& operator=(LoadedBytes&& other) noexcept;
  LoadedBytes(const LoadedBytes&) = delete;
  LoadedBytes& operator=(const LoadedBytes&) = delete;
  ~LoadedBytes();

  // The file's bytes mapped (a regular file that is not empty) or else
  // read; nothing when it cannot be opened or read, or when it holds more
  // than `limit` bytes.
  static std::optional<LoadedBytes> Map(const std::string& path, std::size_t limit);

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }

 private:
  void Release();

  const char* data_ = "";
  std::size_t size_ = 0;
  void* map_ = nullptr;  // the mapping (of map_size_ bytes), or none
  std::size_t mapSize_ = 0;
  std::unique_ptr<std::string> held_;  // the text held in memory, or none
};

struct CsvDocument {
  // The bytes the cells are read from, where each cell ends, and the first
  // cell of each row. Cell k begins one byte after the end of cell k - 1
  // (cell 0 at 0): a file without a quote or a CR is its own text (the
  // cells' ends are its separators and line ends), and any other has its
  // cells written, quotes resolved, one gap byte apart over a copy.
  // Offsets are 32-bit: half the memory of the data set's largest tables.
  LoadedBytes text;
  std::vector<std::uint32_t> cellEnds;
  std::vector<std::uint32_t> rowStarts;

  // Number of rows; the last line of the file counts even without a line
  // end, an empty text has no rows.
  int RowCount() const { return static_cast<int>(rowStarts.size()); }
  // The cell at column `col` of row `row`, both counted from 0; a cell
  // that does not exist (any negative or too large index) is empty.
  std::string_view Cell(int col, int row) const {
    if (col < 0 || col >= CellCount(row)) return {};
    const std::size_t k = rowStarts[static_cast<std::size_t>(row)] + static_cast<std::size_t>(col);
    const std::size_t begin = k == 0 ? 0 : std::size_t{cellEnds[k - 1]} + 1;
    return std::string_view(text.data() + begin, cellEnds[k] - begin);
  }
  // Number of cells of a row (0 for a row that does not exist).
  int CellCount(int row) const {
    if (row < 0 || row >= RowCount()) return 0;
    const std::size_t r = static_cast<std::size_t>(row);
    const std::size_t end = r + 1 < rowStarts.size() ? rowStarts[r + 1] : cellEnds.size();
    return static_cast<int>(end - rowStarts[r]);
  }
  // Whether every cell of a row is empty (also a row that does not
  // exist): its cells then take no bytes but the gaps between them.
  bool RowIsEmpty(int row) const {
    const int cells = CellCount(row);
    if (cells == 0) return true;
    const std::size_t first = rowStarts[static_cast<std::size_t>(row)];
    const std::size_t begin = first == 0 ? 0 : std::size_t{cellEnds[first - 1]} + 1;
    return cellEnds[first + static_cast<std::size_t>(cells) - 1] - begin == static_cast<std::size_t>(cells) - 1;
  }
};

// How many times `byte` occurs in `text` (memchr finds each at once).
std::size_t CountByte(std::string_view text, char byte);

// A text of 4 GiB or more is no CSV document of this program: it has no
// rows.
CsvDocument ParseCsv(std::string_view text);
// The same, the document's text written over the bytes given (no second
// copy of a whole file).
CsvDocument ParseCsvBuffer(std::string&& buffer);
// The same over a file's bytes: kept as they are when they hold no quote
// and no CR, else copied once.
CsvDocument ParseCsvBytes(LoadedBytes&& bytes);
// The bytes of a file, read in one piece; nothing when it cannot be
// opened. A read that fails on the way gives what came before.
std::optional<std::string> ReadWholeFile(const std::string& path);
// The same, but nothing when the file holds more than `limit` bytes (it is
// not read beyond that).
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit);

// The same as LoadedBytes (held in memory when read from disk here; the
// bytes of the data set under load are those the manifest check mapped).
std::optional<LoadedBytes> ReadFileBytes(const std::string& path, std::size_t limit);

// The bytes of files already read once in this load (the manifest check
// reads every file of the set to check its size and CRC), by path, held
// by the data set being loaded while such an object lives: ReadWholeFile
// takes a file's bytes from them, once, instead of reading the file from
// disk again, so that each file of the data set is read once per load.
class PrereadFiles {
 public:
  explicit PrereadFiles(std::map<std::string, LoadedBytes> bytesByPath);
  explicit PrereadFiles(const std::map<std::string, std::string>& bytesByPath);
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

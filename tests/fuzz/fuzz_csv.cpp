// The CSV reader of the station master and the alias list: any bytes give
// a document whose cells can be read at any index, and numbers read from
// the cells the way the columns are read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tavo::CsvDocument doc = tavo::ParseCsv(text);
  const int rows = doc.RowCount();
  for (int row = -1; row <= rows; ++row) {
    const int cells = doc.CellCount(row);
    for (int col = -1; col <= cells; ++col) (void)tavo::ParseCellInteger(doc.Cell(col, row));
  }
  return 0;
}

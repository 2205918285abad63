#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/csv.h"
#include "test_support.h"

namespace tavo {
namespace {

TEST(CsvDocument, QuotingSeparatorsAndLineEnds) {
  const CsvDocument doc = ParseCsv(
      "a,\"b,c\",\"say \"\"hi\"\"\"\r\n"
      "\"two\nlines\",,x\n"
      "\n"
      "last,row");
  ASSERT_EQ(doc.RowCount(), 4);
  EXPECT_EQ(doc.Cell(0, 0), "a");
  EXPECT_EQ(doc.Cell(1, 0), "b,c");
  EXPECT_EQ(doc.Cell(2, 0), "say \"hi\"");
  EXPECT_EQ(doc.CellCount(0), 3);
  EXPECT_EQ(doc.Cell(0, 1), "two\nlines");
  EXPECT_EQ(doc.Cell(1, 1), "");
  EXPECT_EQ(doc.Cell(2, 1), "x");
  EXPECT_EQ(doc.CellCount(2), 1);  // an empty line is a row of one empty cell
  EXPECT_EQ(doc.Cell(1, 3), "row");
}

// The cells are written back over the bytes they are read from; the gap
// between the two grows with every quote and separator dropped, so a long
// text of quoted cells shows a cell overwritten before it was read.
TEST(CsvDocument, CellsWrittenOverTheirOwnBytes) {
  std::string text;
  for (int row = 0; row < 300; ++row)
    text += "\"q\"\"" + std::to_string(row) + "\"\"\",plain" + std::to_string(row) + ",\"a,b\"\r\n";
  std::string buffer = text;
  const char* bytes = buffer.data();
  const CsvDocument doc = ParseCsvBuffer(std::move(buffer));
  EXPECT_EQ(doc.text.data(), bytes);  // no second copy of the text
  ASSERT_EQ(doc.RowCount(), 300);
  for (int row = 0; row < 300; row += 37) {
    EXPECT_EQ(doc.Cell(0, row), "q\"" + std::to_string(row) + "\"") << row;
    EXPECT_EQ(doc.Cell(1, row), "plain" + std::to_string(row)) << row;
    EXPECT_EQ(doc.Cell(2, row), "a,b") << row;
  }
}

using Rows = std::vector<std::vector<std::string>>;

Rows AllCells(const CsvDocument& doc) {
  Rows rows;
  for (int row = 0; row < doc.RowCount(); ++row) {
    rows.emplace_back();
    for (int col = 0; col < doc.CellCount(row); ++col) rows.back().emplace_back(doc.Cell(col, row));
  }
  return rows;
}

// Every kind of text the reader takes, as a document of rows of cells:
// texts without quotes and CRs are read in place, the others with their
// cells written over a copy; both give the same rows.
TEST(CsvDocument, EdgeCases) {
  const struct {
    std::string text;
    Rows rows;
  } cases[] = {
      {"", {}},
      {"a", {{"a"}}},
      {"a\n", {{"a"}}},
      {"a,b\nc", {{"a", "b"}, {"c"}}},
      {"\n", {{""}}},
      {"\n\n", {{""}, {""}}},
      {",\n", {{"", ""}}},
      {",,", {{"", "", ""}}},
      {"a,,b", {{"a", "", "b"}}},
      {"a,b\n\nc,", {{"a", "b"}, {""}, {"c", ""}}},
      {"a\r\nb", {{"a"}, {"b"}}},
      {"a\r\n\r\n", {{"a"}, {""}}},
      {"a\rb\n", {{"a\rb"}}},  // a CR without LF is cell text
      {"a\r", {{"a\r"}}},
      {"x,\r\n", {{"x", ""}}},
      {"\"a,b\",c", {{"a,b", "c"}}},
      {"\"\"", {{""}}},
      {"\"\",\"\"\n", {{"", ""}}},
      {"\"a\"\"b\"", {{"a\"b"}}},
      {"a\"b,c", {{"a\"b", "c"}}},  // a quote inside a cell is text
      {"\"unterminated", {{"unterminated"}}},
      {"\"open,\nstill\"", {{"open,\nstill"}}},
      {"\"x\"y,z", {{"xy", "z"}}},
      {"\"a\nb\"\nc", {{"a\nb"}, {"c"}}},
      {"\"a\r\nb\"\r\n", {{"a\r\nb"}}},
      {"1,,東京,トウキョウ\r\n", {{"1", "", "東京", "トウキョウ"}}},
      {"東京,\"大阪\"\n", {{"東京", "大阪"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AllCells(ParseCsv(c.text)), c.rows) << c.text;
    EXPECT_EQ(AllCells(ParseCsvBytes(LoadedBytes(c.text))), c.rows) << c.text;
  }
}

// Texts of commas, line ends and cell bytes at every place around the
// first blocks the plain reader takes at once, against a plain split.
TEST(CsvDocument, PlainTextsSplitAtEveryCommaAndLineEnd) {
  const auto split = [](const std::string& text) {
    Rows rows;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::vector<std::string> cells;
      std::size_t cell = start;
      for (std::size_t comma; (comma = text.find(',', cell)) < end; cell = comma + 1)
        cells.push_back(text.substr(cell, comma - cell));
      cells.push_back(text.substr(cell, end - cell));
      rows.push_back(cells);
      start = end + 1;
    }
    return rows;
  };
  const std::string alphabet = "a,\n";
  for (const std::string prefix : {"", "0123456789abcd", "0123456789,\n0123456789abcdef,"}) {
    for (int length = 0; length <= 6; ++length) {
      int combinations = 1;
      for (int k = 0; k < length; ++k) combinations *= 3;
      for (int n = 0; n < combinations; ++n) {
        std::string text = prefix;
        for (int k = 0, m = n; k < length; ++k, m /= 3) text += alphabet[static_cast<std::size_t>(m % 3)];
        text += "tail,end";
        text.resize(text.size() - static_cast<std::size_t>(n % 9));
        ASSERT_EQ(AllCells(ParseCsv(text)), split(text)) << text;
      }
    }
  }
}

// Counted sixteen bytes at a time, the lanes' sums taken before a byte
// could overflow (past 255 blocks): every length, and texts of only the
// byte counted.
TEST(CsvDocument, CountByteAtEveryLength) {
  std::string text(9000, 'x');
  for (std::size_t i = 0; i < text.size(); i += 1 + i % 7) text[i] = '\n';
  for (std::size_t length = 0; length <= text.size(); length += length < 100 ? 1 : 997) {
    const std::string_view part = std::string_view(text).substr(0, length);
    ASSERT_EQ(CountByte(part, '\n'), static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'))) << length;
  }
  EXPECT_EQ(CountByte(std::string(5000, ','), ','), 5000u);
  EXPECT_EQ(CountByte(std::string(5000, ','), '\n'), 0u);
}

TEST(CsvDocument, MappedFiles) {
  test::TempDir dir;
  test::WriteText(dir.file("x.csv"), "h\n1,2\n");
  test::WriteText(dir.file("empty.csv"), "");
  const std::optional<LoadedBytes> bytes = LoadedBytes::Map(dir.file("x.csv"), 6);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->view(), "h\n1,2\n");
  const CsvDocument doc = ParseCsvBytes(LoadedBytes::Map(dir.file("x.csv"), 100).value());
  EXPECT_EQ(AllCells(doc), (Rows{{"h"}, {"1", "2"}}));
  EXPECT_FALSE(LoadedBytes::Map(dir.file("x.csv"), 5));  // one byte too many
  EXPECT_FALSE(LoadedBytes::Map(dir.file("missing.csv"), 100));
  ASSERT_TRUE(LoadedBytes::Map(dir.file("empty.csv"), 100));
  EXPECT_EQ(LoadedBytes::Map(dir.file("empty.csv"), 100)->size(), 0u);
  // Moved, the bytes stay where they are.
  LoadedBytes moved = LoadedBytes::Map(dir.file("x.csv"), 100).value();
  const char* at = moved.data();
  LoadedBytes other = std::move(moved);
  EXPECT_EQ(other.data(), at);
  EXPECT_EQ(moved.size(), 0u);
  other = LoadedBytes(std::string("held"));
  EXPECT_EQ(other.view(), "held");
}

TEST(CsvDocument, MissingCellsAreEmpty) {
  const CsvDocument doc = ParseCsv("a,b\n");
  EXPECT_EQ(doc.RowCount(), 1);  // a final line end adds no row
  for (auto [col, row] : {std::pair{2, 0}, {0, 1}, {-1, 0}, {0, -1}, {5, 9}}) EXPECT_EQ(doc.Cell(col, row), "");
  EXPECT_EQ(ParseCsv("").RowCount(), 0);
}

TEST(CsvDocument, Utf8CellsAreKeptByteForByte) {
  const CsvDocument doc = ParseCsv("1,,東京,トウキョウ\r\n");
  EXPECT_EQ(doc.Cell(2, 0), "東京");
  EXPECT_EQ(doc.Cell(3, 0), "トウキョウ");  // no CR left at the end of the last cell
}

TEST(CsvDocument, LoadFile) {
  test::TempDir dir;
  test::WriteText(dir.file("x.csv"), "h\n1,2\n");
  const auto doc = LoadCsvFile(dir.file("x.csv"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Cell(1, 1), "2");
  EXPECT_FALSE(LoadCsvFile(dir.file("missing.csv")));
}

TEST(CsvDocument, ReadWholeFileStopsAtItsLimit) {
  test::TempDir dir;
  test::WriteText(dir.file("x.csv"), "0123456789");
  EXPECT_EQ(ReadWholeFile(dir.file("x.csv"), 10), "0123456789");
  EXPECT_FALSE(ReadWholeFile(dir.file("x.csv"), 9));  // one byte too many
  EXPECT_EQ(ReadWholeFile(dir.file("x.csv")), "0123456789");
}

// The bytes the manifest check read are handed to the loaders of the same
// load: a file is taken from them once, then read from disk again, and a
// held file larger than the reader's limit is refused like one on disk.
TEST(CsvDocument, PrereadBytesAreTakenOnce) {
  test::TempDir dir;
  test::WriteText(dir.file("x.csv"), "disk\n");
  test::WriteText(dir.file("y.csv"), "disk y\n");
  {
    const PrereadFiles held({{dir.file("x.csv"), "held\n"}, {dir.file("y.csv"), "held y, longer\n"}});
    EXPECT_EQ(LoadCsvFile(dir.file("x.csv"))->Cell(0, 0), "held");
    EXPECT_EQ(LoadCsvFile(dir.file("x.csv"))->Cell(0, 0), "disk");
    EXPECT_FALSE(ReadWholeFile(dir.file("y.csv"), 8));
  }
  EXPECT_EQ(ReadWholeFile(dir.file("y.csv")), "disk y\n");  // the held bytes are gone with the load
}

TEST(CsvDocument, CellIntegers) {
  const struct {
    const char* text;
    std::optional<long long> value;
  } cases[] = {{"12", 12},    {"  -3", -3},  {"+4", 4},       {"", std::nullopt}, {"12a", std::nullopt},
               {"1 ", std::nullopt}, {"-", std::nullopt}, {"99999999999999999999", std::nullopt}, {"0300", 300}};
  for (const auto& c : cases) EXPECT_EQ(ParseCellInteger(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace tavo

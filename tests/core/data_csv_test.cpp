#include <gtest/gtest.h>

#include <string>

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

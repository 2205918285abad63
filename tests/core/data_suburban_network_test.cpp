/*
 * Checks how words are found in the suburban network file TAVO_DKK.DAT and how the areas and
 * stretches are loaded from the line extras. A node number is area × 100 + an index from 1 to
 * n(k). Each area's pairs of nodes fill an upper triangle of words that starts at d(k), and the
 * segment records of four words each follow the last area. The tests also cover a missing file or
 * one too short, which gives the data-file error.
 */
#include <gtest/gtest.h>

#include "data/data_files.h"
#include "data/line_extras.h"
#include "data/railway_data.h"
#include "data/suburban_network.h"
#include "test_support.h"

namespace tavo {
namespace {

using test::TempDir;

// n(k) = 91, 35, 20, 13, 30 and d(k) = 0, 4095, 4690, 4880, 4958.
SuburbanAreaTable FixtureAreas() {
  // The counts add up: area 1 has 91·90/2 = 4095 pairs, which is d(2). Area 5 ends at 4958 +
  // 30·29/2 = 5393 words.
  SuburbanAreaTable a{};
  a[1] = {91, 0};
  a[2] = {35, 4095};
  a[3] = {20, 4690};
  a[4] = {13, 4880};
  a[5] = {30, 4958};
  return a;
}

class SuburbanNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRailwayData();
    // The one-argument readers open TAVO_DKK.DAT in the data directory, so Path() and WriteNetwork
    // point at this TempDir.
    DataDirectory() = dir_.dir();
  }
  void TearDown() override {
    ResetRailwayData();
    DataDirectory().clear();
  }
  std::string Path() const { return dir_.dir() + "TAVO_DKK.DAT"; }
  // A network file: every matrix word 0 except the ones given, then three
  // segment records.
  void WriteNetwork() const {
    // This covers the whole matrix. Word 0 is area 1's first pair, word 88 is its pair (1, 90),
    // word 4095 is area 2's first pair, and word 5392 is area 5's last pair. The twelve words
    // after the matrix are segment records 1 to 3.
    std::vector<std::int16_t> w(5393, 0);
    w[0] = -1;
    w[88] = 55;
    w[4095] = 77;
    w[5392] = -3;
    for (std::int16_t x : {1, 120, 130, 3, 2, 10, 10, 1, 4, 60, 66, 4}) w.push_back(x);
    test::WriteWords(Path(), w);
  }
  TempDir dir_;
};

TEST_F(SuburbanNetworkTest, PathMatrixEntryNumbers) {
  const SuburbanAreaTable areas = FixtureAreas();
  // 4958 + 435 pairs in area 5 = 5393.
  EXPECT_EQ(PathMatrixWords(areas), 5393);
  const struct {
    int first, second;
    std::optional<int> word;
  } cases[] = {
      {101, 102, 0},     {102, 101, 0},         {101, 191, 89},       {190, 191, 4094},
      {201, 202, 4095},  {530, 529, 5392},      {529, 530, 5392},     {301, 302, 4690},
      {101, 101, std::nullopt},  // the same node
      {101, 201, std::nullopt},  // two areas
      {101, 192, std::nullopt},  // beyond n(1)
      {100, 102, std::nullopt},  // node number 0
      {601, 602, std::nullopt},  // no area 6
      {-101, 102, std::nullopt},
  };
  // The order of the two nodes does not matter. The word is d(k) plus the pair's place in the
  // triangle, so (101, 191) gives 0 + 89, and (190, 191), the last pair of area 1, gives 4094. A
  // pair fails when its nodes are the same or in two areas, when an index is 0 or beyond n(k), and
  // when the area is not among those given.
  for (const auto& c : cases) EXPECT_EQ(PathEntryWord(c.first, c.second, areas), c.word) << c.first << "-" << c.second;
}

TEST_F(SuburbanNetworkTest, ReadEntriesAndSegments) {
  WriteNetwork();
  const SuburbanAreaTable areas = FixtureAreas();
  EXPECT_EQ(ReadPathEntry(101, 102, areas).value, -1);
  EXPECT_EQ(ReadPathEntry(190, 101, areas).value, 55);  // word 88: i = 1, j = 90
  EXPECT_EQ(ReadPathEntry(202, 201, areas).value, 77);
  EXPECT_EQ(ReadPathEntry(530, 529, areas).value, -3);
  EXPECT_EQ(ReadPathEntry(103, 104, areas).value, 0);
  const auto seg1 = ReadSegmentRecord(1, areas);
  ASSERT_TRUE(seg1.ok());
  // Record 1 starts right after the matrix at word 5393, and record 3 starts at word 5401.
  EXPECT_EQ(seg1.value, (SegmentRecord{1, 120, 130, 3}));
  EXPECT_EQ(ReadSegmentRecord(3, areas).value, (SegmentRecord{4, 60, 66, 4}));
  // Beyond the last record, record 0, nodes outside the areas: errors.
  const auto beyond = ReadSegmentRecord(4, areas);
  EXPECT_FALSE(beyond.ok());
  // A record past the end of the file gives the same could-not-open text as a missing file.
  EXPECT_EQ(beyond.status.text, "データファイル \"" + Path() + "\"を開けませんでした。\r\n異常終了します。");
  EXPECT_FALSE(ReadSegmentRecord(0, areas).ok());
  EXPECT_FALSE(ReadSegmentRecord(-2, areas).ok());
  const auto wrongNodes = ReadPathEntry(101, 201, areas);
  EXPECT_FALSE(wrongNodes.ok());
  EXPECT_FALSE(wrongNodes.status.text.empty());
}

TEST_F(SuburbanNetworkTest, AreasFromTheLineExtras) {
  WriteNetwork();
  ASSERT_TRUE(LoadLineExtrasDocument(
      ParseCsv("h\nA,1,91,0\nA,2,35,4095\nA,3,20,4690\nA,4,13,4880\nA,5,30,4958\n"), "TAVO_LX.CSV"));
  // Each A row gives k, n(k) and d(k). Once loaded, these areas serve the readers called without a
  // table.
  EXPECT_EQ(SuburbanAreas(), FixtureAreas());
  EXPECT_EQ(ReadPathEntry(201, 202).value, 77);
  EXPECT_EQ(ReadSegmentRecord(2).value, (SegmentRecord{2, 10, 10, 1}));
}

TEST_F(SuburbanNetworkTest, SectionStretchesFromTheLineExtras) {
  // Two sections on line 22 (touching is not overlapping: 1633 and 1634
  // are different points), one stretch of each on other lines, and the
  // stretches of one section may meet on a line.
  ASSERT_TRUE(LoadLineExtrasDocument(ParseCsv("h\nZ,1,22,0,1633\nZ,5,22,1634,4523\n"
                                              "Z,1,45,0,2744\nZ,5,45,2833,3500\n"
                                              "Z,2,6,0,100\nZ,2,6,100,120\n"),
                                     "TAVO_LX.CSV"));
  ASSERT_EQ(SuburbanStretches().size(), 6u);
  EXPECT_EQ(SuburbanStretches()[1], (SuburbanStretch{5, 22, 1634, 4523}));
  const auto line22 = SuburbanStretches(22);
  ASSERT_EQ(line22.size(), 2u);
  EXPECT_EQ(line22[0], (SuburbanStretch{1, 22, 0, 1633}));
  EXPECT_EQ(line22[1], (SuburbanStretch{5, 22, 1634, 4523}));
  EXPECT_EQ(SuburbanStretches(6).size(), 2u);
  // A stretch ends at its last point, inclusive: 1633 lies in the first section and 1634 only in
  // the next. Lines without Z rows, out of range or negative give an empty list.
  for (LineCode none : {0, 1, 219, 220, -1}) EXPECT_TRUE(SuburbanStretches(none).empty()) << none;
  EXPECT_TRUE(line22[0].Contains(22, 1633));
  EXPECT_FALSE(line22[0].Contains(22, 1634));
  EXPECT_FALSE(line22[0].Contains(45, 100));
  // A new load replaces them; a reset empties them.
  ASSERT_TRUE(LoadLineExtrasDocument(ParseCsv("h\nZ,3,174,0,50\n"), "TAVO_LX.CSV"));
  EXPECT_TRUE(SuburbanStretches(22).empty());
  EXPECT_EQ(SuburbanStretches(174).size(), 1u);
  ResetRailwayData();
  EXPECT_TRUE(SuburbanStretches().empty());
}

TEST_F(SuburbanNetworkTest, MissingOrShortFile) {
  const SuburbanAreaTable areas = FixtureAreas();
  const std::string notReadable = "データファイル \"" + Path() + "\"を開けませんでした。\r\n異常終了します。";
  auto missing = ReadPathEntry(101, 102, areas);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.status.caption, "データファイルエラー");
  EXPECT_EQ(missing.status.text, notReadable);
  EXPECT_FALSE(ReadSegmentRecord(1, areas).ok());
  // These 100 words hold word 0 but not word 5392, so the first read works and the last fails as
  // unreadable.
  test::WriteWords(Path(), std::vector<std::int16_t>(100, -1));
  EXPECT_EQ(ReadPathEntry(101, 102, areas).value, -1);
  EXPECT_EQ(ReadPathEntry(530, 529, areas).status.text, notReadable);
}

}  // namespace
}  // namespace tavo

// Special fares (TAVO_SF.DAT) and Rule 114 cases (TAVO_JT.DAT): record
// layout, ordering of the end points, route bodies, and source errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fares.h"
#include "network.h"
#include "test_support.h"

namespace tavo::datac {
namespace {

// One station of a fixture line. cs is its connecting-station code, and 0 marks a station that
// joins no other line, which the loop in FareNetwork skips.
struct FixtureStation {
  std::string name;
  KmTenths position;
  ConnectingStationCode cs;
};

// Appends a line whose stations keep the given order and positions. name and sourceName are set
// alike, so source rows can name the line and its stations as written.
void AddLine(Network* net, const std::string& name, std::vector<FixtureStation> stations) {
  Line line;
  // Codes run from 1 in the order lines are added, so FareNetwork gives 本線 1, 支線 2 and 環線 3, the
  // codes that the expected words below use.
  line.code = static_cast<LineCode>(net->lines.size()) + 1;
  line.name = name;
  line.sourceNames = {name};
  for (const FixtureStation& s : stations) {
    LineStation ls;
    ls.name = ls.sourceName = s.name;
    ls.position = s.position;
    ls.connecting = s.cs;
    line.stations.push_back(ls);
  }
  net->lines.push_back(line);
}

// Line 1 本線: P 0 [1] - Q 40 - R 100 [2] - S 150 [3]
// Line 2 支線: R 0 [2] - T 30 - U 60 [4]
// Line 3 環線: S 0 [3] - V 20 - U 50 [4]
Network FareNetwork() {
  Network net;
  AddLine(&net, "本線", {{"P", 0, 1}, {"Q", 40, 0}, {"R", 100, 2}, {"S", 150, 3}});
  AddLine(&net, "支線", {{"R", 0, 2}, {"T", 30, 0}, {"U", 60, 4}});
  AddLine(&net, "環線", {{"S", 0, 3}, {"V", 20, 0}, {"U", 50, 4}});
  // Entry c-1 holds code c. The loop below indexes by connecting - 1 and relies on this.
  net.connectingStations.resize(4);
  const char* names[] = {"P", "R", "S", "U"};
  for (int c = 1; c <= 4; ++c) {
    net.connectingStations[static_cast<std::size_t>(c - 1)].code = c;
    net.connectingStations[static_cast<std::size_t>(c - 1)].name = names[c - 1];
  }
  // Each connecting station gets one entry per line it lies on, with its position on that line. R,
  // for example, gets (1, 100) and (2, 0).
  for (const Line& l : net.lines)
    for (const LineStation& s : l.stations)
      if (s.connecting != 0)
        net.connectingStations[static_cast<std::size_t>(s.connecting - 1)].lines.push_back(
            {l.code, s.position, 0});
  return net;
}

// Reads the bytes as little-endian 16-bit words, low byte first, so "\x2C\x01" gives 300. A
// trailing odd byte is dropped.
std::vector<std::int16_t> Words(const std::string& bytes) {
  std::vector<std::int16_t> words;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    words.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                              (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
  }
  return words;
}

const std::string kSfHead =
    "line_a\tstation_a\tstation_a_to\tline_b\tstation_b\tstation_b_to\tmax_rows\tfare_yen\tnote\n";

TEST(SpecialFareRecords, ExactPairsAndSectionsWithLowerEndFirst) {
  Network net = FareNetwork();
  const std::string text = kSfHead +
      // Exact stations, written upper end first: stored lower (Q) first.
      "本線\tR\t\t本線\tQ\t\t1\t580\t\n"
      // A range on one end: mode below 100.
      "支線\tT\tU\t本線\tP\tQ\t3\t1200\t\n"
      // Two lines, exact: mode 100 + rows.
      "環線\tV\t\t本線\tP\t\t2\t230\t\n";
  std::vector<SpecialFareRecord> records;
  Diagnostics diag;
  ASSERT_TRUE(CompileSpecialFares(net, text, &records, &diag)) << diag.errors.front();
  std::vector<std::int16_t> words = Words(EncodeSpecialFares(records));
  // Each record is eight words: line, from and to of one end, the same for the other end, the
  // mode, and the fare in tens of yen (580 gives 58). The mode is the row count alone for a range
  // and 100 plus the row count for exact stations. The end with the lower line code comes first,
  // then the one with the lower position, so the 支線 row is stored with 本線 P-Q first. The last
  // record is added by the compiler for journeys inside Q-R, with the pair's fare and mode 1.
  EXPECT_EQ(words, (std::vector<std::int16_t>{
                       1, 40, 40, 1, 100, 100, 101, 58,   // 本線 Q .. 本線 R
                       1, 0, 40, 2, 30, 60, 3, 120,       // 本線 P-Q .. 支線 T-U, mode 3
                       1, 0, 0, 3, 20, 20, 102, 23,       // 本線 P .. 環線 V
                       1, 40, 100, 1, 40, 100, 1, 58,     // inside 本線 Q-R (内方調整)
                   }));
}

TEST(SpecialFareRecords, JourneysInsideOneLineSectionsCheapestFirstWithTheirIcFares) {
  Network net = FareNetwork();
  const std::string text =
      "line_a\tstation_a\tstation_a_to\tline_b\tstation_b\tstation_b_to\tmax_rows\tfare_yen\tic_yen\n"
      "本線\tP\t\t本線\tR\t\t1\t580\t\n"
      "本線\tQ\t\t本線\tR\t\t1\t500\t492\n"
      "環線\tV\t\t本線\tP\t\t2\t230\t226\n";
  std::vector<SpecialFareRecord> records;
  Diagnostics diag;
  ASSERT_TRUE(CompileSpecialFares(net, text, &records, &diag)) << diag.errors.front();
  // Both 本線 pairs give inside-section records. These follow the source records and are sorted
  // cheapest first, so Q-R (50) comes before P-R (58) even though P-R was written first.
  EXPECT_EQ(Words(EncodeSpecialFares(records)), (std::vector<std::int16_t>{
                                                    1, 0, 0, 1, 100, 100, 101, 58,     // 本線 P .. R
                                                    1, 40, 40, 1, 100, 100, 101, 50,   // 本線 Q .. R
                                                    1, 0, 0, 3, 20, 20, 102, 23,       // 本線 P .. 環線 V
                                                    1, 40, 100, 1, 40, 100, 1, 50,     // inside Q-R first
                                                    1, 0, 100, 1, 0, 100, 1, 58,       // inside P-R
                                                }));
  // There is one IC word per record, in record order and in whole yen. It is 0 where ic_yen is
  // empty, and each inside-section record repeats its pair's IC fare (492 for Q-R).
  EXPECT_EQ(Words(EncodeSpecialFareIc(records)), (std::vector<std::int16_t>{0, 492, 226, 492, 0}));

  // An IC fare that is no amount is refused with its row.
  records.clear();
  Diagnostics bad;
  EXPECT_FALSE(CompileSpecialFares(
      net,
      "line_a\tstation_a\tstation_a_to\tline_b\tstation_b\tstation_b_to\tmax_rows\tfare_yen\tic_yen\n"
      "本線\tP\t\t本線\tR\t\t1\t580\tx\n",
      &records, &bad));
  ASSERT_FALSE(bad.errors.empty());
  EXPECT_NE(bad.errors.front().find("line 2: ic_yen"), std::string::npos) << bad.errors.front();
}

// Rule 114 rows carry a route of alternating lines and connecting stations in place of max_rows.
const std::string kJtHead =
    "line_a\tstation_a\tstation_a_to\tline_b\tstation_b\tstation_b_to\troute\tfare_yen\n";

TEST(RouteFareRecords, BodyLengthsForOneTwoAndThreeRows) {
  Network net = FareNetwork();
  const std::string text = kJtHead +
      // rows 1: one body word, not compared (0).
      "本線\tP\t\t本線\tR\t\t本線\t300\n"
      // rows 2: body c1.
      "本線\tQ\t\t支線\tT\t\t本線;R;支線\t310\n"
      // rows 3, written from the upper end: reversed to start at 本線.
      "環線\tV\t\t本線\tP\tQ\t環線;U;支線;R;本線\t450\n";
  std::vector<RouteFareRecord> records;
  Diagnostics diag;
  ASSERT_TRUE(CompileRouteFares(net, text, &records, &diag)) << diag.errors.front();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].body.size(), 1u);
  EXPECT_EQ(records[1].body.size(), 1u);
  EXPECT_EQ(records[2].body.size(), 3u);
  std::vector<std::int16_t> words = Words(EncodeRouteFares(records));
  // Each record is six end words, the row count, the fare in tens of yen, then the body. The row
  // count is the number of lines in the route. The body is 0 for one row and the joining station's
  // code for two (R is 2). For three rows it is the first joining station, then the next line and
  // station, so the reversed route 本線;R;支線;U;環線 gives 2, 2, 4.
  EXPECT_EQ(words, (std::vector<std::int16_t>{
                       1, 0, 0, 1, 100, 100, 1, 30, 0,
                       1, 40, 40, 2, 30, 30, 2, 31, 2,
                       1, 0, 40, 3, 20, 20, 3, 45, 2, 2, 4,  // c1 = R, (支線, U)
                   }));
}

TEST(FareSources, ErrorsNameTheRow) {
  Network net = FareNetwork();
  // routeTable picks which compiler and header the row is given to. expected is matched as a
  // substring of the first error, so some cases leave out the file name.
  struct Case {
    const char* what;
    bool routeTable;
    std::string row;
    std::string expected;
  };
  // 105 is refused because fares must be whole tens of yen. P-R overlaps Q on the same line. S
  // lies only on 本線 and 環線, so it cannot join 本線 and 支線.
  const Case cases[] = {
      {"unknown line", false, "無線\tP\t\t本線\tR\t\t1\t100\n",
       "special-fares.tsv line 2: line 無線 is not in the data set"},
      {"station not on the line", false, "本線\tP\t\t本線\tT\t\t1\t100\n",
       "special-fares.tsv line 2: station T is not on line 本線"},
      {"range end not on the line", false, "本線\tP\tZ\t支線\tT\t\t1\t100\n",
       "line 2: station Z is not on line 本線"},
      {"fare not in whole 10 yen", false, "本線\tP\t\t本線\tR\t\t1\t105\n",
       "line 2: fare_yen \"105\" is not a positive fare"},
      {"rows out of range", false, "本線\tP\t\t本線\tR\t\t100\t100\n",
       "line 2: max_rows \"100\" is not a number from 1 to 99"},
      {"overlapping ends", false, "本線\tP\tR\t本線\tQ\t\t1\t100\n",
       "line 2: the two end points overlap"},
      {"unknown connecting station", true, "本線\tQ\t\t支線\tT\t\t本線;X;支線\t100\n",
       "rule114.tsv line 2: route station \"X\" is not a connecting station"},
      {"station that does not join the lines", true,
       "本線\tQ\t\t支線\tT\t\t本線;S;支線\t100\n",
       "line 2: route station \"S\" does not join 本線 and 支線"},
      {"route not from line_a", true, "本線\tQ\t\t支線\tT\t\t支線\t100\n",
       "line 2: route must begin with line_a and end with line_b"},
      {"route ending on a station", true, "本線\tQ\t\t支線\tT\t\t本線;R\t100\n",
       "line 2: route must alternate"},
  };
  // A fresh Diagnostics per case makes front() this case's own first error.
  for (const Case& c : cases) {
    Diagnostics diag;
    bool ok;
    if (c.routeTable) {
      std::vector<RouteFareRecord> records;
      ok = CompileRouteFares(net, kJtHead + c.row, &records, &diag);
    } else {
      std::vector<SpecialFareRecord> records;
      ok = CompileSpecialFares(net, kSfHead + c.row, &records, &diag);
    }
    EXPECT_FALSE(ok) << c.what;
    ASSERT_FALSE(diag.errors.empty()) << c.what;
    EXPECT_NE(diag.errors.front().find(c.expected), std::string::npos)
        << c.what << ": " << diag.errors.front();
  }
}

TEST(FareWriter, WritesBothFilesAndEmptyOnesWithoutSources) {
  Network net = FareNetwork();
  test::TempDir dir;
  {
    // With neither source file present, each missing table gives one warning and an empty output
    // file, and the writer still succeeds.
    CompileOutput output;
    Diagnostics diag;
    EXPECT_TRUE(WriteFareTables(CompileContext{dir.dir(), &net, &output, &diag}));
    EXPECT_EQ(diag.warnings.size(), 2u);
    EXPECT_EQ(output.files.at("TAVO_SF.DAT"), "");
    EXPECT_EQ(output.files.at("TAVO_JT.DAT"), "");
  }
  // A line starting with # before the header is accepted, as the empty warnings below show.
  test::WriteText(dir.file(kSpecialFaresFile), "# c\n" + kSfHead + "本線\tP\t\t本線\tR\t\t1\t580\t\n");
  test::WriteText(dir.file(kRule114File), "# no case yet\n" + kJtHead);
  CompileOutput output;
  Diagnostics diag;
  EXPECT_TRUE(WriteFareTables(CompileContext{dir.dir(), &net, &output, &diag}));
  EXPECT_TRUE(diag.warnings.empty());
  // The pair's record and the record of the journeys inside it (内方調整),
  // each with its IC word.
  EXPECT_EQ(output.files.at("TAVO_SF.DAT").size(), 32u);
  // 32 bytes are two records of eight two-byte words, and 4 bytes are their two IC words.
  EXPECT_EQ(output.files.at("TAVO_SFI.DAT").size(), 4u);
  // A Rule 114 table with only a header writes an empty TAVO_JT.DAT rather than a warning.
  EXPECT_EQ(output.files.at("TAVO_JT.DAT"), "");
  // A bad row fails the writer.
  test::WriteText(dir.file(kSpecialFaresFile), kSfHead + "本線\tP\t\t本線\t無い駅\t\t1\t580\n");
  CompileOutput failed;
  Diagnostics bad;
  EXPECT_FALSE(WriteFareTables(CompileContext{dir.dir(), &net, &failed, &bad}));
  // On failure the special-fare file is left out of the output altogether, not written empty.
  EXPECT_EQ(failed.files.count("TAVO_SF.DAT"), 0u);
}

}  // namespace
}  // namespace tavo::datac

// Child, student, round-trip and IC fares, the tax conversions and the fare
// lines of the report.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/fare_lines.h"
#include "engine/records.h"

namespace tavo {
namespace {

// The heading texts as the report prints them.
const std::string kOneWay = "普通片道運賃　　　　　：大人";
const std::string kDiscount = "往復割引運賃　　　　　：大人";
const std::string kRoundTrip = "普通往復運賃　　　　　：大人";
const std::string kIc = "IC運賃(片道)　　　　　：大人";
const std::string kCheaper = "紙・ICのうち安い方　　：大人";

datamixhoi Result(std::int32_t jrFare, bool roundTrip = false, bool discount = false,
                  bool student = false) {
  datamixhoi r;
  r.jrFare = jrFare;
  r.ruleFlags[4] = roundTrip ? 1 : 0;
  r.ruleFlags[5] = discount ? 1 : 0;
  r.ruleFlags[6] = student ? 1 : 0;
  return r;
}

using Row = std::array<std::int32_t, 3>;
Row TableRow(const datamixhoi& r, int i) {
  const auto& row = r.fareTable[static_cast<std::size_t>(i)];
  return {row[1], row[2], row[3]};
}

TEST(BuildFareLines, OneWayOnly) {
  datamixhoi r = Result(15);
  ASSERT_TRUE(BuildFareLines(r));
  EXPECT_EQ(r.fareLines[1], kOneWay + "   150円  小児    70円");
  EXPECT_EQ(r.fareLineFlags[1], 1);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(r.fareLines[static_cast<std::size_t>(i)], "") << i;
    EXPECT_EQ(r.fareLineFlags[static_cast<std::size_t>(i)], 0) << i;
  }
  EXPECT_EQ(TableRow(r, 1), (Row{150, 70, 0}));
  EXPECT_EQ(TableRow(r, 2), (Row{0, 0, 0}));
  EXPECT_EQ(TableRow(r, 3), (Row{0, 0, 0}));
  EXPECT_EQ(TableRow(r, 4), (Row{150, 70, 0}));
}

TEST(BuildFareLines, StudentFare) {
  // Child: 199 div 2 = 99; student: Trunc001(159.2) = 159.
  datamixhoi r = Result(199, false, false, true);
  ASSERT_TRUE(BuildFareLines(r));
  EXPECT_EQ(TableRow(r, 1), (Row{1990, 990, 1590}));
  EXPECT_EQ(r.fareLines[1], kOneWay + "  1990円  小児   990円  学割  1590円");
}

// Typical long journeys, checked against the fares published for them:
// 東京–新大阪 (552.6 km): 8910 yen, child 4450, student 7120 (20 % off,
// fraction of 10 yen dropped), round trip doubled (under 601 km, no
// discount). 東京–博多 (1174.9 km): 14080 yen, discounted round trip 12670
// yen each way (10 % off), child 6330 each way.
TEST(BuildFareLines, TypicalReports) {
  datamixhoi osaka = Result(891, true, false, true);
  ASSERT_TRUE(BuildFareLines(osaka));
  EXPECT_EQ(osaka.fareLines[1], kOneWay + "  8910円  小児  4450円  学割  7120円");
  EXPECT_EQ(osaka.fareLines[2], kRoundTrip + " 17820円  小児  8900円  学割 14240円");
  EXPECT_EQ(osaka.fareLineFlags[2], 1);
  EXPECT_EQ(TableRow(osaka, 2), (Row{17820, 8900, 14240}));

  datamixhoi hakata = Result(1408, true, true, true);
  ASSERT_TRUE(BuildFareLines(hakata));
  EXPECT_EQ(hakata.fareLines[1], kOneWay + " 14080円  小児  7040円  学割 11260円");
  // Student on the discounted fare: Trunc001(1267 x 0.8) = 1013.
  EXPECT_EQ(hakata.fareLines[2], kDiscount + " 25340円  小児 12660円  学割 20260円");
  EXPECT_EQ(TableRow(hakata, 2), (Row{25340, 12660, 20260}));
}

TEST(BuildFareLines, RoundTripWithAndWithoutDiscount) {
  struct Case {
    const char* what;
    bool discount, student;
    std::string heading;
    Row row2;
  };
  for (const Case& c : std::vector<Case>{
           {"ordinary", false, false, kRoundTrip, {20000, 10000, 0}},
           {"ordinary, student", false, true, kRoundTrip, {20000, 10000, 16000}},
           // discountJr 900; child Trunc001(500 x 0.9) = 450; student
           // Trunc001(900 x 0.8) = 720.
           {"discount", true, false, kDiscount, {18000, 9000, 0}},
           {"discount, student", true, true, kDiscount, {18000, 9000, 14400}},
       }) {
    datamixhoi r = Result(1000, true, c.discount, c.student);
    ASSERT_TRUE(BuildFareLines(r)) << c.what;
    EXPECT_EQ(TableRow(r, 2), c.row2) << c.what;
    EXPECT_EQ(r.fareLines[2].rfind(c.heading, 0), 0u) << c.what;
    EXPECT_EQ(r.fareLines[2].find("学割") != std::string::npos, c.student) << c.what;
  }
  // The discount flag alone offers no round trip.
  datamixhoi r = Result(1000, false, true, false);
  ASSERT_TRUE(BuildFareLines(r));
  EXPECT_EQ(r.fareLineFlags[2], 0);
  EXPECT_EQ(TableRow(r, 2), (Row{0, 0, 0}));
}

TEST(BuildFareLines, IcFareAndTheCheaperOfTheTwo) {
  datamixhoi r = Result(15);
  r.icFare = 147;
  ASSERT_TRUE(BuildFareLines(r));
  EXPECT_EQ(r.fareLines[3], kIc + "   147円  小児    73円");
  // The child paper fare (70) is below the IC child fare (73).
  EXPECT_EQ(r.fareLines[4], kCheaper + "   147円  小児    70円");
  EXPECT_EQ(r.fareLineFlags[3], 1);
  EXPECT_EQ(r.fareLineFlags[4], 1);
  EXPECT_EQ(TableRow(r, 3), (Row{147, 73, 0}));
  EXPECT_EQ(TableRow(r, 4), (Row{147, 70, 0}));

  // Lines 3 and 4 never carry a student fare.
  datamixhoi s = Result(15, false, false, true);
  s.icFare = 147;
  ASSERT_TRUE(BuildFareLines(s));
  EXPECT_EQ(s.fareLines[3].find("学割"), std::string::npos);
  EXPECT_EQ(s.fareLines[4].find("学割"), std::string::npos);
}

TEST(BuildFareLines, ThirdSectorAndBrtFares) {
  // Third sector 50 (10 of it without a student price) in one section:
  // child Trunc001((50 + 1) x 0.5) = 25; student 80 + 50 - 10 = 120.
  datamixhoi r = Result(100, false, false, true);
  r.otherCompanyFare = 50;
  r.otherCompanyExtra = 10;
  r.companySectionCount = 1;
  ASSERT_TRUE(BuildFareLines(r));
  EXPECT_EQ(TableRow(r, 1), (Row{1500, 750, 1200}));

  // Two BRT fares 24 and 33, each halved, 80 % and 90 % on its own:
  // child 12 + 16, student 19 + 26, discount 21 + 29.
  datamixhoi b = Result(0, true, true, true);
  b.brtFares[1] = 24;
  b.brtFares[2] = 33;
  b.brtFares[3] = 999;  // beyond the count: not read
  b.brtFareCount = 2;
  ASSERT_TRUE(BuildFareLines(b));
  EXPECT_EQ(TableRow(b, 1), (Row{570, 280, 450}));
  // Round trip: adult 50 x 20; child Trunc001(28 x 0.9) = 25, x 20;
  // student Trunc001(50 x 0.8) = 40, x 20.
  EXPECT_EQ(TableRow(b, 2), (Row{1000, 500, 800}));
}

TEST(BuildFareLines, EarlierFaresDoNotSurvive) {
  datamixhoi r = Result(1000, true, true, true);
  r.icFare = 9000;
  ASSERT_TRUE(BuildFareLines(r));
  r.ruleFlags = {};
  r.icFare = 0;
  ASSERT_TRUE(BuildFareLines(r));
  EXPECT_EQ(TableRow(r, 1), (Row{10000, 5000, 0}));
  EXPECT_EQ(TableRow(r, 2), (Row{0, 0, 0}));
  EXPECT_EQ(TableRow(r, 3), (Row{0, 0, 0}));
  EXPECT_EQ(r.fareLines[2], "");
  EXPECT_EQ(r.fareLines[3], "");
}

TEST(BuildFareLines, LongAmountsAreNotCut) {
  datamixhoi r = Result(123456);
  ASSERT_TRUE(BuildFareLines(r));
  EXPECT_EQ(r.fareLines[1], kOneWay + "1234560円  小児617280円");
}

TEST(BuildFareLines, RefusesRecordsItCannotPrice) {
  struct Case {
    const char* what;
    datamixhoi record;
  };
  datamixhoi tooManyBrt = Result(100);
  tooManyBrt.brtFareCount = kMaxBrtFares + 1;
  datamixhoi negativeBrt = Result(100);
  negativeBrt.brtFareCount = -1;
  // 300000000 x 10 yen no longer fits the 32-bit fare table.
  datamixhoi huge = Result(300000000);
  datamixhoi hugeRoundTrip = Result(150000000, true);
  datamixhoi hugeOther = Result(100);
  hugeOther.otherCompanyFare = std::numeric_limits<std::int32_t>::max();
  for (Case& c : std::vector<Case>{{"BRT count over 128", tooManyBrt},
                                   {"BRT count negative", negativeBrt},
                                   {"one-way overflow", huge},
                                   {"round trip overflow", hugeRoundTrip},
                                   {"third-sector overflow", hugeOther}}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(BuildFareLines(c.record)) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("BuildFareLines: "), std::string::npos)
        << c.what;
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(TableRow(c.record, i), (Row{0, 0, 0})) << c.what;
      EXPECT_EQ(c.record.fareLines[static_cast<std::size_t>(i)], "") << c.what;
      EXPECT_EQ(c.record.fareLineFlags[static_cast<std::size_t>(i)], 0) << c.what;
    }
  }
  // The largest fares that still fit are priced.
  datamixhoi edge = Result(107374182, true);  // x 20 = 2147483640 yen
  EXPECT_TRUE(BuildFareLines(edge));
  EXPECT_EQ(TableRow(edge, 2)[0], 2147483640);
}

TEST(BuildFareLines, CurrentResult) {
  ResetResult(CurrentResult());
  CurrentResult().jrFare = 24;
  CurrentResult().icFare = 240;
  ASSERT_TRUE(BuildFareLines(CurrentResult()));
  EXPECT_EQ(CurrentResult().fareLines[1], kOneWay + "   240円  小児   120円");
  EXPECT_EQ(CurrentResult().fareLines[4], kCheaper + "   240円  小児   120円");
  ResetResult(CurrentResult());
}

TEST(FareTax, Trunc001AndWithTax) {
  EXPECT_EQ(Trunc001(159.2), 159);
  EXPECT_EQ(Trunc001(27.9995), 28);  // within 0.001 below 28
  EXPECT_EQ(Trunc001(27.998), 27);
  EXPECT_EQ(Trunc001(-0.5), 0);
  EXPECT_EQ(Trunc001(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Trunc001(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(WithTax(134), 147);
  EXPECT_EQ(WithTax(200), 220);
  EXPECT_EQ(WithTax(std::numeric_limits<std::int32_t>::max()), 2362232011);
}

TEST(FareTax, ZeikomiToZeinuki) {
  struct Case {
    std::int32_t fz, mode;
    std::optional<std::int32_t> expected;
  };
  for (const Case& c : std::vector<Case>{
           // Worked figures.
           {150, 3, 134},
           {140, 1, 124},
           {240, 3, 220},  // x = 21.908..., rounded 22
           {250, 1, 220},  // x = 22.817..., truncated 22
           {230, 9, std::nullopt},
           // Special fares: the listed pairs only, whatever the amount.
           {220, 9, 200},
           {940, 9, 850},
           {1000, 9, std::nullopt},
           // Short city fares (m at most 2): listed pairs up to 170 yen.
           {160, 2, 143},
           {170, 1, 153},
           {150, 1, std::nullopt},
           {140, -1, 124},
           {180, 2, 160},  // over 170: the formula, truncated
           {300, -1, std::nullopt},
           // Trunk (m = 3) up to 200 yen, local (m = 4) up to 210 yen.
           {190, 3, 172},
           {200, 3, 181},
           {170, 3, std::nullopt},
           {210, 4, 191},
           {200, 4, std::nullopt},
           {220, 4, 200},
           // Only the remainder of the kind by 100 counts.
           {160, 1001, 143},
           {240, 1103, 220},
           {240, 202, 210},
           {240, 5, std::nullopt},
           {240, 0, std::nullopt},
           {std::numeric_limits<std::int32_t>::max(), 3, 1952257860},
           {std::numeric_limits<std::int32_t>::min(), 3, std::nullopt},
       }) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(TQ_ZeikomiToZeinuki(c.fz, c.mode), c.expected) << c.fz << " mode " << c.mode;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.empty(), c.expected.has_value()) << c.fz << " mode " << c.mode;
  }

  testing::internal::CaptureStderr();
  EXPECT_FALSE(TQ_ZeikomiToZeinuki(230, 1009).has_value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TQ_ZeikomiToZeinuki: 不合理検知\nfz = 230, mode_o = 1009\n");
}

// IC fares published for spring 2023, from the paper fares: the 10-yen
// barrier-free addition of the Tokyo city fares is taken off before the
// conversion and added again after it.
TEST(FareTax, IcFaresOfSpring2023) {
  // Trunk 1..3 km: 150 yen paper, 147 yen IC.
  EXPECT_EQ(WithTax(*TQ_ZeikomiToZeinuki(150, 3)), 147);
  // Yamanote zone 1..3 km: 150 yen paper, 146 yen IC.
  EXPECT_EQ(WithTax(*TQ_ZeikomiToZeinuki(150 - 10, 1)) + 10, 146);
  // Yamanote zone 7..10 km: 180 yen paper, 178 yen IC.
  EXPECT_EQ(WithTax(*TQ_ZeikomiToZeinuki(180 - 10, 1)) + 10, 178);
  // 東京–横浜 (Tokyo electric-train section): 490 yen paper, 483 yen IC.
  EXPECT_EQ(WithTax(*TQ_ZeikomiToZeinuki(490 - 10, 2)) + 10, 483);
}

}  // namespace
}  // namespace tavo

// Base fares by distance: the fare tables by kind, their band boundaries,
// the company additions and ＪＲ九州's own fares, and distances beyond the
// tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fare/fare_kind_util.h"
#include "fare/fare_tables.h"
#include "fare/jr_fare.h"
#include "fare/tariff.h"

namespace tavo {
namespace {

struct CompanyKm {
  double hokkaido = 0;
  double shikoku = 0;    // fare-calculation km on ＪＲ四国
  double kyushu = 0;     // fare-calculation km on ＪＲ九州
  double shikokuOp = 0;  // operating km on ＪＲ四国
  double kyushuOp = 0;   // operating km on ＪＲ九州
};

struct FareCase {
  const char* what;
  std::int32_t kind;
  double km;
  std::int32_t expected;  // units of 10 yen
  CompanyKm co{};
};

// The fares of the tariff era: the electric-train and Yamanote-zone
// tables of ＪＲ東日本 and ＪＲ西日本 hold the 10-yen barrier-free fee of their
// company's area (the data set's fee areas of the era give it).
class JRFareTables : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ActiveTariff();
    TariffInForce era;
    era.cityTableFee[kCompanyEast] = 1;
    era.cityTableFee[kCompanyWest] = 1;
    SetActiveTariff(era);
  }
  void TearDown() override { SetActiveTariff(saved_); }

 private:
  TariffInForce saved_;
};

// Whole kilometres of a distance in tenths, as the callers pass them.
double WholeKm(KmTenths tenths) { return static_cast<double>(RoundUpKm(tenths)); }

void ExpectFares(const std::vector<FareCase>& cases) {
  for (const FareCase& c : cases) {
    EXPECT_EQ(JRFare(c.kind, c.km, c.co.hokkaido, c.co.shikoku, c.co.kyushu, c.co.shikokuOp,
                     c.co.kyushuOp),
              c.expected)
        << c.what << " (kind " << c.kind << ", " << c.km << " km)";
  }
}

TEST_F(JRFareTables, WorkedFiguresOfTheTariff) {
  ExpectFares({
      // Trunk lines.
      {"trunk 10 km", 3, 10, 20},
      {"trunk 10.1 km", 3, 10.1, 24},
      {"trunk 11 km", 3, 11, 24},
      {"trunk 50 km", 3, 50, 86},
      {"trunk 51 km", 3, 51, 99},
      {"trunk 101 km", 3, 101, 198},
      {"trunk 300 km", 3, 300, 517},
      {"trunk 301 km", 3, 301, 550},
      {"trunk 600 km", 3, 600, 946},
      {"trunk 601 km", 3, 601, 979},
      {"trunk 1000 km", 3, 1000, 1254},
      // Yamanote zone (the 10-yen barrier-free addition included).
      {"yamanote 3 km", 1, 3, 15},
      {"yamanote 10 km", 1, 10, 18},
      {"yamanote 11 km", 1, 11, 21},
      // Electric-train sections, Tokyo and Osaka, and the Osaka Loop.
      {"tokyo section 6 km", 2, 6, 17},
      {"tokyo section 13 km", 2, 13, 23},
      {"tokyo section 301 km", 2, 301, 518},
      {"osaka section 6 km", 202, 6, 18},
      {"osaka section 10 km", 202, 10, 20},
      {"osaka section 13 km", 202, 13, 24},
      {"osaka section 301 km", 202, 301, 529},
      {"osaka loop 13 km", 201, 13, 21},
      // Local lines.
      {"local 10 km", 4, 10, 21},
      {"local 11 km", 4, 11, 24},
      {"local 15 km", 4, 15, 24},
      {"local 16 km", 4, 16, 33},
      {"local 20 km", 4, 20, 33},
      {"local 21 km (trunk 23.1 km)", 4, 21, 42},
      {"local 22 km (trunk 24.2 km)", 4, 22, 42},
      {"local 23 km (trunk 24.3 km)", 4, 23, 42},
      {"local 24 km", 4, 24, 51},
      {"local 91 km", 4, 91, 169},
      {"local 92 km", 4, 92, 188},
      {"local 96 km", 4, 96, 188},
      {"local 100 km", 4, 100, 188},
      {"local 101 km", 4, 101, 198},
      // No distance, no fare table.
      {"zero km trunk", 3, 0, 0},
      {"zero km local", 4, 0, 0},
      {"negative km", 1, -5, 0},
      {"zero km, kind without table", -1, 0, 0},
      {"kind without table", -1, 5, kNoFare},
      // ＪＲ四国 addition on a short trunk journey: 19 + 5.
      {"trunk 5 km on JR Shikoku", 3, 5, 24, {.shikoku = 5, .shikokuOp = 5}},
  });
}

TEST_F(JRFareTables, BandBoundaries) {
  ExpectFares({
      // Fixed fares: last and first km of each short band, per column.
      {"trunk 3", 3, 3, 15},
      {"trunk 4", 3, 4, 19},
      {"trunk 6", 3, 6, 19},
      {"trunk 7", 3, 7, 20},
      {"local 6", 4, 6, 19},
      {"local 7", 4, 7, 21},
      {"tokyo 3", 2, 3, 15},
      {"tokyo 4", 2, 4, 17},
      {"tokyo 7", 2, 7, 18},
      {"osaka loop 4", 201, 4, 18},
      {"osaka loop 10", 201, 10, 20},
      // Trunk: 5-km bands up to 50, 10-km bands to 100, 20-km bands to
      // 600, 40-km bands beyond.
      {"trunk 15", 3, 15, 24},
      {"trunk 16", 3, 16, 33},
      {"trunk 46", 3, 46, 86},
      {"trunk 60", 3, 60, 99},
      {"trunk 61", 3, 61, 117},
      {"trunk 100", 3, 100, 169},
      {"trunk 120", 3, 120, 198},
      {"trunk 121", 3, 121, 231},
      {"trunk 281", 3, 281, 517},
      {"trunk 320", 3, 320, 550},
      {"trunk 581", 3, 581, 946},
      {"trunk 640", 3, 640, 979},
      {"trunk 641", 3, 641, 1001},
      // Yamanote zone ends at 300 km; the Tokyo section at 600 km.
      {"yamanote 300", 1, 300, 419},
      {"tokyo 600", 2, 600, 892},
      // The Osaka section keeps its second rate over 600 km, in 40-km
      // bands: (620 - 300) x 1.23 + 465 = 858.6 -> 860 -> 946, + 1.
      {"osaka section 601", 202, 601, 947},
      // Local lines: the fixed bands around 547..582 and 729..764.
      {"local 546", 4, 546, 946},
      {"local 547", 4, 547, 968},
      {"local 582", 4, 582, 968},
      {"local 583", 4, 583, 1001},
      {"local 728", 4, 728, 1100},
      {"local 729", 4, 729, 1122},
      {"local 764", 4, 764, 1122},
      {"local 765", 4, 765, 1155},
  });
}

// Distances priced against fares published for spring 2023 (railway facts
// of the project for the kilometres; the fares are those printed in the JR
// fare tables and timetables of that time).
TEST_F(JRFareTables, PublishedFaresOfSpring2023) {
  ExpectFares({
      // 東京–池袋: shortest way 東北線 東京–田端 7.1 km + 山手線 田端–池袋
      // 5.2 km = 12.3 km, 13 km rounded up, in the Yamanote zone: 210 yen
      // (200 yen before the barrier-free addition of March 2023).
      {"東京–池袋", 1, WholeKm(71 + 52), 21},
      // 東京–品川 6.8 km, Yamanote zone 7..10 km: 180 yen.
      {"東京–品川", 1, WholeKm(68), 18},
      // 東京–新宿 10.3 km (中央線), Yamanote zone 11..15 km: 210 yen.
      {"東京–新宿", 1, WholeKm(103), 21},
      // 東京–横浜 28.8 km, Tokyo electric-train section 26..30 km: 490 yen
      // (480 yen before March 2023).
      {"東京–横浜", 2, WholeKm(288), 49},
      // Trunk: 東京–静岡 180.2 km 3410 yen; 東京–名古屋 366.0 km 6380 yen;
      // 東京–新大阪 552.6 km 8910 yen; 東京–博多 1174.9 km 14080 yen.
      {"東京–静岡", 3, WholeKm(1802), 341},
      {"東京–名古屋", 3, WholeKm(3660), 638},
      {"東京–新大阪", 3, WholeKm(5526), 891},
      {"東京–博多", 3, WholeKm(11749), 1408},
      // Local-line bands as published: 47..55 km 990, 56..64 km 1170,
      // 65..73 km 1340, 74..82 km 1520, 83..91 km 1690, 101..110 km 1980,
      // 111..128 km 2310, 129..146 km 2640, 147..164 km 3080 yen.
      {"local 46", 4, 46, 86},
      {"local 47", 4, 47, 99},
      {"local 55", 4, 55, 99},
      {"local 56", 4, 56, 117},
      {"local 64", 4, 64, 117},
      {"local 65", 4, 65, 134},
      {"local 73", 4, 73, 134},
      {"local 74", 4, 74, 152},
      {"local 82", 4, 82, 152},
      {"local 83", 4, 83, 169},
      {"local 110", 4, 110, 198},
      {"local 111", 4, 111, 231},
      {"local 128", 4, 128, 231},
      {"local 129", 4, 129, 264},
      {"local 146", 4, 146, 264},
      {"local 147", 4, 147, 308},
      {"local 164", 4, 164, 308},
  });
}

// Every listed band end of the local-line table is the last km of its band:
// the km before it costs the same and the km after it more. This holds
// only if 1.1 x k - 1 lands in the band below, whatever the rounding of the
// floating-point product.
TEST_F(JRFareTables, LocalBandEndsCloseTheirBands) {
  for (std::int32_t k : fare_tables::kLocalBandEnds) {
    EXPECT_EQ(JRFare(4, k - 1), JRFare(4, k)) << "local " << k;
    EXPECT_LT(JRFare(4, k), JRFare(4, k + 1)) << "local " << k;
  }
}

TEST_F(JRFareTables, FaresNeverFallWithDistance) {
  for (std::int32_t kind : {1, 2, 3, 4, 201, 202}) {
    const int last = kind == 1 || kind == 201 ? 300 : (kind == 2 ? 600 : 3000);
    std::int32_t previous = 0;
    for (int km = 1; km <= last; ++km) {
      const std::int32_t fare = JRFare(kind, km);
      ASSERT_GE(fare, previous) << "kind " << kind << ", " << km << " km";
      previous = fare;
    }
  }
}

TEST_F(JRFareTables, HokkaidoAddition) {
  ExpectFares({
      {"3 km: key 15", 3, 3, 15 + 6, {.hokkaido = 3}},
      {"local 7 km: key 21", 4, 7, 21 + 11, {.hokkaido = 7}},
      {"trunk 7 km: key 20", 3, 7, 20 + 11, {.hokkaido = 7}},
      {"local 92 km: key 188", 4, 92, 188 + 60, {.hokkaido = 92}},
      {"trunk 110 km: key 198", 3, 110, 198 + 55, {.hokkaido = 110}},
      {"trunk 150 km: key 264", 3, 150, 264 + 88, {.hokkaido = 150}},
      {"trunk 170 km: key 308", 3, 170, 308 + 88, {.hokkaido = 170}},
      {"trunk 190 km: key 341", 3, 190, 341 + 99, {.hokkaido = 190}},
      {"trunk 210 km: key 374", 3, 210, 374 + 110, {.hokkaido = 210}},
      // The key is the fare of the ＪＲ北海道 kilometres alone.
      {"part of 300 km", 3, 300, 517 + 6, {.hokkaido = 3}},
  });
}

TEST_F(JRFareTables, HokkaidoKeyNotInTableAddsNothingAndSaysSo) {
  // A Tokyo electric-train fare as key (23) is not in the table.
  testing::internal::CaptureStderr();
  EXPECT_EQ(JRFare(2, 13, 13), 23);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "JRFare: Exception \"N\" occured. jrn = 1.300000e+01, a =     23\n");

  // ＪＲ北海道 kilometres beyond every table: key "no fare", nothing added.
  testing::internal::CaptureStderr();
  EXPECT_EQ(JRFare(3, 100, 1e12), 169);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("a =     -1"), std::string::npos);
}

TEST_F(JRFareTables, KyushuAndShikokuAdditions) {
  ExpectFares({
      {"kyushu 6 km", 3, 6, 19 + 5, {.kyushu = 6, .kyushuOp = 6}},
      {"kyushu 7 km", 3, 7, 20 + 7, {.kyushu = 7, .kyushuOp = 7}},
      {"kyushu 50 km of 50", 3, 50, 86 + 23, {.kyushu = 50, .kyushuOp = 50}},
      {"kyushu 281 km", 3, 281, 517 + 110, {.kyushu = 281, .kyushuOp = 281}},
      {"kyushu 2000 km", 3, 2000, 2024 + 110, {.kyushu = 2000, .kyushuOp = 2000}},
      {"kyushu over 2000 km", 3, 2001, 2057, {.kyushu = 2001, .kyushuOp = 2001}},
      {"shikoku 3 km", 3, 3, 15 + 4, {.shikoku = 3, .shikokuOp = 3}},
      {"shikoku 1000 km", 3, 1000, 1254 + 66, {.shikoku = 1000, .shikokuOp = 1000}},
      {"shikoku over 1000 km", 3, 1001, 1287, {.shikoku = 1001, .shikokuOp = 1001}},
      // The local-line table takes the operating kilometres of both.
      {"local: shikoku operating km", 4, 20, 33 + 10, {.shikoku = 99, .shikokuOp = 20}},
      {"local: kyushu operating km", 4, 20, 33 + 12, {.kyushu = 99, .kyushuOp = 20}},
      {"trunk: shikoku converted km", 3, 20, 33 + 10, {.shikoku = 20, .shikokuOp = 99}},
  });
}

TEST_F(JRFareTables, KyushuOwnFares) {
  ExpectFares({
      // Wholly on ＪＲ九州: 4 km priced on 3 operating km, 11 on 10.
      {"single 4/3", 1003, 4, 21, {.kyushu = 4, .kyushuOp = 3}},
      {"single 4/4: addition only", 1003, 4, 19 + 5, {.kyushu = 4, .kyushuOp = 4}},
      {"single 11/10", 1003, 11, 32, {.kyushu = 11, .kyushuOp = 10}},
      {"not single 4/3", 3, 4, 19 + 5, {.kyushu = 4, .kyushuOp = 3}},
      // Island local lines wholly on ＪＲ九州.
      {"island 11, any", 1103, 11, 32, {.kyushu = 11, .kyushuOp = 11}},
      {"island 16/15", 1103, 16, 36, {.kyushu = 16, .kyushuOp = 15}},
      {"island 17/15", 1103, 17, 36, {.kyushu = 17, .kyushuOp = 15}},
      {"island 16/16: below 16 fails", 1103, 16, 33 + 12, {.kyushu = 16, .kyushuOp = 16}},
      {"island 22, any", 1103, 22, 47, {.kyushu = 22, .kyushuOp = 20}},
      {"island 26/23", 1103, 26, 58, {.kyushu = 26, .kyushuOp = 23}},
      {"island 26/24", 1103, 26, 51 + 15, {.kyushu = 26, .kyushuOp = 24}},
      {"island 121, any", 1103, 121, 267, {.kyushu = 121, .kyushuOp = 110}},
      {"island 181/164", 1103, 181, 412, {.kyushu = 181, .kyushuOp = 164}},
      {"island, not single", 103, 26, 51 + 15, {.kyushu = 26, .kyushuOp = 23}},
      // The own fare replaces the fare with its additions; ＪＲ四国 comes
      // after it.
      {"own fare then shikoku", 1103, 26, 58 + 4, {.shikoku = 1, .kyushu = 26, .shikokuOp = 1,
       .kyushuOp = 23}},
  });
}

TEST_F(JRFareTables, DistancesBeyondTheTables) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  ExpectFares({
      {"yamanote over 300", 1, 301, kNoFare},
      {"osaka loop over 300", 201, 301, kNoFare},
      {"tokyo section over 600", 2, 601, kNoFare},
      // The longest priced distance: band point 214748380 km,
      // (214748380 - 600) x 0.705 + 871.5 -> 151398060 -> 166537866, far
      // inside 32 bits even with every addition.
      {"trunk at the limit", 3, kMaxFareKm, 166537866},
      {"trunk beyond the limit", 3, kMaxFareKm + 1, kNoFare},
      {"local beyond the limit via 1.1 x k", 4, kMaxFareKm, kNoFare},
      {"infinite", 3, inf, kNoFare},
      {"not a number", 3, nan, kNoFare},
      {"minus infinity", 3, -inf, 0},
      {"kind 0", 0, 5, kNoFare},
      {"kind 5", 5, 5, kNoFare},
      {"kind 1000", 1000, 5, kNoFare},
      {"kind 105", 105, 5, kNoFare},
      {"additions with nan km ignored", 3, 5, 19, {nan, nan, nan, nan, nan}},
      {"additions beyond every table", 3, 5, 19, {.shikoku = 1e15, .kyushu = 1e15, .shikokuOp = 1e15,
       .kyushuOp = 1e15}},
  });
}

TEST(FareKind, DecodesFlagsAndBase) {
  struct Case {
    std::int32_t kind;
    bool single, osaka, islandLocal;
    std::int32_t base;
  };
  for (const Case& c : std::vector<Case>{{1, false, false, false, 1},
                                         {3, false, false, false, 3},
                                         {103, false, false, true, 3},
                                         {201, false, true, false, 1},
                                         {202, false, true, false, 2},
                                         {1003, true, false, false, 3},
                                         {1103, true, false, true, 3},
                                         {1202, true, true, false, 2},
                                         {1000, false, true, false, 800},
                                         {-1, false, false, false, -1}}) {
    const FareKindParts p = DecodeFareKind(c.kind);
    EXPECT_EQ(p.single, c.single) << c.kind;
    EXPECT_EQ(p.osaka, c.osaka) << c.kind;
    EXPECT_EQ(p.islandLocal, c.islandLocal) << c.kind;
    EXPECT_EQ(p.base, c.base) << c.kind;
  }
}

TEST(FareKind, RoundUpKm) {
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  const std::int32_t min = std::numeric_limits<std::int32_t>::min();
  struct Case {
    KmTenths tenths;
    std::int32_t km;
  };
  for (const Case& c : std::vector<Case>{{120, 12}, {121, 13}, {129, 13}, {0, 0}, {1, 1},
                                         {-5, 0}, {-15, -1}, {max, 214748365},
                                         {min, -214748364}}) {
    EXPECT_EQ(RoundUpKm(c.tenths), c.km) << c.tenths;
  }
}

// The fee of the city tables is the fee of the tariff in force, not a
// figure of the tables: without it (a day after ＪＲ東日本 ended its fee)
// the Tokyo fares are 10 yen lower, the Osaka ones keep theirs.
TEST_F(JRFareTables, CityTablesHoldTheFeeOfTheTariffInForce) {
  TariffInForce eastWithoutFee = ActiveTariff();
  eastWithoutFee.cityTableFee[kCompanyEast] = 0;
  SetActiveTariff(eastWithoutFee);
  ExpectFares({
      {"yamanote 3 km", 1, 3, 14},
      {"yamanote 11 km", 1, 11, 20},
      {"tokyo section 13 km", 2, 13, 22},
      {"osaka section 6 km", 202, 6, 18},
      {"osaka section 13 km", 202, 13, 24},
      {"trunk 11 km", 3, 11, 24},
  });
  EXPECT_EQ(HeldBarrierFreeFee(1), 0);
  EXPECT_EQ(HeldBarrierFreeFee(202), 1);
  EXPECT_EQ(HeldBarrierFreeFee(3), 0);
}

TEST(FareHelpers, BandKmKmCeilingAndFareRound) {
  struct Band {
    int w;
    double km, priced;
  };
  for (const Band& b : std::vector<Band>{{5, 11, 13},    {5, 15, 13},    {5, 16, 18},
                                         {5, 20, 18},    {10, 51, 55},   {10, 60, 55},
                                         {20, 101, 110}, {20, 120, 110}, {40, 601, 620},
                                         {40, 640, 620}, {40, 641, 660}, {7, 12.5, 12.5}}) {
    EXPECT_DOUBLE_EQ(BandKm(b.w, b.km), b.priced) << b.w << " " << b.km;
  }

  struct Ceil {
    double x;
    std::int32_t k;
  };
  for (const Ceil& c : std::vector<Ceil>{{12.0, 12},
                                         {12.04, 12},
                                         {12.1, 13},
                                         {0.01, 1},
                                         {0.0, 0},
                                         {-3.0, 0},
                                         {std::nan(""), 0},
                                         {1e300, std::numeric_limits<std::int32_t>::max()}}) {
    EXPECT_EQ(KmCeiling(c.x), c.k) << c.x;
  }

  // Yamanote 11 km before the barrier-free addition: 17.225 -> 18 -> 19.8
  // rounded up to 20. Trunk 11 km: 21.06 -> 22 -> 24.2 rounded to 24.
  EXPECT_EQ(FareRound(1, true, 17.225), 20);
  EXPECT_EQ(FareRound(1, false, 21.06), 24);
  // To 100 yen, halves up: 178.2 -> 180 -> 198.
  EXPECT_EQ(FareRound(10, false, 178.2), 198);
  EXPECT_EQ(FareRound(10, false, 175.0), 198);
  EXPECT_EQ(FareRound(10, false, 174.9999), 198);  // a hair below the half
  EXPECT_EQ(FareRound(10, false, 174.98), 187);
  // An amount within 0.001 of a whole number counts as that number.
  EXPECT_EQ(FareRound(1, false, 20.0005), 22);
  EXPECT_EQ(FareRound(1, false, 20.002), 23);
}

}  // namespace
}  // namespace tavo

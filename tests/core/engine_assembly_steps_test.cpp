// The fare assembly steps, each on small routes over the data set of the
// data tests (data_fixture.h):
//   line 1 甲線 trunk: 青葉 A10 (0.0), 中町 5.0, 小町 10.0, 泉 B11 (12.0),
//          海辺 C12 (30.0), 駅前 D13 (55.0)
//   line 2 乙線 local: 泉 B11 (0.0), 野原 10.0, 河原 E20 (20.0), 北野 F21 (40.0)
//   line 3 丙線 trunk: 駅前 D13 (0.0), 高田 J40 (8.0), 丸山 11.0, 千花 K41 (14.0)
// The rule tables are installed as resolved codes.
//
// Fare figures: the fares of JRFare are the published ones of the tariff
// (幹線 201–220 km 3,740 yen, 221–240 km 4,070 yen, 101–120 km 1,980 yen;
// 地方交通線 3–6 km 190 yen, 7–10 km 210 yen, 11–15 km 240 yen); the IC
// fares are JR East's published 147 yen (trunk, 150 yen on paper) and 146
// yen (electric-train section, 150 yen on paper with the 10-yen barrier-free
// addition).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/fare_files.h"
#include "data/railway_data.h"
#include "data_fixture.h"
#include "engine/assembly.h"
#include "engine/rules_assembly.h"
#include "engine/rules_suburban.h"
#include "fare/jr_fare.h"
#include "test_support.h"

namespace tavo {
namespace {

RouteRecord Route(std::vector<RouteRow> rows, KmTenths ssn, KmTenths dsn) {
  RouteRecord r;
  r.nov = static_cast<std::int16_t>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) r.v[i + 1] = rows[i];
  r.ssl = rows.front().line;
  r.dsl = rows.back().line;
  r.ssn = r.ssek = static_cast<std::int16_t>(ssn);
  r.dsn = r.dsek = static_cast<std::int16_t>(dsn);
  return r;
}

LineSpan Span(LineCode line, KmTenths lo, KmTenths hi) { return LineSpan{line, false, lo, hi}; }
LineSpan Whole(LineCode line) { return LineSpan{line, true, 0, 0}; }

class AssemblyTest : public ::testing::Test {
 protected:
  void SetUp() override { Load(test::FixtureLineExtrasCsv()); }
  void Load(const std::string& lineExtras) {
    test::WriteFixtureDataSet(dir_);
    test::WriteText(dir_.file("TAVO_LX.CSV"), lineExtras);
    ASSERT_TRUE(LoadDataSet(dir_.dir()).ok);
    DataDirectory() = dir_.dir();
    ResetFareFiles();
  }
  void TearDown() override {
    ResetAssemblyRules();
    ResetSuburbanRules();
    ResetFareFiles();
    ResetRailwayData();
  }
  test::TempDir dir_;
};

// ---- third-sector fares ---------------------------------------------------------

struct ThirdSectorCase {
  const char* what;
  RouteRecord route;
  std::int32_t fare;
  std::int32_t extra;
  std::int32_t sections;
};

TEST_F(AssemblyTest, ThirdSectorFaresBySection) {
  AssemblyRules rules;
  rules.thirdSector = {
      {4, 0, 0, 52, 0, 0, false},     // any section of line 4
      {5, 20, 21, 317, 63, +1, false},
      {5, 20, 22, 105, 0, +1, false},
      {6, 40, 42, 150, 0, 0, false},  // line 6 alone
      {8, 30, 31, 27, 0, -1, true},
  };
  rules.thirdSectorThrough = {{6, 7, 40, 41, 150}, {6, 7, 42, 41, 120}};
  rules.thirdSectorReductions = {{Span(1, 100, 300), 2, 3}};
  SetAssemblyRules(rules);
  const std::vector<ThirdSectorCase> cases = {
      {"any section", Route({{1, 10}, {4, 12}, {1, 0}}, 120, 550), 52, 0, 0},
      {"section with extra", Route({{1, 20}, {5, 21}, {2, 0}}, 0, 0), 317, 63, 1},
      {"section either way", Route({{1, 22}, {5, 20}, {2, 0}}, 0, 0), 105, 0, 1},
      {"section not listed", Route({{1, 21}, {5, 22}, {2, 0}}, 0, 0), 0, 0, 0},
      {"through pair once", Route({{1, 40}, {6, 43}, {7, 41}, {2, 0}}, 0, 0), 150, 0, 0},
      {"through pair other order, no second fare",
       Route({{1, 41}, {7, 43}, {6, 42}, {2, 0}}, 0, 0), 120, 0, 0},
      {"through pair with other outer stations", Route({{1, 44}, {6, 43}, {7, 41}, {2, 0}}, 0, 0), 0, 0, 0},
      {"line alone", Route({{1, 40}, {6, 42}, {2, 0}}, 0, 0), 150, 0, 0},
      {"reduced", Route({{1, 30}, {8, 31}, {2, 0}}, 200, 0), 24, 0, 0},
      {"not reduced: end station outside the stretch", Route({{1, 30}, {8, 31}, {2, 0}}, 50, 0), 27, 0, -1},
      {"reduced, reverse direction", Route({{2, 31}, {8, 30}, {1, 0}}, 0, 300), 24, 0, 0},
  };
  for (const ThirdSectorCase& c : cases) {
    SCOPED_TRACE(c.what);
    datamixhoi d;
    ThirdSectorFares(c.route, d);
    EXPECT_EQ(d.otherCompanyFare, c.fare);
    EXPECT_EQ(d.otherCompanyExtra, c.extra);
    EXPECT_EQ(d.companySectionCount, c.sections);
  }
}

// ---- fixed additions ---------------------------------------------------------------

TEST_F(AssemblyTest, FixedAdditionsForTheStretchTravelled) {
  AssemblyRules rules;
  // Like 関西空港線: the widest stretch first.
  rules.additions = {{1, Span(1, 0, 550), 22}, {1, Span(1, 120, 550), 17}, {1, Span(1, 0, 120), 16},
                     {4, Span(2, 200, 400), 11}};
  SetAssemblyRules(rules);
  struct Case {
    const char* what;
    RouteRecord route;
    std::int16_t slot1;
    std::int16_t slot4;
  };
  const std::vector<Case> cases = {
      {"whole stretch", Route({{1, 0}}, 0, 550), 22, 0},
      {"inner end to far end", Route({{1, 0}}, 550, 120), 17, 0},
      {"near end to inner end", Route({{1, 0}}, 0, 120), 16, 0},
      {"inside one stretch only", Route({{1, 0}}, 50, 100), 0, 0},
      {"first row", Route({{1, 11}, {2, 0}}, 550, 200), 17, 0},
      {"last row", Route({{1, 11}, {2, 0}}, 50, 400), 0, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    datamixhoi d;
    d.jrFare = 100;
    FixedAdditions(c.route, d);
    EXPECT_EQ(d.additions[1], c.slot1);
    EXPECT_EQ(d.additions[4], c.slot4);
    EXPECT_EQ(d.jrFare, 100 + c.slot1 + c.slot4);
  }
}

// ---- area addition and IC areas ------------------------------------------------------

TEST_F(AssemblyTest, BarrierFreeFeeOnlyForRoutesWhollyInOneArea) {
  AssemblyRules rules;
  rules.barrierFree = {{3, 1, {Span(1, 0, 120)}, {}}, {4, 2, {Span(3, 0, 140)}, {}}};
  SetAssemblyRules(rules);

  auto priced = [](const RouteRecord& r, std::int32_t kind) {
    datamixhoi d;
    d.jrFare = 15;
    d.fareKind = kind;
    AreaSurcharge(r, d);
    return std::pair{d.jrFare, d.barrierFreeFee};
  };
  RouteRecord in = Route({{1, 0}}, 50, 100);
  in.nols = 1;
  in.ls[1] = {1, 10, 11};
  EXPECT_EQ(priced(in, 3), (std::pair<std::int32_t, std::int32_t>{16, 1}));
  // The electric-train tables hold the fee already.
  EXPECT_EQ(priced(in, 2), (std::pair<std::int32_t, std::int32_t>{15, 0}));
  // 泉 (12.0) lies in the area, the arrival at 30.0 does not.
  RouteRecord out = Route({{1, 0}}, 50, 300);
  out.nols = 2;
  out.ls[1] = {1, 10, 11};
  out.ls[2] = {1, 11, 0};
  EXPECT_EQ(priced(out, 3), (std::pair<std::int32_t, std::int32_t>{15, 0}));
  // Out of the area onto a line outside every area: no fee.
  RouteRecord mixed = Route({{1, 11}, {2, 0}}, 50, 100);
  mixed.nols = 2;
  mixed.ls[1] = {1, 0, 11};
  mixed.ls[2] = {2, 11, 0};
  EXPECT_EQ(priced(mixed, 3), (std::pair<std::int32_t, std::int32_t>{15, 0}));
  // Wholly in the second company's area: its own amount.
  RouteRecord second = Route({{3, 0}}, 10, 110);
  second.nols = 1;
  second.ls[1] = {3, 0, 0};
  EXPECT_EQ(priced(second, 4), (std::pair<std::int32_t, std::int32_t>{17, 2}));
}

// A fee stretch is charged on its days only; the electric-train tables
// hold their company's fee of the day priced.
TEST_F(AssemblyTest, BarrierFreeFeeOnTheDaysOfItsStretches) {
  AssemblyRules rules;
  const DayNumber saved = PricingDay();
  rules.barrierFree = {{2, 1, {Span(1, 0, 120)}, {DayPeriod{20250601, 20260313}}}};
  SetAssemblyRules(rules);
  RouteRecord in = Route({{1, 0}}, 50, 100);
  in.nols = 1;
  in.ls[1] = {1, 10, 11};
  struct Case {
    DayNumber day;
    std::int32_t fee;
  };
  for (const Case& c : {Case{20250531, 0}, Case{20250601, 1}, Case{20260313, 1}, Case{20260314, 0}}) {
    ASSERT_TRUE(SetPricingDay(c.day));
    datamixhoi d;
    d.jrFare = 15;
    d.fareKind = 4;
    AreaSurcharge(in, d);
    EXPECT_EQ(d.barrierFreeFee, c.fee) << c.day;
    EXPECT_EQ(HeldBarrierFreeFee(2), c.fee) << c.day;  // Tokyo electric-train table
    EXPECT_EQ(HeldBarrierFreeFee(202), 0) << c.day;     // no ＪＲ西日本 area here
  }
  // No tariff before the built-in tables' first day: nothing changes.
  EXPECT_FALSE(SetPricingDay(20250331));
  EXPECT_EQ(PricingDay(), 20260314);
  SetPricingDay(saved);
}

TEST_F(AssemblyTest, IcAreasAndFares) {
  AssemblyRules rules;
  rules.icAreas = {{1, "首都圏", false}, {5, "仙台", false}, {6, "盛岡", true}};
  rules.icStations = {{13, 5}};
  rules.icStretches = {{Span(1, 0, 120), 1}, {Whole(3), 6}};
  // The ＪＲ東日本 fee area, whose 10 yen the electric-train table holds.
  rules.barrierFree = {{2, 1, {Span(1, 0, 120)}, {}}};
  SetAssemblyRules(rules);
  EXPECT_EQ(IcArea(1, 550, 13), 5);  // the station decides
  EXPECT_EQ(IcArea(3, 0, 13), 5);
  EXPECT_EQ(IcArea(1, 50, 0), 1);
  EXPECT_EQ(IcArea(2, 0, 11), 1);  // 泉 through line 1
  EXPECT_EQ(IcArea(2, 100, 0), 0);

  struct Case {
    const char* what;
    RouteRecord route;
    bool within;
    int section;
    std::int32_t kind;
    std::int32_t icFare;  // yen
  };
  RouteRecord local = Route({{1, 0}}, 50, 100);
  local.nols = 1;
  local.ls[1] = {1, 10, 11};
  RouteRecord standalone = Route({{3, 0}}, 80, 110);
  standalone.nols = 1;
  standalone.ls[1] = {3, 40, 41};
  const std::vector<Case> cases = {
      {"trunk in the Tokyo section", local, true, 1, 3, 147},
      {"electric-train section", local, true, 1, 2, 146},
      {"section without IC fares", local, true, 2, 3, 0},
      {"not inside one section", local, false, 1, 3, 0},
      {"standalone IC area", standalone, false, 0, 3, 147},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    datamixhoi d;
    d.jrFare = 15;
    d.fareKind = c.kind;
    EXPECT_TRUE(IcFare(c.route, d, c.within, c.section).ok);
    EXPECT_EQ(d.icFare, c.icFare);
  }
  // A paper fare the conversion does not know is a refusal, not an exit.
  datamixhoi bad;
  bad.jrFare = 16;  // 160 yen: no trunk fare up to 200 yen is 160
  bad.fareKind = 3;
  EXPECT_FALSE(IcFare(local, bad, true, 1).ok);
  EXPECT_EQ(bad.icFare, 0);
  // A special fare with an IC fare of its own takes it; one without, whose
  // amount the conversion does not know, has no IC fare line.
  datamixhoi special;
  special.jrFare = 50;
  special.fareKind = 3;
  special.ruleFlags[3] = 1;
  special.specialFareIc = 492;
  EXPECT_TRUE(IcFare(local, special, true, 1).ok);
  EXPECT_EQ(special.icFare, 492);
  special.specialFareIc = 0;
  EXPECT_TRUE(IcFare(local, special, true, 1).ok);
  EXPECT_EQ(special.icFare, 0);
}

// ---- Rule 114 by estimate, round trip and student flags -------------------------------

TEST_F(AssemblyTest, MainFareAndRule114Estimate) {
  struct Case {
    const char* what;
    KmTenths ttlkk;
    std::int32_t total;
    ZoneContext zones;
    std::int32_t jrFare;
    bool flag;
  };
  ZoneContext none;
  ZoneContext member;  // departure in zone 5 but measured from the station
  member.depMember = 5;
  member.yamanoteZone = 3;
  member.tokyoWardsZone = 4;
  ZoneContext applied = member;
  applied.depZone = 5;
  ZoneContext yamanote = member;
  yamanote.depMember = 3;
  const std::vector<Case> cases = {
      {"no zone: ordinary fare", 2201, 221, none, 407, false},
      {"over 220 km: the 200 km fare is cheaper", 2201, 221, member, 374, true},
      {"exactly 220 km: not compared", 2200, 220, member, 374, false},
      {"zone applied: no estimate", 2201, 221, applied, 407, false},
      {"Yamanote zone, over 120 km: 100 km fare", 1201, 121, yamanote, 198, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RouteRecord r = Route({{1, 0}}, 0, 550);
    r.kk[0] = c.ttlkk;
    r.ek[0] = c.ttlkk;
    datamixhoi d;
    d.fareKind = 3;
    MainFare(r, d, c.total, 0, c.zones);
    EXPECT_EQ(d.jrFare, c.jrFare);
    EXPECT_EQ(d.ruleFlags[1], c.flag ? 1 : 0);
  }
  // Decided by the case table: nothing is added.
  datamixhoi d;
  d.fareKind = 3;
  d.ruleFlags[0] = 1;
  MainFare(Route({{1, 0}}, 0, 550), d, 221, 0, none);
  EXPECT_EQ(d.jrFare, 0);
}

TEST_F(AssemblyTest, RoundTripAndStudentFlags) {
  struct Case {
    const char* what;
    KmTenths ek0;
    KmTenths ek8;
    std::uint8_t roundTrip, discount, student;
  };
  const std::vector<Case> cases = {
      {"100.0 km", 1000, 0, 1, 0, 0},
      {"100.1 km", 1001, 0, 1, 0, 1},
      {"600.0 km", 6000, 0, 1, 0, 1},
      {"600.1 km", 6001, 0, 1, 1, 1},
      {"BRT kilometres count", 5990, 11, 1, 1, 1},
  };
  ZoneContext z;
  z.yamanoteZone = 3;
  z.tokyoWardsZone = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RouteRecord r = Route({{1, 0}}, 0, 550);
    r.ek[0] = c.ek0;
    r.ek[8] = c.ek8;
    datamixhoi d;
    RoundTripFlags(r, d, z);
    EXPECT_EQ(d.ruleFlags[4], c.roundTrip);
    EXPECT_EQ(d.ruleFlags[5], c.discount);
    EXPECT_EQ(d.ruleFlags[6], c.student);
  }
  // A route that passes its arrival station before its end.
  RouteRecord r = Route({{1, 11}, {2, 0}}, 0, 0);
  r.ssk = "青葉";
  r.dsk = "泉";
  r.dscs = 11;
  r.nols = 2;
  r.ls[1] = {1, 10, 11};
  r.ls[2] = {2, 11, 0};
  r.ek[0] = 7000;
  datamixhoi d;
  RoundTripFlags(r, d, z);
  EXPECT_EQ(d.ruleFlags[4], 0);
  EXPECT_EQ(d.ruleFlags[5], 0);
  // ... unless the zones make the round trip possible.
  ZoneContext wards = z;
  wards.depZone = 4;
  wards.arrMember = 3;
  RoundTripFlags(r, d, wards);
  EXPECT_EQ(d.ruleFlags[4], 1);
}

// ---- BRT -----------------------------------------------------------------------------

TEST_F(AssemblyTest, BrtFaresOneOrTwo) {
  // Line 3 as a BRT line.
  std::string lx = test::FixtureLineExtrasCsv();
  lx.replace(lx.find("L,3,0,1"), 7, "L,3,8,5");
  Load(lx);
  datamixhoi single;
  RouteRecord r = Route({{1, 13}, {3, 0}}, 120, 110);
  r.ek[8] = 140;
  BrtFares(r, single);
  EXPECT_EQ(single.brtFareCount, 1);
  EXPECT_EQ(single.brtFares[1], 24);  // 14.0 km on the local-line table

  // Both ends on BRT lines with the railway between: two fares, split where
  // the first row leaves its line (高田 8.0 km from 駅前, the rest 6.0 km).
  RouteRecord split = Route({{3, 13}, {1, 13}, {3, 0}}, 80, 140);
  split.ek[8] = 140;
  datamixhoi two;
  BrtFares(split, two);
  EXPECT_EQ(two.brtFareCount, 2);
  EXPECT_EQ(two.brtFares[1], 21);
  EXPECT_EQ(two.brtFares[2], 19);
  // With the second row on a BRT line too: one fare.
  RouteRecord allBrt = Route({{3, 13}, {3, 13}, {3, 0}}, 80, 140);
  allBrt.ek[8] = 140;
  datamixhoi one;
  BrtFares(allBrt, one);
  EXPECT_EQ(one.brtFareCount, 1);

  // Through discount: BRT at one end, the railway end row and middle rows in
  // the listed sections.
  AssemblyRules rules;
  rules.brtEndSections = {Span(1, 300, 550)};
  rules.brtMiddleSections = {};
  SetAssemblyRules(rules);
  RouteRecord through = Route({{1, 13}, {3, 0}}, 300, 110);
  through.ek[0] = 250;
  through.ek[8] = 110;
  datamixhoi d;
  BrtFares(through, d);
  EXPECT_TRUE(BrtDiscountEligible(through, d));
  RouteRecord far = through;
  far.ssn = far.ssek = 50;  // 中町 lies outside the listed section
  EXPECT_FALSE(BrtDiscountEligible(far, d));
}

// ---- special fares and the Rule 114 case table ------------------------------------------

TEST_F(AssemblyTest, SpecialFaresAndCaseTable) {
  // 中町..泉 on line 1 to 野原..北野 on line 2.
  test::WriteWords(dir_.file("TAVO_SF.DAT"), {1, 0, 120, 2, 100, 400, 2, 20,
                                              1, 0, 120, 2, 100, 400, 1, 18});
  RouteRecord r = Route({{1, 11}, {2, 0}}, 50, 100);
  r.sdt[0][1] = {1, 50};
  r.sdt[1][1] = {2, 100};
  datamixhoi d;
  d.jrFare = 33;
  ASSERT_TRUE(SpecialFares(r, d).ok);
  EXPECT_EQ(d.jrFare, 20);
  EXPECT_EQ(d.ruleFlags[3], 1);

  // A record for routes of one row only is a fare of another route.
  test::WriteWords(dir_.file("TAVO_SF.DAT"), {1, 0, 120, 2, 100, 400, 1, 18});
  ResetFareFiles();
  datamixhoi e;
  e.jrFare = 33;
  ASSERT_TRUE(SpecialFares(r, e).ok);
  EXPECT_EQ(e.jrFare, 33);
  EXPECT_EQ(e.ruleFlags[3], 0);
  EXPECT_EQ(e.specialFareElsewhere, 18);

  // The case table: this exact route (rows 2, leaving line 1 at 泉).
  test::WriteWords(dir_.file("TAVO_JT.DAT"), {1, 0, 120, 2, 100, 400, 2, 25, 12,
                                              1, 0, 120, 2, 100, 400, 2, 27, 11});
  datamixhoi j;
  ASSERT_TRUE(RuleCaseTable(r, j).ok);
  EXPECT_EQ(j.ruleFlags[0], 1);
  EXPECT_EQ(j.jtFare, 27);

  // Missing files are errors of the calculation, not of the program.
  std::filesystem::remove(dir_.file("TAVO_SF.DAT"));
  std::filesystem::remove(dir_.file("TAVO_JT.DAT"));
  ResetFareFiles();
  datamixhoi m;
  EXPECT_FALSE(SpecialFares(r, m).ok);
  EXPECT_FALSE(RuleCaseTable(r, m).ok);
}

}  // namespace
}  // namespace tavo

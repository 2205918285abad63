// Stored journeys: the memory slots as the windows use them, and 通算 and
// 合算 of several slots on the compiled data set. Fares are checked
// against the journey priced in one piece, or worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/calc_fare.h"
#include "engine/city_zones.h"
#include "engine/fare_lines.h"
#include "engine/rules_assembly.h"
#include "engine_route_by_name.h"
#include "entry/complete_route.h"
#include "memory/memory_calc.h"
#include "memory/memory_slots.h"
#include "memory/result_actions.h"

namespace tavo {
namespace {

using test::EnterRoute;
using test::RouteByName;

bool Has(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool AnyStartsWith(const std::vector<std::string>& lines, std::string_view start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
}

// ---- slots, store order and check marks (no data set needed) -------------------------

class MemorySlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMemorySlots();
    ResetMemoryStoreOrder();
    ResetRouteRecord(CurrentRoute());
    ResetResult(CurrentResult());
    ClearRouteBuffers();
  }
  void TearDown() override { SetUp(); }

  // A current result as a calculation leaves it, stored into the slot.
  static void StoreJourney(int slot, const std::string& from, const std::string& to, std::int32_t fare) {
    CurrentRoute().ssk = from;
    CurrentRoute().dsk = to;
    CurrentResult().validityDays = 1;
    CurrentResult().fareTable[1][1] = fare;
    CurrentResult().fareKind = 3;
    StoreIntoSlot(slot);
  }
};

TEST_F(MemorySlotTest, ItemTextsAndTheStoreOrder) {
  EXPECT_EQ(MemoryItemText(3), "メモリ3：未使用");
  EXPECT_EQ(SlotToPreselect(), 1);

  StoreJourney(1, "東京", "大阪", 8910);
  EXPECT_EQ(MemoryItemText(1), "メモリ1：東京→大阪");
  // The slot stored longest ago comes next, one never stored first.
  EXPECT_EQ(SlotToPreselect(), 2);
  for (int k = 2; k <= kMemorySlots; ++k) StoreJourney(k, "A", "B", 150);
  EXPECT_EQ(SlotToPreselect(), 1);
  StoreJourney(1, "東京", "名古屋", 6380);
  EXPECT_EQ(SlotToPreselect(), 2);

  EXPECT_EQ(OverwriteQuestion(2), "メモリ2を上書きします。よろしいですか？");
  EXPECT_EQ(StoreIntoSlot(4), "メモリ4に計算結果を保存しました。");
  EXPECT_EQ(StoreIntoSlot(0), "");
  EXPECT_EQ(StoreIntoSlot(9), "");
  EXPECT_EQ(MemoryItemText(9), "");

  EraseSlot(1);
  EXPECT_EQ(MemoryItemText(1), "メモリ1：未使用");
  EXPECT_FALSE(SlotHoldsResult(1));
}

TEST_F(MemorySlotTest, StoringAndRestoringLeaveTheOtherRecords) {
  StoreJourney(2, "東京", "大阪", 8910);
  Engine().buffers[1].ssk = "東京(区)";
  StoreIntoSlot(2);

  CurrentRoute().ssk = "仙台";
  CurrentResult().fareTable[1][1] = 1;
  EXPECT_TRUE(RestoreSlot(2));
  EXPECT_EQ(CurrentRoute().ssk, "東京");
  EXPECT_EQ(CurrentResult().fareTable[1][1], 8910);
  EXPECT_EQ(Engine().buffers[1].ssk, "東京(区)");

  const RouteRecord before = CurrentRoute();
  EXPECT_FALSE(RestoreSlot(5));  // never stored
  EXPECT_EQ(CurrentRoute(), before);
}

TEST_F(MemorySlotTest, ListRowsShowOnlySlotsInUse) {
  StoreJourney(3, "東京", "大阪", 8910);
  const MemoryListRow row = MemoryListRowOf(3);
  EXPECT_EQ(row.from, "東京");
  EXPECT_EQ(row.to, "大阪");
  EXPECT_EQ(row.fare, "8910円");
  EXPECT_EQ(row.validity, "1日");
  EXPECT_EQ(row.kind, "3");
  const MemoryListRow empty = MemoryListRowOf(4);
  EXPECT_TRUE(empty.from.empty() && empty.fare.empty() && empty.validity.empty());
}

TEST_F(MemorySlotTest, ChecksFollowTheSlotsInUse) {
  StoreJourney(2, "A", "B", 150);
  StoreJourney(5, "C", "D", 190);
  MemoryChecks checks;

  // A check on an empty slot is taken off at once.
  checks.Set(3, true);
  EXPECT_EQ(checks.Refresh(), 0);
  EXPECT_FALSE(checks.IsChecked(3));
  EXPECT_FALSE(checks.Allowed().erase);

  checks.Toggle(2);
  EXPECT_EQ(checks.Refresh(), 1);
  MemoryChecks::Actions a = checks.Allowed();
  EXPECT_TRUE(a.load && a.erase && !a.chain && !a.combine);

  // Ctrl+A: the lowest slot in use is checked, so every slot in use is
  // unchecked.
  checks.InvertByFirstInUse();
  EXPECT_FALSE(checks.IsChecked(2));
  EXPECT_FALSE(checks.IsChecked(5));
  checks.InvertByFirstInUse();
  EXPECT_EQ(checks.CheckedInUse(), (std::vector<int>{2, 5}));
  a = checks.Allowed();
  EXPECT_TRUE(!a.load && a.erase && a.chain && a.combine);

  checks.UncheckAll();
  EXPECT_TRUE(checks.CheckedInUse().empty());
  checks.CheckAllInUse();
  EXPECT_EQ(checks.CheckedInUse(), (std::vector<int>{2, 5}));
  EraseSlot(5);
  EXPECT_EQ(checks.Refresh(), 1);
  checks.Toggle(0);
  checks.Set(9, true);
  EXPECT_EQ(checks.CheckedInUse(), (std::vector<int>{2}));
}

TEST_F(MemorySlotTest, LeavingTheResultWindow) {
  // Back: the route as last calculated (route buffer 1) is the route again.
  CurrentRoute().ssk = "[区]東京都区内";
  Engine().buffers[1].ssk = "東京";
  Completion().recalculateRequested = false;
  ApplyResultAction(ResultAction::kBack);
  EXPECT_EQ(CurrentRoute().ssk, "東京");
  EXPECT_FALSE(Completion().recalculateRequested);

  // A memory slot loaded by a double click is calculated at once.
  ApplyResultAction(ResultAction::kMemoryLoaded, true);
  EXPECT_TRUE(Completion().recalculateRequested);
  Completion().recalculateRequested = false;

  // Clear: nothing of the journey is left.
  CurrentRoute().v[1] = {5, 0};
  CurrentRoute().nov = 1;
  CurrentResult().validityDays = 2;
  CityZoneState().ssTaneki = true;
  ApplyResultAction(ResultAction::kClear);
  EXPECT_EQ(CurrentRoute().nov, 0);
  EXPECT_EQ(CurrentRoute().v[1], RouteRow{});
  EXPECT_EQ(CurrentRoute().cursorCell, 1);
  EXPECT_EQ(CurrentResult().validityDays, -1);
  EXPECT_FALSE(CityZoneState().ssTaneki);
  EXPECT_EQ(Engine().buffers[1], RouteRecord{});

  // Exit changes nothing.
  CurrentRoute().ssk = "大阪";
  ApplyResultAction(ResultAction::kExit);
  EXPECT_EQ(CurrentRoute().ssk, "大阪");
  EXPECT_FALSE(Completion().recalculateRequested);
}

// ---- the kind of a chain ------------------------------------------------------------

TEST(ChainKindTest, KindsOfTwoJourneys) {
  struct Case {
    std::int32_t a, b, kind;
  };
  const std::vector<Case> cases = {
      {3, 4, 3},     {4, 3, 3},     {2, 201, 2},  {1, 4, 3},   {1, 201, 1},   {1, 202, 2},
      {2, 202, 2},   {4, 4, 4},     {4, 103, 3},  {103, 103, 103}, {103, 202, 3}, {201, 202, 202},
      {201, 201, 201}, {-1, 4, 4},  {4, -1, 4},   {-1, -1, -1}, {3, 1, 3},     {4, 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ChainKindStep(c.a, c.b), c.kind) << c.a << " + " << c.b;
}

RouteRecord KmRoute(KmTenths ek, KmTenths kk, int company = kCompanyEast) {
  RouteRecord r;
  r.ek[0] = ek;
  r.kk[0] = kk;
  r.ek[static_cast<std::size_t>(company)] = ek;
  r.kk[static_cast<std::size_t>(company)] = kk;
  return r;
}

datamixhoi KindResult(std::int32_t kind) {
  datamixhoi d;
  d.fareKind = kind;
  d.validityDays = 1;
  return d;
}

TEST(ChainKindTest, ShortChainsOverLocalLinesTakeTheLocalTable) {
  // 6.0 km of trunk line and 3.0 km of local line (3.3 km converted): up to
  // 10 km the local-line table on the operating kilometres.
  Chain c;
  ASSERT_TRUE(ChainAdd(c, KmRoute(60, 60), KindResult(3)));
  ASSERT_TRUE(ChainAdd(c, KmRoute(30, 33), KindResult(4)));
  EXPECT_EQ(c.ek[0], 90);
  EXPECT_EQ(c.kk[0], 93);
  EXPECT_EQ(c.kind, 4);

  // Over 10 km the trunk table.
  Chain d;
  ASSERT_TRUE(ChainAdd(d, KmRoute(80, 80), KindResult(3)));
  ASSERT_TRUE(ChainAdd(d, KmRoute(30, 33), KindResult(4)));
  EXPECT_EQ(d.kind, 3);
}

TEST(ChainKindTest, SingleCompanyKindsSurviveOnlyOnOneCompany) {
  // Two journeys each wholly on ＪＲ九州 stay wholly on it.
  Chain c;
  ASSERT_TRUE(ChainAdd(c, KmRoute(300, 300, kCompanyKyushu), KindResult(1003)));
  EXPECT_EQ(c.kind, 1003);
  ASSERT_TRUE(ChainAdd(c, KmRoute(200, 200, kCompanyKyushu), KindResult(1003)));
  EXPECT_EQ(c.kind, 1003);
  // One on ＪＲ四国 after them: two companies.
  ASSERT_TRUE(ChainAdd(c, KmRoute(200, 200, kCompanyShikoku), KindResult(1003)));
  EXPECT_EQ(c.kind, 3);

  // A journey that is not single-company ends it too.
  Chain d;
  ASSERT_TRUE(ChainAdd(d, KmRoute(300, 300, kCompanyKyushu), KindResult(1003)));
  ASSERT_TRUE(ChainAdd(d, KmRoute(300, 300, kCompanyWest), KindResult(3)));
  EXPECT_EQ(d.kind, 3);
}

TEST(ChainKindTest, BrtFaresBeyondWhatAResultHoldsAreRefused) {
  Chain c;
  datamixhoi brt = KindResult(-1);
  brt.brtFareCount = 100;
  ASSERT_TRUE(ChainAdd(c, RouteRecord{}, brt));
  const Chain before = c;
  EXPECT_FALSE(ChainAdd(c, RouteRecord{}, brt));
  EXPECT_EQ(c.result.brtFareCount, 100);
  EXPECT_EQ(c.journeys, before.journeys);
  brt.brtFareCount = -1;
  EXPECT_FALSE(ChainAdd(c, RouteRecord{}, brt));
}

// ---- 通算 and 合算 on the compiled data set ------------------------------------------------

class MemoryRealDataTest : public test::RealDataTest {
 protected:
  void SetUp() override {
    RealDataTest::SetUp();
    ResetMemorySlots();
    ResetMemoryStoreOrder();
  }
  void TearDown() override {
    ResetMemorySlots();
    ResetMemoryStoreOrder();
  }

  // Prices the route; false (with a test failure) when it is refused.
  static bool Price(const RouteByName& route) {
    if (!EnterRoute(route)) return false;
    const CalcOutcome o = CalculateCompleteRoute();
    EXPECT_TRUE(o.ok) << o.message;
    return o.ok;
  }
  // Prices the route and stores it as the result window does.
  static bool Store(int slot, const RouteByName& route) {
    if (!Price(route)) return false;
    return !StoreIntoSlot(slot).empty();
  }
  static const datamixhoi& SlotResult(int slot) { return MemorySlots()[static_cast<std::size_t>(slot)].result; }
  static const RouteRecord& SlotRoute(int slot) { return MemorySlots()[static_cast<std::size_t>(slot)].route; }
};

const RouteByName kTokyoAtami = {"東京", {{"東海道線", ""}}, "熱海"};
const RouteByName kAtamiShizuoka = {"熱海", {{"東海道線", ""}}, "静岡"};
const RouteByName kOkayamaKojima = {"岡山", {{"宇野線", "茶屋町"}, {"本四備讃線", ""}}, "児島"};
const RouteByName kKojimaTakamatsu = {"児島", {{"本四備讃線", "宇多津"}, {"予讃線", ""}}, "高松"};
const RouteByName kOkayamaTakamatsu = {
    "岡山", {{"宇野線", "茶屋町"}, {"本四備讃線", "宇多津"}, {"予讃線", ""}}, "高松"};

// The lines of the report after its heading line.
std::vector<std::string> LinesAfter(const std::vector<std::string>& lines, std::string_view heading) {
  const auto at = std::find(lines.begin(), lines.end(), heading);
  if (at == lines.end()) return {};
  return {at + 1, lines.end()};
}

TEST_F(MemoryRealDataTest, TwoJourneysAcrossACompanyBoundaryPricedAsOne) {
  // 岡山–児島 on ＪＲ西日本, 児島–高松 on ＪＲ四国: priced as the journey
  // 岡山–高松 in one piece (published 1,660 yen), not as the two fares
  // added up.
  ASSERT_TRUE(Store(1, kOkayamaKojima));
  ASSERT_TRUE(Store(2, kKojimaTakamatsu));
  ASSERT_TRUE(Price(kOkayamaTakamatsu));
  const RouteRecord whole = CurrentRoute();
  const datamixhoi direct = CurrentResult();

  const ChainOutcome out = ChainSlots({1, 2});
  ASSERT_EQ(out.status, ChainOutcome::Status::kPriced) << ReportText(out.lines);
  EXPECT_EQ(out.chain.journeys, 2);
  EXPECT_EQ(out.chain.kind, 3);
  // Kilometres summed per company.
  for (int c = 0; c < kCompanyCount; ++c) {
    const auto i = static_cast<std::size_t>(c);
    EXPECT_EQ(out.chain.ek[i], SlotRoute(1).ek[i] + SlotRoute(2).ek[i]) << c;
    EXPECT_EQ(out.chain.ek[i], whole.ek[i]) << c;
    EXPECT_EQ(out.chain.kk[i], whole.kk[i]) << c;
  }
  EXPECT_EQ(out.chain.ek[0], 718);
  EXPECT_EQ(out.chain.ek[kCompanyShikoku], 440);
  EXPECT_EQ(out.chain.result.fareTable[1][1], direct.fareTable[1][1]);
  EXPECT_EQ(out.chain.result.fareTable[1][1], 1660);
  EXPECT_NE(SlotResult(1).fareTable[1][1] + SlotResult(2).fareTable[1][1], 1660);

  const std::vector<std::string>& l = out.lines;
  const std::vector<std::string> expected = {
      "【区間1】",
      "岡山→児島",
      "経由: 宇野線,本四備讃線",
      "  JR線(鉄道)営業キロ:   27.8km",
      "",
      "【区間2】",
      "児島→" + SlotRoute(2).dsk,
      "経由: 本四備讃線,予讃線",
      "  JR線(鉄道)営業キロ:   44.0km",
      "    ＪＲ四国営業キロ:   44.0km",
      "",
      "【通算結果】",
      "適用した運賃：幹線",
      "  JR線(鉄道)営業キロ:   71.8km",
      "    ＪＲ四国営業キロ:   44.0km",
      "",
      "普通片道運賃　　　　　：大人  1660円  小児   830円",
      "普通往復運賃　　　　　：大人  3320円  小児  1660円",
  };
  EXPECT_EQ(l, expected) << ReportText(l);

  // Over 100 km the student fare: 東京–熱海 and 熱海–静岡 as 東京–静岡,
  // published 3,410 yen; by hand 180.2 km, band 181-200 at 190 km x 16.2 =
  // 3078 yen, to 100 yen 3100, with tax 3410; student 20% off 2720.
  ASSERT_TRUE(Store(3, kTokyoAtami));
  ASSERT_TRUE(Store(4, kAtamiShizuoka));
  const ChainOutcome tokai = ChainSlots({3, 4});
  EXPECT_TRUE(Has(tokai.lines, "普通片道運賃　　　　　：大人  3410円  小児  1700円  学割  2720円"));
  EXPECT_TRUE(Has(tokai.lines, "普通往復運賃　　　　　：大人  6820円  小児  3400円  学割  5440円"));
}

// From 2026-03-14 a chain is priced by the tariff in force as one journey:
// 東京–熱海 and 熱海–静岡 cost what 東京→静岡 costs (the built-in 3,410 for
// 180.2 km plus ＪＲ東日本's addition for its 104.6 km), and no round-trip
// ticket is sold.
TEST_F(MemoryRealDataTest, AChainIsPricedByTheTariffInForce) {
  const DayNumber saved = PricingDay();
  ASSERT_TRUE(SetPricingDay(20260401));
  ASSERT_TRUE(Price({"東京", {{"東海道線", ""}}, "静岡"}));
  const std::int32_t direct = CurrentResult().fareTable[1][1];
  ASSERT_TRUE(Store(1, kTokyoAtami));
  ASSERT_TRUE(Store(2, kAtamiShizuoka));
  const ChainOutcome out = ChainSlots({1, 2});
  SetPricingDay(saved);
  ASSERT_EQ(out.status, ChainOutcome::Status::kPriced) << ReportText(out.lines);
  EXPECT_EQ(direct, 3410 + 110);
  EXPECT_EQ(out.chain.result.fareTable[1][1], direct);
  EXPECT_TRUE(Has(out.lines, "普通片道運賃　　　　　：大人  3520円  小児  1760円  学割  2810円")) << ReportText(out.lines);
  EXPECT_EQ(out.chain.result.fareLineFlags[2], 0) << ReportText(out.lines);
}

TEST_F(MemoryRealDataTest, KindsThatDifferBetweenJourneys) {
  // Trunk and local line: 東北線 仙台–小牛田 and 石巻線 小牛田–女川 priced
  // as one on the trunk table, 1690 yen as the journey in one piece.
  ASSERT_TRUE(Store(1, {"仙台", {{"東北線", ""}}, "小牛田"}));
  ASSERT_TRUE(Store(2, {"小牛田", {{"石巻線", ""}}, "女川"}));
  EXPECT_EQ(SlotResult(1).fareKind % 1000, 3);
  EXPECT_EQ(SlotResult(2).fareKind % 1000, 4);
  ChainOutcome out = ChainSlots({1, 2});
  ASSERT_EQ(out.status, ChainOutcome::Status::kPriced);
  EXPECT_EQ(out.chain.kind, 3);
  EXPECT_EQ(out.chain.result.fareTable[1][1], 1690);
  EXPECT_TRUE(Has(out.lines, "適用した運賃：幹線"));

  // Yamanote zone and the electric-train section: the electric-train
  // table. 東京–池袋 12.3 km and 東京–立川 37.5 km: 49.8 km, band 46-50 at
  // 48 km x 15.3 = 734.4 yen, up to 740, with tax 814, up to 820, + 10.
  ASSERT_TRUE(Store(3, {"東京", {{"東北線", "田端"}, {"山手線", ""}}, "池袋"}));
  ASSERT_TRUE(Store(4, {"東京", {{"中央線", ""}}, "立川"}));
  EXPECT_EQ(SlotResult(3).fareKind, 1);
  EXPECT_EQ(SlotResult(4).fareKind, 2);
  out = ChainSlots({3, 4});
  ASSERT_EQ(out.status, ChainOutcome::Status::kPriced);
  EXPECT_EQ(out.chain.kind, 2);
  EXPECT_TRUE(Has(out.lines, "適用した運賃：電車特定区間（東京）"));
  EXPECT_EQ(out.chain.result.fareTable[1][1], 830);

  // Yamanote zone and a local line: the trunk table.
  out = ChainSlots({3, 2});
  EXPECT_EQ(out.chain.kind, 3);
}

TEST_F(MemoryRealDataTest, JourneysWhollyOnJrKyushuKeepItsOwnFares) {
  // 鹿児島線 博多–折尾 and 折尾–小倉 are 博多–小倉 in one piece.
  ASSERT_TRUE(Store(1, {"博多", {{"鹿児島線", ""}}, "折尾"}));
  ASSERT_TRUE(Store(2, {"折尾", {{"鹿児島線", ""}}, "小倉"}));
  ASSERT_TRUE(Price({"博多", {{"鹿児島線", ""}}, "小倉"}));
  const datamixhoi direct = CurrentResult();
  ASSERT_GT(direct.fareKind, 1000);
  const ChainOutcome out = ChainSlots({1, 2});
  ASSERT_EQ(out.status, ChainOutcome::Status::kPriced);
  EXPECT_EQ(out.chain.kind, direct.fareKind);
  EXPECT_TRUE(Has(out.lines, "ＪＲ四国・ＪＲ九州のいずれか１社で完結"));
  EXPECT_TRUE(Has(out.lines, "適用した運賃：幹線"));
  EXPECT_EQ(out.chain.result.fareTable[1][1], direct.fareTable[1][1]);
}

TEST_F(MemoryRealDataTest, SlotsNotInUseAreSkipped) {
  ASSERT_TRUE(Store(1, kTokyoAtami));
  ASSERT_TRUE(Store(3, kAtamiShizuoka));
  const ChainOutcome chain = ChainSlots({1, 2, 3, 9, 0});
  EXPECT_EQ(chain.chain.journeys, 2);
  EXPECT_EQ(chain.chain.result.fareTable[1][1], 3410);
  EXPECT_FALSE(Has(chain.lines, "【区間3】"));
  const CombineOutcome combined = CombineSlots({1, 2, 3});
  EXPECT_EQ(combined.journeys, 2);
  EXPECT_EQ(combined.sums[1][1], SlotResult(1).fareTable[1][1] + SlotResult(3).fareTable[1][1]);
  EXPECT_FALSE(Has(combined.lines, "【区間3】"));

  EXPECT_EQ(ChainSlots({2, 4}).status, ChainOutcome::Status::kNoJourney);
  EXPECT_TRUE(ChainSlots({}).lines.empty());
  EXPECT_TRUE(CombineSlots({5}).lines.empty());
}

TEST_F(MemoryRealDataTest, CombinedFaresOfThreeJourneys) {
  // 東京–池袋 with an IC fare and no student fare; 仙台–女川 and 東京–名古屋
  // without an IC fare.
  ASSERT_TRUE(Store(1, {"東京", {{"東北線", "田端"}, {"山手線", ""}}, "池袋"}));
  ASSERT_TRUE(Store(2, {"仙台", {{"東北線", "小牛田"}, {"石巻線", ""}}, "女川"}));
  ASSERT_TRUE(Store(3, {"東京", {{"東海道線", ""}}, "名古屋"}));
  const CombineOutcome out = CombineSlots({1, 2, 3});
  EXPECT_EQ(out.journeys, 3);
  EXPECT_TRUE(out.anyIc);
  EXPECT_FALSE(out.allIc);
  EXPECT_EQ(out.sums[1][1], 210 + 1690 + 6380);
  EXPECT_EQ(out.sums[1][2], 100 + 840 + 3190);
  EXPECT_FALSE(out.available[1][3]);  // no student fare for 東京–池袋
  EXPECT_EQ(out.sums[4][1], 208 + 1690 + 6380);  // IC where there is one, else paper

  const std::vector<std::string>& l = out.lines;
  EXPECT_EQ(l[0], "【区間1】");
  EXPECT_TRUE(Has(l, "【区間3】"));
  EXPECT_TRUE(Has(l, SlotResult(2).fareLines[1]));
  // The per-journey lines of the first journey include its IC line.
  EXPECT_TRUE(Has(l, SlotResult(1).fareLines[3]));
  // The sums: no student fare, no IC line (not every journey has one), but
  // the cheaper of paper and IC.
  const std::vector<std::string> sums = {
      "普通片道運賃　　　　　：大人  8280円  小児  4130円",
      "普通往復運賃　　　　　：大人 16560円  小児  8260円",
      "紙・ICのうち安い方　　：大人  8278円  小児  4130円",
  };
  EXPECT_EQ(LinesAfter(l, "【合算結果】"), sums) << ReportText(l);
}

TEST_F(MemoryRealDataTest, ThereAndBackOnceByAShinkansenSectionApartFromItsLine) {
  // 新下関→博多 by Shinkansen and back by the 鹿児島線 and the 山陽線 through
  // 門司: one round trip over separate lines.
  ASSERT_TRUE(Store(1, {"新下関", {{"山陽新幹線", ""}}, "博多"}));
  ASSERT_TRUE(Store(2, {"博多", {{"鹿児島線", "門司"}, {"山陽線", ""}}, "新下関"}));
  CombineOutcome out = CombineSlots({1, 2});
  EXPECT_TRUE(out.separateLineRoundTrip) << ReportText(out.lines);
  const std::string expected = FareLine(kSeparateLineRoundTripHeading, out.sums[2][1] / 2, out.sums[2][2] / 2,
                                        out.available[2][3] ? std::optional<std::int64_t>(out.sums[2][3] / 2)
                                                            : std::nullopt);
  EXPECT_EQ(LinesAfter(out.lines, "【合算結果】").back(), expected) << ReportText(out.lines);

  // There and back on the same conventional lines: an ordinary round trip.
  ASSERT_TRUE(Store(1, {"新下関", {{"山陽線", "門司"}, {"鹿児島線", ""}}, "博多"}));
  out = CombineSlots({1, 2});
  EXPECT_FALSE(out.separateLineRoundTrip);
  EXPECT_FALSE(AnyStartsWith(out.lines, kSeparateLineRoundTripHeading));
}

TEST_F(MemoryRealDataTest, AChainBeyondTheFareTableIsRefused) {
  // The electric-train table of the Tokyo area ends at 600 km: seven
  // journeys 高尾–千葉 make more than that.
  const RouteByName takaoChiba = {"高尾", {{"中央線", "神田"}, {"東北線", "東京"}, {"総武線", ""}}, "千葉"};
  for (int slot = 1; slot <= 7; ++slot) ASSERT_TRUE(Store(slot, takaoChiba));
  ASSERT_EQ(SlotResult(1).fareKind, 2);
  ASSERT_GT(SlotRoute(1).ek[0] * 7, 6000);

  const ChainOutcome six = ChainSlots({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(six.status, ChainOutcome::Status::kPriced);
  const ChainOutcome seven = ChainSlots({1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(seven.status, ChainOutcome::Status::kNoFare);
  EXPECT_EQ(seven.lines.back(), kChainNoFareLine);
  EXPECT_FALSE(AnyStartsWith(seven.lines, kOneWayHeading));
  EXPECT_EQ(seven.chain.result.fareTable[1][1], 0);
}

}  // namespace
}  // namespace tavo

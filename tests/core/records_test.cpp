/*
 * Tests the record helpers: resetting routes and results to their empty values, moving routes
 * through the numbered buffers and memory slots, assigning records member by member, and finding
 * the highest used route row. The current route, current result, route buffers and memory slots
 * are shared engine state. The fixture resets all four before and after each test so no test sees
 * another's leftovers. In the store/load test, the result's route copy travels through buffer 1,
 * while the current route stays untouched both ways.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/records.h"

namespace tavo {
namespace {

RouteRecord SampleRoute(std::int16_t line, const char* from, const char* to) {
  RouteRecord r;
  r.ssk = from;
  r.dsk = to;
  r.ssKana = "トウキョウ";
  r.nov = 2;
  r.v[1] = {line, 12};
  r.v[2] = {static_cast<std::int16_t>(line + 1), 0};
  r.nols = 1;
  r.ls[1] = {static_cast<std::uint8_t>(line), 3, 4};
  r.sdt[0][1] = {static_cast<std::uint8_t>(line), 55};
  r.ek = {100, 0, 100, 0, 0, 0, 0, 0, 0};
  r.kk[0] = 110;
  r.sectionFlags[3] = 1;
  return r;
}

class RecordsTest : public ::testing::Test {
 protected:
  // TearDown reuses SetUp, so state changed by a test is cleared again before the next fixture
  // test runs.
  void SetUp() override {
    ResetRouteRecord(CurrentRoute());
    ResetResult(CurrentResult());
    ClearRouteBuffers();
    ResetMemorySlots();
  }
  void TearDown() override { SetUp(); }
};

TEST_F(RecordsTest, ResetsGiveTheEmptyRecords) {
  datamixhoi d;
  d.fareTable[2][3] = 5;
  d.validityDays = 4;
  d.fareLines[1] = "x";
  d.fareKind = 3;
  d.brtFares[128] = 9;
  d.brtFareCount = 1;
  d.ruleFlags[6] = 1;
  d.icFare = 150;
  d.routeCopy = SampleRoute(5, "東京", "品川");
  // After the reset, validityDays and fareKind are -1 rather than 0, every other field checked is
  // zero or empty, and routeCopy is an empty route.
  ResetResult(d);
  EXPECT_EQ(d.validityDays, -1);
  EXPECT_EQ(d.fareKind, -1);
  EXPECT_EQ(d.fareTable[2][3], 0);
  EXPECT_TRUE(d.fareLines[1].empty());
  EXPECT_EQ(d.brtFares[128], 0);
  EXPECT_EQ(d.brtFareCount, 0);
  EXPECT_EQ(d.ruleFlags[6], 0);
  EXPECT_EQ(d.icFare, 0);
  EXPECT_EQ(d.routeCopy, RouteRecord{});

  RouteRecord r = SampleRoute(5, "東京", "品川");
  ResetRouteRecord(r);
  EXPECT_EQ(r, RouteRecord{});
}

TEST_F(RecordsTest, StoreAndLoadResultKeepTheCurrentRouteAndRestoreBufferOne) {
  const RouteRecord beforeZone = SampleRoute(5, "東京", "品川");
  const RouteRecord current = SampleRoute(9, "東京都区内", "品川");
  LoadRouteRecord(beforeZone);
  SaveRouteBuffer(1);
  LoadRouteRecord(current);
  CurrentResult().validityDays = 2;
  CurrentResult().jrFare = 17;
  CurrentResult().fareLines[1] = "片道 170円";

  datamixhoi& slot = MemorySlots()[3].result;
  // The slot's routeCopy comes from buffer 1 (beforeZone), not from the current route. The current
  // route is left as it was.
  StoreResult(slot);
  EXPECT_EQ(CurrentRoute(), current);
  EXPECT_EQ(slot.routeCopy, beforeZone);
  EXPECT_EQ(slot.jrFare, 17);
  EXPECT_EQ(slot.fareLines[1], "片道 170円");
  EXPECT_TRUE(SlotHoldsResult(3));

  // A later calculation overwrites buffer 1 and the result.
  LoadRouteRecord(SampleRoute(20, "大阪", "京都"));
  SaveRouteBuffer(1);
  ResetResult(CurrentResult());
  const RouteRecord editing = SampleRoute(30, "博多", "小倉");
  LoadRouteRecord(editing);

  // Buffer 1 and the result were both overwritten since the store. Loading puts back the stored
  // route into buffer 1 and the stored result, but keeps the route being edited.
  LoadResult(slot);
  EXPECT_EQ(CurrentRoute(), editing);
  EXPECT_EQ(Engine().buffers[1], beforeZone);
  EXPECT_EQ(CurrentResult(), slot);
}

TEST_F(RecordsTest, NeverStoredSlotIsEmpty) {
  // Slots are numbered from 1 to kMemorySlots. An unused slot keeps validityDays at -1 and does
  // not count as holding a result.
  for (int slot = 1; slot <= kMemorySlots; ++slot) {
    EXPECT_EQ(MemorySlots()[static_cast<std::size_t>(slot)].result.validityDays, -1);
    EXPECT_FALSE(SlotHoldsResult(slot));
  }
  // Out-of-range slot numbers are simply not results.
  EXPECT_FALSE(SlotHoldsResult(0));
  EXPECT_FALSE(SlotHoldsResult(kMemorySlots + 1));
  EXPECT_FALSE(SlotHoldsResult(-1));
}

// A record assigned section by section equals its source, whether the
// target held more sections before (they are cleared) or fewer.
TEST(AssignRouteRecordTest, TheTargetEqualsTheSource) {
  // With 40 line sections and ek[3] set, assigning a shorter record onto this one checks that
  // sections past the source's nols are cleared, not left behind.
  const RouteRecord longer = [] {
    RouteRecord r = SampleRoute(7, "東京", "大阪");
    r.nols = 40;
    for (std::size_t i = 1; i <= 40; ++i) r.ls[i] = {9, static_cast<std::int16_t>(i), static_cast<std::int16_t>(i + 1)};
    r.ek[3] = 5;
    return r;
  }();
  const RouteRecord shorter = SampleRoute(3, "品川", "新宿");
  const RouteRecord empty{};
  // The pairs cover shorter onto longer, longer onto shorter, empty onto longer and the reverse,
  // and a record onto an equal copy.
  const std::vector<std::pair<const RouteRecord*, const RouteRecord*>> pairs = {
      {&shorter, &longer}, {&longer, &shorter}, {&empty, &longer}, {&longer, &empty}, {&longer, &longer}};
  for (const auto& [from, onto] : pairs) {
    RouteRecord target = *onto;
    AssignRouteRecord(target, *from);
    EXPECT_TRUE(target == *from) << "from nols " << from->nols << " onto nols " << onto->nols;
  }
  // Source and target are the same object here, and the record must come out unchanged.
  RouteRecord self = longer;
  AssignRouteRecord(self, self);
  EXPECT_TRUE(self == longer);
}

// A result assigned member by member equals its source, its route copy
// included.
TEST(AssignRouteRecordTest, AResultEqualsItsSource) {
  datamixhoi full;
  full.fareTable[2][3] = 5;
  full.validityDays = 4;
  full.fareLines[1] = "運賃";
  full.routeCopy = SampleRoute(7, "東京", "大阪");
  full.routeCopy.nols = 30;
  for (std::size_t i = 1; i <= 30; ++i) full.routeCopy.ls[i] = {9, 1, 2};
  full.brtFares[128] = 3;
  full.brtByOwnTable = 1;
  const datamixhoi empty{};
  datamixhoi target = full;
  AssignResult(target, empty);
  EXPECT_TRUE(target == empty);
  AssignResult(target, full);
  EXPECT_TRUE(target == full);
}

// The highest row holding a line, where rows above it are empty, hold only
// a station, or a code below 1; blocks of empty rows are passed over whole.
TEST(HighestUsedRowTest, FindsTheHighestRowWithALine) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, RouteRow>> rows;
    int highest;
  };
  const std::vector<Case> cases = {
      {"no row", {}, 0},
      {"row 1 only", {{1, {5, 0}}}, 1},
      {"the last row", {{200, {5, 0}}}, 200},
      {"row 193, first of the top block", {{193, {5, 0}}}, 193},
      {"row 192, just below it", {{192, {5, 0}}}, 192},
      {"a station without a line above", {{3, {5, 7}}, {150, {0, 9}}}, 3},
      {"a code below 1 above", {{3, {5, 7}}, {199, {-2, 0}}}, 3},
      {"rows with gaps", {{1, {5, 7}}, {2, {0, 0}}, {9, {6, 0}}}, 9},
  };
  for (const Case& c : cases) {
    RouteRecord r;
    for (const auto& [k, row] : c.rows) r.v[static_cast<std::size_t>(k)] = row;
    EXPECT_EQ(HighestUsedRow(r), c.highest) << c.what;
  }
}

TEST_F(RecordsTest, RouteBuffersRoundTripAndIgnoreBadNumbers) {
  const RouteRecord a = SampleRoute(5, "東京", "品川");
  const RouteRecord b = SampleRoute(7, "上野", "大宮");
  LoadRouteRecord(a);
  SaveRouteBuffer(2);
  LoadRouteRecord(b);
  SaveRouteBuffer(3);
  LoadRouteBuffer(2);
  EXPECT_EQ(CurrentRoute(), a);

  // Numbers outside 1..3 change nothing.
  const EngineState before = Engine();
  SaveRouteBuffer(0);
  SaveRouteBuffer(4);
  LoadRouteBuffer(-1);
  LoadRouteBuffer(kRouteBuffers + 1);
  EXPECT_EQ(CurrentRoute(), before.route);
  EXPECT_EQ(Engine().buffers, before.buffers);

  // Only the buffers are emptied. The current route still holds `a`, loaded from buffer 2 above.
  ClearRouteBuffers();
  for (int n = 1; n <= kRouteBuffers; ++n) EXPECT_EQ(Engine().buffers[static_cast<std::size_t>(n)], RouteRecord{});
  EXPECT_EQ(CurrentRoute(), a);
}

}  // namespace
}  // namespace tavo

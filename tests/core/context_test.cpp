// Calculation contexts and workspaces: what one calculation changes stays
// in its context, what the session holds is shared by the contexts of a
// workspace, and a data set is shared by reference until a load replaces
// it.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/settings.h"
#include "data/context.h"
#include "data/hooks.h"
#include "engine/calc_fare.h"
#include "engine/records.h"
#include "engine_route_by_name.h"

namespace tavo {
namespace {

using test::RouteByName;

struct FirstKind {
  int value = 1;
};
struct SecondKind {
  int value = 2;
};

TEST(ContextParts, EachKindHasItsOwnPartInEachObject) {
  Parts a, b;
  a.Get<FirstKind>().value = 10;
  EXPECT_EQ(a.Get<SecondKind>().value, 2);  // made on first use, value-initialised
  EXPECT_EQ(b.Get<FirstKind>().value, 1);   // another object: another part
  EXPECT_EQ(a.Get<FirstKind>().value, 10);
  EXPECT_EQ(&a.Get<FirstKind>(), &a.Get<FirstKind>());
  a.Clear();
  EXPECT_EQ(a.Get<FirstKind>().value, 1);
}

// Several threads asking at once for a part of one shared object get the
// same part.
TEST(ContextParts, APartOfASharedObjectIsMadeOnce) {
  Parts shared;
  FirstKind* seen[4] = {};
  std::thread threads[4];
  for (int i = 0; i < 4; ++i) threads[i] = std::thread([&shared, &seen, i] { seen[i] = &shared.Get<FirstKind>(); });
  for (std::thread& t : threads) t.join();
  for (FirstKind* p : seen) EXPECT_EQ(p, seen[0]);
}

class ContextTest : public test::RealDataTest {
 protected:
  static bool Price(const RouteByName& route) { return test::PriceRoute(route); }
};

// A route priced in a second context of the same workspace leaves the
// first context's route and result as they were; both see the session's
// settings and memory slots and calculate on the one data set.
TEST_F(ContextTest, TwoContextsOfOneWorkspaceKeepTheirOwnCalculation) {
  ASSERT_TRUE(Price({"東京", {{"東海道線", ""}}, "大阪"}));
  const RouteRecord route = CurrentRoute();
  const datamixhoi result = CurrentResult();
  ASSERT_GT(result.fareTable[1][1], 0);

  CalcContext& first = Calc();
  MemorySlots()[1].result.validityDays = 7;
  CurrentSettings().OutputFileName = "context-test.txt";
  {
    CalcContext second(first.workspace);
    const ContextScope bound(second);
    EXPECT_EQ(second.data.get(), first.data.get());
    EXPECT_EQ(CurrentRoute(), RouteRecord{});  // a context starts empty
    ASSERT_TRUE(Price({"名古屋", {{"東海道線", ""}}, "岐阜"}));
    EXPECT_NE(CurrentResult().fareTable[1][1], result.fareTable[1][1]);
    EXPECT_EQ(MemorySlots()[1].result.validityDays, 7);
    EXPECT_EQ(CurrentSettings().OutputFileName, "context-test.txt");
  }
  EXPECT_EQ(&Calc(), &first);
  EXPECT_EQ(CurrentRoute(), route);
  EXPECT_EQ(CurrentResult(), result);
  ResetMemorySlots();
  CurrentSettings() = Settings{};
}

// A context of another workspace has its own session: settings, memory
// slots and an empty data set of its own.
TEST_F(ContextTest, AnotherWorkspaceSharesNothing) {
  MemorySlots()[2].result.validityDays = 3;
  Workspace other;
  CalcContext context(other);
  {
    const ContextScope bound(context);
    EXPECT_EQ(MemorySlots()[2].result.validityDays, -1);
    EXPECT_TRUE(DataDirectory().empty());
    SetHooks(nullptr);
    Hooks().SetMessage("elsewhere");
  }
  EXPECT_EQ(MemorySlots()[2].result.validityDays, 3);
  EXPECT_NE(context.data.get(), Calc().data.get());
  ResetMemorySlots();
}

// The core used on a thread that bound no context ends the process with a
// diagnostic, rather than calculating in state nobody owns.
TEST(ContextDeathTest, AThreadWithoutAContextEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([] { CurrentRoute().nov = 1; }).join(), "without a calculation context");
}

// A load gives the workspace a new data set; a context that still holds
// the old one keeps it whole until it is done with it.
TEST(ContextData, ALoadReplacesTheDataSetAndTheOldOneLivesOn) {
  Workspace workspace;
  CalcContext context(workspace);
  const ContextScope bound(context);
  const std::shared_ptr<RailwayData> before = context.data;
  CalcContext helper(workspace);  // e.g. a batch thread, made before the load
  StartNewDataSet();
  EXPECT_NE(context.data, before);
  EXPECT_EQ(workspace.data, context.data);
  EXPECT_EQ(helper.data, before);  // still alive, as the helper holds it
}

}  // namespace
}  // namespace tavo

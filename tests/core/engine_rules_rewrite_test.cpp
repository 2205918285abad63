// Rewriting a route into the way it is charged: Shinkansen sections as their
// parallel line, the alternative paths and the Tokyo great loop, on the
// compiled data set.
#include <gtest/gtest.h>

#include "engine_rules_support.h"

namespace tavo {
namespace {

using test::NamedRoute;
using test::RowsText;
using test::SetRoute;

// Reads one entry of the current route's sectionFlags by index; the tests compare it with 1 after
// a rewriting step expected to set it.
int Flag(int n) { return CurrentRoute().sectionFlags[static_cast<std::size_t>(n)]; }

// Scans rows 1 to nols of the current route for a row on the same line joining the same two
// stations in either direction, so a test can find a section whichever way it was stored.
bool HasSection(const SegmentEntry& s) {
  const RouteRecord& r = CurrentRoute();
  for (int i = 1; i <= r.nols; ++i) {
    const SegmentEntry& t = r.ls[static_cast<std::size_t>(i)];
    if (t.line == s.line && ((t.from == s.from && t.to == s.to) || (t.from == s.to && t.to == s.from))) return true;
  }
  return false;
}

TEST(ShinkansenToParallel, SectionsChargedAsTheParallelLine) {
  TAVO_REQUIRE_REAL_DATA();
  struct Case {
    const char* what;
    NamedRoute route;
    const char* rows;  // after the step
    int flag;          // a section flag that must be set (0: none)
  } cases[] = {
      {"東京→名古屋 wholly as the 東海道線", {"東海道新幹線", "東京", {}, "名古屋"}, "東海道線", 1},
      {"from 新横浜 the 新横浜–小田原 section stays",
       {"東海道新幹線", "新横浜", {}, "名古屋"}, "東海道・山陽新幹線:小田原 東海道線", 1},
      {"仙台→一ノ関 over 古川 as the 東北線", {"東北新幹線", "仙台", {}, "一ノ関"}, "東北線", 4},
      {"新大阪→西明石 as 東海道線 and 山陽線 split at 神戸",
       {"山陽新幹線", "新大阪", {}, "西明石"}, "東海道線:神戸 山陽線", 2},
      {"from 大阪 the 新大阪–西明石 sections stay",
       {"東海道線", "大阪", {{"新大阪", "山陽新幹線"}}, "西明石"}, "東海道線:新大阪 東海道・山陽新幹線", 2},
      {"浦佐→長岡 as 上越線 and 信越線 split at 宮内",
       {"上越新幹線", "浦佐", {}, "長岡"}, "上越線:宮内 信越線(直江津-新潟)", 0},
      {"大宮→高崎 as the 高崎線", {"上越新幹線", "大宮", {}, "高崎"}, "高崎線", 5},
  };
  // Each case starts from a fresh SetRoute and runs ShinkansenToParallel alone, so the rows show
  // only what that step changed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRoute(c.route);
    ShinkansenToParallel();
    EXPECT_EQ(RowsText(), c.rows);
    if (c.flag != 0) {
      EXPECT_EQ(Flag(c.flag), 1);
    }
  }
}

TEST(ShinkansenToParallel, ChangingLineAtAStationInBetweenKeepsTheShinkansen) {
  TAVO_REQUIRE_REAL_DATA();
  // Back from 静岡 to 富士 and on to the 身延線: 富士 lies on the 東海道線
  // between 三島 and 静岡, so that Shinkansen section is not the 東海道線.
  SetRoute({"東海道新幹線", "東京", {{"静岡", "東海道線"}, {"富士", "身延線"}}, "甲府"});
  ShinkansenToParallel();
  EXPECT_TRUE(HasSection(test::Section("東海道新幹線", "三島", "静岡"))) << RowsText();
  EXPECT_EQ(RowsText(), "東海道線:三島 東海道・山陽新幹線:静岡 東海道線:富士 身延線");
  // The km are unchanged by the rewriting (the same positions).
  const RouteRecord before = CurrentRoute();
  ComputeCompanyKm();
  EXPECT_EQ(CurrentRoute().ek[0], before.ek[0]);
}

TEST(ShinkansenToParallel, EndingAtAStationInBetweenKeepsTheShinkansen) {
  TAVO_REQUIRE_REAL_DATA();
  // 沼津 lies on the 東海道線 between 三島 and 静岡.
  SetRoute({"東海道新幹線", "静岡", {{"三島", "東海道線"}}, "沼津"});
  ShinkansenToParallel();
  EXPECT_EQ(RowsText(), "東海道・山陽新幹線:三島 東海道線");
  // With 熱海 as the end, which is not between 三島 and 静岡, the whole trip folds into one 東海道線 row,
  // unlike the 沼津 route above.
  SetRoute({"東海道新幹線", "静岡", {{"三島", "東海道線"}}, "熱海"});
  ShinkansenToParallel();
  EXPECT_EQ(RowsText(), "東海道線");
}

TEST(AlternativePaths, ChargedAlongTheOtherPath) {
  TAVO_REQUIRE_REAL_DATA();
  struct Case {
    const char* what;
    NamedRoute route;
    const char* rows;
  } cases[] = {
      {"尾久経由 charged via 田端",
       {"東北線", "東京", {{"日暮里", "東北線(日暮里-尾久-赤羽)"}, {"赤羽", "東北線"}}, "大宮"}, "東北線"},
      {"not when the route starts at 田端, between",
       {"東北線", "田端", {{"日暮里", "東北線(日暮里-尾久-赤羽)"}, {"赤羽", "東北線"}}, "大宮"},
       "東北線:日暮里 東北線(尾久経由):赤羽 東北線"},
      {"米原経由 charged via 湖西線",
       {"東海道線", "京都", {{"米原", "北陸線"}}, "敦賀"}, "東海道線:山科 湖西線:近江塩津 北陸線"},
      {"京葉線 charged via 千葉",
       {"京葉線", "東京", {{"蘇我", "内房線"}}, "木更津"}, "総武線:千葉 外房線:蘇我 内房線"},
      {"品鶴線 charged via 川崎", {"東海道線", "東京", {{"品川", "東海道線(品川-鶴見)"}, {"鶴見", "東海道線"}}, "横浜"},
       "東海道線"},
      {"not after the Shinkansen from 新横浜",
       {"東海道新幹線", "新横浜", {{"品川", "東海道線(品川-鶴見)"}, {"鶴見", "東海道線"}}, "横浜"},
       "東海道・山陽新幹線:品川 東海道線(品川-鶴見):鶴見 東海道線"},
  };
  // Only AlternativePaths runs after SetRoute; the 田端 and 新横浜 cases show the step leaves a route
  // as built when it starts inside the path or reaches it after the Shinkansen.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRoute(c.route);
    AlternativePaths();
    EXPECT_EQ(RowsText(), c.rows);
  }
  // The 湖西線 rule marks the route for the suburban-section rule.
  SetRoute({"東海道線", "京都", {{"米原", "北陸線"}}, "敦賀"});
  AlternativePaths();
  EXPECT_EQ(Flag(3), 1);
}

TEST(TokyoGreatLoop, CrossingTheInnerAreaIsChargedAlongTheFixedPath) {
  TAVO_REQUIRE_REAL_DATA();
  struct Case {
    const char* what;
    NamedRoute route;
    const char* rows;
  } cases[] = {
      {"品川 to 新宿 over 渋谷 charged via 代々木",
       {"東海道線", "横浜", {{"品川", "山手線"}, {"新宿", "中央線"}}, "立川"}, "東海道線:品川 山手線:代々木 中央線"},
      {"赤羽 to 東京 over 池袋 and 新宿 charged via 上野",
       {"東北線", "大宮", {{"赤羽", "赤羽線"}, {"池袋", "山手線"}, {"新宿", "中央線"}, {"東京", "東海道線"}}, "横浜"},
       "東北線:東京 東海道線"},
      {"a route starting inside is not rewritten",
       {"山手線", "品川", {{"新宿", "中央線"}}, "立川"}, "山手線:新宿 中央線"},
      {"entering the area twice is not rewritten",
       {"総武線",
        "千葉",
        {{"東京", "京葉線"},
         {"市川塩浜", "京葉線(市川塩浜-西船橋)"},
         {"西船橋", "武蔵野線"},
         {"新松戸", "常磐線"},
         {"日暮里", "東北線"}},
        "大宮"},
       "総武線:東京 京葉線:市川塩浜 京葉線(市川塩浜-西船橋):西船橋 武蔵野線:新松戸 常磐線:日暮里 東北線"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRoute(c.route);
    // TokyoGreatLoop is expected to return true even for the cases it leaves unchanged, so true
    // means the step went through, not that it rewrote anything.
    EXPECT_TRUE(TokyoGreatLoop());
    EXPECT_EQ(RowsText(), c.rows);
  }
}

TEST(TokyoGreatLoop, APairWithoutPathIsReportedAndLeavesTheRoute) {
  TAVO_REQUIRE_REAL_DATA();
  // The resolved tables are copied out and replaced by a set with no loop paths, then put back at
  // the end; only EXPECT checks run in between, so the restore is reached even when one of them
  // fails.
  RewriteRules saved = ResolvedRewriteRules();
  RewriteRules without = saved;
  without.loops.clear();
  SetRewriteRules(without);
  SetRoute({"東海道線", "横浜", {{"品川", "山手線"}, {"新宿", "中央線"}}, "立川"});
  // The error goes to standard output, so it is captured and compared as exact text, newline
  // included.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(TokyoGreatLoop());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "東京大環状線処理エラー\n");
  // On failure the route keeps its rows as built, the 品川 to 新宿 leg still on the 山手線.
  EXPECT_EQ(RowsText(), "東海道線:品川 山手線:新宿 中央線");
  SetRewriteRules(std::move(saved));
}

}  // namespace
}  // namespace tavo

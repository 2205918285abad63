#include <gtest/gtest.h>

#include "data/data_files.h"
#include "data/station_master.h"
#include "engine/records.h"
#include "entry/history.h"
#include "entry/left_out_stations.h"
#include "entry/station_search.h"
#include "entry_fixture.h"

namespace tavo {
namespace {

using test::EntryNetwork;
using test::EntryNetworkWithUserFiles;

constexpr auto kDep = StationSide::kDeparture;
constexpr auto kArr = StationSide::kArrival;

std::vector<StationLineEntry> Lines(const std::array<StationLineEntry, kStationLines + 1>& half) {
  std::vector<StationLineEntry> out;
  for (std::size_t i = 1; i <= kStationLines; ++i)
    if (half[i].line != 0) out.push_back(half[i]);
  return out;
}

using StationSearchTest = test::EntryTest;

TEST_F(StationSearchTest, OneNameOnTwoLinesIsOneEntryAndKeepsBothPositions) {
  Load(EntryNetwork());
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  EXPECT_EQ(ChooseStation(kDep, "aoba", false), kStationChosen);
  EXPECT_TRUE(hooks_.selections.empty());  // one name: no question
  const RouteRecord& r = CurrentRoute();
  EXPECT_EQ(r.ssk, "青葉");
  EXPECT_EQ(r.ssKana, "アオバ");
  EXPECT_EQ(Lines(r.sdt[0]), (std::vector<StationLineEntry>{{1, 50}, {4, 40}}));
  EXPECT_EQ(r.sscs, 0);  // not a connecting station
  EXPECT_TRUE(Lines(r.sdt[1]).empty());
  // The history's newest entry is the same station with both lines.
  std::uint8_t cursor = 0;
  const HistoryRecord newest = HistoryPrevious(cursor);
  EXPECT_EQ(newest.name, "青葉");
  EXPECT_EQ(newest.lines[1], (StationLineEntry{1, 50}));
  EXPECT_EQ(newest.lines[2], (StationLineEntry{4, 40}));
  CloseHistory();
}

TEST_F(StationSearchTest, ConnectingStationGetsItsCode) {
  Load(EntryNetwork());
  EXPECT_EQ(ChooseStation(kArr, "chuuou", true), kStationChosen);
  EXPECT_EQ(CurrentRoute().dsk, "中央");
  EXPECT_EQ(CurrentRoute().dscs, 10);
  EXPECT_EQ(Lines(CurrentRoute().sdt[1]), (std::vector<StationLineEntry>{{1, 0}, {4, 0}}));
  EXPECT_EQ(CurrentRoute().sscs, 0);
}

TEST_F(StationSearchTest, PrefixAndExactSearch) {
  Load(EntryNetwork());
  struct Case {
    const char* text;
    bool exact;
    std::vector<std::string> listed;  // empty: chosen without a list
    const char* chosen;
  };
  const Case cases[] = {
      {"シン", false, {"新", "新田", "新町"}, "新"},
      {"しん", true, {}, "新"},
      {"shinma", false, {}, "新町"},
      {"シンマ", true, {}, nullptr},  // no reading is exactly シンマ
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    hooks_.selections.clear();
    CurrentRoute().ssk.clear();
    const int result = ChooseStation(kDep, c.text, c.exact);
    if (c.chosen == nullptr) {
      EXPECT_EQ(result, kStationNotFound);
      EXPECT_EQ(hooks_.message, "再考  該当駅なし");
      continue;
    }
    EXPECT_EQ(result, kStationChosen);
    EXPECT_EQ(CurrentRoute().ssk, c.chosen);
    if (c.listed.empty()) {
      EXPECT_TRUE(hooks_.selections.empty());
    } else {
      ASSERT_EQ(hooks_.selections.size(), 1u);
      EXPECT_EQ(hooks_.selections[0].title, "発着駅候補");
      EXPECT_EQ(hooks_.selections[0].entries, c.listed);
    }
    EXPECT_EQ(hooks_.message, "");
  }
}

// A station the data set leaves out on purpose is named with the reason,
// by its reading (whole or its beginning) or its name; anything else is
// still "該当駅なし".
TEST_F(StationSearchTest, StationLeftOutOnPurposeSaysSo) {
  test::EntryDataSet set = EntryNetwork();
  set.lineExtraRows = "E,気仙沼市立病院,ケセンヌマシリツビョウイン,営業キロが未確認のため\n"
                      "E,三才,サンサイ,運賃を計算できない第三セクター線の駅のため\n";
  Load(set);
  struct Case {
    const char* text;
    bool exact;
    const char* message;
  };
  const Case cases[] = {
      {"けせんぬましりつびょういん", true, "再考  気仙沼市立病院は収録していません（営業キロが未確認のため）"},
      {"けせんぬましりつ", false, "再考  気仙沼市立病院は収録していません（営業キロが未確認のため）"},
      {"けせんぬましりつ", true, "再考  該当駅なし"},
      {"sansai", true, "再考  三才は収録していません（運賃を計算できない第三セクター線の駅のため）"},
      {"ハイシ", false, "再考  該当駅なし"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ChooseStation(kDep, c.text, c.exact), kStationNotFound);
    EXPECT_EQ(hooks_.message, c.message);
    EXPECT_TRUE(CurrentRoute().ssk.empty());
  }
  EXPECT_EQ(LeftOutStationMessage("三才", true),
            "再考  三才は収録していません（運賃を計算できない第三セクター線の駅のため）");
  // A station the data set has is found as before.
  EXPECT_EQ(ChooseStation(kDep, "aoba", false), kStationChosen);
}

TEST_F(StationSearchTest, ChoosingFromTheListTakesThatGroup) {
  Load(EntryNetwork());
  hooks_.answers = {3};
  EXPECT_EQ(ChooseStation(kArr, "shin", false), kStationChosen);
  EXPECT_EQ(CurrentRoute().dsk, "新町");
  EXPECT_EQ(Lines(CurrentRoute().sdt[1]), (std::vector<StationLineEntry>{{2, 30}}));
}

TEST_F(StationSearchTest, KeyIsCutToThirtyBytesOfWholeCharacters) {
  Load(EntryNetwork());
  // 11 katakana = 33 bytes: searched as the first 10 (30 bytes).
  EXPECT_EQ(ChooseStation(kDep, "アイウエオカキクケコサ", true), kStationChosen);
  EXPECT_EQ(CurrentRoute().ssk, "長名");
  // "A" + 10 katakana = 31 bytes: the last character does not fit whole.
  const StationCandidates found = CollectStationCandidates("Aアイウエオカキクケコ", true);
  EXPECT_EQ(found.key, "Aアイウエオカキクケ");
  EXPECT_EQ(found.count, 0);
}

TEST_F(StationSearchTest, FailedSearchKeepsThePreviousStation) {
  Load(EntryNetwork());
  ASSERT_EQ(ChooseStation(kDep, "sakura", false), kStationChosen);
  const RouteRecord before = CurrentRoute();

  EXPECT_EQ(ChooseStation(kDep, "ヲ", false), kStationNotFound);
  EXPECT_EQ(hooks_.message, "再考  該当駅なし");  // two ASCII spaces
  EXPECT_EQ(ChooseStation(kDep, "q", false), kStationEmptyKey);
  EXPECT_EQ(hooks_.message, "再考　該当駅なし");  // ideographic space
  hooks_.message = "before";
  EXPECT_EQ(ChooseStation(kDep, "", false), kStationEmptyKey);
  EXPECT_EQ(hooks_.message, "before");  // no text: nothing shown
  hooks_.answers = {0};  // cancelled
  EXPECT_EQ(ChooseStation(kDep, "shin", false), kStationNotFound);
  EXPECT_EQ(hooks_.message, "");
  EXPECT_EQ(CurrentRoute(), before);
}

TEST_F(StationSearchTest, CandidateAndListCapacities) {
  Load(EntryNetwork());
  // 65 stations read タ01..タ65: 60 are taken, 40 names are listed.
  const StationCandidates found = CollectStationCandidates("タ", false);
  EXPECT_EQ(found.count, 60);
  ASSERT_EQ(found.entries.size(), 40u);
  EXPECT_EQ(found.entries.back(), "多40");
  EXPECT_EQ(found.candidates[41].group, 0);  // beyond the 40th entry: not listed
  hooks_.answers = {40};
  EXPECT_EQ(ChooseStation(kDep, "タ", false), kStationChosen);
  EXPECT_EQ(CurrentRoute().ssk, "多40");
}

TEST_F(StationSearchTest, AGroupKeepsAtMostEightLines) {
  StationCandidates found;
  found.count = 10;
  for (int i = 1; i <= 10; ++i)
    found.candidates[static_cast<std::size_t>(i)] = {{static_cast<std::uint8_t>(i), 5, "駅", "エキ"}, false, 1};
  const auto chosen = CandidatesOfGroup(found, 1);
  EXPECT_EQ(chosen[8].lineCode, 8);
  EXPECT_EQ(chosen[0], StationMasterRecord{});
}

TEST_F(StationSearchTest, AliasesAreMergedAndMarked) {
  Load(EntryNetworkWithUserFiles());
  // アオバ is an alias of 青葉 on line 4 and 青葉's own reading: the alias
  // copy merges with the station found by its own reading, wherever it lies
  // among the copies, and no marker is shown.
  StationCandidates found = CollectStationCandidates("アオバ", true);
  EXPECT_TRUE(found.aliasMatched);
  ASSERT_EQ(found.count, 2);
  EXPECT_EQ(found.entries, std::vector<std::string>{"青葉"});
  EXPECT_FALSE(found.candidates[1].aliasOnly);
  EXPECT_FALSE(found.candidates[2].aliasOnly);
  EXPECT_NE(found.candidates[1].record.lineCode, found.candidates[2].record.lineCode);

  // Found only through an alias with another reading: "\6" marker. It is
  // the last station alias (row N).
  found = CollectStationCandidates("ハー", false);
  EXPECT_EQ(found.entries, std::vector<std::string>{"\\6港"});
  ASSERT_EQ(ChooseStation(kDep, "ha-ba-", true), kStationChosen);
  EXPECT_EQ(CurrentRoute().ssk, "港");
  EXPECT_EQ(CurrentRoute().ssKana, "ミナト");  // the station's own reading
  EXPECT_EQ(Lines(CurrentRoute().sdt[0]), (std::vector<StationLineEntry>{{3, 30}}));

  // An alias that names no station offers nothing.
  EXPECT_EQ(ChooseStation(kDep, "ナナシ", true), kStationNotFound);
  EXPECT_EQ(CurrentRoute().ssk, "港");
}

TEST_F(StationSearchTest, AliasesAreNotSearchedWithoutUserFiles) {
  Load(EntryNetworkWithUserFiles());
  UserFilesAvailable() = false;
  EXPECT_EQ(ChooseStation(kDep, "ハーバー", true), kStationNotFound);
}

TEST_F(StationSearchTest, HistoryEntryAndConnectingStationCode) {
  Load(EntryNetwork());
  HistoryRecord h = BlankHistoryRecord();
  h.name = "北町";
  h.reading = "キタマチ";
  h.lines[1] = {2, 100};
  h.lines[2] = {5, 90};
  CurrentRoute().dscs = 7;
  SetStationFromHistory(kArr, h);
  EXPECT_EQ(CurrentRoute().dsk, "北町");
  EXPECT_EQ(CurrentRoute().dsKana, "キタマチ");
  EXPECT_EQ(Lines(CurrentRoute().sdt[1]), (std::vector<StationLineEntry>{{2, 100}, {5, 90}}));
  EXPECT_EQ(CurrentRoute().dscs, 7);  // left as it was
  DeriveConnectingStationCode(kArr);
  EXPECT_EQ(CurrentRoute().dscs, 21);
  // No station chosen: no code, although unused codes have empty names.
  DeriveConnectingStationCode(kDep);
  EXPECT_EQ(CurrentRoute().sscs, 0);
}

}  // namespace
}  // namespace tavo

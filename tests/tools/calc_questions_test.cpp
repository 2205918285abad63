// tavo-calc where the calculation cannot simply answer: a question is
// printed with its numbered choices and exit code 3 and answered with
// --pick (or on the terminal with --interactive); a "再考" refusal exits
// 3; a wrong command line exits 2 with the usage; a data set that cannot
// be loaded exits 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_support.h"
#include "entry_fixture.h"

namespace tavo::test {
namespace {

class CalcQuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RealDataAvailable()) GTEST_SKIP() << "the compiled railway data set is not in " << RealDataDir();
  }
};

// 大久保 is the name of three stations (shown with their line's mark), and
// no line of 渋谷 decides which is meant.
const std::vector<std::string> kOkuboQuestion = {"発着駅候補", "着駅「おおくぼ」", " 1: (奥)大久保", " 2: (中)大久保",
                                                 " 3: (陽)大久保"};

TEST_F(CalcQuestionsTest, AQuestionExitsWithItsChoicesAndPickAnswersIt) {
  const RunResult asked = RunCalcOnRealData({"渋谷", "おおくぼ"});
  EXPECT_EQ(asked.exitCode, 3);
  EXPECT_EQ(SplitLines(asked.out), kOkuboQuestion);
  EXPECT_NE(asked.err.find("--pick N"), std::string::npos) << asked.err;

  // The lines the completion adds change where they meet nearest 渋谷.
  const RunResult answered = RunCalcOnRealData({"--pick", "2", "渋谷", "おおくぼ"});
  ASSERT_EQ(answered.exitCode, 0) << answered.out << answered.err;
  EXPECT_EQ(SplitLines(answered.out).at(0), "渋谷 → (中)大久保");
  EXPECT_EQ(SplitLines(answered.out).at(1), "経由: 山手線,[代々木],中央線");
  // The option may follow the stations, and "--pick=N" is the same.
  EXPECT_EQ(RunCalcOnRealData({"渋谷", "おおくぼ", "--pick=2"}).out, answered.out);
  // Where the lines decide, nothing is asked: 新宿 lies on 中央線.
  const RunResult decided = RunCalcOnRealData({"新宿", "おおくぼ"});
  ASSERT_EQ(decided.exitCode, 0) << decided.out << decided.err;
  EXPECT_EQ(SplitLines(decided.out).at(0), "新宿 → (中)大久保");
}

// A place name typed in kanji finds the stations shown with a line prefix:
// 高松 is both "(讃)高松" (予讃線) and "(七)高松" (七尾線); with 金沢 no
// line decides, with 松山 予讃線 does.
TEST_F(CalcQuestionsTest, AKanjiNameFindsTheStationsShownWithALinePrefix) {
  const RunResult asked = RunCalcOnRealData({"高松", "金沢"});
  EXPECT_EQ(asked.exitCode, 3);
  const std::vector<std::string> lines = SplitLines(asked.out);
  ASSERT_EQ(lines.size(), 4u) << asked.out;
  EXPECT_EQ(lines[0], "発着駅候補");
  EXPECT_EQ(lines[1], "発駅「高松」");
  EXPECT_NE(asked.out.find("(讃)高松"), std::string::npos) << asked.out;
  EXPECT_NE(asked.out.find("(七)高松"), std::string::npos) << asked.out;
  const RunResult answered = RunCalcOnRealData({"高松", "松山"});
  ASSERT_EQ(answered.exitCode, 0) << answered.out << answered.err;
  EXPECT_EQ(SplitLines(answered.out).at(0), "(讃)高松 → 松山");
}

TEST_F(CalcQuestionsTest, QuestionsOfTheCalculationAreAnsweredInOrder) {
  // The line typed as a reading is asked first, then the connecting
  // station where the route leaves 山手線 for 中央線.
  const std::vector<std::string> journey = {"大宮", "八王子", "東北線", "やまのて", "中央線"};  // やまのて: 山手線 only
  RunResult r = RunCalcOnRealData(journey);
  EXPECT_EQ(r.exitCode, 3);
  std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_GE(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], "接続駅候補");
  EXPECT_EQ(lines[1], "東北線→山手線－(？)→中央線  接続駅を選択");
  EXPECT_EQ(lines[2], " 1: 新宿");

  std::vector<std::string> picked = journey;
  picked.insert(picked.begin(), {"--pick", "1"});
  r = RunCalcOnRealData(picked);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(SplitLines(r.out).at(1), "経由: 東北線,赤羽線,山手線,[新宿],中央線");

  // After the station, the first line is asked; the hint names the
  // answers given so far.
  r = RunCalcOnRealData({"--pick", "2", "高松", "金沢"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{"最初の路線は", " 1: 予讃線", " 2: 高徳線"}));
  EXPECT_NE(r.err.find("--pick 2,N "), std::string::npos) << r.err;
}

TEST_F(CalcQuestionsTest, TheQuestionInJsonIsTheMessage) {
  const RunResult r = RunCalcOnRealData({"--json", "渋谷", "おおくぼ"});
  EXPECT_EQ(r.exitCode, 3);
  const std::optional<Json> j = JsonReader::Parse(r.out);
  ASSERT_TRUE(j) << r.out;
  std::vector<std::string> keys = JourneyKeys();
  keys.insert(keys.end(), {"question", "choices"});
  EXPECT_EQ(j->Keys(), keys);
  EXPECT_EQ((*j)["from"].text, "渋谷");
  EXPECT_TRUE((*j)["to"].IsNull());
  EXPECT_TRUE((*j)["fares"].IsNull());
  EXPECT_EQ((*j)["message"].text, kOkuboQuestion[0] + "\n" + kOkuboQuestion[1] + "\n" + kOkuboQuestion[2] + "\n" +
                                      kOkuboQuestion[3] + "\n" + kOkuboQuestion[4]);
  // The question as data: what is asked and the choices --pick numbers.
  EXPECT_EQ((*j)["question"].text, "発着駅候補：着駅「おおくぼ」");
  ASSERT_EQ((*j)["choices"].items.size(), 3u);
  EXPECT_EQ((*j)["choices"].items[1].text, "(中)大久保");
}

// Answers of --pick that no question takes are reported, not dropped.
TEST_F(CalcQuestionsTest, AnswersNoQuestionTookAreReported) {
  const RunResult r = RunCalcOnRealData({"--json", "--pick", "2,3", "渋谷", "おおくぼ"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("--pick の答え 3 に当たる問い合わせはありませんでした"), std::string::npos) << r.err;
  const std::optional<Json> j = JsonReader::Parse(r.out);
  ASSERT_TRUE(j) << r.out;
  ASSERT_EQ((*j)["unused_picks"].items.size(), 1u) << r.out;
  EXPECT_EQ((*j)["unused_picks"].items[0].numberText, "3");
}

TEST_F(CalcQuestionsTest, AnAnswerTheQuestionDoesNotOfferIsABadArgument) {
  const RunResult r = RunCalcOnRealData({"--pick", "4", "渋谷", "おおくぼ"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(SplitLines(r.out), kOkuboQuestion);
  EXPECT_NE(r.err.find("(1-3)"), std::string::npos) << r.err;
}

TEST_F(CalcQuestionsTest, InteractiveAsksOnTheTerminal) {
  // A wrong number is asked again; the answer chooses.
  RunResult r = RunCalcOnRealData({"--interactive", "渋谷", "おおくぼ"}, "9\nx\n2\n");
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(SplitLines(r.out).at(0), "渋谷 → (中)大久保");
  EXPECT_NE(r.err.find(" 2: (中)大久保"), std::string::npos) << r.err;
  // 0, or the end of the input, leaves the question unanswered.
  for (const std::string& input : {std::string("0\n"), std::string()}) {
    r = RunCalcOnRealData({"--interactive", "渋谷", "おおくぼ"}, input);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(SplitLines(r.out), kOkuboQuestion);
  }
  // --pick answers first, the terminal the rest.
  r = RunCalcOnRealData({"--interactive", "--pick", "2", "渋谷", "おおくぼ"}, "");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST_F(CalcQuestionsTest, RefusalsPrintTheMessageAndExit3) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"東京", "東京", "東海道線"}, "再考　乗車区間なし; 入場料金は計算しません"},
      {{"東京", "高崎", "東北線:上野", "高崎線"}, "再考  東北線→(上野)→高崎線  接続駅誤り"},
      {{"東京", "大坂"}, "再考  該当駅なし: 大坂"},
      // A station the data set leaves out on purpose, by name and by reading.
      {{"気仙沼", "気仙沼市立病院"}, "再考  気仙沼市立病院は収録していません（営業キロが未確認のため）"},
      {{"むれ", "長野"}, "再考  牟礼は収録していません（運賃を計算できない第三セクター線の駅のため）"},
      {{"東京", "大阪", "東海道支線"}, "再考  該当路線なし: 東海道支線"},
      {{"東京", "高崎", "東北線:どこか", "高崎線"}, "再考  該当接続駅なし: どこか"},
      {{"東京", "大阪", "東海道線:新宿"}, "再考　新宿 は 東海道線 の接続駅ではありません"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunCalcOnRealData(c.args);
    EXPECT_EQ(r.exitCode, 3) << c.message;
    EXPECT_EQ(r.out, c.message + "\n");
    std::vector<std::string> json = c.args;
    json.insert(json.begin(), "--json");
    const RunResult j = RunCalcOnRealData(json);
    EXPECT_EQ(j.exitCode, 3);
    const std::optional<Json> parsed = JsonReader::Parse(j.out);
    ASSERT_TRUE(parsed) << j.out;
    EXPECT_EQ((*parsed)["message"].text, c.message);
    EXPECT_TRUE((*parsed)["route"].IsNull());
  }
}

TEST_F(CalcQuestionsTest, WhatTheUserTypedIsEscapedInJson) {
  // Quotes, backslashes and control characters are escaped; bytes that are
  // not UTF-8 become U+FFFD, so the line stays valid JSON.
  const RunResult r = RunCalcOnRealData({"--json", "東京", "a\"b\\c\x01\t\xff"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.out.find("a\\\"b\\\\c\\u0001\\t\xEF\xBF\xBD"), std::string::npos) << r.out;
  const std::optional<Json> j = JsonReader::Parse(r.out);
  ASSERT_TRUE(j) << r.out;
  EXPECT_EQ((*j)["message"].text, "再考  該当駅なし: a\"b\\c\x01\t\xEF\xBF\xBD");
}

TEST(CalcArgumentsTest, AWrongCommandLineExits2WithTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"東京"},
      {"--bogus", "東京", "大阪"},
      {"--pick", "0", "東京", "大阪"},
      {"--pick", "1,x", "東京", "大阪"},
      {"--pick"},
      {"--json=yes", "東京", "大阪"},
      {"--sjis", "東京", "大阪"},
      {"--batch", "x.tsv", "東京", "大阪"},
      {"--batch", "x.tsv", "--pick", "1"},
      {"--timing", "東京", "大阪"},
      {"--data"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    const RunResult r = RunCalc(args);
    EXPECT_EQ(r.exitCode, 2) << shown;
    EXPECT_NE(r.err.find("使い方: tavo-calc"), std::string::npos) << shown << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << shown;
  }
  const RunResult help = RunCalc({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("使い方: tavo-calc"), std::string::npos);
}

TEST(CalcArgumentsTest, AnEmptyRowIsABadArgument) {
  if (!RealDataAvailable()) GTEST_SKIP() << "the compiled railway data set is not in " << RealDataDir();
  const RunResult r = RunCalcOnRealData({"東京", "大阪", ":名古屋"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("経路の行が空です: 行 1"), std::string::npos) << r.err;
}

TEST(CalcDataTest, AMissingOrUnusableDataSetExits1) {
  TempDir empty;
  RunResult r = RunCalc({"--data", empty.dir(), "東京", "大阪"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("データファイルエラー"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("TAVO_SD.CSV"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());

  r = RunCalc({"--data", empty.file("nowhere"), "東京", "大阪"});
  EXPECT_EQ(r.exitCode, 1);

  // A data set that loads but lacks the lines and stations the tariff's
  // rule tables name cannot be used for a calculation either.
  TempDir small;
  WriteEntryDataSet(small, EntryNetwork());
  r = RunCalc({"--data", small.dir(), "中央", "北浜"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("データファイルエラー"), std::string::npos) << r.err;
}

TEST_F(CalcQuestionsTest, ABrokenDataFileExits1) {
  // The compiled data set with its junction table cut short.
  TempDir copy;
  for (const auto& entry : std::filesystem::directory_iterator(RealDataDir()))
    if (entry.path().filename().string().rfind("TAVO_", 0) == 0)
      std::filesystem::copy_file(entry.path(), copy.path() / entry.path().filename());
  std::filesystem::resize_file(copy.path() / "TAVO_CS.DAT", 7);
  const RunResult r = RunCalc({"--data", copy.dir(), "東京", "大阪", "東海道線"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.err.find("データファイルエラー"), std::string::npos) << r.err;
}

TEST_F(CalcQuestionsTest, ASuburbanNetworkThatCannotBeReadIsADataErrorNotAMissingOffer) {
  // A set without its manifest (nothing at start says what it should
  // hold) that has lost the suburban network: a journey inside a suburban
  // section needs it for the shortest route and ends with the data-file
  // error; a journey outside every section does not read it.
  TempDir copy;
  for (const auto& entry : std::filesystem::directory_iterator(RealDataDir()))
    if (entry.path().filename().string().rfind("TAVO_", 0) == 0)
      std::filesystem::copy_file(entry.path(), copy.path() / entry.path().filename());
  std::filesystem::remove(copy.path() / "TAVO_MF.CSV");
  std::filesystem::remove(copy.path() / "TAVO_DKK.DAT");
  RunResult r = RunCalc({"--data", copy.dir(), "新宿", "川崎", "山手線:品川", "東海道線"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_NE(r.err.find("データファイル \"" + copy.file("TAVO_DKK.DAT") + "\"を開けませんでした。"), std::string::npos)
      << r.err;
  r = RunCalc({"--data", copy.dir(), "東京", "岡山", "東海道線:神戸", "山陽線"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("普通片道運賃"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tavo::test

// tavo-calc --output: the result appended to a text file as the result
// window's file command writes it, in UTF-8 or with --sjis in Shift_JIS;
// a file that cannot be written ends with exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_support.h"
#include "entry/report.h"

namespace tavo::test {
namespace {

class CalcOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RealDataAvailable()) GTEST_SKIP() << "the compiled railway data set is not in " << RealDataDir();
  }
};

constexpr std::string_view kSeparator = "---- - ---- - ---- - ---- - ---- - ---- - ---- - ---- - ----\r\n";

std::size_t Count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
  return n;
}

TEST_F(CalcOutputTest, TwoRunsAppendTwoBlocks) {
  TempDir dir;
  const std::string file = dir.file("result.txt");
  const RunResult first = RunCalcOnRealData({"--output", file, "東京", "大阪", "東海道線"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // The report still goes to the standard output; the status line of the
  // result window to the standard error.
  EXPECT_EQ(SplitLines(first.out).at(0), "[区]東京都区内 → [阪]大阪市内");
  EXPECT_NE(first.err.find(file + "へ計算結果を出力しました。"), std::string::npos) << first.err;
  const std::string one = ReadText(file);
  EXPECT_EQ(one.rfind(kSeparator, 0), 0u) << one;
  EXPECT_NE(one.find("[区]東京都区内 → [阪]大阪市内\r\n\r\n経　由：東海道線\r\n"), std::string::npos) << one;
  EXPECT_NE(one.find("普通片道運賃　　　　　：大人  8910円  小児  4450円  学割  7120円\r\n"), std::string::npos);
  EXPECT_NE(one.find("普通片道乗車券の有効期間は 4日です。\r\n"), std::string::npos);

  const RunResult second = RunCalcOnRealData({"--json", "--output", file, "札幌", "函館"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const std::string two = ReadText(file);
  EXPECT_EQ(two.substr(0, one.size()), one) << "the first block stays as it was";
  EXPECT_EQ(two.find(kSeparator, one.size()), one.size());
  EXPECT_EQ(Count(two, kSeparator), 2u);
  EXPECT_NE(two.find("[札]札幌市内 → 函館\r\n", one.size()), std::string::npos);
}

TEST_F(CalcOutputTest, ShiftJisBlockIsTheUtf8BlockConverted) {
  TempDir dir;
  const std::vector<std::string> journey = {"東京", "大阪", "東海道線"};
  std::vector<std::string> utf8 = journey, sjis = journey;
  utf8.insert(utf8.begin(), {"--output", dir.file("utf8.txt")});
  sjis.insert(sjis.begin(), {"--output", dir.file("sjis.txt"), "--sjis"});
  ASSERT_EQ(RunCalcOnRealData(utf8).exitCode, 0);
  ASSERT_EQ(RunCalcOnRealData(sjis).exitCode, 0);
  const std::string u = ReadText(dir.file("utf8.txt"));
  const std::string s = ReadText(dir.file("sjis.txt"));
  ASSERT_EQ(s.rfind(kSeparator, 0), 0u);
  const std::optional<std::string> converted = Utf8ToSjis(std::string_view(u).substr(kSeparator.size()));
  ASSERT_TRUE(converted);
  EXPECT_EQ(s.substr(kSeparator.size()), *converted);
  EXPECT_EQ(s.find("東京"), std::string::npos) << "no UTF-8 left";
}

TEST_F(CalcOutputTest, AFileThatCannotBeWrittenExits1) {
  TempDir dir;
  // A directory cannot be opened as the output file.
  const RunResult r = RunCalcOnRealData({"--output", dir.dir(), "東京", "大阪", "東海道線"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("計算結果出力エラー"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("へ書き込めませんでした。"), std::string::npos) << r.err;
  // Nothing is written for a journey that is not priced.
  const RunResult refused = RunCalcOnRealData({"--output", dir.file("x.txt"), "東京", "東京", "東海道線"});
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.txt")));
}

TEST_F(CalcOutputTest, BatchAppendsEveryPricedJourney) {
  TempDir dir;
  WriteText(dir.file("j.tsv"), "東京\t大阪\t東海道線\n東京\t大坂\n札幌\t函館\n");
  const RunResult r = RunCalcOnRealData({"--batch", dir.file("j.tsv"), "--output", dir.file("out.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Count(ReadText(dir.file("out.txt")), kSeparator), 2u);
}

}  // namespace
}  // namespace tavo::test

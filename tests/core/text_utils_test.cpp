#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "data/decimal_text.h"
#include "entry/text_utils.h"

namespace tavo {
namespace {

struct Conversion {
  std::string_view in;
  std::string_view out;
};

TEST(RomajiToKatakana, ConvertsTypedReadings) {
  const Conversion cases[] = {
      {"tokyo", "トキョ"},
      {"Shinjuku", "シンジュク"},
      {"SHINJUKU", "シンジュク"},
      {"nippori", "ニッポリ"},
      {"sapporo", "サッポロ"},
      {"kanda", "カンダ"},
      {"onna", "オンア"},
      {"onnna", "オンナ"},
      {"shin-osaka", "シンーオサカ"},
      {"2ban", "2バン"},
      {"JR", ""},
      {"q", ""},
      {"", ""},
      // y, h and s move a pending consonant to its own row only where that
      // row exists: d then h stays in the d row.
      {"kya", "キャ"},
      {"tsu", "ツ"},
      {"chi", "チ"},
      {"dha", "ダ"},
      // n before a consonant, at a blank and at the end.
      {"shinbashi", "シンバシ"},
      {"n", "ン"},
      {"hon cho", "ホン チョ"},
      // Trailing blanks are dropped; a pending consonant before a
      // non-letter is dropped.
      {"ueno  ", "ウエノ"},
      {"k2", "2"},
      // n followed by a letter from its first byte: no byte before it may
      // be read.
      {"nb", "ン"},
      {"xya", "ャ"},
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(RomajiToKatakana(c.in), c.out) << "input: " << c.in;
  }
}

TEST(ToKatakana, NormalisesMixedText) {
  const Conversion cases[] = {
      {"しんじゅく", "シンジュク"},
      {"シンジュク", "シンジュク"},
      {"shinjuku", "シンジュク"},
      {"新宿", "新宿"},
      {"ぁだん", "ァダン"},
      {"ゔゝ", "ゔゝ"},       // outside ぁ..ん: unchanged
      {"ｔｏｋｙｏ", "ｔｏｋｙｏ"},  // full-width letters pass through
      {"しnjuku", "シンジュク"},
      {"東京tokyo", "東京トキョ"},
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(ToKatakana(c.in), c.out) << "input: " << c.in;
  }
}

TEST(HiraganaToKatakana, OnlyASingleHiraganaCharacterChanges) {
  EXPECT_EQ(HiraganaToKatakana("ぁ"), "ァ");
  EXPECT_EQ(HiraganaToKatakana("ん"), "ン");
  EXPECT_EQ(HiraganaToKatakana("だ"), "ダ");
  EXPECT_EQ(HiraganaToKatakana("ゔ"), "ゔ");
  EXPECT_EQ(HiraganaToKatakana("あい"), "あい");
  EXPECT_EQ(HiraganaToKatakana("\xE3\x81"), "\xE3\x81");  // truncated
}

TEST(Utf8CharLength, CountsOnlyWellFormedSequences) {
  struct Case {
    std::string_view bytes;
    int length;
  };
  const Case cases[] = {
      {"a", 1},
      {"\xC3\xA9", 2},
      {"ア", 3},
      {"\xF0\x9F\x9A\x83", 4},
      {"\x80", 1},              // stray continuation byte
      {"\xE3\x82", 1},          // truncated
      {"\xE3" "a" "\xA2", 1},   // lead byte without its continuation
      {"\xFF\x80", 1},
      {"", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8CharLength(c.bytes), c.length);
}

TEST(Utf8Text, CountAndDisplayWidth) {
  EXPECT_EQ(Utf8CharCount("新宿abc"), 5);
  EXPECT_EQ(Utf8CharCount("\xE3\x82"), 2);  // two malformed bytes, one each
  EXPECT_EQ(DisplayWidth("新宿abc"), 7);
  EXPECT_EQ(DisplayWidth("JR東 BRT線"), 10);
  EXPECT_TRUE(IsCharStart('a'));
  EXPECT_TRUE(IsCharStart('\xE3'));
  EXPECT_FALSE(IsCharStart('\x82'));
}

TEST(Utf8SafeCopy, NeverSplitsACharacter) {
  struct Case {
    std::string_view text;
    int from;
    int count;
    std::string_view out;
  };
  const std::string_view kana = "アイウ";  // 9 bytes, 3 per character
  const Case cases[] = {
      {kana, 1, 9, "アイウ"},
      {kana, 1, 100, "アイウ"},
      {kana, 1, 6, "アイ"},
      {kana, 1, 5, "ア"},  // cut inside イ: イ is dropped
      {kana, 1, 2, ""},
      {kana, 4, 3, "イ"},
      {kana, 2, 6, "イ"},  // starts on continuation bytes: skipped
      {kana, 3, 7, "イウ"},
      {kana, 9, 5, ""},    // the last byte is a continuation byte
      {kana, 10, 5, ""},   // past the end
      {kana, 0, 4, "ア"},  // from 0: one byte less
      {kana, -2, 6, "ア"},
      {kana, -10, 5, ""},
      {kana, 1, 0, ""},
      {kana, 1, -3, ""},
      {"abc", 2, 1, "b"},
      {"", 1, 5, ""},
      {"\x80\x80\x80", 1, 3, ""},
      {"a", 32767, 32767, ""},
      {"abc", -32768, 32767, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8SafeCopy(c.text, static_cast<std::int16_t>(c.from), static_cast<std::int16_t>(c.count)),
              c.out)
        << "from " << c.from << " count " << c.count;
  }
}

TEST(TextHelpers, IntegersAndPadding) {
  EXPECT_EQ(TextToInt("120"), 120);
  EXPECT_EQ(TextToInt("-7"), -7);
  EXPECT_EQ(TextToInt("+7"), 7);
  EXPECT_EQ(TextToInt("12a"), 0);
  EXPECT_EQ(TextToInt(""), 0);
  EXPECT_EQ(TextToInt("-"), 0);
  EXPECT_EQ(TextToInt(" 5"), 0);
  EXPECT_EQ(TextToInt("2147483647"), 2147483647);
  EXPECT_EQ(TextToInt("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(TextToInt("2147483648"), 0);
  EXPECT_EQ(TextToInt("99999999999999999999999"), 0);
  EXPECT_FALSE(ParseDecimal("yes").has_value());

  EXPECT_EQ(RightAligned(42, 5), "   42");
  EXPECT_EQ(RightAligned(-42, 4), " -42");
  EXPECT_EQ(RightAligned(123456, 3), "123456");
  // The longest numbers fit; an append keeps what the text held.
  EXPECT_EQ(RightAligned(std::numeric_limits<long long>::min(), 0), "-9223372036854775808");
  EXPECT_EQ(RightAligned(0, 0), "0");
  std::string line = "片道";
  AppendRightAligned(line, 1980, 6);
  AppendRightAligned(line, -1, 3);
  EXPECT_EQ(line, "片道  1980 -1");

  EXPECT_EQ(PadLeftToWidth("新宿", 6), "  新宿");
  EXPECT_EQ(PadLeftToWidth("abc", 2), "abc");
}

TEST(TextHelpers, CutToBytesKeepsWholeCharacters) {
  // 11 kanji = 33 bytes: fits the name field exactly.
  const std::string eleven = "東京都区内新宿渋谷池袋品";
  EXPECT_EQ(CutToBytes(eleven, 33), eleven.substr(0, 33));
  EXPECT_EQ(CutToBytes(eleven + "川", 33), eleven.substr(0, 33));
  EXPECT_EQ(CutToBytes("ab" + eleven, 33), "ab" + eleven.substr(0, 30));
  EXPECT_EQ(CutToBytes("アイウ", 2), "");
  EXPECT_EQ(CutToBytes("abc", 30), "abc");
}

}  // namespace
}  // namespace tavo

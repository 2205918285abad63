#include "entry/text_utils.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tavo {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// ---- romaji tables -------------------------------------------------------

// Value of a letter at the start of a syllable: negative = a vowel (its
// cell in row 1), 0 = ignored, positive = the kana row of a consonant.
constexpr std::array<int, 26> kInitialLetterValue = {
    -1,  // a
    80,  // b
    15,  // c
    75,  // d
    -4,  // e
    55,  // f
    65,  // g
    30,  // h
    -2,  // i
    60,  // j
    5,   // k
    95,  // l
    35,  // m
    25,  // n
    -5,  // o
    85,  // p
    0,   // q
    45,  // r
    10,  // s
    20,  // t
    -3,  // u
    90,  // v
    50,  // w
    95,  // x
    40,  // y
    70,  // z
};
constexpr int kLongVowelMark = 999;  // "-" at the start of a syllable
constexpr int kVowelRow = 1;
constexpr int kRowN = 25;

struct KanaRow {
  int row;
  std::array<std::string_view, 5> cells;  // a, i, u, e, o
};

constexpr std::array<KanaRow, 40> kKanaRows = {{
    {1, {"ア", "イ", "ウ", "エ", "オ"}},
    {5, {"カ", "キ", "ク", "ケ", "コ"}},
    {6, {"キャ", "キィ", "キュ", "キェ", "キョ"}},
    {10, {"サ", "シ", "ス", "セ", "ソ"}},
    {11, {"シャ", "シィ", "シュ", "シェ", "ショ"}},
    {12, {"シャ", "シ", "シュ", "シェ", "ショ"}},
    {15, {"カ", "キ", "ク", "ケ", "コ"}},
    {16, {"チャ", "チィ", "チュ", "チェ", "チョ"}},
    {17, {"チャ", "チ", "チュ", "チェ", "チョ"}},
    {20, {"タ", "チ", "ツ", "テ", "ト"}},
    {21, {"チャ", "チィ", "チュ", "チェ", "チョ"}},
    {22, {"テャ", "ティ", "テュ", "テェ", "テョ"}},
    {23, {"ツァ", "ツィ", "ツ", "ツェ", "ツォ"}},
    {25, {"ナ", "ニ", "ヌ", "ネ", "ノ"}},
    {26, {"ニャ", "ニィ", "ニュ", "ニェ", "ニョ"}},
    {30, {"ハ", "ヒ", "フ", "ヘ", "ホ"}},
    {31, {"ヒャ", "ヒィ", "ヒュ", "ヒェ", "ヒョ"}},
    {35, {"マ", "ミ", "ム", "メ", "モ"}},
    {36, {"ミャ", "ミィ", "ミュ", "ミェ", "ミョ"}},
    {40, {"ヤ", "イ", "ユ", "エ", "ヨ"}},
    {45, {"ラ", "リ", "ル", "レ", "ロ"}},
    {46, {"リャ", "リィ", "リュ", "リェ", "リョ"}},
    {50, {"ワ", "ヰ", "ウ", "ヱ", "ヲ"}},
    {55, {"ファ", "フィ", "フ", "フェ", "フォ"}},
    {56, {"フャ", "フィ", "フュ", "フェ", "フョ"}},
    {60, {"ジャ", "ジ", "ジュ", "ジェ", "ジョ"}},
    {61, {"ジャ", "ジィ", "ジュ", "ジェ", "ジョ"}},
    {65, {"ガ", "ギ", "グ", "ゲ", "ゴ"}},
    {66, {"ギャ", "ギィ", "ギュ", "ギェ", "ギョ"}},
    {70, {"ザ", "ジ", "ズ", "ゼ", "ゾ"}},
    {71, {"ジャ", "ジィ", "ジュ", "ジェ", "ジョ"}},
    {75, {"ダ", "ヂ", "ヅ", "デ", "ド"}},
    {76, {"ヂャ", "ヂィ", "ヂュ", "ヂェ", "ヂョ"}},
    {80, {"バ", "ビ", "ブ", "ベ", "ボ"}},
    {81, {"ビャ", "ビィ", "ビュ", "ビェ", "ビョ"}},
    {85, {"パ", "ピ", "プ", "ペ", "ポ"}},
    {86, {"ピャ", "ピィ", "ピュ", "ピェ", "ピョ"}},
    {90, {"ヴァ", "ヴィ", "ヴ", "ヴェ", "ヴォ"}},
    {95, {"ァ", "ィ", "ゥ", "ェ", "ォ"}},
    {96, {"ャ", "ィ", "ュ", "ェ", "ョ"}},
}};

// The letters that follow a pending consonant: 1..5 the vowels a, i, u,
// e, o; 6..8 y, h, s (they move the consonant's row by 1..3); 9 n.
constexpr std::string_view kFollowingLetters = "aiueoyhsn";

const KanaRow* FindKanaRow(int row) {
  for (const KanaRow& r : kKanaRows) {
    if (r.row == row) return &r;
  }
  return nullptr;
}

std::string_view KanaCell(int row, int vowel) {
  const KanaRow* r = FindKanaRow(row);
  if (r == nullptr || vowel < 1 || vowel > 5) return {};
  return r->cells[static_cast<std::size_t>(vowel - 1)];
}

}  // namespace

// ---- UTF-8 ---------------------------------------------------------------

bool IsCharStart(unsigned char byte) { return !IsContinuation(byte); }

int Utf8CharLength(std::string_view bytes) {
  if (bytes.empty()) return 1;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  int length = 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
  } else {
    return 1;
  }
  if (bytes.size() < static_cast<std::size_t>(length)) return 1;
  for (int i = 1; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]))) return 1;
  }
  return length;
}

int Utf8CharCount(std::string_view text) {
  int count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    pos += static_cast<std::size_t>(Utf8CharLength(text.substr(pos)));
    ++count;
  }
  return count;
}

int DisplayWidth(std::string_view text) {
  int width = 0;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (!IsCharStart(b)) continue;
    width += b < 0x80 ? 1 : 2;
  }
  return width;
}

std::string Utf8SafeCopy(std::string_view text, std::int16_t from16, std::int16_t count16) {
  // Positions are 1-based as in the callers' field arithmetic; computed in
  // int so that count + from - 1 cannot overflow.
  int from = from16;
  int count = count16;
  if (from <= 0) {
    count = count + from - 1;
    from = 1;
  }
  const int length = static_cast<int>(text.size());
  if (count <= 0 || from > length) return {};
  count = std::min(count, length - from + 1);
  std::string_view tail = text.substr(static_cast<std::size_t>(from - 1));
  if (static_cast<std::size_t>(count) < tail.size()) {
    // Cut before the last character start at or below position count + 1,
    // so that a character that does not fit whole is dropped.
    int p = count + 1;
    while (p > 1 && !IsCharStart(tail[static_cast<std::size_t>(p - 1)])) --p;
    if (!IsCharStart(tail[static_cast<std::size_t>(p - 1)])) p = 1;
    tail = tail.substr(0, static_cast<std::size_t>(p - 1));
  }
  if (tail.empty()) return {};
  std::size_t p = 0;
  while (!IsCharStart(tail[p]) && p + 1 < tail.size()) ++p;
  if (!IsCharStart(tail[p])) return {};
  return std::string(tail.substr(p));
}

// ---- katakana ------------------------------------------------------------

std::string HiraganaToKatakana(std::string_view character) {
  // ぁ U+3041 .. ん U+3093 are E3 81 81 .. E3 82 93 in UTF-8.
  if (character.size() != 3 || Utf8CharLength(character) != 3) return std::string(character);
  const auto b0 = static_cast<unsigned char>(character[0]);
  const auto b1 = static_cast<unsigned char>(character[1]);
  const auto b2 = static_cast<unsigned char>(character[2]);
  const unsigned cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
  if (cp < 0x3041 || cp > 0x3093) return std::string(character);
  const unsigned k = cp + 0x60;
  std::string out(3, '\0');
  out[0] = static_cast<char>(0xE0 | (k >> 12));
  out[1] = static_cast<char>(0x80 | ((k >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (k & 0x3F));
  return out;
}

std::string RomajiToKatakana(std::string_view ascii) {
  std::string s(ascii);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }

  std::string out;
  bool atStart = true;
  int row = 0;
  std::size_t i = 0;  // index of the next byte to read
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ') {
      if (!atStart && row == kRowN) out += "ン";
      atStart = true;
      out += ' ';
      ++i;
      continue;
    }
    const bool letter = c >= 'a' && c <= 'z';
    if (!letter && c != '-') {
      // Any other character is kept; a pending consonant is dropped.
      out += c;
      atStart = true;
      row = 0;
      ++i;
      continue;
    }
    if (atStart) {
      const int v = letter ? kInitialLetterValue[static_cast<std::size_t>(c - 'a')] : kLongVowelMark;
      row = v;
      ++i;
      if (v < 0) {
        out += KanaCell(kVowelRow, -v);
        row = 0;
      } else if (v == kLongVowelMark) {
        out += "ー";
        row = 0;
      } else if (v > 1) {
        atStart = false;  // a consonant is pending in row v
      }
      continue;
    }

    // A consonant is pending in `row`.
    const std::size_t found = kFollowingLetters.find(c);
    const int k = found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
    ++i;
    if (k >= 1 && k <= 5) {
      out += KanaCell(row, k);
      atStart = true;
    }
    if (k >= 6 && k <= 8 && FindKanaRow(row + k - 5) != nullptr) row += k - 5;
    if ((k == 0 || k >= 6) && row == kRowN) {
      out += "ン";
      atStart = true;
      if (k < 9) --i;  // read c again as the start of the next syllable
    }
    if ((k == 0 || (k >= 6 && k <= 8)) && i >= 2 && s[i - 2] == s[i - 1]) {
      out += "ッ";  // a doubled consonant
    }
  }
  if (!atStart && row == kRowN) out += "ン";
  return out;
}

std::string ToKatakana(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      std::size_t end = pos;
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
      out += RomajiToKatakana(text.substr(pos, end - pos));
      pos = end;
    } else {
      const auto len = static_cast<std::size_t>(Utf8CharLength(text.substr(pos)));
      out += HiraganaToKatakana(text.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

// ---- shared helpers ------------------------------------------------------

std::string PadLeftToWidth(std::string_view text, int width) {
  std::string out;
  AppendPaddedLeft(out, text, width);
  return out;
}

void AppendPaddedLeft(std::string& out, std::string_view text, int width) {
  const int have = DisplayWidth(text);
  if (have < width) out.append(static_cast<std::size_t>(width - have), ' ');
  out += text;
}

std::string CutToBytes(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t end = maxBytes;  // text[end] is the first byte left out
  while (end > 0 && !IsCharStart(text[end])) --end;
  return std::string(text.substr(0, end));
}

}  // namespace tavo

#include "entry/typed_text.h"

#include <array>
#include <cstdint>
#include <vector>

#include "entry/text_utils.h"

namespace tavo {
namespace {

// ---- code points -------------------------------------------------------------

// The code points of a UTF-8 text; a byte that does not start a valid
// sequence stands for itself (so nothing is lost or read past the end).
std::vector<char32_t> Decode(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const int len = Utf8CharLength(text.substr(pos));
    const auto b0 = static_cast<unsigned char>(text[pos]);
    char32_t cp = b0;
    if (len == 2) {
      cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(text[pos + 1]) & 0x3Fu);
    } else if (len == 3) {
      cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[pos + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[pos + 2]) & 0x3Fu);
    } else if (len == 4) {
      cp = ((b0 & 0x07u) << 18) | ((static_cast<unsigned char>(text[pos + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(text[pos + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[pos + 3]) & 0x3Fu);
    }
    out.push_back(cp);
    pos += static_cast<std::size_t>(len);
  }
  return out;
}

void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Encode(const std::vector<char32_t>& cps) {
  std::string out;
  for (char32_t cp : cps) Append(out, cp);
  return out;
}

// Half-width katakana U+FF66..U+FF9D in order, as katakana.
constexpr std::u32string_view kHalfWidthKana =
    U"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";

bool In(std::u32string_view set, char32_t cp) { return cp != 0 && set.find(cp) != std::u32string_view::npos; }

// Kana that take the voiced mark (the voiced kana is the next code point);
// the ハ row also takes the semi-voiced mark (two code points on).
constexpr std::u32string_view kVoiceable = U"カキクケコサシスセソタチツテトハヒフヘホ";
constexpr std::u32string_view kSemiVoiceable = U"ハヒフヘホ";

// A Latin vowel with a macron or circumflex, as the plain lower-case
// letter; 0 for any other code point.
char LatinVowel(char32_t cp) {
  switch (cp) {
    case 0x0101: case 0x0100: case 0x00E2: case 0x00C2: return 'a';
    case 0x012B: case 0x012A: case 0x00EE: case 0x00CE: return 'i';
    case 0x016B: case 0x016A: case 0x00FB: case 0x00DB: return 'u';
    case 0x0113: case 0x0112: case 0x00EA: case 0x00CA: return 'e';
    case 0x014D: case 0x014C: case 0x00F4: case 0x00D4: return 'o';
    default: return 0;
  }
}

constexpr std::u32string_view kOColumn = U"ォオコゴソゾトドノホボポモョヨロヲ";
constexpr std::u32string_view kUColumn = U"ゥウクグスズツヅヌフブプムュユルヴ";


bool IsVowelLetter(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o' || c == 'y'; }

// An ASCII run typed as Hepburn romaji, spelt for the kana tables: lower
// case, "n'" as "nn", other apostrophes dropped, "m" before b, m, p as "n".
std::string PrepareRomaji(std::string_view run) {
  std::string s;
  for (char c : run) s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (c == '\'') {
      // "n'" keeps the n apart from the vowel after it: write it as "nn"
      // when a vowel follows (the tables read "nn" as ン before a vowel).
      if (!out.empty() && out.back() == 'n' && IsVowelLetter(next)) out += 'n';
      continue;
    }
    if (c == 'm' && (next == 'b' || next == 'p' || next == 'm') && !out.empty()) {
      out += 'n';
      continue;
    }
    out += c;
  }
  return out;
}

// Whether every character of `text` is ASCII or a three-byte sequence of
// U+1000..U+EFFF (kanji, kana): the characters that decoding and encoding
// again leave byte for byte as they are.
bool PlainText(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
      ++pos;
      continue;
    }
    if (b0 < 0xE1 || b0 > 0xEE || Utf8CharLength(text.substr(pos)) != 3) return false;
    pos += 3;
  }
  return true;
}

}  // namespace

std::string NormaliseTypedText(std::string_view text) {
  // Most names are typed as they are written: plain text with nothing to
  // widen, narrow or trim (U+3000 is the full-width space) comes back as it is.
  if (PlainText(text) && text.find("\xE3\x80\x80") == std::string_view::npos &&
      (text.empty() || (text.front() != ' ' && text.front() != '\t' && text.back() != ' ' && text.back() != '\t')))
    return std::string(text);
  std::vector<char32_t> out;
  for (char32_t cp : Decode(text)) {
    if (cp >= 0xFF01 && cp <= 0xFF5E) {
      out.push_back(cp - 0xFF01 + 0x21);
    } else if (cp == 0x3000) {
      out.push_back(U' ');
    } else if (cp >= 0xFF66 && cp <= 0xFF9D) {
      out.push_back(kHalfWidthKana[cp - 0xFF66]);
    } else if (cp == 0xFF9E || cp == 0xFF9F) {  // ﾞ ﾟ after a half-width kana
      const bool voiced = cp == 0xFF9E;
      const char32_t prev = out.empty() ? 0 : out.back();
      if (voiced && prev == U'ウ') {
        out.back() = U'ヴ';
      } else if (voiced && In(kVoiceable, prev)) {
        out.back() = prev + 1;
      } else if (!voiced && In(kSemiVoiceable, prev)) {
        out.back() = prev + 2;
      } else {
        out.push_back(voiced ? U'゛' : U'゜');
      }
    } else if (cp == 0xFF61) {
      out.push_back(U'。');
    } else if (cp == 0xFF62) {
      out.push_back(U'「');
    } else if (cp == 0xFF63) {
      out.push_back(U'」');
    } else if (cp == 0xFF64) {
      out.push_back(U'、');
    } else if (cp == 0xFF65) {
      out.push_back(U'・');
    } else if (const char v = LatinVowel(cp); v != 0) {
      out.push_back(static_cast<char32_t>(v));
    } else {
      out.push_back(cp);
    }
  }
  std::size_t begin = 0, end = out.size();
  while (begin < end && (out[begin] == U' ' || out[begin] == U'\t')) ++begin;
  while (end > begin && (out[end - 1] == U' ' || out[end - 1] == U'\t')) --end;
  return Encode(std::vector<char32_t>(out.begin() + static_cast<std::ptrdiff_t>(begin),
                                      out.begin() + static_cast<std::ptrdiff_t>(end)));
}

std::string TypedReadingKey(std::string_view text) {
  const std::string normal = NormaliseTypedText(text);
  std::string prepared;
  std::size_t pos = 0;
  while (pos < normal.size()) {
    std::size_t end = pos;
    const bool ascii = static_cast<unsigned char>(normal[pos]) < 0x80;
    while (end < normal.size() && (static_cast<unsigned char>(normal[end]) < 0x80) == ascii) ++end;
    const std::string_view run = std::string_view(normal).substr(pos, end - pos);
    prepared += ascii ? PrepareRomaji(run) : std::string(run);
    pos = end;
  }
  return ToKatakana(prepared);
}

std::string LooseReading(std::string_view katakana) {
  std::vector<char32_t> out;
  for (char32_t cp : Decode(katakana)) {
    if (cp == U'ー' || cp == U' ' || cp == U'・' || cp == U'-') continue;
    if (cp == U'ヅ') cp = U'ズ';
    if (cp == U'ヂ') cp = U'ジ';
    if (cp == U'ヲ') cp = U'オ';
    if (!out.empty()) {
      const char32_t prev = out.back();
      if (cp == U'ウ' && (In(kOColumn, prev) || In(kUColumn, prev))) continue;
      if (cp == U'オ' && In(kOColumn, prev)) continue;
    }
    out.push_back(cp);
  }
  return Encode(out);
}

std::string FoldedName(std::string_view name) {
  std::string normal = NormaliseTypedText(name);
  if (PlainText(normal)) {
    // The folded characters are all three bytes long: replaced in place.
    for (std::size_t pos = 0; pos + 3 <= normal.size();) {
      if (static_cast<unsigned char>(normal[pos]) < 0x80) {
        ++pos;
        continue;
      }
      const std::string_view c(normal.data() + pos, 3);
      if (c == "ヶ" || c == "ヵ" || c == "が")
        normal.replace(pos, 3, "ケ");
      else if (c == "の")
        normal.replace(pos, 3, "ノ");
      pos += 3;
    }
    return normal;
  }
  std::vector<char32_t> out;
  for (char32_t cp : Decode(NormaliseTypedText(name))) {
    if (cp == U'ヶ' || cp == U'ヵ' || cp == U'が') cp = U'ケ';
    if (cp == U'の') cp = U'ノ';
    out.push_back(cp);
  }
  return Encode(out);
}

std::string_view NameWithoutLineMark(std::string_view name) {
  if (name.empty() || name.front() != '(') return {};
  const std::size_t close = name.find(')');
  if (close == std::string_view::npos || close + 1 >= name.size()) return {};
  return name.substr(close + 1);
}

bool HasLatinLetter(std::string_view text) {
  for (char c : text)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return false;
}

}  // namespace tavo

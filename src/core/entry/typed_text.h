// What people type for a station or line, made comparable with the names
// and readings of the data set: full-width letters and half-width katakana
// as the usual forms, romaji as Hepburn is written (long vowels unmarked,
// capitals, "n'", "mb"/"mp"), and the spelling variants of station names
// (ヶ, ケ, ヵ, が; の, ノ).
//
// All texts are UTF-8; nothing here reads outside the text it is given.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// Full-width ASCII (Ａ..ｚ, ０..９, （）, the ideographic space) becomes
// ASCII, half-width katakana becomes katakana (ｶﾞ → ガ), Latin vowels
// with a macron or circumflex (ō, Ô) become the plain letter; blanks at
// both ends are removed.
std::string NormaliseTypedText(std::string_view text);

// The katakana key of a typed reading: romaji as Hepburn is written
// ("n'" and "nn" before a vowel, "m" before b, m, p read as ン) and kana
// through ToKatakana.
std::string TypedReadingKey(std::string_view text);

// A katakana reading with the distinctions that Hepburn romaji does not
// write folded away: the long vowels (ウ after an o- or u-kana, オ after an
// o-kana, ー), ヅ/ズ, ヂ/ジ, ヲ/オ, blanks and "・". トウキョウ and トキョ
// (typed "tokyo") both give トキョ.
std::string LooseReading(std::string_view katakana);

// A station or line name with its spelling variants folded: ヶ, ヵ, が
// and ケ are one letter, の and ノ too; full-width ASCII as ASCII.
std::string FoldedName(std::string_view name);

// The name without a leading line mark in parentheses: "(函)白石" gives
// "白石"; empty when the name has none.
std::string_view NameWithoutLineMark(std::string_view name);

// Whether the text holds an ASCII letter (typed as romaji).
bool HasLatinLetter(std::string_view text);

}  // namespace tavo

// UTF-8 text utilities of route entry (character lengths, character-safe
// cuts, display widths), the conversion of typed romaji and hiragana to the
// katakana of the station readings, and small text and number helpers used
// across the program.
//
// All texts are UTF-8 and positions are byte positions. None of these
// functions reads outside the text it is given, whatever the bytes are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/decimal_text.h"

namespace tavo {

// Length (1..4) of the UTF-8 character at the start of `bytes`: 2, 3 or 4
// for a lead byte 110xxxxx, 1110xxxx or 11110xxx followed by the right
// number of continuation bytes (10xxxxxx); 1 for an ASCII byte, a stray
// continuation byte, a malformed or truncated sequence and the empty text.
int Utf8CharLength(std::string_view bytes);
// Number of characters, counted by stepping with Utf8CharLength.
int Utf8CharCount(std::string_view text);
// False only for a continuation byte (top two bits 10).
bool IsCharStart(unsigned char byte);
inline bool IsCharStart(char byte) { return IsCharStart(static_cast<unsigned char>(byte)); }
// Columns in the fixed-pitch lists: every character start byte counts 1
// when it is ASCII and 2 otherwise.
int DisplayWidth(std::string_view text);

// The bytes from position `from` (1-based) on, at most `count` of them,
// without splitting a character: a character that does not fit whole at
// the end is dropped, and continuation bytes at the start are skipped.
// A `from` of 0 or below shortens the count by the bytes before position 1.
std::string Utf8SafeCopy(std::string_view text, std::int16_t from, std::int16_t count);

// One hiragana character ぁ..ん becomes its katakana (ァ..ン); any other
// text is returned unchanged (ゔ and the iteration marks included).
std::string HiraganaToKatakana(std::string_view character);
// A run of ASCII text typed as romaji, converted to katakana by the
// initial-letter and kana-row tables. Letters that do not form a syllable
// are dropped; other ASCII characters are kept.
std::string RomajiToKatakana(std::string_view ascii);
// Any typed text: ASCII runs through RomajiToKatakana, each other
// character through HiraganaToKatakana (kanji, katakana and full-width
// characters pass unchanged).
std::string ToKatakana(std::string_view text);

// ---- small shared helpers ----------------------------------------------

// (ParseDecimal, TextToInt and RightAligned are in data/decimal_text.h.)
// Blanks in front of `text` until its DisplayWidth reaches `width`.
std::string PadLeftToWidth(std::string_view text, int width);
// The same appended to `out`.
void AppendPaddedLeft(std::string& out, std::string_view text, int width);
// The longest start of `text` of at most `maxBytes` bytes that does not
// split a character (for the fixed 33-byte name and 30-byte reading fields).
std::string CutToBytes(std::string_view text, std::size_t maxBytes);

}  // namespace tavo

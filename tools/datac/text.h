// Small text helpers of the data compiler: TSV tables, kilometre figures,
// kana readings and UTF-8 byte limits.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"

namespace tavo::datac {

// A tab-separated table with a header row. Lines starting with '#' and
// empty lines are skipped; a missing trailing cell reads as empty.
struct SourceTable {
  std::string path;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lineNumbers;  // file line of each row, for messages
  // Column index by header name; -1 when absent.
  int Column(std::string_view name) const;
  // Cell of a row by column index; empty when out of range.
  const std::string& Cell(std::size_t row, int column) const;
};

// Reads a table; nullopt (with a message in *error) when the file cannot be
// read or lacks one of the required columns.
std::optional<SourceTable> ReadSourceTable(const std::string& path,
                                const std::vector<std::string>& requiredColumns,
                                std::string* error);

// "222.1" -> 2221. Accepts an optional sign and at most one decimal; nullopt
// for anything else (blank, two decimals, junk) or a value outside 16 bits.
std::optional<KmTenths> ParseKmTenths(std::string_view text);
// 2221 -> "222.1", -55 -> "-5.5".
std::string FormatKm(KmTenths km);

// Hiragana (U+3041..U+3096, and the iteration marks U+309D/U+309E) become
// katakana; everything else is kept.
std::string HiraganaToKatakana(std::string_view text);
// True when every character is katakana (U+30A1..U+30FA), the long-vowel
// mark, the middle dot or the katakana iteration marks.
bool IsKatakanaReading(std::string_view text);

// Number of UTF-8 characters; the longest prefix of at most maxBytes bytes
// that ends on a character boundary.
std::size_t Utf8Length(std::string_view text);
std::string Utf8Cut(std::string_view text, std::size_t maxBytes);

// A CSV cell, quoted when it holds a comma, a quote or a line break.
std::string CsvCell(std::string_view text);

std::string Trim(std::string_view text);

}  // namespace tavo::datac

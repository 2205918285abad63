/*
 * Parses signed decimal text into an int with range checks and formats integers padded on the left
 * with spaces.
 */
#include "data/decimal_text.h"

#include <charconv>
#include <cstddef>
#include <iterator>
#include <limits>

namespace tavo {

std::optional<int> ParseDecimal(std::string_view text) {
  std::size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    start = 1;
  }
  if (start >= text.size()) return std::nullopt;
  long long value = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Capping at INT_MAX + 1 lets the magnitude of INT_MIN through and keeps long long from
    // overflowing; 2147483648 is rejected below unless negative.
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

// Any text that is not a valid int, including empty text, gives 0.
int TextToInt(std::string_view text) { return ParseDecimal(text).value_or(0); }

std::string RightAligned(long long value, int width) {
  std::string text;
  AppendRightAligned(text, value, width);
  return text;
}

void AppendRightAligned(std::string& out, long long value, int width) {
  char digits[24];  // a sign and the 19 digits of a long long
  const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), value);
  const auto length = static_cast<std::size_t>(end - digits);
  // A width no greater than the digit count adds nothing: 42 with width 5 gives three spaces then
  // 42.
  if (width > 0 && static_cast<std::size_t>(width) > length) out.append(static_cast<std::size_t>(width) - length, ' ');
  out.append(digits, length);
}

}  // namespace tavo

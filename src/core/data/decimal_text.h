// Decimal integers written as text, for the settings file, the typed
// entries and the command line alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavo {

// The value of a decimal integer text (an optional sign and at least one
// digit, nothing else, within the range of int); nothing otherwise.
std::optional<int> ParseDecimal(std::string_view text);
// The same, with 0 for a text that is not a valid decimal integer.
int TextToInt(std::string_view text);
// `value` in decimal, right-aligned with blanks in `width` columns (longer
// numbers are not cut).
std::string RightAligned(long long value, int width);
// The same appended to `out` (no text made on the way).
void AppendRightAligned(std::string& out, long long value, int width);

}  // namespace tavo

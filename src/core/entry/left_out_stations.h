// Stations the data set leaves out on purpose (no operating km known yet,
// or on a line whose fares the program cannot price): a search for one of
// them is told so, instead of being told that no such station exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavo {

// The message line for a station search that found nothing: "再考  " and the
// left-out station that the text names (by name, or by reading: the whole
// reading when `exact`, else its beginning) with the reason it is left out;
// nothing when no left-out station matches.
std::optional<std::string> LeftOutStationMessage(std::string_view text, bool exact);

}  // namespace tavo

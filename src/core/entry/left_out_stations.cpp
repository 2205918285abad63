/*
 * Builds the "再考" message for a station search whose text names a station the data set leaves out,
 * matching each left-out station by its exact name or by its cut katakana reading.
 */
#include "entry/left_out_stations.h"

#include <vector>

#include "data/line_extras.h"
#include "data/types.h"
#include "entry/text_utils.h"

namespace tavo {

std::optional<std::string> LeftOutStationMessage(std::string_view text, bool exact) {
  if (text.empty()) return std::nullopt;
  const std::string key = Utf8SafeCopy(ToKatakana(text), 1, static_cast<std::int16_t>(kReadingBytes));
  std::vector<const LeftOutStation*> found;
  for (const LeftOutStation& s : LeftOutStations()) {
    // Readings are compared as the station master keeps them: cut to 30
    // bytes, like the key.
    const std::string reading = Utf8SafeCopy(s.reading, 1, static_cast<std::int16_t>(kReadingBytes));
    const bool byName = s.name == text;
    // An empty key matches nothing by reading; when exact the cut readings must be equal,
    // otherwise the reading must start with the key.
    const bool byReading = !key.empty() && (exact ? reading == key : reading.rfind(key, 0) == 0);
    if (byName || byReading) found.push_back(&s);
  }
  if (found.empty()) return std::nullopt;
  std::string message = "再考  " + found.front()->name + "は収録していません（" + found.front()->reason + "）";
  // Only the first match is named; three matches, for example, add " ほか2駅".
  if (found.size() > 1) message += " ほか" + std::to_string(found.size() - 1) + "駅";
  return message;
}

}  // namespace tavo

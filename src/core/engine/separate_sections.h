// Shinkansen sections that run apart from their conventional line
// (新下関–小倉 under the strait, 小倉–博多): a rule table resolved from the
// data set's names with the other rule tables, read when journeys are
// joined into a chain and a section is read as its conventional legs.
#pragma once

#include <string>
#include <vector>

#include "engine/records.h"

namespace tavo {

struct SeparateSection {
  LineCode line = 0;
  ConnectingStationCode a = 0;
  ConnectingStationCode b = 0;
  std::vector<SegmentEntry> legs;  // from a to b
};

// The rule of section `s` (either way), or nothing.
const SeparateSection* SeparateSectionOf(const SegmentEntry& s);

// Resolves the table's names on the loaded data set; the names it does
// not find (their rule is left out).
std::vector<std::string> ResolveSeparateSections();
void ResetSeparateSections();

}  // namespace tavo

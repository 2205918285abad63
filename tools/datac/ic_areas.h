// The IC-card fare areas (JR東日本's Suica areas, the only areas with 1-yen
// IC fares) as the data compiler writes them: from data/src/ic-area-kinds.tsv
// (the areas, numbered in file order from 1, and whether each lies outside
// every large-city suburban section) and data/src/ic-areas.tsv (their line
// stretches and single stations by name) to the rows of TAVO_LX.CSV:
//   C,<area>,<standalone 0|1>,<name>   one per area
//   I,<area>,<line>,<from>,<to>        one per stretch, operating positions,
//                                      from <= to; a single station from = to
// Stretches of two areas must not overlap on a line.
#pragma once

#include "network.h"

namespace tavo::datac {

inline constexpr const char* kIcAreasFile = "ic-areas.tsv";
inline constexpr const char* kIcAreaKindsFile = "ic-area-kinds.tsv";

// The writer run by the compiler. Without both tables it writes no area
// and a warning; a name that does not resolve is an error naming the row.
bool WriteIcAreas(const CompileContext& context);

}  // namespace tavo::datac

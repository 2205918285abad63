// Line and connecting-station entry: the text typed into a cell of the
// route grid becomes a line code, a connecting-station code or an alias
// line code (221..250) standing for a user line alias or route set until
// the route is expanded. Also the whole-route edits: normalising the rows
// and reversing the route.
//
// Every question goes through Hooks().SelectFromList; a caller without a
// dialog can take the candidates from FindRouteCodeCandidates, LinesNamed
// and ConnectingStationsNamed instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"

namespace tavo {

inline constexpr int kLineColumn = 0;
inline constexpr int kStationColumn = 1;

inline constexpr int kMaxRouteCandidates = 20;  // candidates of one FindRouteCode
inline constexpr int kAliasLineCodes = kLastAliasLine - kFirstAliasLine + 1;  // 30
// Above this many alias line codes in use, a line search first frees the
// codes no route row holds.
inline constexpr int kAliasCompactThreshold = 20;

inline constexpr std::string_view kLineListTitle = "路線候補";
inline constexpr std::string_view kConnectingStationListTitle = "接続駅候補";
inline constexpr std::string_view kAliasShortageMessage =
    "路線名エイリアス・経路セット用の領域が不足しています。";

inline constexpr bool IsAliasLine(LineCode code) {
  return code >= kFirstAliasLine && code <= kLastAliasLine;
}

// The text without its colour marker ("\" and one digit) when it is at
// least 3 bytes long and begins with "\"; otherwise unchanged.
std::string StripColourMarker(std::string_view text);
// The name of a line or alias line code as the grid shows it (marker
// removed); empty for codes without a name.
std::string LineDisplayName(LineCode code);

// ---- alias line codes 221..250 ---------------------------------------------

// The lowest free code, marked in use (the message line is cleared); 0,
// with the shortage message, when all 30 are in use.
LineCode AllocateAliasLine();
// Frees a code in use (its name stays in LineNames); other codes are
// ignored.
void ReleaseAliasLine(LineCode code);
void ReleaseAllAliasLines();
// Gives each route row the first code of equal name and route set, and
// frees every code that no row holds then.
void CompactAliasLines();
int AliasLineCount();
bool AliasLineInUse(LineCode code);
// The first word of the code's entry in TAVO_URT.DAT (0 for codes not in
// use), and the number of its word pairs once read (0 until then).
int RouteSetStart(LineCode code);
int RouteSetLength(LineCode code);
void SetRouteSetLength(LineCode code, int pairs);
// Takes an alias line code into use for a given alias row: the name shown
// is "\" + colour digit + name (cut to 33 bytes). 0 when none is free.
LineCode AllocateAliasLineFor(int colourDigit, std::string_view name, int routeSetStart);

// ---- candidates ---------------------------------------------------------------

// The codes that the junction table admits in a cell (row 1..200, column
// 0 line / 1 station): for a line cell the lines meeting the previous
// row's line; for a station cell the stations of the row's line, or only
// those where it meets the next row's line. Nothing where the rule gives
// no set (row 1's line cell, a neighbour that is empty or an alias).
std::optional<std::vector<int>> ConnectionRuleSet(int row, int column);

// Real lines (column 0) or connecting stations (column 1) whose reading
// starts with ToKatakana(text) (at most 20, in reading order); no aliases,
// no question, nothing allocated.
std::vector<int> FindRouteCodeCandidates(int column, std::string_view text);
// Real lines / connecting stations whose name is exactly `name`.
std::vector<LineCode> LinesNamed(std::string_view name);
std::vector<ConnectingStationCode> ConnectingStationsNamed(std::string_view name);

// Turns typed text into a code for the cell (row, column): > 0 the code
// chosen, 0 nothing matched (or an alias whose route set cannot be used,
// with a message), -1 the text normalises to empty. Does not write the
// route. Alias line codes allocated for candidates that were not chosen
// are freed again.
int FindRouteCode(int row, int column, std::string_view text);

// What Enter in the route grid's cell editor does with the typed text: a
// number 1..219 in a line cell (1..419 in a station cell) is taken as the
// code, other text goes to FindRouteCode. A code > 0 that is accepted is
// stored into v[row] and returned. A line number without a line, a
// station number without a station, or a connecting station that does
// not lie on the row's line is rejected with a "再考" message (returns 0,
// the row unchanged). For a result <= 0 the cell's stored code stays, or
// is 0 when none was stored.
int ResolveRouteCell(int row, int column, std::string_view text);
// Whether a line code names a line with connecting stations, and whether a
// connecting-station code names a station.
bool IsKnownLine(LineCode line);
bool IsKnownConnectingStation(ConnectingStationCode station);

// ---- whole-route edits ---------------------------------------------------------

// Drops empty rows and merges consecutive rows on one line (the later
// row, with its connecting station, stays); sets nov.
void NormaliseRoute();
// The first row that is left at a connecting station and followed by a
// row on the same line that goes back the way it came (a route doubling
// back along one line, which merging the two rows would hide); 0 when
// none. Rows whose positions are not known are not judged.
int DoubledBackRow();
// Exchanges departure and arrival and reverses the rows (the rows must be
// normalised first). sscs and dscs are not exchanged.
void ReverseRoute();

// Back to no alias line codes in use (names 221..250 emptied too): for
// tests and a new data set.
void ResetLineEntry();

}  // namespace tavo

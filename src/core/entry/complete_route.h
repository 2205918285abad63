// Route completion and validation: the calculation command. The route as
// typed is completed before the engine measures and prices it: the first
// and last lines are made to pass through the end stations, route sets are
// expanded, every connecting station that the junction table determines is
// filled in, a line is put in where exactly one joins two typed lines, the
// user is asked where the choice is open, and the route is refused with a
// "再考" message (cursor on the cell concerned) where it cannot be made
// consistent. An accepted route goes through the engine's analysis, the
// overlap check and the city-zone steps; the report is composed and the
// result window shown.
//
// Everything reaches the user through Hooks(): the message line
// (SetMessage), the questions (SetSelectionQuery, SelectFromList), the grid
// cursor (FocusRouteCell), the result text and window (ResultClear,
// ResultWrite..., ShowResult). CompleteRoute also returns what it showed,
// so that a caller without a window can run the whole calculation and
// read the refusal message or the report text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"
#include "engine/records.h"

namespace tavo {

// ---- calculation state ---------------------------------------------------------

enum class CalcState : std::uint8_t {
  Rejected = 3,  // refused; the message line says why, the cursor is on the cell
  Checking = 4,  // validation running (also set by AdoptShortestRoute)
  Accepted = 5,  // validated, and no later check refused the route
  Reported = 6,  // the city-zone steps have run and the report is built
};

struct CompletionStateData {
  CalcState state = CalcState::Rejected;
  // Set by the result window when the user asks for a recalculation;
  // CompleteRoute starts over while it is set.
  bool recalculateRequested = false;
};
// The one program-wide value; it keeps its last value between
// calculations.
CompletionStateData& Completion();

// ---- messages and titles --------------------------------------------------------

inline constexpr std::string_view kRouteSetsNotExpandedMessage = "一部の経路セットが展開できていません。";
inline constexpr std::string_view kRouteCompleteMessage = "経路入力完了";
inline constexpr std::string_view kViaChoiceTitle = "経由候補";
inline constexpr std::string_view kStationChoiceTitle = "接続駅候補";
inline constexpr std::string_view kShinkansenChoiceTitle = "接続駅選択";
inline constexpr std::string_view kFirstLineTitle = "最初の路線は";
inline constexpr std::string_view kLastLineTitle = "最後の路線は";
// Shown instead of ending the program when the completion finds a row it
// has not handled: the route is refused, the memory slots are kept.
inline constexpr std::string_view kUnsettledRowMessage =
    "再考　経路の接続駅を確定できませんでした（内部の不整合）。経路を見直してください。";
inline constexpr std::string_view kUnsettledRowDiagnostic = "どうして未処理なんでしょうか：";

// "再考  <line>→<next line>  経由線区不足". In a calculation, a line that
// the completion put in is named by what the user gave in its place: the
// nearest line the user typed on that side, or the end station.
std::string NoIntermediateLineMessage(LineCode line, LineCode next);
// "再考  <line>→(<station>)→<next line>  接続駅誤り"
std::string WrongStationMessage(LineCode line, ConnectingStationCode station, LineCode next);
// "再考　<line>→<next line>　妥当な接続駅なし"
std::string NoAcceptableStationMessage(LineCode line, LineCode next);
// "再考　経路重複 (経由 <row> 行目付近)"
std::string OverlapMessage(int row);
inline constexpr std::string_view kNoJourneyRowMessage = "再考　乗車区間なし; 入場料金は計算しません";

// ---- the calculation ------------------------------------------------------------

// What the main window should focus when CompleteRoute returns.
enum class CompleteFocus { kRouteGrid, kDepartureField, kArrivalField };

struct CompleteRouteOptions {
  // The two single-station (単駅) check boxes of the main window.
  bool ssTaneki = false;
  bool dsTaneki = false;
};

// What one CompleteRoute showed (after the last round when a
// recalculation was requested).
struct CompleteRouteOutcome {
  CalcState state = CalcState::Rejected;
  CompleteFocus focus = CompleteFocus::kRouteGrid;
  bool reported = false;  // a report was composed and ShowResult called
  std::string message;    // the message line as left (empty when cleared)
  int cursorCell = 0;     // the route grid cell the cursor is on
  std::string report;     // the result text written (lines ended by "\n")
  // A data file could not be read during the calculation: the data-file
  // error has been shown (Hooks().ErrorBox) and the program is to end with
  // exit code 1; message holds the error's text.
  bool dataFault = false;
};

// The calculation command for the current route. Stops at once, asking
// for the station (focus), when the departure or arrival has no line.
CompleteRouteOutcome CompleteRoute(const CompleteRouteOptions& options = {});

// Makes the first line pass through the departure station and the last
// line through the arrival station (inserting a row where needed), and
// sets ssl, ssn, ssek, sskk, dsl, dsn, dsek, dskk.
void ChooseEndLines();

// Inserts the only line that a branch line at either end of the route
// meets, when the route does not already continue onto it.
void AddImpliedEndLines();

// Fills and checks the connecting stations of the current route; sets the
// state to Rejected (message line and cursor cell written) or, from
// Checking, to Accepted. Drops a first or last row that has no length
// because the end station is its own connecting station.
void ValidateRoute(CalcState& state);

// cursorCell := cell and the grid cursor onto it (2k-1: line cell of row
// k, 2k: its station cell).
void FocusRouteCell(int cell);

// Replaces the route by the shortest route that the suburban search
// finds between the two end stations (the end lines taken afresh from the
// stations' first lines); the state becomes Checking. When the search
// finds no route the rows are left as they were and false is returned.
bool AdoptShortestRoute();

// Replaces the route rows by the route the last suburban search found
// (the end lines and positions follow a changed first or last line).
// False, with the route as it was, when the search found none.
bool AdoptFoundRoute();

// ---- the working data of one validation (exposed for the tests) --------------

// Row states of the working data.
inline constexpr int kRowUnhandled = 0;
inline constexpr int kRowSettled = 1;
inline constexpr int kRowLinesDoNotMeet = 2;
inline constexpr int kRowSeveralStations = 3;
inline constexpr int kRowNoIntermediateLine = 10;
inline constexpr int kRowWrongStation = 11;

struct RouteValidation {
  std::array<int, kMaxRouteRows + 2> rowState{};
  // The candidate connecting stations of a row in state 3.
  std::array<std::vector<ConnectingStationCode>, kMaxRouteRows + 2> rowList{};
  // The connecting stations the route is known to pass.
  std::array<bool, kStationTableSize> passed{};
  ConnectingStationCode depLow = 0, depHigh = 0;  // departure brackets
  ConnectingStationCode arrLow = 0, arrHigh = 0;  // arrival brackets
};

// The second pass and the Shinkansen first-row rule over a validation
// whose first pass has run: chooses the connecting station of every row
// left in state 3. A row never handled refuses the route (with
// kUnsettledRowMessage, the diagnostic on the standard error).
void SettleOpenRows(RouteValidation& work, CalcState& state);

}  // namespace tavo

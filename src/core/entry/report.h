// The result report: the two end stations, the route, the operating and
// fare-calculation kilometres per company, the fares of the calculation
// (CalcFare runs in the middle of the report), the validity period and the
// notes that depend on the result; for a journey inside one large-city
// suburban section the cheaper shortest route as an alternative. The
// report goes to the result window's text through Hooks(); WriteResultFile
// appends it to a text file (UTF-8 or Shift_JIS, CR LF).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/types.h"
#include "engine/calc_fare.h"
#include "engine/records.h"

namespace tavo {

inline constexpr std::string_view kResultFileErrorCaption = "計算結果出力エラー";
inline constexpr std::string_view kResultSeparatorLine =
    "---- - ---- - ---- - ---- - ---- - ---- - ---- - ---- - ----";
inline constexpr std::string_view kRule114CaseNote = "[注] 個別対応により規程114条の適用可否を判断しました。";
inline constexpr std::string_view kRule114EstimateNote = "[注] 推測により規程114条を適用しました。";
inline constexpr std::string_view kShinkansenOutsideNote = "大都市近郊区間外（新幹線）経由で計算しました。";
// The note naming the tariff the fares were priced by (its era's dates
// follow the prefix).
inline constexpr std::string_view kTariffNotePrefix = "[注] 運賃は次の期間の運賃表によります: ";
// A fare that rests on a row of a company's own tariff that was derived
// from published fares, or that has a second candidate amount.
inline constexpr std::string_view kDerivedRowNote =
    "[注] この運賃は、公表された運賃から導いた運賃表の値によるもので、公表値そのものではありません。";
inline constexpr std::string_view kSecondCandidateNote =
    "[注] この運賃は、別の額の可能性が残る運賃表の値によるもので、公表値で確かめられていません。";
// A special section whose fare the data set lacks: the fare shown is the
// distance fare.
inline constexpr std::string_view kSpecialFareUnknownNote =
    "[注] この区間には特定区間運賃が定められていますが、その運賃はデータにないため、営業キロによる運賃を表示しています。";
inline constexpr std::string_view kTokyoMetroNote = "[注] この区間は東京メトロ線として乗車券を発売します。";
// What a character that Shift_JIS (code page 932) cannot represent is
// written as in a Shift_JIS result file.
inline constexpr char kSjisReplacement = '?';

// x / 10 with one decimal, right-aligned in 7 characters (1234 -> "  123.4").
std::string KmText(KmTenths tenths);
// n right-aligned in 2 characters.
std::string DaysText(int days);
// The tariff note line: kTariffNotePrefix, then "FIRST～LAST" of the
// tariff in force ("FIRST～" while it still is), then its name in
// parentheses for a company's own tariff.
std::string TariffNote();
// How sure the fare of the current result is: "published" (tables read in
// the tariff), "derived" (a row derived from published fares) or
// "uncertain" (a row with a second candidate amount).
std::string_view FareConfidence(const datamixhoi& d);

// The lines of a route joined by `separator`; after a line, "[" the
// station where it is left "]" and the separator are added only where it
// and the next line meet at more than one connecting station.
std::string RouteText(const RouteRecord& route, std::string_view separator);
// `prefix` followed by the lines of the current route, separated by ",".
std::string RouteLine(std::string_view prefix);

// The kilometre line of company c (0..8): the name right-aligned to 12
// columns, "営業キロ:" and the operating kilometres; the fare-calculation
// kilometres follow where they exceed them (companies 1..6 and the total).
std::string CompanyKmLine(const RouteRecord& route, int company);

// Writes the report of the current route into the result text (which the
// caller has cleared), pricing the route with CalcFare on the way. When
// the shortest-route-only request is set only the suburban search runs.
// A refusal of CalcFare (tables that cannot price the route) is returned;
// the text written so far is then incomplete and not to be shown.
CalcOutcome ComposeReport();

// The current route as the passenger entered it: before the city-zone
// step measured an end from its zone's centre (then the copy the step
// kept), else the current route itself.
const RouteRecord& RouteAsEntered();

// The shortest route inside the suburban section, offered when it is
// cheaper than the route entered (sets or clears the offered flag).
// Fails, as a data fault, only when the network file cannot be read.
CalcOutcome AddSuburbanAlternative();

// The result block of WriteResultFile as UTF-8 text, lines ended by CR LF.
std::string ResultFileText();

// UTF-8 to Shift_JIS (code page 932) through the C library's iconv. A
// character that code page 932 cannot represent, and any byte that is not
// UTF-8, becomes kSjisReplacement. Nothing when the conversion is not
// available.
std::optional<std::string> Utf8ToSjis(std::string_view utf8);

struct WriteResultOutcome {
  bool ok = false;
  std::string status;  // the status line text on success
};

// Appends the result block to the file (created when missing), in
// Shift_JIS when OutputSjis is set. On success the status text is the
// file name followed by "へ計算結果を出力しました。"; on any failure (the
// file cannot be opened, written or closed, or the text not converted)
// the error box "計算結果出力エラー" is shown. The block is converted
// first and written with one write, so a conversion failure leaves the
// file untouched.
WriteResultOutcome WriteResultFile(const std::string& fileName);

// The report for a reader without the result window: the lines that
// invite a key of the window ("...→[k]") are left out.
std::string WithoutWindowKeyHints(std::string_view report);

}  // namespace tavo

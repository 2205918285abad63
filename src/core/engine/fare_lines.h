// Fares derived from the one-way fare (child, student, round trip,
// round-trip discount, IC card), the tax conversions of the IC fare and
// the fare lines of the report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/records.h"

namespace tavo {

// The fixed texts of the fare lines (each heading is 14 characters wide).
inline constexpr const char* kOneWayHeading = "普通片道運賃　　　　　：大人";
inline constexpr const char* kDiscountRoundTripHeading = "往復割引運賃　　　　　：大人";
inline constexpr const char* kRoundTripHeading = "普通往復運賃　　　　　：大人";
inline constexpr const char* kIcHeading = "IC運賃(片道)　　　　　：大人";
inline constexpr const char* kCheaperHeading = "紙・ICのうち安い方　　：大人";
inline constexpr const char* kChildPart = "円  小児";
inline constexpr const char* kStudentPart = "  学割";
inline constexpr const char* kYen = "円";

// The width in characters of every amount of a fare line.
inline constexpr int kFareAmountWidth = 6;

// trunc(x + 0.001): the truncation of every percentage of a fare (a value
// within 0.001 below a whole number counts as that number). Saturates at
// the int64 range; 0 for NaN.
std::int64_t Trunc001(double x);

// The tax-included amount in yen of an amount without tax:
// trunc(a x 1.1 + 0.001).
std::int64_t WithTax(std::int32_t a);

// The tax-exclusive amount in yen of a tax-included paper fare fz (yen),
// for the IC-card fare. mode is the fare-table kind, or 9 for a fare that a
// special fare made cheaper. A fare that cannot be converted writes the
// two diagnostic lines "TQ_ZeikomiToZeinuki: 不合理検知" and
// "fz = <fz>, mode_o = <mode>" to the standard error and gives no value;
// the calculation is then refused.
std::optional<std::int32_t> TQ_ZeikomiToZeinuki(std::int32_t fz, std::int32_t mode);

// One fare line: heading, adult amount, "円  小児", child amount, "円" and,
// when student is given, "  学割", student amount, "円"; every amount
// right-aligned in 6 characters (longer numbers are not cut).
std::string FareLine(const char* heading, std::int64_t adult, std::int64_t child,
                     std::optional<std::int64_t> student = std::nullopt);
// The same written over `line` (its capacity kept: a result's lines are
// written again at every calculation).
void WriteFareLine(std::string& line, const char* heading, std::int64_t adult, std::int64_t child,
                   std::optional<std::int64_t> student = std::nullopt);

// Derives the child, student, round-trip and IC fares of a result from its
// one-way fares and flags: fills fareTable, fareLines and fareLineFlags
// (everything else of the record is only read). Returns false, with the
// fare table, lines and flags cleared and a diagnostic line on the
// standard error, when the record cannot be priced: a BRT fare count
// outside 0..128 or an amount that does not fit the 32-bit fare table.
bool BuildFareLines(datamixhoi& result);

}  // namespace tavo

/*
 * Derives the child, student, round-trip and IC fares of a result and writes its report lines.
 * DeriveAmounts reduces the record's fares to parts in 10-yen units. BuildFareLines multiplies
 * those parts into a yen table whose rows are one-way, round trip, IC and the cheaper of paper and
 * IC. It checks every amount against the 32-bit range before storing any of them, then formats the
 * lines with WriteFareLine. Refuse leaves the output cleared, and TQ_ZeikomiToZeinuki converts
 * tax-included fares by the pair tables first and the formula tables second.
 */
#include "engine/fare_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "data/decimal_text.h"
#include "fare/fare_tables.h"

namespace tavo {

namespace {

namespace ft = fare_tables;

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

bool FitsInt32(std::int64_t v) { return v >= kInt32Min && v <= kInt32Max; }

// Clears index 0 too, so a refused record carries no amounts or flags from an earlier calculation.
void ClearFareOutput(datamixhoi& r) {
  for (auto& row : r.fareTable) row.fill(0);
  for (auto& line : r.fareLines) line.clear();
  r.fareLineFlags.fill(0);
}

// The amounts of one calculation, in units of 10 yen unless named in yen.
struct Derived {
  std::int64_t childJr = 0;
  std::int64_t childOther = 0;
  std::int64_t brtSum = 0;
  std::int64_t childBrt = 0;
  std::int64_t studentBrt = 0;
  std::int64_t discountBrt = 0;
  std::int64_t studentJr = 0;
  std::int64_t discountJr = 0;
};

// brtCount must already be within 0..kMaxBrtFares; BRT fares are read from index 1. The
// other-company child fare halves the fare plus the section count, e.g. (35 + 1) × 0.5 = 18. Each
// BRT fare is halved separately, so fares 15 and 15 give 7 + 7 = 14, not 15.
Derived DeriveAmounts(const datamixhoi& r, int brtCount) {
  Derived d;
  const std::int64_t jr = r.jrFare;
  // Integer division truncates: a JR fare of 25 gives 12.
  d.childJr = jr / 2;
  d.childOther = Trunc001(
      static_cast<double>(static_cast<std::int64_t>(r.otherCompanyFare) + r.companySectionCount) * 0.5);
  for (int i = 1; i <= brtCount; ++i) {
    const std::int64_t f = r.brtFares[static_cast<std::size_t>(i)];
    d.brtSum += f;
    d.childBrt += Trunc001(static_cast<double>(f) * 0.5);
    d.studentBrt += Trunc001(static_cast<double>(f) * 0.8);
    d.discountBrt += Trunc001(static_cast<double>(f) * 0.9);
  }
  d.studentJr = Trunc001(static_cast<double>(jr) * 0.8);
  d.discountJr = Trunc001(static_cast<double>(jr) * 0.9);
  return d;
}

void Refuse(datamixhoi& r, const char* why) {
  ClearFareOutput(r);
  std::fprintf(stderr, "BuildFareLines: %s\n", why);
  std::fflush(stderr);
}

}  // namespace

std::int64_t Trunc001(double x) {
  // The tolerance lets a product such as 25 × 0.8, which may come out just under 20 in a double,
  // still truncate to 20.
  const double t = std::trunc(x + 0.001);
  if (std::isnan(t)) return 0;
  // 2^63 is exact in a double; anything from there on does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (t >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (t < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

std::int64_t WithTax(std::int32_t a) { return Trunc001(static_cast<double>(a) * 1.1); }

std::optional<std::int32_t> TQ_ZeikomiToZeinuki(std::int32_t fz, std::int32_t mode) {
  // Folds the fare-table kind additions, e.g. 1003 and 103 both become 3; -1 stays -1.
  const std::int32_t m = mode % 100;  // keeps the sign of mode
  bool decided = false;
  std::optional<std::int32_t> result;

  // The first pair rule covering m and fz decides. If none of its pairs matches fz, the result
  // stays empty and no formula rule is tried.
  for (const auto& rule : ft::kTaxPairRules) {
    if (m < rule.fromM || m > rule.toM || fz > rule.maxFare) continue;
    decided = true;
    for (const auto& pair : rule.pairs) {
      if (pair.taxIncluded == fz) {
        result = pair.taxExcluded;
        break;
      }
    }
    break;
  }

  if (!decided) {
    for (const auto& rule : ft::kTaxFormulaRules) {
      if (rule.m != m) continue;
      // For fz = 150, x = 150.99 / 1.1 / 10 ≈ 13.73: truncation gives 130 and rounding gives 140.
      const double x = (static_cast<double>(fz) + 0.99) / 1.1 / 10.0;
      const double whole = rule.roundToNearest ? std::round(x) : std::trunc(x);
      const double amount = whole * 10.0;
      if (amount >= static_cast<double>(kInt32Min) && amount <= static_cast<double>(kInt32Max)) {
        result = static_cast<std::int32_t>(amount);
      }
      break;
    }
  }

  if (!result) {
    std::fprintf(stderr, "TQ_ZeikomiToZeinuki: 不合理検知\nfz = %d, mode_o = %d\n",
                 static_cast<int>(fz), static_cast<int>(mode));
    std::fflush(stderr);
  }
  return result;
}

std::string FareLine(const char* heading, std::int64_t adult, std::int64_t child,
                     std::optional<std::int64_t> student) {
  std::string line;
  line.reserve(96);  // a heading, three amounts and their words
  WriteFareLine(line, heading, adult, child, student);
  return line;
}

void WriteFareLine(std::string& line, const char* heading, std::int64_t adult, std::int64_t child,
                   std::optional<std::int64_t> student) {
  line.assign(heading);
  AppendRightAligned(line, adult, kFareAmountWidth);
  line += kChildPart;
  AppendRightAligned(line, child, kFareAmountWidth);
  line += kYen;
  if (student) {
    line += kStudentPart;
    AppendRightAligned(line, *student, kFareAmountWidth);
    line += kYen;
  }
}

bool BuildFareLines(datamixhoi& r) {
  ClearFareOutput(r);
  if (r.brtFareCount < 0 || r.brtFareCount > kMaxBrtFares) {
    Refuse(r, "BRT fare count out of range");
    return false;
  }
  const Derived d = DeriveAmounts(r, r.brtFareCount);
  const bool roundTrip = r.ruleFlags[4] != 0;
  const bool discount = r.ruleFlags[5] != 0;
  const bool student = r.ruleFlags[6] != 0;
  const std::int64_t jr = r.jrFare;
  const std::int64_t other = r.otherCompanyFare;
  // The student column leaves out otherCompanyExtra; the adult and child columns keep the full
  // other-company fare.
  const std::int64_t otherStudent = other - r.otherCompanyExtra;

  // Every amount in yen, [row][column] as in the fare table; 0 = none.
  std::int64_t table[5][4] = {};
  // The factor 10 converts to yen: a JR fare of 19 alone gives 190 yen adult and 90 yen child.
  table[1][1] = (jr + other + d.brtSum) * 10;
  table[1][2] = (d.childJr + d.childOther + d.childBrt) * 10;
  if (student) table[1][3] = (d.studentJr + otherStudent + d.studentBrt) * 10;

  if (roundTrip) {
    if (discount) {
      // Only the JR and BRT parts take the 0.9 discount. A JR fare of 19 becomes trunc(17.1 +
      // 0.001) = 17, giving (17 + other + BRT) × 20 yen.
      table[2][1] = (d.discountJr + other + d.discountBrt) * 20;
      // The child discount is 0.9 of the already halved parts, and the student one below is 0.8 of
      // the discounted parts.
      table[2][2] = (Trunc001(static_cast<double>(d.childJr) * 0.9) + d.childOther +
                     Trunc001(static_cast<double>(d.childBrt) * 0.9)) *
                    20;
      if (student) {
        table[2][3] = (Trunc001(static_cast<double>(d.discountJr) * 0.8) + otherStudent +
                       Trunc001(static_cast<double>(d.discountBrt) * 0.8)) *
                      20;
      }
    } else {
      table[2][1] = (jr + other + d.brtSum) * 20;
      table[2][2] = (d.childJr + d.childOther + d.childBrt) * 20;
      if (student) table[2][3] = (d.studentJr + otherStudent + d.studentBrt) * 20;
    }
  }

  // icFare is already in yen. The child IC fare is half of it, truncated (157 gives 78), and row 4
  // takes the smaller amount column by column.
  const bool ic = r.icFare >= 1;
  if (ic) {
    table[3][1] = r.icFare;
    table[3][2] = r.icFare / 2;
    table[4][1] = std::min(table[1][1], table[3][1]);
    table[4][2] = std::min(table[1][2], table[3][2]);
  } else {
    table[4][1] = table[1][1];
    table[4][2] = table[1][2];
  }

  // Checked before anything is stored, so a refusal leaves fareTable wholly cleared. Column 3 of
  // rows 3 and 4 is always 0.
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 3; ++j) {
      if (!FitsInt32(table[i][j])) {
        Refuse(r, "fare out of range");
        return false;
      }
    }
  }
  for (std::size_t i = 1; i <= 4; ++i) {
    for (std::size_t j = 1; j <= 3; ++j) {
      r.fareTable[i][j] = static_cast<std::int32_t>(table[i][j]);
    }
  }

  const auto studentOf = [&](int row) -> std::optional<std::int64_t> {
    if (!student) return std::nullopt;
    return table[row][3];
  };

  // Each flag marks that its line was written; the IC lines never carry a student amount.
  r.fareLineFlags[1] = 1;
  WriteFareLine(r.fareLines[1], kOneWayHeading, table[1][1], table[1][2], studentOf(1));
  if (roundTrip) {
    r.fareLineFlags[2] = 1;
    WriteFareLine(r.fareLines[2], discount ? kDiscountRoundTripHeading : kRoundTripHeading, table[2][1],
                  table[2][2], studentOf(2));
  }
  if (ic) {
    r.fareLineFlags[3] = 1;
    WriteFareLine(r.fareLines[3], kIcHeading, table[3][1], table[3][2]);
    r.fareLineFlags[4] = 1;
    WriteFareLine(r.fareLines[4], kCheaperHeading, table[4][1], table[4][2]);
  }
  return true;
}

}  // namespace tavo

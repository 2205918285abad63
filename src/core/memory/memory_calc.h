// Work on several stored journeys at once: 通算 (the distances of the
// journeys added up per company and priced as one journey) and 合算 (the
// fares of the journeys added up), each with its report as lines of text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"
#include "engine/records.h"

namespace tavo {

inline constexpr std::string_view kChainNoFareLine = "上記キロ数に対し運賃が規定されていません。";
inline constexpr std::string_view kChainSingleCompanyLine = "ＪＲ四国・ＪＲ九州のいずれか１社で完結";
inline constexpr std::string_view kBrtChainErrorCaption = "BRT線通算エラー";
inline constexpr const char* kSeparateLineRoundTripHeading = "幹在別線往復運賃　　　：大人";

// The name of a fare-table kind as the 通算 report gives it ("幹線",
// "地方交通線", ...); the decimal number for a kind without a name. The
// single-company part (over 1000) is named on a line of its own.
std::string ChainKindName(std::int32_t kind);

// The fare-table kind of two journeys priced as one, from the kind of the
// chain so far (-1 for an empty chain) and the kind of the journey added,
// each without its single-company part: the table that covers both (a
// Yamanote-zone journey and an electric-train one: the electric-train
// table; a trunk and a local line: the trunk table, ...); 0 for a pair
// without a common table.
std::int32_t ChainKindStep(std::int32_t chainKind, std::int32_t slotKind);

// The running 通算 of journeys added one by one.
struct Chain {
  std::int32_t kind = -1;  // -1 until a journey is added
  int journeys = 0;
  std::array<std::int64_t, kCompanyCount> ek{};  // operating km per company, [0] = JR total
  std::array<std::int64_t, kCompanyCount> kk{};  // fare-calculation km
  std::int64_t additions = 0;                    // fixed additions, 10-yen units
  // The kilometres on the company whose own tables the tariff in force has.
  std::int64_t ownOperating = 0;
  std::int64_t ownFare = 0;
  datamixhoi result;  // other-company fares, BRT fares and section count so far
};

// Adds one journey (the route and the result of a slot). False, with the
// chain unchanged, when its BRT fares would pass the 128 a result can hold.
bool ChainAdd(Chain& chain, const RouteRecord& route, const datamixhoi& result);

struct ChainOutcome {
  enum class Status {
    kPriced,      // the fare lines are in the report and in `result`
    kNoFare,      // no fare is defined for the kilometres of the chain
    kNoJourney,   // none of the slots holds a result
    kTooManyBrt,  // more BRT fares than a result can hold
  };
  Status status = Status::kNoJourney;
  std::vector<std::string> lines;  // the report
  Chain chain;
  // The base fare of the chain's kilometres (10-yen units), -1 when none.
  std::int32_t fare = -1;
  std::string errorText;  // for kTooManyBrt, shown under kBrtChainErrorCaption
};

// 通算 of the slots that hold a result, in the order given (slots not in
// use are skipped): per journey its names, route and kilometres; then the
// kind applied, the kilometres of the whole and its fares, or the line
// saying that the tables define no fare for them.
ChainOutcome ChainSlots(const std::vector<int>& slots);

struct CombineOutcome {
  int journeys = 0;
  std::vector<std::string> lines;  // the report
  // Sums of the fare tables in yen, [1..4][1..3]; a figure counts only
  // where every journey has it (available).
  std::array<std::array<std::int64_t, 4>, 5> sums{};
  std::array<std::array<bool, 4>, 5> available{};
  bool anyIc = false;
  bool allIc = false;
  // Two journeys there and back over the same lines once the Shinkansen
  // sections run apart from the conventional line are read as that line.
  bool separateLineRoundTrip = false;
};

// 合算 of the slots that hold a result, in the order given (slots not in
// use are skipped): per journey its names, route and fare lines; then the
// sums of the fares every journey has.
CombineOutcome CombineSlots(const std::vector<int>& slots);

// The report as one text, each line ended by "\n".
std::string ReportText(const std::vector<std::string>& lines);

}  // namespace tavo

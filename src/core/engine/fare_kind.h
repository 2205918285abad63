// Which fare table prices a route (運賃表の種別) and the fixed kilometre
// corrections made after the per-company kilometres.
//
// The kind is base + additions: 1 山手線内, 2 電車特定区間 (東京), 3 幹線,
// 4 地方交通線; +100 when every line is a local line of ＪＲ四国 or ＪＲ九州;
// +200 for the 電車特定区間 of 大阪; +1000 when the whole route lies on
// ＪＲ四国 or on ＪＲ九州; -1 for a route of BRT lines only. Rounding
// kilometres up for pricing is RoundUpKm (fare/fare_kind_util.h).
#pragma once

#include <string>
#include <vector>

#include "data/types.h"
#include "engine/rule_names.h"

namespace tavo {

// The fare-table kind of the current route (reads v, nov, ssn, dsn, ek, kk).
int FareTableKind();

// Adjusts the area flags for one end stretch of a route: the stretch of
// `line` between the operating positions posA and posB (order free).
// Leaving the 山手線内 area clears inY; lying in the 大阪 electric-train
// section sets inOsaka; otherwise leaving the 東京 electric-train section
// clears inE.
void EndSegmentArea(LineCode line, KmTenths posA, KmTenths posB, bool& inOsaka, bool& inY, bool& inE);

// The corrections for a Shinkansen journey that turns back onto the
// conventional line at its end station (博多→小倉 then back to 西小倉 for
// the 日豊線, 小倉→博多 then back to 吉塚 for the 篠栗線): the turned-back
// stretch is taken off the totals twice and off its company once. Adjusts
// ttlek, ttlkk and the company's ek, kk of the current route.
void ApplyKmCorrections();

// ---- rule tables ------------------------------------------------------------------

// A Shinkansen section between `far` and `turn` followed at `turn` by a
// stretch back along the conventional line to `backTo` and then by the
// `onward` line (or all of it in the reverse order).
struct TurnBackRuleName {
  std::string_view shinkansen;
  std::string_view far;
  std::string_view turn;
  std::vector<std::string_view> backLines;
  std::string_view backTo;
  std::string_view onward;
};

struct TurnBackRule {
  LineCode shinkansen = 0;
  ConnectingStationCode far = 0;
  ConnectingStationCode turn = 0;
  std::vector<LineCode> backLines;
  ConnectingStationCode backTo = 0;
  LineCode onward = 0;
};

// The named tables (rules_fare_kind.cpp).
const std::vector<SpanName>& YamanoteFareAreaNames();   // 山手線内
const std::vector<SpanName>& TokyoTrainAreaNames();     // 電車特定区間 (東京)
const std::vector<SpanName>& OsakaTrainAreaNames();     // 電車特定区間 (大阪)
const std::vector<TurnBackRuleName>& TurnBackRuleNames();

struct FareKindRules {
  LineArea yamanote;
  LineArea tokyoTrain;
  LineArea osakaTrain;
  std::vector<TurnBackRule> turnBacks;
};

const FareKindRules& ResolvedFareKindRules();
void SetFareKindRules(FareKindRules rules);
// Resolves the tables against the loaded data set; returns the data errors.
std::vector<std::string> ResolveFareKindRules();
void ResetFareKindRules();

}  // namespace tavo

// The route record, the result record, the three route buffers and the
// eight memory slots around which the fare engine works.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "data/context.h"
#include "data/types.h"

namespace tavo {

inline constexpr int kMaxRouteRows = 200;
inline constexpr int kMaxSections = 500;
inline constexpr int kStationLines = 8;    // lines through one end station
inline constexpr int kSectionFlags = 6;
inline constexpr int kMemorySlots = 8;
inline constexpr int kRouteBuffers = 3;
inline constexpr int kMaxBrtFares = 128;

// One route row: a line and the connecting station where it is left (0 in
// the last row, which ends at the arrival station).
struct RouteRow {
  std::int16_t line = 0;
  std::int16_t station = 0;
  friend bool operator==(const RouteRow&, const RouteRow&) = default;
};

// One section of a line between two neighbouring connecting stations.
struct SegmentEntry {
  std::uint8_t line = 0;
  std::int16_t from = 0;
  std::int16_t to = 0;
  friend bool operator==(const SegmentEntry&, const SegmentEntry&) = default;
};

// One line through an end station and the station's position on it.
struct StationLineEntry {
  std::uint8_t line = 0;
  std::int16_t position = 0;
  friend bool operator==(const StationLineEntry&, const StationLineEntry&) = default;
};

struct RouteRecord {
  std::string ssKana;  // departure reading (katakana), at most 30 bytes
  std::string dsKana;  // arrival reading
  std::string ssk;     // departure name as shown, at most 33 bytes
  std::string dsk;     // arrival name
  std::int16_t ssn = 0;   // departure operating position on ssl
  std::int16_t dsn = 0;   // arrival operating position on dsl
  std::int16_t ssl = 0;   // departure line = line of row 1
  std::int16_t dsl = 0;   // arrival line = line of row nov
  std::int16_t sscs = 0;  // connecting-station code named like ssk, else 0
  std::int16_t dscs = 0;
  std::int16_t ssek = 0;  // departure operating position from the index
  std::int16_t sskk = 0;  // departure fare-calculation position
  std::int16_t dsek = 0;
  std::int16_t dskk = 0;
  std::int16_t nov = 0;   // route rows in use (1..200)
  std::int16_t nols = 0;  // sections in use (0..500)
  std::int16_t cursorCell = 0;
  // sdt[0] = departure, sdt[1] = arrival; entries 1..8 used.
  std::array<std::array<StationLineEntry, kStationLines + 1>, 2> sdt{};
  std::array<RouteRow, kMaxRouteRows + 1> v{};
  std::array<SegmentEntry, kMaxSections + 1> ls{};
  std::array<std::int32_t, kCompanyCount> ek{};  // ek[0] = ttlek
  std::array<std::int32_t, kCompanyCount> kk{};  // kk[0] = ttlkk
  std::array<std::uint8_t, kSectionFlags + 1> sectionFlags{};  // 1..6

  friend bool operator==(const RouteRecord&, const RouteRecord&) = default;
};

// The number of members of an aggregate, found by brace-initialising it
// from ever more values that convert to anything.
namespace records_detail {
struct AnyMember {
  template <class T>
  operator T() const;  // never called: only the initialisation is asked about
};
template <class T, class... Members>
constexpr std::size_t MemberCount() {
  if constexpr (requires { T{Members{}..., AnyMember{}}; })
    return MemberCount<T, Members..., AnyMember>();
  else
    return sizeof...(Members);
}
}  // namespace records_detail
// AssignRouteRecord lists every member: a member added to the record must
// be added there too (this count fails until it is).
static_assert(records_detail::MemberCount<RouteRecord>() == 23,
              "a member of RouteRecord is missing from AssignRouteRecord");

// The result of one calculation (the name follows the engine's history).
struct datamixhoi {
  std::array<std::array<std::int32_t, 4>, 5> fareTable{};  // [1..4][1..3], yen
  std::int16_t validityDays = -1;
  std::array<std::string, 5> fareLines;                    // 1..4
  std::array<std::uint8_t, 5> fareLineFlags{};             // 1..4
  RouteRecord routeCopy;
  std::int32_t fareKind = -1;
  std::array<std::int16_t, 5> additions{};                 // 1..4, 10-yen units
  std::int32_t jrFare = 0;
  std::int32_t specialFareElsewhere = 0;
  // The IC-card fare (yen) of the special fare applied, 0 = none.
  std::int32_t specialFareIc = 0;
  // 1 when the journey lies in a special section whose fare the data set
  // does not have (the fare is the distance fare), 0 otherwise.
  std::uint8_t specialFareUnknown = 0;
  // The barrier-free fee added to jrFare from the data set's areas (10-yen
  // units), 0 = none.
  std::int32_t barrierFreeFee = 0;
  std::int32_t jtFare = 0;
  std::int32_t otherCompanyFare = 0;
  std::int32_t otherCompanyExtra = 0;
  std::array<std::int32_t, kMaxBrtFares + 1> brtFares{};   // 1..128
  std::int32_t brtFareCount = 0;
  std::array<std::uint8_t, 7> ruleFlags{};                 // 0..6
  std::int32_t companySectionCount = 0;
  std::int32_t icFare = 0;                                 // yen
  // How the tariff in force priced the JR fare: 0 by the built-in tables,
  // 1 wholly by a company's own table, 2 built-in plus the company's
  // addition for its kilometres. ownIcYen: the own table's IC-card fare
  // (yen) when 1. The own table's row was derived (not read in a tariff),
  // or has a second candidate amount.
  std::uint8_t ownTariff = 0;
  std::int32_t ownIcYen = 0;
  std::uint8_t ownRowDerived = 0;
  std::uint8_t ownRowSecondCandidate = 0;
  // 1 when the BRT fares come from the company's own 地方交通線 table (its
  // rows count for ownRowDerived and ownRowSecondCandidate too).
  std::uint8_t brtByOwnTable = 0;

  friend bool operator==(const datamixhoi&, const datamixhoi&) = default;
};

struct MemorySlot {
  RouteRecord route;
  datamixhoi result;
};

// The engine's records of one calculation context: one current route and
// result and three route buffers.
struct EngineState {
  RouteRecord route;
  datamixhoi result;
  std::array<RouteRecord, kRouteBuffers + 1> buffers;  // 1..3
};

using MemorySlotArray = std::array<MemorySlot, kMemorySlots + 1>;  // 1..8

inline EngineState& Engine() { return Calc().parts.Get<EngineState>(); }
// The eight memory slots of the session (the workspace): every
// calculation context of a workspace sees the same ones.
MemorySlotArray& MemorySlots();

// dst = src for every reader that keeps to the sections in use (1..nols):
// the sections beyond both records' counts are not copied. A record is
// copied several times in every calculation, and its 501 sections, of
// which a route uses a few dozen, are three quarters of its bytes.
inline void AssignRouteRecord(RouteRecord& dst, const RouteRecord& src) {
  if (&dst == &src) return;
  const auto used = [](const RouteRecord& r) { return static_cast<std::size_t>(r.nols < 0 ? 0 : r.nols); };
  const std::size_t sections = std::min<std::size_t>(std::max(used(dst), used(src)), kMaxSections) + 1;
  dst.ssKana = src.ssKana;
  dst.dsKana = src.dsKana;
  dst.ssk = src.ssk;
  dst.dsk = src.dsk;
  dst.ssn = src.ssn;
  dst.dsn = src.dsn;
  dst.ssl = src.ssl;
  dst.dsl = src.dsl;
  dst.sscs = src.sscs;
  dst.dscs = src.dscs;
  dst.ssek = src.ssek;
  dst.sskk = src.sskk;
  dst.dsek = src.dsek;
  dst.dskk = src.dskk;
  dst.nov = src.nov;
  dst.nols = src.nols;
  dst.cursorCell = src.cursorCell;
  dst.sdt = src.sdt;
  dst.v = src.v;
  std::copy_n(src.ls.begin(), sections, dst.ls.begin());
  dst.ek = src.ek;
  dst.kk = src.kk;
  dst.sectionFlags = src.sectionFlags;
}

// dst = src, the route copy by AssignRouteRecord (the same for every reader
// that keeps to the sections in use).
inline void AssignResult(datamixhoi& dst, const datamixhoi& src) {
  if (&dst == &src) return;
  dst.fareTable = src.fareTable;
  dst.validityDays = src.validityDays;
  dst.fareLines = src.fareLines;
  dst.fareLineFlags = src.fareLineFlags;
  AssignRouteRecord(dst.routeCopy, src.routeCopy);
  dst.fareKind = src.fareKind;
  dst.additions = src.additions;
  dst.jrFare = src.jrFare;
  dst.specialFareElsewhere = src.specialFareElsewhere;
  dst.specialFareIc = src.specialFareIc;
  dst.specialFareUnknown = src.specialFareUnknown;
  dst.barrierFreeFee = src.barrierFreeFee;
  dst.jtFare = src.jtFare;
  dst.otherCompanyFare = src.otherCompanyFare;
  dst.otherCompanyExtra = src.otherCompanyExtra;
  dst.brtFares = src.brtFares;
  dst.brtFareCount = src.brtFareCount;
  dst.ruleFlags = src.ruleFlags;
  dst.companySectionCount = src.companySectionCount;
  dst.icFare = src.icFare;
  dst.ownTariff = src.ownTariff;
  dst.ownIcYen = src.ownIcYen;
  dst.ownRowDerived = src.ownRowDerived;
  dst.ownRowSecondCandidate = src.ownRowSecondCandidate;
  dst.brtByOwnTable = src.brtByOwnTable;
}
static_assert(records_detail::MemberCount<datamixhoi>() == 25, "a member of datamixhoi is missing from AssignResult");

// The highest route row 1..200 that holds a line (a code of 1 or more); 0
// when none does. The rows above a route are empty ({0, 0}) nearly always,
// so they are passed over eight at a time; any other row is looked at.
inline int HighestUsedRow(const RouteRecord& r) {
  static_assert(sizeof(RouteRow) == 4 && kMaxRouteRows % 8 == 0);
  int k = kMaxRouteRows;
  while (k >= 8) {
    std::uint64_t words[4];  // rows k-7 .. k
    std::memcpy(words, &r.v[static_cast<std::size_t>(k - 7)], sizeof words);
    if ((words[0] | words[1] | words[2] | words[3]) != 0) break;
    k -= 8;
  }
  for (; k >= 1; --k)
    if (r.v[static_cast<std::size_t>(k)].line >= 1) return k;
  return 0;
}

inline RouteRecord& CurrentRoute() { return Engine().route; }
inline datamixhoi& CurrentResult() { return Engine().result; }

// Record operations.
void ResetRouteRecord(RouteRecord& r);
void SaveRouteRecord(RouteRecord& r);        // current route -> r
void LoadRouteRecord(const RouteRecord& r);  // r -> current route
void ClearRouteBuffers();
// Route buffers are numbered 1..3; a number outside that range is ignored
// (nothing is copied, the current route stays as it is).
void SaveRouteBuffer(int n);  // current route -> buffer n (1..3)
void LoadRouteBuffer(int n);  // buffer n -> current route
void ResetResult(datamixhoi& d);
// Both leave the current route unchanged.
void StoreResult(datamixhoi& d);        // current result -> d, routeCopy = buffer 1
void LoadResult(const datamixhoi& d);   // d -> current result, routeCopy -> buffer 1
// Resets route and result of slots 1..8.
void ResetMemorySlots();
// True when slot 1..8 holds a result (validityDays > 0); false for an
// empty slot and for any number outside 1..8.
bool SlotHoldsResult(int slot);

}  // namespace tavo

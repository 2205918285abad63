// TAVO_LX.CSV: what the tariff needs to know about lines beyond their
// names and kilometres. Produced by the data compiler with the other files.
//
// UTF-8 CSV, comma-separated; row 0 is a header and is not read. Every other
// row starts with a record kind:
//
//   L,<line>,<company>,<class>
//       company: the company that owns the whole line among 1 (ＪＲ北海道),
//       5 (ＪＲ四国), 6 (ＪＲ九州), 7 (３セク等), 8 (JR東 BRT線); 0 when the
//       line is not wholly owned by one of these (JR東日本, JR東海, JR西日本
//       lines and lines shared between companies).
//       class: 1 幹線 (trunk), 2 地方交通線 (local), 3 新幹線,
//       4 第三セクター, 5 BRT.
//   O,<line>,<fromPosition>,<toPosition>,<company>
//       the owner (CompanyCode 1..8) of the stretch of the line between two
//       operating positions; every stretch of every line is covered.
//   B,<line>,<station>,<position>,<km>,<company>
//       a fixed boundary correction: the stretch of `line` that belongs to
//       `company` (CompanyCode) although the line is counted for another;
//       it is `km` long (KmTenths) and ends at connecting station `station`
//       at operating position `position` (the end away from the boundary).
//       A route that passes `station` on `line`, or starts or ends at
//       `position` on it, adds `km` to that company.
//   A,<area>,<nodes>,<firstPairOffset>
//       the large-city suburban section network: area k (1..5) has n(k)
//       nodes and its path-matrix entries start at offset d(k).
//   N,<node>,<station>
//       suburban network node (area x 100 + i) = connecting station.
//   Z,<area>,<line>,<fromPosition>,<toPosition>
//       a stretch of the large-city suburban section `area` (1..5): every
//       point of `line` from operating position fromPosition to toPosition
//       (both included, fromPosition <= toPosition) lies in the section.
//       A line may have several stretches; stretches of two different
//       sections never overlap, so a point lies in at most one section.
//   S,<line>,<source line name>
//       the name of the line in the readable sources (data/src), which may
//       be longer than the 33-byte display name or be one of several source
//       entries joined into one tariff line; rule tables name lines by it.
//   G,<line>,<position>,<latitude>,<longitude>
//       coordinates of the station at (line, position), in degrees.
//   E,<name>,<reading>,<reason>
//       a station of the railway that the data set leaves out on purpose
//       (no operating km known yet, or on a line it does not carry), with
//       the reason shown to the user; reading in katakana. No station of the
//       data set has the name.
//   I,<area>,<line>,<fromPosition>,<toPosition>
//       a stretch of the IC-card fare area `area` (1..99): every point of
//       `line` from fromPosition to toPosition (both included) lies in it; a
//       single station has fromPosition = toPosition.
//   C,<area>,<standalone>,<name>
//       an IC-card fare area: standalone 1 when the area lies outside every
//       large-city suburban section (its IC fare does not need one), else 0.
//   F,<company>,<line>,<fromPosition>,<toPosition>,<adult>[,<since>,<until>]
//       a stretch of the barrier-free fee area (鉄道駅バリアフリー料金) of
//       `company` (CompanyCode 2..4): a journey wholly on the stretches of
//       one company pays `adult` (10-yen units) more; fromPosition <=
//       toPosition, both included. since/until: the first and last day of
//       the fee on the stretch (YYYY-MM-DD, empty or absent: open).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/csv.h"
#include "data/dates.h"
#include "data/data_status.h"
#include "data/types.h"

namespace tavo {

inline constexpr const char* kLineExtrasFile = "TAVO_LX.CSV";

enum LineClass : int {
  kLineClassNone = 0,  // no 'L' row for the line
  kLineClassTrunk = 1,
  kLineClassLocal = 2,
  kLineClassShinkansen = 3,
  kLineClassThirdSector = 4,
  kLineClassBrt = 5,
};

struct OwnerStretch {
  LineCode line = 0;
  KmTenths from = 0;
  KmTenths to = 0;
  int company = 0;  // CompanyCode 1..8
  friend bool operator==(const OwnerStretch&, const OwnerStretch&) = default;
};

struct BoundaryCorrection {
  LineCode line = 0;
  ConnectingStationCode station = 0;
  KmTenths position = 0;
  KmTenths km = 0;
  int company = 0;  // CompanyCode 1..8
  friend bool operator==(const BoundaryCorrection&, const BoundaryCorrection&) = default;
};

inline constexpr int kSuburbanAreaCount = 5;
// n(k) nodes of area k and the offset d(k) of its first path-matrix entry.
struct SuburbanArea {
  int nodes = 0;
  int firstPairOffset = 0;
  friend bool operator==(const SuburbanArea&, const SuburbanArea&) = default;
};
using SuburbanAreaTable = std::array<SuburbanArea, kSuburbanAreaCount + 1>;  // [1..5]

struct SuburbanNode {
  int node = 0;  // area x 100 + i
  ConnectingStationCode station = 0;
  friend bool operator==(const SuburbanNode&, const SuburbanNode&) = default;
};

// One stretch of a large-city suburban section ('Z' rows).
struct SuburbanStretch {
  int area = 0;  // 1..5
  LineCode line = 0;
  KmTenths from = 0;
  KmTenths to = 0;
  bool Contains(LineCode l, KmTenths p) const { return l == line && p >= from && p <= to; }
  friend bool operator==(const SuburbanStretch&, const SuburbanStretch&) = default;
};

// One stretch of a barrier-free fee area ('F' rows).
struct BarrierFreeStretch {
  int company = 0;  // CompanyCode
  LineCode line = 0;
  KmTenths from = 0;
  KmTenths to = 0;
  std::int32_t adult = 0;  // 10-yen units
  DayPeriod days;          // the days the fee is charged
  friend bool operator==(const BarrierFreeStretch&, const BarrierFreeStretch&) = default;
};

// A special section (特定区間) whose fare the data set does not have ('U'
// rows): its two ends by line and operating position, and the most route
// rows a journey between them may have for the section to apply.
struct UnknownSpecialSection {
  LineCode lineA = 0;
  KmTenths positionA = 0;
  LineCode lineB = 0;
  KmTenths positionB = 0;
  int maxRows = 0;
  friend bool operator==(const UnknownSpecialSection&, const UnknownSpecialSection&) = default;
};

// A station left out of the data set on purpose ('E' rows).
struct LeftOutStation {
  std::string name;
  std::string reading;
  std::string reason;
  friend bool operator==(const LeftOutStation&, const LeftOutStation&) = default;
};

// A stretch of an IC-card fare area ('I' rows).
struct IcAreaStretch {
  int area = 0;
  LineCode line = 0;
  KmTenths from = 0;
  KmTenths to = 0;
  friend bool operator==(const IcAreaStretch&, const IcAreaStretch&) = default;
};

// An IC-card fare area ('C' rows).
struct IcAreaRecord {
  int area = 0;
  bool standalone = false;
  std::string name;
  friend bool operator==(const IcAreaRecord&, const IcAreaRecord&) = default;
};

// Reads TAVO_LX.CSV from the data directory. Rows of the kinds L, O, B, A,
// N, Z, I, C, E and F are checked (number of cells, integers, code ranges) and a
// bad one makes the whole file unusable; S rows are kept as they are (see
// SourceLineNameRows), G rows and rows of other kinds are not used here;
// empty rows are skipped. A file of an older data
// set without I, C, E or F rows loads: it has no IC areas, no left-out
// stations and no barrier-free fee areas.
DataStatus LoadLineExtras();
// The same from a document already parsed (`path` names it in messages).
DataStatus LoadLineExtrasDocument(const CsvDocument& doc, std::string_view path);

// The company owning the whole line (1, 5, 6, 7, 8), 0 otherwise or for a
// line without an 'L' row or a code out of range.
int CompanyOfLine(LineCode line);
LineClass ClassOfLine(LineCode line);
// The owner stretches of a line in file order ('O' rows).
std::span<const OwnerStretch> OwnerStretches(LineCode line);
// The fixed boundary corrections in file order ('B' rows).
std::span<const BoundaryCorrection> BoundaryCorrections();
// n(k), d(k) of the suburban areas ('A' rows); zeros for an area without one.
const SuburbanAreaTable& SuburbanAreas();
// The suburban network nodes in file order ('N' rows).
std::span<const SuburbanNode> SuburbanNodes();
// The node of a connecting station: that of the first 'N' row naming it,
// 0 when none names it (or the code is out of range).
int SuburbanNodeOfStation(ConnectingStationCode cs);
// The stretches of the suburban sections in file order ('Z' rows), and
// those of one line (empty for a line without any or a code out of range).
std::span<const SuburbanStretch> SuburbanStretches();
std::span<const SuburbanStretch> SuburbanStretches(LineCode line);

// The stretches of the barrier-free fee areas in file order ('F' rows).
std::span<const BarrierFreeStretch> BarrierFreeStretches();
// The special sections without a known fare, in file order ('U' rows).
std::span<const UnknownSpecialSection> UnknownSpecialSections();
// The stations left out on purpose, in file order ('E' rows).
std::span<const LeftOutStation> LeftOutStations();
// The IC-card fare areas and their stretches, in file order.
std::span<const IcAreaRecord> IcAreaRecords();
std::span<const IcAreaStretch> IcAreaStretches();
// The source line names of the 'S' rows (line code 1..219, name), in file
// order; rows with another code are left out.
std::span<const std::pair<LineCode, std::string>> SourceLineNameRows();

void ResetLineExtras();
// A number that changes whenever the tables above are loaded again or
// emptied (for what is worked out once from them).
std::uint64_t LineExtrasGeneration();

}  // namespace tavo

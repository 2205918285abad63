#include "engine/route_sections.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "data/connection_tables.h"
#include "data/context.h"
#include "data/line_extras.h"
#include "data/station_master.h"

namespace tavo {
namespace {

std::string Num(long long v) { return std::to_string(v); }

DataStatus NotOnLine(LineCode line, ConnectingStationCode cs) {
  return DataInconsistent("データ不整合: 路線" + Num(line) + "に接続駅" + Num(cs) + "がありません");
}

DataStatus OutsideLine(LineCode line, KmTenths position) {
  return DataInconsistent("データ不整合: 路線" + Num(line) + "の位置" + Num(position) +
                          "が接続駅の範囲外です");
}

DataStatus SectionsFull() { return DataInconsistent("経路の区間数が上限(500)を超えます"); }

bool PushSection(RouteRecord& r, LineCode line, ConnectingStationCode from, ConnectingStationCode to) {
  if (r.nols < 0 || r.nols >= kMaxSections) return false;
  ++r.nols;
  r.ls[static_cast<std::size_t>(r.nols)] = {static_cast<std::uint8_t>(line), static_cast<std::int16_t>(from),
                                            static_cast<std::int16_t>(to)};
  return true;
}

// Of the two codes a and b, the one farther (by code) from c; b on a tie.
int FartherFrom(int c, int a, int b) { return std::abs(c - a) > std::abs(c - b) ? a : b; }

void AddToCompany(RouteRecord& r, LineCode line, KmTenths op, KmTenths conv) {
  const int company = CompanyOfLine(line);
  if (company <= 0 || company >= kCompanyCount) return;
  r.ek[static_cast<std::size_t>(company)] += op;
  r.kk[static_cast<std::size_t>(company)] += conv;
}

// A line that is not wholly one company's may have stretches run by a
// company whose kilometres the JR total leaves out (a BRT replacing part
// of a railway line): the part of the travelled stretch a..b (operating
// positions) that lies on them goes to that company.
void AddApartStretches(RouteRecord& r, LineCode line, KmTenths a, KmTenths b) {
  if (CompanyOfLine(line) != 0) return;
  const KmTenths lo = std::min(a, b), hi = std::max(a, b);
  for (const OwnerStretch& o : OwnerStretches(line)) {
    if (o.company != kCompanyThirdSector && o.company != kCompanyBrt) continue;
    const KmTenths from = std::max(lo, std::min(o.from, o.to));
    const KmTenths to = std::min(hi, std::max(o.from, o.to));
    if (from >= to) continue;
    const KmTenths op = to - from;
    KmTenths conv = op;
    const auto cf = TryStationPositions(line, from);
    const auto ct = TryStationPositions(line, to);
    if (cf && ct && ct->converted != cf->converted) conv = std::abs(ct->converted - cf->converted);
    r.ek[static_cast<std::size_t>(o.company)] += op;
    r.kk[static_cast<std::size_t>(o.company)] += conv;
  }
}

}  // namespace

bool InsertRouteRow(int index, LineCode line, ConnectingStationCode station) {
  RouteRecord& r = CurrentRoute();
  if (r.nov < 0 || r.nov >= kMaxRouteRows || index < 1 || index > r.nov + 1) return false;
  for (int k = r.nov; k >= index; --k) r.v[static_cast<std::size_t>(k) + 1] = r.v[static_cast<std::size_t>(k)];
  r.v[static_cast<std::size_t>(index)] = {static_cast<std::int16_t>(line), static_cast<std::int16_t>(station)};
  ++r.nov;
  return true;
}

bool DeleteRouteRow(int index) {
  RouteRecord& r = CurrentRoute();
  if (r.nov > kMaxRouteRows || index < 1 || index > r.nov) return false;
  for (int k = index; k < r.nov; ++k) r.v[static_cast<std::size_t>(k)] = r.v[static_cast<std::size_t>(k) + 1];
  r.v[static_cast<std::size_t>(r.nov)] = {};
  --r.nov;
  return true;
}

bool InsertRouteSection(int index, LineCode line, ConnectingStationCode from, ConnectingStationCode to) {
  RouteRecord& r = CurrentRoute();
  if (r.nols < 0 || r.nols >= kMaxSections || index < 1 || index > r.nols + 1) return false;
  for (int k = r.nols; k >= index; --k) r.ls[static_cast<std::size_t>(k) + 1] = r.ls[static_cast<std::size_t>(k)];
  r.ls[static_cast<std::size_t>(index)] = {static_cast<std::uint8_t>(line), static_cast<std::int16_t>(from),
                                           static_cast<std::int16_t>(to)};
  ++r.nols;
  return true;
}

bool DeleteRouteSection(int index) {
  RouteRecord& r = CurrentRoute();
  if (r.nols > kMaxSections || index < 1 || index > r.nols) return false;
  for (int k = index; k < r.nols; ++k) r.ls[static_cast<std::size_t>(k)] = r.ls[static_cast<std::size_t>(k) + 1];
  r.ls[static_cast<std::size_t>(r.nols)] = {};
  --r.nols;
  return true;
}

int SectionCodeSum(int index) {
  const RouteRecord& r = CurrentRoute();
  if (index < 1 || index > std::min<int>(r.nols, kMaxSections)) return 0;
  const SegmentEntry& s = r.ls[static_cast<std::size_t>(index)];
  return s.from + s.to;
}

bool RowsFromSections(std::span<const SegmentEntry> sections, int count, std::span<RouteRow> rows,
                      std::int16_t& rowCount) {
  if (count < 0 || static_cast<std::size_t>(count) >= std::max<std::size_t>(sections.size(), 1)) return false;
  int needed = 0;
  for (int i = 1; i <= count; ++i)
    if (i == 1 || sections[static_cast<std::size_t>(i)].line != sections[static_cast<std::size_t>(i) - 1].line)
      ++needed;
  if (rows.empty() || static_cast<std::size_t>(needed) >= rows.size()) return false;
  const int oldRows = std::clamp<int>(rowCount, 0, static_cast<int>(rows.size()) - 1);
  for (int k = 1; k <= oldRows; ++k) rows[static_cast<std::size_t>(k)] = {};
  int n = 0;
  for (int i = 1; i <= count; ++i) {
    const SegmentEntry& s = sections[static_cast<std::size_t>(i)];
    if (n > 0 && rows[static_cast<std::size_t>(n)].line == s.line) continue;
    if (n > 0) rows[static_cast<std::size_t>(n)].station = sections[static_cast<std::size_t>(i) - 1].to;
    ++n;
    rows[static_cast<std::size_t>(n)] = {static_cast<std::int16_t>(s.line), 0};
  }
  rowCount = static_cast<std::int16_t>(n);
  return true;
}

namespace {

// What appending a line's sections came to; the status text is made only
// for a failure (a status carries three texts, too much for every row).
enum class Appended { kOk, kFromNotOnLine, kToNotOnLine, kFull };

Appended AppendSections(RouteRecord& r, LineCode line, ConnectingStationCode from, ConnectingStationCode to) {
  // The line's connecting stations in table order (ascending code), p(1..n).
  const std::span<const ConnectionRecord> recs = LineConnectionRecords(line);
  if (recs.empty()) return Appended::kFromNotOnLine;
  const auto p = [&recs](int k) -> int { return recs[static_cast<std::size_t>(k) - 1].stationCode; };
  const int lo = std::min(from, to), hi = std::max(from, to);
  // i: the last record at or below hi, j: the last at or below lo (both
  // at least 1); the records are in ascending code, so found by bisection.
  const auto lastAtOrBelow = [&recs](std::size_t count, int code) {
    const auto after = std::upper_bound(recs.begin(), recs.begin() + static_cast<std::ptrdiff_t>(count), code,
                                        [](int c, const ConnectionRecord& rec) { return c < rec.stationCode; });
    return std::max(1, static_cast<int>(after - recs.begin()));
  };
  const int i = lastAtOrBelow(recs.size(), hi);
  const int j = lastAtOrBelow(static_cast<std::size_t>(i), lo);
  // Both ends must be stations of the line: the records found are theirs.
  const bool hasLo = p(j) == lo, hasHi = p(i) == hi;
  if (!(from == lo ? hasLo : hasHi)) return Appended::kFromNotOnLine;
  if (!(to == lo ? hasLo : hasHi)) return Appended::kToNotOnLine;
  if (from > to) {
    for (int k = i; k >= j + 1; --k)
      if (!PushSection(r, line, p(k), p(k - 1))) return Appended::kFull;
  } else {
    for (int k = j; k <= i - 1; ++k)
      if (!PushSection(r, line, p(k), p(k + 1))) return Appended::kFull;
  }
  return Appended::kOk;
}

DataStatus StatusOf(Appended a, LineCode line, ConnectingStationCode from, ConnectingStationCode to) {
  switch (a) {
    case Appended::kOk:
      return DataOk();
    case Appended::kFromNotOnLine:
      return NotOnLine(line, from);
    case Appended::kToNotOnLine:
      return NotOnLine(line, to);
    case Appended::kFull:
      break;
  }
  return SectionsFull();
}

// The connecting stations around an end station, kept per context for
// each end: a calculation expands its route several times (the rewrites,
// the city zones) over the same two ends.
struct EndBracketMemo {
  struct Entry {
    const RailwayData* data = nullptr;
    std::uint64_t generation = 0;
    LineCode line = -1;
    KmTenths position = 0;
    std::optional<StationBracket> bracket;
  };
  std::array<Entry, 2> ends;  // [0] departure, [1] arrival
};

std::optional<StationBracket> EndBracket(std::size_t end, LineCode line, KmTenths position) {
  EndBracketMemo::Entry& e = Calc().parts.Get<EndBracketMemo>().ends[end];
  const RailwayData* data = &Data();
  const std::uint64_t generation = ConnectionTablesGeneration();
  if (e.data != data || e.generation != generation || e.line != line || e.position != position)
    e = {data, generation, line, position, StationBrackets(line, position)};
  return e.bracket;
}

// The last route this context expanded: what the expansion was made from
// (the rows and the two ends) and the sections it gave. A calculation
// expands the same rows again after a rewrite that changed nothing (the
// rebuild after the Shinkansen step nearly always), and the sections
// follow from those inputs and the connection tables alone.
struct ExpansionMemo {
  bool valid = false;
  const RailwayData* data = nullptr;
  std::uint64_t generation = 0;
  std::int16_t nov = 0, ssl = 0, ssn = 0, dsl = 0, dsn = 0, sscs = 0, dscs = 0;
  std::array<RouteRow, kMaxRouteRows + 1> rows{};  // 1..nov
  std::int16_t nols = 0;
  std::array<SegmentEntry, kMaxSections + 1> sections{};  // 1..nols

  bool MadeFrom(const RouteRecord& r) const {
    if (!valid || r.nov != nov || r.ssl != ssl || r.ssn != ssn || r.dsl != dsl || r.dsn != dsn ||
        r.sscs != sscs || r.dscs != dscs || data != &Data() || generation != ConnectionTablesGeneration())
      return false;
    const auto n = static_cast<std::ptrdiff_t>(std::clamp<int>(nov, 0, kMaxRouteRows)) + 1;
    return std::equal(rows.begin() + 1, rows.begin() + n, r.v.begin() + 1);
  }
  // A successful expansion of `r` (its sections in r.ls[1..nols]).
  void Keep(const RouteRecord& r) {
    valid = true;
    data = &Data();
    generation = ConnectionTablesGeneration();
    nov = r.nov;
    ssl = r.ssl;
    ssn = r.ssn;
    dsl = r.dsl;
    dsn = r.dsn;
    sscs = r.sscs;
    dscs = r.dscs;
    const auto n = static_cast<std::size_t>(std::clamp<int>(nov, 0, kMaxRouteRows)) + 1;
    std::copy_n(r.v.begin(), n, rows.begin());
    nols = r.nols;
    std::copy_n(r.ls.begin(), static_cast<std::size_t>(std::clamp<int>(nols, 0, kMaxSections)) + 1, sections.begin());
  }
  void GiveSections(RouteRecord& r) const {
    r.nols = nols;
    std::copy_n(sections.begin(), static_cast<std::size_t>(std::clamp<int>(nols, 0, kMaxSections)) + 1, r.ls.begin());
  }
};

}  // namespace

DataStatus AppendLineSections(LineCode line, ConnectingStationCode from, ConnectingStationCode to) {
  return StatusOf(AppendSections(CurrentRoute(), line, from, to), line, from, to);
}

DataStatus ExpandRouteSections() {
  RouteRecord& r = CurrentRoute();
  ExpansionMemo& memo = Calc().parts.Get<ExpansionMemo>();
  if (memo.MadeFrom(r)) {
    memo.GiveSections(r);
    return DataOk();
  }
  r.nols = 0;
  const auto fail = [&r](DataStatus s) {
    r.nols = 0;
    return s;
  };
  if (r.nov > kMaxRouteRows) return fail(DataInconsistent("経路の行数が上限(200)を超えます"));
  const auto d = EndBracket(0, r.ssl, r.ssn);
  if (!d) return fail(OutsideLine(r.ssl, r.ssn));
  const auto a = EndBracket(1, r.dsl, r.dsn);
  if (!a) return fail(OutsideLine(r.dsl, r.dsn));
  // The sections of each row in turn; the first that cannot be appended
  // ends the expansion with its status.
  DataStatus st;
  auto append = [&r, &st](LineCode line, ConnectingStationCode from, ConnectingStationCode to) {
    const Appended done = AppendSections(r, line, from, to);
    if (done != Appended::kOk) st = StatusOf(done, line, from, to);
    return done == Appended::kOk;
  };
  if (r.nov <= 1) {
    if (d->low == a->low && d->high == a->high) {
      PushSection(r, r.ssl, 0, 0);
    } else {
      const int start = std::abs(d->low - a->low) > std::abs(d->high - a->low) ? d->low : d->high;
      const int end = std::abs(d->low - a->low) > std::abs(d->low - a->high) ? a->low : a->high;
      if (start == end) PushSection(r, r.ssl, r.sscs, r.dscs);
      else append(r.ssl, start, end);
    }
  } else {
    const int c1 = r.v[1].station;
    bool ok = append(r.ssl, FartherFrom(c1, d->low, d->high), c1);
    for (int k = 2; ok && k <= r.nov - 1; ++k)
      ok = append(r.v[static_cast<std::size_t>(k)].line, r.v[static_cast<std::size_t>(k) - 1].station,
                  r.v[static_cast<std::size_t>(k)].station);
    if (ok) {
      const int c = r.v[static_cast<std::size_t>(r.nov) - 1].station;
      const int end = FartherFrom(c, a->low, a->high);
      if (c == end) {
        if (!PushSection(r, r.dsl, end, 0)) st = SectionsFull();
      } else {
        append(r.dsl, c, end);
      }
    }
  }
  if (!st) return fail(st);
  if (r.nols >= 1 && r.ls[static_cast<std::size_t>(r.nols)].to != r.dscs) r.ls[static_cast<std::size_t>(r.nols)].to = 0;
  memo.Keep(r);
  return DataOk();
}

DataStatus ComputeCompanyKm() {
  RouteRecord& r = CurrentRoute();
  r.ek.fill(0);
  r.kk.fill(0);
  const auto fail = [&r](DataStatus s) {
    r.ek.fill(0);
    r.kk.fill(0);
    return s;
  };
  if (r.nov > kMaxRouteRows) return fail(DataInconsistent("経路の行数が上限(200)を超えます"));
  if (r.nov <= 1) {
    const KmTenths op = std::abs(r.ssek - r.dsek);
    KmTenths conv = std::abs(r.sskk - r.dskk);
    if (conv == 0) conv = op;
    r.ek[0] += op;
    r.kk[0] += conv;
    AddToCompany(r, r.ssl, op, conv);
    AddApartStretches(r, r.ssl, r.ssek, r.dsek);
  } else {
    const auto& v = r.v;
    const auto first = TryCStoKm(v[1].line, v[1].station);
    if (!first) return fail(NotOnLine(v[1].line, v[1].station));
    const KmTenths c1 = first->converted != 0 ? first->converted : first->operating;
    const KmTenths op1 = std::abs(r.ssek - first->operating);
    const KmTenths conv1 = std::abs(r.sskk - c1);
    r.ek[0] += op1;
    r.kk[0] += conv1;
    AddToCompany(r, r.ssl, op1, conv1);
    AddApartStretches(r, r.ssl, r.ssek, first->operating);
    for (int k = 2; k <= r.nov - 1; ++k) {
      const RouteRow& prev = v[static_cast<std::size_t>(k) - 1];
      const RouteRow& row = v[static_cast<std::size_t>(k)];
      const auto dist = TryConnectionDistance(row.line, prev.station, row.station);
      if (!dist) return fail(HasConnection(row.line, prev.station) ? NotOnLine(row.line, row.station)
                                                                    : NotOnLine(row.line, prev.station));
      const KmTenths conv = dist->converted != 0 ? dist->converted : dist->operating;
      r.ek[0] += dist->operating;
      r.kk[0] += conv;
      AddToCompany(r, row.line, dist->operating, conv);
      const auto from = TryCStoKm(row.line, prev.station);
      const auto to = TryCStoKm(row.line, row.station);
      if (from && to) AddApartStretches(r, row.line, from->operating, to->operating);
    }
    const RouteRow& lastRow = v[static_cast<std::size_t>(r.nov)];
    const ConnectingStationCode cLast = v[static_cast<std::size_t>(r.nov) - 1].station;
    const auto last = TryCStoKm(lastRow.line, cLast);
    if (!last) return fail(NotOnLine(lastRow.line, cLast));
    const KmTenths cl = last->converted != 0 ? last->converted : last->operating;
    const KmTenths opl = std::abs(r.dsek - last->operating);
    KmTenths convl = std::abs(r.dskk - cl);
    if (convl == 0) convl = opl;
    r.ek[0] += opl;
    r.kk[0] += convl;
    AddToCompany(r, r.dsl, opl, convl);
    AddApartStretches(r, r.dsl, last->operating, r.dsek);
  }
  // The JR total leaves out the third-sector and BRT kilometres.
  r.ek[0] -= r.ek[kCompanyThirdSector] + r.ek[kCompanyBrt];
  r.kk[0] -= r.kk[kCompanyThirdSector] + r.kk[kCompanyBrt];
  return DataOk();
}

void ApplyBoundaryCorrections() {
  RouteRecord& r = CurrentRoute();
  const int nov = std::min<int>(r.nov, kMaxRouteRows);
  if (nov < 1) return;
  const auto& v = r.v;
  for (const BoundaryCorrection& b : BoundaryCorrections()) {
    bool applies = false;
    // A middle row on the line that begins or ends at the station.
    for (int k = 2; k <= nov - 1 && !applies; ++k)
      applies = v[static_cast<std::size_t>(k)].line == b.line &&
                (v[static_cast<std::size_t>(k)].station == b.station ||
                 v[static_cast<std::size_t>(k) - 1].station == b.station);
    // The first row leaves the line at the station or starts at the position.
    applies = applies || (v[1].line == b.line && (v[1].station == b.station || r.ssn == b.position));
    // The last row joins the line at the station or ends at the position.
    applies = applies || (v[static_cast<std::size_t>(nov)].line == b.line &&
                          (v[static_cast<std::size_t>(nov) - 1].station == b.station || r.dsn == b.position));
    if (!applies || b.company <= 0 || b.company >= kCompanyCount) continue;
    r.ek[static_cast<std::size_t>(b.company)] += b.km;
    r.kk[static_cast<std::size_t>(b.company)] += b.km;
  }
}

}  // namespace tavo

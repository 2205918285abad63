#include "entry/report.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "data/connection_tables.h"
#include "data/decimal_text.h"
#include "data/context.h"
#include "data/hooks.h"
#include "data/settings_record.h"
#include "data/station_master.h"
#include "engine/city_zones.h"
#include "engine/rule_names.h"
#include "engine/suburban.h"
#include "entry/text_utils.h"
#include "fare/fare_tables.h"
#include "fare/tariff.h"

namespace tavo {

namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr std::string_view kCrLf = "\r\n";
constexpr int kCompanyNameWidth = 12;
// The fare-calculation kilometres are printed for the JR companies only,
// not for the third-sector companies (7) and the BRT (8).
constexpr int kLastCompanyWithFareKm = kCompanyKyushu;

// The pair of stations whose one-row journey is sold as a Tokyo Metro
// ticket.
constexpr std::string_view kMetroPairA = "北千住";
constexpr std::string_view kMetroPairB = "綾瀬";

const std::string& LineName(LineCode l) {
  static const std::string none;
  return l >= 0 && l <= kLastAliasLine ? LineNames()[At(l)] : none;
}
const std::string& StationName(ConnectingStationCode s) {
  static const std::string none;
  return s >= 0 && s <= kMaxConnectingStation ? ConnectingStationNames()[At(s)] : none;
}

int Rows(const RouteRecord& r) { return std::clamp<int>(r.nov, 0, kMaxRouteRows); }

bool IsAppliedZone(std::uint8_t zone) { return zone >= 1 && zone <= kZoneCount; }

bool IsMetroPair(const RouteRecord& r) {
  if (r.nov != 1) return false;
  return (StationNameMatches(r.ssk, kMetroPairA) && StationNameMatches(r.dsk, kMetroPairB)) ||
         (StationNameMatches(r.ssk, kMetroPairB) && StationNameMatches(r.dsk, kMetroPairA));
}

std::string ErrorText(const std::string& fileName) {
  return "出力先ファイル \"" + fileName + "\"へ書き込めませんでした。";
}

}  // namespace

std::string KmText(KmTenths tenths) {
  const long long v = tenths;
  const long long magnitude = v < 0 ? -v : v;
  // Written from the right: tenth, point, whole kilometres, sign; then
  // padded to 7 columns.
  char buffer[32];
  char* p = std::end(buffer);
  *--p = static_cast<char>('0' + magnitude % 10);
  *--p = '.';
  long long whole = magnitude / 10;
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (v < 0) *--p = '-';
  const auto length = static_cast<std::size_t>(std::end(buffer) - p);
  std::string text;
  text.reserve(std::max<std::size_t>(length, 7));
  if (length < 7) text.assign(7 - length, ' ');
  text.append(p, length);
  return text;
}

std::string DaysText(int days) { return RightAligned(days, 2); }

namespace {

void AppendTariffNote(std::string& out) {
  const TariffInForce& t = ActiveTariff();
  out += kTariffNotePrefix;
  if (t.firstDay == 0) {
    const auto& era = fare_tables::kTariffEra;
    out.append(era.firstDay).append("～").append(era.lastDay);
    return;
  }
  out.append(IsoDay(t.firstDay)).append("～").append(IsoDay(t.lastDay));
  if (t.ownCompany > 0) out.append(" (").append(t.name).append(")");
}

void AppendRouteText(std::string& out, const RouteRecord& r, std::string_view separator) {
  const int nov = Rows(r);
  if (nov < 1) return;
  for (int k = 1; k < nov; ++k) {
    const RouteRow& row = r.v[At(k)];
    const LineCode next = r.v[At(k + 1)].line;
    out += LineName(row.line);
    out += separator;
    const auto junctions = LineJunctions(row.line);
    const auto meetings =
        std::count_if(junctions.begin(), junctions.end(), [&](const JunctionEntry& j) { return j.otherLine == next; });
    if (meetings > 1) {
      out.append("[").append(StationName(row.station)).append("]");
      out += separator;
    }
  }
  out += LineName(r.v[At(nov)].line);
}

void AppendCompanyKmLine(std::string& out, const RouteRecord& r, int c) {
  if (c < 0 || c >= kCompanyCount) return;
  AppendPaddedLeft(out, kCompanyNames[At(c)], kCompanyNameWidth);
  out += "営業キロ:";
  out += KmText(r.ek[At(c)]);
  out += "km";
  if (r.kk[At(c)] > r.ek[At(c)] && c <= kLastCompanyWithFareKm) {
    out += "   運賃計算キロ:";
    out += KmText(r.kk[At(c)]);
    out += "km";
  }
}

// The report's lines are made one at a time in a text kept per context
// (its capacity stays from line to line and calculation to calculation)
// and handed to the hooks, which copy what they keep.
struct ReportLineText {
  std::string text;
};

std::string& ReportLine() {
  std::string& line = Calc().parts.Get<ReportLineText>().text;
  line.clear();
  return line;
}

}  // namespace

std::string TariffNote() {
  std::string note;
  AppendTariffNote(note);
  return note;
}

std::string_view FareConfidence(const datamixhoi& d) {
  if ((d.ownTariff != 0 && !d.ruleFlags[3]) || d.brtByOwnTable) {
    if (d.ownRowSecondCandidate) return "uncertain";
    if (d.ownRowDerived) return "derived";
  }
  return "published";
}

std::string RouteText(const RouteRecord& r, std::string_view separator) {
  std::string line;
  AppendRouteText(line, r, separator);
  return line;
}

std::string RouteLine(std::string_view prefix) {
  std::string line(prefix);
  AppendRouteText(line, CurrentRoute(), ",");
  return line;
}

std::string CompanyKmLine(const RouteRecord& r, int c) {
  std::string line;
  line.reserve(96);
  AppendCompanyKmLine(line, r, c);
  return line;
}

const RouteRecord& RouteAsEntered() {
  const CityZoneStateData& zones = CityZoneState();
  // The city-zone step keeps the route as entered in buffer 1 before it
  // measures an end from the zone's centre.
  if (IsAppliedZone(zones.depZone) || IsAppliedZone(zones.arrZone)) return Engine().buffers[1];
  return CurrentRoute();
}

CalcOutcome AddSuburbanAlternative() {
  // The stations the passenger travels between, not a zone's centre: the
  // shortest route between them may be too short for the zone to apply.
  const RouteRecord& r = RouteAsEntered();
  if (r.ssk == r.dsk) return {};
  SuburbanStateData& sub = SuburbanState();
  const datamixhoi& d = CurrentResult();
  const ShortestRouteResult found = FindShortestRoute(r.ssl, r.ssn, r.dsl, r.dsn);
  if (found.dataFault) {
    sub.shortestRouteOffered = false;
    return {false, found.message, 0, true};
  }
  const bool searched = found.ok;
  std::int32_t fare = found.fare;
  const std::int16_t km =
      found.found ? static_cast<std::int16_t>(std::clamp<KmTenths>(found.km, INT16_MIN, INT16_MAX)) : std::int16_t{0};
  // A special fare between the two stations on another route is offered
  // when it is lower (the section's inner journeys pay at most its fare,
  // so it can also be higher than the shortest route's distance fare).
  if (searched && d.specialFareElsewhere > 0) fare = std::min(fare, d.specialFareElsewhere);
  // A refused search (its diagnostic is on the standard error) offers
  // nothing, like a route that is not cheaper.
  if (!searched || fare >= d.jrFare || sub.shortestRouteOnly) {
    sub.shortestRouteOffered = false;
    return {};
  }
  WriteShortestRouteOffer(km, fare);
  sub.shortestRouteOffered = true;
  return {};
}

CalcOutcome ComposeReport() {
  SuburbanStateData& sub = SuburbanState();
  if (sub.shortestRouteOnly) return AddSuburbanAlternative();
  UiHooks& h = Hooks();
  h.SetMessage("");
  const RouteRecord& r = CurrentRoute();
  h.ResultWriteLine(ReportLine().append(r.ssk).append(" → ").append(r.dsk));
  {
    std::string& line = ReportLine().append("経由: ");
    AppendRouteText(line, r, ",");
    h.ResultWriteLine(line);
  }
  for (int c = 0; c < kCompanyCount; ++c) {
    if (r.ek[At(c)] <= 0) continue;
    std::string& line = ReportLine();
    AppendCompanyKmLine(line, r, c);
    h.ResultWriteLine(line);
  }

  const CalcOutcome priced = CalcFare();
  if (!priced) return priced;
  const datamixhoi& d = CurrentResult();

  if (d.ruleFlags[0])
    h.ResultWriteLine(kRule114CaseNote);
  else if (d.ruleFlags[1])
    h.ResultWriteLine(kRule114EstimateNote);
  h.ResultNewLine();
  for (int i = 1; i <= 4; ++i)
    if (d.fareLineFlags[At(i)]) h.ResultWriteLine(d.fareLines[At(i)]);
  if (static_cast<long long>(r.ek[0]) + r.ek[kCompanyBrt] > 0) {
    h.ResultNewLine();
    std::string& line = ReportLine().append("普通片道乗車券の有効期間は");
    AppendRightAligned(line, d.validityDays, 2);
    h.ResultWriteLine(line.append("日です。"));
  }
  {
    std::string& line = ReportLine();
    AppendTariffNote(line);
    h.ResultWriteLine(line);
  }
  if (FareConfidence(d) == "uncertain")
    h.ResultWriteLine(kSecondCandidateNote);
  else if (FareConfidence(d) == "derived")
    h.ResultWriteLine(kDerivedRowNote);
  if (d.specialFareUnknown) h.ResultWriteLine(kSpecialFareUnknownNote);

  sub.foundCount = 0;
  // A route measured from a city zone's centre is offered the shortest
  // route too when the route as entered lies inside one suburban section.
  const RouteRecord& entered = RouteAsEntered();
  const bool withinSection =
      &entered == &CurrentRoute() ? d.ruleFlags[2] != 0 : WithinOneSection(entered, nullptr);
  if (withinSection && CurrentSettings().SuburbanAlternativeNotice)
    if (CalcOutcome offer = AddSuburbanAlternative(); !offer) return offer;
  if (sub.suburbanExcluded) {
    h.ResultNewLine();
    h.ResultWriteLine(kShinkansenOutsideNote);
  }
  if (IsMetroPair(r)) h.ResultWriteLine(kTokyoMetroNote);
  return priced;
}

std::string ResultFileText() {
  const RouteRecord& r = CurrentRoute();
  const datamixhoi& d = CurrentResult();
  std::string text;
  auto line = [&](std::string_view s) {
    text += s;
    text += kCrLf;
  };
  line(kResultSeparatorLine);
  line(r.ssk + " → " + r.dsk);
  line("");
  line(RouteLine("経　由："));
  line("");
  for (int c = 0; c < kCompanyCount; ++c)
    if (r.ek[At(c)] > 0) line(CompanyKmLine(r, c));
  line("");
  for (int i = 1; i <= 4; ++i)
    if (d.fareLineFlags[At(i)]) line(d.fareLines[At(i)]);
  line("");
  line("普通片道乗車券の有効期間は" + DaysText(ValidityDays(r, d.ruleFlags[2] != 0)) + "日です。");
  return text;
}

std::optional<std::string> Utf8ToSjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string input(utf8);
  std::string out;
  std::vector<char> buffer(2 * input.size() + 16);
  char* in = input.data();
  std::size_t inLeft = input.size();
  bool failed = false;
  while (inLeft > 0 && !failed) {
    char* o = buffer.data();
    std::size_t oLeft = buffer.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buffer.data(), buffer.size() - oLeft);
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;  // the buffer is emptied and used again
    if (errno == EILSEQ || errno == EINVAL) {
      // Not representable in code page 932, or not UTF-8: one character
      // (or one stray byte) becomes the replacement.
      const std::size_t skip = std::min<std::size_t>(
          inLeft, static_cast<std::size_t>(Utf8CharLength(std::string_view(in, inLeft))));
      in += skip;
      inLeft -= skip;
      out += kSjisReplacement;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
      continue;
    }
    failed = true;
  }
  if (!failed) {
    char* o = buffer.data();
    std::size_t oLeft = buffer.size();
    if (iconv(cd, nullptr, nullptr, &o, &oLeft) == static_cast<std::size_t>(-1)) failed = true;
    out.append(buffer.data(), buffer.size() - oLeft);
  }
  iconv_close(cd);
  if (failed) return std::nullopt;
  return out;
}

WriteResultOutcome WriteResultFile(const std::string& fileName) {
  auto fail = [&] {
    Hooks().ErrorBox(kResultFileErrorCaption, ErrorText(fileName));
    return WriteResultOutcome{};
  };
  std::string block = ResultFileText();
  if (CurrentSettings().OutputSjis) {
    // The separator line is ASCII and the same in both encodings.
    const std::size_t first = kResultSeparatorLine.size() + kCrLf.size();
    const auto rest = Utf8ToSjis(std::string_view(block).substr(first));
    if (!rest) return fail();
    block = block.substr(0, first) + *rest;
  }
  if (fileName.empty()) return fail();
  // Only appended to: the results already in the file are never touched.
  // A block that could not be written whole is cut off again, so that the
  // file never ends in half a result.
  std::FILE* f = std::fopen(fileName.c_str(), "ab");
  if (f == nullptr) return fail();
  long before = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) before = std::ftell(f);
  bool ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
  if (std::fflush(f) != 0) ok = false;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::error_code ec;
    if (before >= 0 && std::filesystem::is_regular_file(fileName, ec) &&
        std::filesystem::file_size(fileName, ec) > static_cast<std::uintmax_t>(before))
      std::filesystem::resize_file(fileName, static_cast<std::uintmax_t>(before), ec);
    return fail();
  }
  return {true, fileName + "へ計算結果を出力しました。"};
}

std::string WithoutWindowKeyHints(std::string_view report) {
  std::string out;
  out.reserve(report.size());
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t nl = report.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? report.size() : nl + 1;
    std::string_view line = report.substr(start, end - start);
    start = end;
    std::string_view body = line;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    // A key hint is "→[" + one ASCII character + "]" at the end of a line.
    constexpr std::string_view kArrow = "→[";
    const bool hint = body.size() >= kArrow.size() + 2 && body.back() == ']' &&
                      body.substr(body.size() - kArrow.size() - 2, kArrow.size()) == kArrow &&
                      static_cast<unsigned char>(body[body.size() - 2]) < 0x80;
    if (!hint) out += line;
  }
  return out;
}

}  // namespace tavo

// City zones (特定都区市内, 旅客営業規則86条), the 山手線内 zone (87条), the
// 新神戸 exception, the 大阪・新大阪 joint station and the 北新地 reduction.
//
// For long journeys an end station inside one of twelve zones is treated
// as the zone's central station: the route is measured from the centre and
// the ticket names the zone. Zones are numbered 1..12 (1 札幌市内, 2 仙台市内,
// 3 山手線内, 4 東京都区内, 5 横浜市内, 6 名古屋市内, 7 京都市内, 8 大阪市内,
// 9 神戸市内, 10 広島市内, 11 北九州市内, 12 福岡市内).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/types.h"
#include "engine/records.h"
#include "engine/rule_names.h"

namespace tavo {

inline constexpr int kZoneCount = 12;
inline constexpr int kZoneYamanote = 3;
inline constexpr int kZoneTokyoWards = 4;
inline constexpr int kZoneKobe = 9;
inline constexpr int kZoneOsaka = 8;
inline constexpr std::uint8_t kZoneRefused = 255;

enum class RouteEnd { kDeparture, kArrival };

struct CityZoneStateData {
  std::uint8_t depZone = 0;  // 0 none, 1..12 applied, 255 refused
  std::uint8_t arrZone = 0;
  int depMember = 0;  // the zone of each end station
  int arrMember = 0;
  std::int16_t kyushuKmAtZone = 0;  // kk[6] of a zone route too short to use
  bool ssTaneki = false;  // single-station options (単駅) of the two ends
  bool dsTaneki = false;
};
CityZoneStateData& CityZoneState();
void ResetCityZoneState();

// The zone of a station (line, operating position); 0 when none.
int ZoneOfStation(LineCode line, KmTenths p);
// The zone of a connecting station; 0 when none.
int ZoneOfConnectingStation(ConnectingStationCode cs);

// Rewrites the current route to start (end) at the zone's centre; false
// (route unchanged) when no boundary path fits the way the route leaves the
// zone.
bool ApplyZone(RouteEnd side, int zone);

// The three steps of route entry, in this order.
void ResetCityZones();
void CityZones();
void OsakaShinOsaka();

// The kilometres (tenths) by which the total of a journey from or to 北新地
// is reduced: it is charged as from 大阪 when it leaves through 尼崎 onto
// the 東海道線 towards 神戸 or the 福知山線.
KmTenths KitashinchiReduction(const RouteRecord& route);

// What the zone steps run after rewriting the route: by default the route
// analysis (AnalyseRoute), whose verdict is not used.
std::function<void()>& ZoneReanalysis();
void ReanalyseRouteForZones();

// ---- rule tables ------------------------------------------------------------------

struct ZoneName {
  std::string_view name;     // replaces the station's name when applied
  std::string_view reading;  // at most 30 bytes
  std::string_view centreLine;
  std::string_view centre;  // the central connecting station
  std::vector<SpanName> members;
};

// A path from the zone's centre to the first connecting station outside it
// (the end of the last leg). With `lineCheck`, it applies only when the
// route crosses the boundary on the line of its last leg.
struct ZoneBoundaryName {
  int zone = 0;
  bool lineCheck = false;
  std::vector<LegName> legs;
  // The path starts at a station of the zone other than its centre, from
  // which the ticket is measured instead (横浜市内 by the 東海道新幹線 from
  // 新横浜 where it is a line of its own for fares).
  bool ownCentre = false;
};

struct JointStationName {
  std::string_view name;
  std::string_view reading;
  std::string_view line;
  std::string_view station;
};

const std::vector<ZoneName>& ZoneNames();  // zones 1..12 in order
const std::vector<ZoneBoundaryName>& ZoneBoundaryNames();
const JointStationName& JointStationForArrival();    // 大阪・新大阪
const JointStationName& JointStationForDeparture();  // 新大阪・大阪

struct Zone {
  std::string name;
  std::string reading;
  ConnectingStationCode centre = 0;
  std::vector<StationLineEntry> lines;  // the lines through the centre
  LineArea members;
};

struct ZoneBoundary {
  int zone = 0;
  ConnectingStationCode boundary = 0;
  bool lineCheck = false;
  LineCode lastLine = 0;
  std::vector<SegmentEntry> sections;  // from the centre outwards
  // The station measured from when it is not the zone's centre (0), and
  // the lines through it.
  ConnectingStationCode centre = 0;
  std::vector<StationLineEntry> centreLines;
};

struct JointStation {
  std::string name;
  std::string reading;
  ConnectingStationCode station = 0;
  std::vector<StationLineEntry> lines;
};

struct CityZoneRules {
  std::array<Zone, kZoneCount + 1> zones{};  // 1..12
  std::vector<ZoneBoundary> boundaries;
  std::array<std::uint8_t, kStationTableSize> stationZone{};
  JointStation jointArrival;
  JointStation jointDeparture;
  // 新神戸: the station, and the stretches of the conventional lines whose
  // use makes an arrival there (departure from there) keep its name.
  std::string shinKobeName;
  ConnectingStationCode shinKobe = 0;
  LineArea shinKobeConventional;
  // The Shinkansen section 新大阪–西明石 counts as entering 神戸市内.
  LineCode sanyoShinkansen = 0;
  ConnectingStationCode shinOsaka = 0;
  ConnectingStationCode nishiAkashi = 0;
  // 大阪・新大阪.
  ConnectingStationCode osaka = 0;
  ConnectingStationCode himeji = 0;
  ConnectingStationCode kobe = 0;
  LineCode tokaido = 0;
  // 北新地.
  std::string kitashinchiName;
  std::string tsukamotoName;
  LineCode fukuchiyama = 0;
  KmTenths kitashinchiReduction = 0;
  // zonesOfLine[l]: the zones (ascending) whose members include a stretch
  // of line l; made from `zones` whenever the rules are set, so that a
  // point is tested against the zones its line runs in only.
  std::vector<std::vector<std::uint8_t>> zonesOfLine;
};

const CityZoneRules& ResolvedCityZoneRules();
void SetCityZoneRules(CityZoneRules rules);
std::vector<std::string> ResolveCityZoneRules();
void ResetCityZoneRules();

}  // namespace tavo

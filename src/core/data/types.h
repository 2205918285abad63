// Basic codes and units shared by the whole fare engine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavo {

// Kilometres in tenths of a kilometre (124 = 12.4 km). 16-bit in the data
// files, 32-bit in sums.
using KmTenths = std::int32_t;

// A line (路線), 1..kMaxLine; 0 = no line. Alias line codes for the user's
// line aliases and route sets are kFirstAliasLine..kLastAliasLine.
using LineCode = std::int32_t;
// A connecting station (接続駅), 1..kMaxConnectingStation; 0 = none.
using ConnectingStationCode = std::int32_t;

inline constexpr LineCode kMaxLine = 219;
inline constexpr int kLineTableSize = kMaxLine + 1;  // entries 0..219
inline constexpr LineCode kFirstAliasLine = 221;
inline constexpr LineCode kLastAliasLine = 250;
inline constexpr ConnectingStationCode kMaxConnectingStation = 419;
inline constexpr int kStationTableSize = kMaxConnectingStation + 1;  // 0..419

// Station master (TAVO_SD.CSV) section bounds: fixed row numbers.
inline constexpr int kFirstLineRow = 1;
inline constexpr int kLastLineRow = 219;
inline constexpr int kFirstConnectingRow = 220;
inline constexpr int kLastConnectingRow = 638;
inline constexpr int kFirstStationRow = 639;

// Fixed field sizes of names and readings, in bytes of UTF-8.
inline constexpr std::size_t kNameBytes = 33;
inline constexpr std::size_t kReadingBytes = 30;

// A station: the pair (line, operating-kilometre position on that line).
struct StationKey {
  LineCode line = 0;
  KmTenths position = 0;
  friend bool operator==(const StationKey&, const StationKey&) = default;
};

// Company buckets for per-company kilometres.
enum CompanyCode : int {
  kCompanyJrTotal = 0,
  kCompanyHokkaido = 1,
  kCompanyEast = 2,
  kCompanyCentral = 3,
  kCompanyWest = 4,
  kCompanyShikoku = 5,
  kCompanyKyushu = 6,
  kCompanyThirdSector = 7,
  kCompanyBrt = 8,
};
inline constexpr int kCompanyCount = 9;

// Display names of the company buckets (each at most 15 bytes).
inline constexpr std::array<std::string_view, kCompanyCount> kCompanyNames = {
    "JR線(鉄道)", "ＪＲ北海道", "ＪＲ東日本", "ＪＲ東海", "ＪＲ西日本",
    "ＪＲ四国",   "ＪＲ九州",   "３セク等",   "JR東 BRT線"};

}  // namespace tavo

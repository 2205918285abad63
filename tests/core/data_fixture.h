// A small railway data set written by the data tests into a TempDir.
//
//   line 1 甲線 trunk, no single owner:  A10(0) B11(12.0) C12(30.0) D13(55.0);
//          stations 中町 5.0, 小町 10.0
//   line 2 乙線 local line of ＪＲ北海道 with converted km:
//          B11(0) E20(20.0/22.0) F21(40.0/44.0); station 野原 10.0/11.0
//   line 3 丙線 trunk: D13(0) J40(8.0) K41(14.0); station 丸山 11.0; the
//          stretch J..K (6.0 km) belongs to ＪＲ九州 (boundary correction)
//   line 4 丁線 third sector with converted km, positions falling with the
//          codes: A10(20.0/23.0) C12(12.0/13.2) K41(0); station 浜 6.0/6.6
//
// Lines 1 and 4 meet at two stations (A10 and C12).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace tavo::test {

struct FixtureStation {
  int line;
  int position;
  int converted;  // 0 = same as position
  const char* name;
  const char* reading;
};

// Station rows in reading order (the master's station section).
inline const std::vector<FixtureStation>& FixtureStations() {
  static const std::vector<FixtureStation> s = {
      {1, 0, 0, "青葉", "アオバ"},       {4, 200, 230, "青葉", "アオバ"},
      {1, 120, 0, "泉", "イズミ"},       {2, 0, 0, "泉", "イズミ"},
      {1, 300, 0, "海辺", "ウミベ"},     {4, 120, 132, "海辺", "ウミベ"},
      {1, 550, 0, "駅前", "エキマエ"},   {3, 0, 0, "駅前", "エキマエ"},
      {2, 200, 220, "河原", "カワラ"},   {2, 400, 440, "北野", "キタノ"},
      {1, 100, 0, "小町", "コマチ"},     {3, 80, 0, "高田", "タカダ"},
      {3, 140, 0, "千花", "チバナ"},     {4, 0, 0, "千花", "チバナ"},
      {1, 50, 0, "中町", "ナカマチ"},    {2, 100, 110, "野原", "ノハラ"},
      {4, 60, 66, "浜", "ハマ"},         {3, 110, 0, "丸山", "マルヤマ"},
  };
  return s;
}

inline std::string FixtureMasterCsv() {
  struct Named { int code; const char* name; const char* reading; };
  const std::vector<Named> lines = {{2, "乙線", "オツセン"}, {1, "甲線", "コウセン"},
                                    {4, "丁線", "テイセン"}, {3, "丙線", "ヘイセン"}};
  const std::vector<Named> stations = {{10, "青葉", "アオバ"}, {11, "泉", "イズミ"},     {12, "海辺", "ウミベ"},
                                       {13, "駅前", "エキマエ"}, {20, "河原", "カワラ"}, {21, "北野", "キタノ"},
                                       {40, "高田", "タカダ"}, {41, "千花", "チバナ"}};
  std::string csv = "code,number,name,reading\r\n";
  // Empty rows first: an empty reading sorts before every other.
  for (std::size_t r = 1; r <= 219 - lines.size(); ++r) csv += ",,,\r\n";
  for (const auto& l : lines) csv += std::to_string(l.code) + ",," + l.name + "," + l.reading + "\r\n";
  for (std::size_t r = 220; r <= 638 - stations.size(); ++r) csv += ",,,\r\n";
  for (const auto& s : stations) csv += "," + std::to_string(s.code) + "," + s.name + "," + s.reading + "\r\n";
  for (const auto& s : FixtureStations())
    csv += std::to_string(s.line) + "," + std::to_string(s.position) + "," + s.name + "," + s.reading + "\r\n";
  return csv;
}

inline constexpr int kFixtureFirstStationRow = 639;

inline std::vector<std::int16_t> FixtureIndexWords() {
  struct Rec { int line, position, converted, masterLine; };
  std::vector<Rec> recs;
  const auto& st = FixtureStations();
  for (std::size_t i = 0; i < st.size(); ++i)
    recs.push_back({st[i].line, st[i].position, st[i].converted, kFixtureFirstStationRow + static_cast<int>(i) + 1});
  std::sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) {
    return a.line != b.line ? a.line < b.line : a.position < b.position;
  });
  std::vector<std::int16_t> w = {0, 0, 0, static_cast<std::int16_t>(recs.size())};
  for (const Rec& r : recs)
    for (int v : {r.line, r.position, r.converted, r.masterLine}) w.push_back(static_cast<std::int16_t>(v));
  return w;
}

// (line, station, operating, converted) in table order.
inline std::vector<std::vector<std::int16_t>> FixtureConnectionRecords() {
  return {{1, 10, 0, 0},   {1, 11, 120, 0},   {1, 12, 300, 0},  {1, 13, 550, 0},
          {2, 11, 0, 0},   {2, 20, 200, 220}, {2, 21, 400, 440},
          {3, 13, 0, 0},   {3, 40, 80, 0},    {3, 41, 140, 0},
          {4, 10, 200, 230}, {4, 12, 120, 132}, {4, 41, 0, 0}};
}

inline std::vector<std::int16_t> ConnectionWords(const std::vector<std::vector<std::int16_t>>& recs) {
  std::vector<std::int16_t> w = {1, 0, static_cast<std::int16_t>(recs.size()), 0};
  for (const auto& r : recs) w.insert(w.end(), r.begin(), r.end());
  return w;
}

// Junctions per line 1..4 as (other line, station).
inline std::vector<std::vector<std::pair<int, int>>> FixtureJunctions() {
  return {{{2, 11}, {4, 10}, {4, 12}, {3, 13}}, {{1, 11}}, {{1, 13}, {4, 41}}, {{1, 10}, {1, 12}, {3, 41}}};
}

inline std::vector<std::int16_t> JunctionWords(const std::vector<std::vector<std::pair<int, int>>>& byLine) {
  std::vector<std::int16_t> start(220, 0), list;
  int next = 1;
  for (int l = 1; l <= 220; ++l) {
    start[static_cast<std::size_t>(l) - 1] = static_cast<std::int16_t>(next);
    if (l <= static_cast<int>(byLine.size()))
      for (auto [other, cs] : byLine[static_cast<std::size_t>(l) - 1]) {
        list.push_back(static_cast<std::int16_t>(other));
        list.push_back(static_cast<std::int16_t>(cs));
        ++next;
      }
  }
  start.insert(start.end(), list.begin(), list.end());
  return start;
}

inline std::string FixtureLineExtrasCsv() {
  return "kind,a,b,c,d,e\n"
         "L,1,0,1\nL,2,1,2\nL,3,0,1\nL,4,7,4\n"
         "O,1,0,550,2\nO,2,0,400,1\nO,3,0,80,4\nO,3,80,140,6\nO,4,0,200,7\n"
         "B,3,41,140,60,6\n"
         "A,1,91,0\nA,2,35,4095\nA,3,20,4690\nA,4,13,4880\nA,5,30,4958\n"
         "N,101,10\nN,102,11\n"
         "S,1,甲線(青葉-駅前)\n"
         "G,1,0,35.0,139.0\n";
}

// Writes TAVO_SD.CSV, TAVO_CD.DAT, TAVO_NN.DAT, TAVO_CS.DAT and TAVO_LX.CSV.
inline void WriteFixtureDataSet(const TempDir& dir) {
  WriteText(dir.file("TAVO_SD.CSV"), FixtureMasterCsv());
  WriteWords(dir.file("TAVO_CD.DAT"), ConnectionWords(FixtureConnectionRecords()));
  WriteWords(dir.file("TAVO_NN.DAT"), FixtureIndexWords());
  WriteWords(dir.file("TAVO_CS.DAT"), JunctionWords(FixtureJunctions()));
  WriteText(dir.file("TAVO_LX.CSV"), FixtureLineExtrasCsv());
}

}  // namespace tavo::test

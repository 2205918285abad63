/*
 * Builds small route-entry data sets as plain structs and writes them in the layout the real
 * loaders read. The layout is a station master CSV sorted by reading and padded to fixed sections,
 * an index by (line, position) that points back into it, connection and junction word tables, and
 * optionally the user alias CSV and route-set words. LoadEntryDataSet writes and then loads a set,
 * and EntryTest resets the shared tables, settings, current route and hooks before and after each
 * test.
 */
#include "entry_fixture.h"

#include <algorithm>
#include <cstdio>

#include "app/settings.h"
#include "data/data_files.h"
#include "data/railway_data.h"
#include "data/user_files.h"
#include "engine/records.h"
#include "entry/line_entry.h"

namespace tavo::test {
namespace {

std::string CsvRow(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
  return a + "," + b + "," + c + "," + d + "\r\n";
}

template <class T>
std::vector<T> SortedByReading(std::vector<T> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const T& x, const T& y) { return x.reading < y.reading; });
  return rows;
}

std::vector<FixtureStationRow> SortedStations(const EntryDataSet& set) {
  return SortedByReading(set.stations);
}

}  // namespace

EntryDataSet EntryNetwork() {
  EntryDataSet s;
  s.lines = {{1, "本線", "ホンセン"}, {2, "東線", "ヒガシセン"}, {3, "西線", "ニシセン"},
             {4, "環線", "カンセン"}, {5, "北線", "キタセン"},   {6, "北支線", "キタシセン"}};
  s.connectingStations = {{10, "中央", "チュウオウ"}, {11, "西口", "ニシグチ"}, {12, "東口", "ヒガシグチ"},
                          {13, "南", "ミナミ"},       {14, "北口", "キタグチ"}, {15, "中山", "チュウザン"},
                          {20, "東町", "ヒガシマチ"}, {21, "北町", "キタマチ"}, {30, "西町", "ニシマチ"},
                          {31, "西浜", "ニシハマ"},   {40, "北浜", "キタハマ"}};
  s.connections = {{1, 10, 0, 0},  {1, 11, 100, 0}, {1, 12, 200, 0}, {1, 13, 300, 0}, {1, 14, 400, 0},
                   {2, 12, 0, 0},  {2, 20, 50, 0},  {2, 21, 100, 0},
                   {3, 11, 0, 0},  {3, 30, 60, 0},  {3, 31, 120, 0},
                   {4, 10, 0, 0},  {4, 13, 80, 0},  {4, 15, 120, 0},
                   {5, 14, 0, 0},  {5, 21, 90, 0},
                   {6, 21, 0, 0},  {6, 40, 70, 0}};
  s.junctions = {{1, 3, 11}, {1, 4, 10}, {1, 4, 13}, {1, 2, 12}, {1, 5, 14},
                 {2, 1, 12}, {2, 5, 21}, {2, 6, 21},
                 {3, 1, 11},
                 {4, 1, 10}, {4, 1, 13},
                 {5, 1, 14}, {5, 2, 21}, {5, 6, 21},
                 {6, 2, 21}, {6, 5, 21}};
  // Every connecting station is a station of each of its lines.
  for (const FixtureConnection& c : s.connections)
    for (const NamedCode& cs : s.connectingStations)
      if (cs.code == c.station) s.stations.push_back({c.line, c.operating, 0, cs.name, cs.reading});
  const std::vector<FixtureStationRow> plain = {
      {1, 50, 0, "青葉", "アオバ"},     {4, 40, 0, "青葉", "アオバ"}, {1, 150, 0, "桜", "サクラ"},
      {2, 30, 0, "新町", "シンマチ"},   {3, 30, 0, "港", "ミナト"},   {3, 90, 0, "新田", "シンデン"},
      {5, 40, 0, "新", "シン"},         {5, 60, 0, "長名", "アイウエオカキクケコ"}};
  s.stations.insert(s.stations.end(), plain.begin(), plain.end());
  for (int i = 1; i <= 65; ++i) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", i);
    s.stations.push_back({6, i, 0, std::string("多") + digits, std::string("タ") + digits});
  }
  return s;
}

EntryDataSet EntryNetworkWithUserFiles() {
  EntryDataSet s = EntryNetwork();
  s.userFiles = true;
  s.stationAliases = {{4, 40, "アオバ"}, {3, 30, "ハーバー"}, {3, 310, "ナナシ"}};
  s.lineAliases = {{6, 1, "本線別名", "ホンベツ"},    {6, 1, "本線別名", "ホンベツメイ"},
                   {1, 3, "本東セット", "ホントウ"},  {2, 9, "北セット", "キタセット"},
                   {0, 15, "壊れ", "コワレ"},         {3, 19, "本線通し", "ホンドオシ"},
                   {0, 23, "終端なし", "シュウタンナシ"}};
  // Word numbers are 1-based, so word n is element n-1: word 9 is element 8 (14). Apart from word
  // 1, each set alternates station and line codes and ends at a 0, while word 23 runs off the end
  // without one.
  s.routeSetWords = {1, 0,                   // word 1: line 1
                     10, 1, 12, 2, 21, 0,    // word 3
                     14, 5, 21, 6, 40, 0,    // word 9
                     10, 1, 40, 0,           // word 15
                     10, 1, 14, 0,           // word 19
                     10, 1};                 // word 23: never ends
  return s;
}

void WriteEntryDataSet(const TempDir& dir, const EntryDataSet& set) {
  // Station master: each section sorted by reading, filled up in front
  // with empty rows (an empty reading sorts first).
  std::string csv = CsvRow("code", "number", "name", "reading");
  // With 6 lines the loop adds 213 empty rows, so after the header at row 0 the line section fills
  // rows 1 to 219 and ends on its last line.
  const auto lines = SortedByReading(set.lines);
  for (std::size_t r = 1; r + lines.size() <= 219; ++r) csv += ",,,\r\n";
  for (const NamedCode& l : lines) csv += CsvRow(std::to_string(l.code), "", l.name, l.reading);
  const auto stations = SortedByReading(set.connectingStations);
  // Likewise, 408 empty rows and 11 connecting stations fill rows 220 to 638, and the station rows
  // follow unpadded from row 639.
  for (std::size_t r = 220; r + stations.size() <= 638; ++r) csv += ",,,\r\n";
  for (const NamedCode& c : stations) csv += CsvRow("", std::to_string(c.code), c.name, c.reading);
  const auto rows = SortedStations(set);
  for (const FixtureStationRow& s : rows)
    csv += CsvRow(std::to_string(s.line), std::to_string(s.position), s.name, s.reading);
  WriteText(dir.file("TAVO_SD.CSV"), csv);

  // Station index: one record per station row, by (line, position).
  struct Rec {
    int line, position, converted, masterLine;
  };
  std::vector<Rec> recs;
  for (std::size_t i = 0; i < rows.size(); ++i)
    recs.push_back({rows[i].line, rows[i].position, rows[i].converted, 639 + static_cast<int>(i) + 1});
  std::sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) {
    return a.line != b.line ? a.line < b.line : a.position < b.position;
  });
  std::vector<std::int16_t> index = {0, 0, 0, static_cast<std::int16_t>(recs.size())};
  for (const Rec& r : recs)
    for (int w : {r.line, r.position, r.converted, r.masterLine}) index.push_back(static_cast<std::int16_t>(w));
  WriteWords(dir.file("TAVO_NN.DAT"), index);

  std::vector<std::int16_t> cd = {1, 0, static_cast<std::int16_t>(set.connections.size()), 0};
  for (const FixtureConnection& c : set.connections)
    for (int w : {c.line, c.station, c.operating, c.converted}) cd.push_back(static_cast<std::int16_t>(w));
  WriteWords(dir.file("TAVO_CD.DAT"), cd);

  // Junctions: 220 start words, then the (other line, station) pairs.
  std::vector<std::int16_t> start(220, 0), list;
  int next = 1;
  for (int l = 1; l <= 220; ++l) {
    start[static_cast<std::size_t>(l) - 1] = static_cast<std::int16_t>(next);
    for (const FixtureJunction& j : set.junctions)
      if (j.line == l) {
        list.push_back(static_cast<std::int16_t>(j.other));
        list.push_back(static_cast<std::int16_t>(j.station));
        ++next;
      }
  }
  start.insert(start.end(), list.begin(), list.end());
  WriteWords(dir.file("TAVO_CS.DAT"), start);
  WriteText(dir.file("TAVO_LX.CSV"), "kind,a,b,c,d,e\n" + set.lineExtraRows);

  if (!set.userFiles) return;
  // The station aliases lead, with their count in the second field of the first row, and the line
  // aliases follow; each group is sorted by reading on its own.
  std::string usd = CsvRow("", std::to_string(set.stationAliases.size()), "", "");
  for (const FixtureStationAlias& a : SortedByReading(set.stationAliases))
    usd += CsvRow(std::to_string(a.line), std::to_string(a.position), "", a.reading);
  for (const FixtureLineAlias& a : SortedByReading(set.lineAliases))
    usd += CsvRow(std::to_string(a.colour), std::to_string(a.start), a.name, a.reading);
  WriteText(dir.file("TAVO_USD.CSV"), usd);
  WriteWords(dir.file("TAVO_URT.DAT"), set.routeSetWords);
}

// A failing LoadDataSet status is returned before any user file is read. TryLoadUserFiles runs
// whether or not the set has user files.
DataStatus LoadEntryDataSet(const TempDir& dir, const EntryDataSet& set) {
  WriteEntryDataSet(dir, set);
  if (DataStatus s = LoadDataSet(dir.dir()); !s) return s;
  return TryLoadUserFiles();
}

void EntryTest::SetUp() {
  SetHooks(&hooks_);
  ResetRouteRecord(CurrentRoute());
  ResetLineEntry();
  CurrentSettings() = Settings{};
  CurrentSettings().LimitViaInput = 1;
}

// Also clears the loaded tables, the data directory and the user-file flag, so no test sees
// another test's data. The hooks pointer, which points at this fixture's member, is dropped last.
void EntryTest::TearDown() {
  ResetRouteRecord(CurrentRoute());
  ResetLineEntry();
  CurrentSettings() = Settings{};
  ResetRailwayData();
  DataDirectory().clear();
  UserFilesAvailable() = false;
  SetHooks(nullptr);
}

// ASSERT_TRUE returns only from Load, so a test body goes on after a failed load unless it checks
// for fatal failures.
void EntryTest::Load(const EntryDataSet& set) {
  const DataStatus s = LoadEntryDataSet(dir_, set);
  ASSERT_TRUE(s.ok) << s.text << " / " << s.detail;
}

}  // namespace tavo::test

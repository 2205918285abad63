/*
 * Loads the user's alias CSV and route-set word file into session state. The alias document is
 * installed as the kUserAliases master source. Both files are read and the alias count checked
 * before anything is installed, so any failure keeps the earlier state. ReadRouteSet then reads
 * one set from a word position counted from 1.
 */
#include "data/user_files.h"

#include <algorithm>
#include <string>

#include "data/context.h"
#include "data/csv.h"
#include "data/data_files.h"
#include "data/station_master.h"
#include "data/word_file.h"

namespace tavo {
namespace {

struct UserFileState {
  int aliasCount = 0;
  WordFile routeSets;
};

UserFileState& State() {
  // The user's own names and route sets belong to the session.
  return Session().parts.Get<UserFileState>();
}

}  // namespace

DataStatus TryLoadUserFiles() {
  if (!UserFilesAvailable()) return DataOk();
  const std::string aliasPath = DataFilePath(kUserAliasFile);
  auto doc = LoadCsvFile(aliasPath);
  if (!doc) return DataFileNotReadable(aliasPath, "open or read failed");
  // The count comes from cell 1 of row 0 and reads as 0 when not an integer. It may not exceed the
  // rows after row 0.
  const long long count = ParseCellInteger(doc->Cell(1, 0)).value_or(0);
  if (count < 0 || count > doc->RowCount() - 1)
    return DataFileInvalid(aliasPath, "alias count " + std::to_string(count) + " with " +
                                          std::to_string(std::max(doc->RowCount() - 1, 0)) + " rows");
  const std::string setPath = DataFilePath(kUserRouteSetFile);
  auto sets = ReadWordFile(setPath);
  if (!sets) return DataFileNotReadable(setPath, "open or read failed");
  SetMasterDocument(MasterSource::kUserAliases, std::move(*doc));
  State() = {static_cast<int>(count), std::move(*sets)};
  return DataOk();
}

int StationAliasCount() { return State().aliasCount; }

DataResult<std::vector<RouteSetPair>> ReadRouteSet(int start) {
  DataResult<std::vector<RouteSetPair>> r;
  const WordFile& f = State().routeSets;
  const auto fail = [&r, start](std::string problem, std::string detail) {
    r.value.clear();
    r.status.ok = false;
    r.status.caption = kDataFileErrorCaption;
    r.status.text = "データファイル \"" + DataFilePath(kUserRouteSetFile) + "\"の" + std::to_string(start) +
                    "語目からの経路セット" + problem;
    r.status.detail = std::move(detail);
    return r;
  };
  if (start < 1 || static_cast<std::size_t>(start) > f.size())
    return fail("はファイルの範囲外です。", "start outside the file");
  // Words are read in pairs from start − 1. The pair whose second word is 0 ends the set and is
  // kept in it. An odd last word never forms a pair, so a set that runs to the file's end fails.
  for (std::size_t w = static_cast<std::size_t>(start) - 1; w + 1 < f.size(); w += 2) {
    r.value.push_back({f.at(w), f.at(w + 1)});
    if (f.at(w + 1) == 0) return r;
  }
  return fail("に終端がありません。", "no terminating pair before the end of the file");
}

void ResetUserFiles() {
  // Clears the count and route sets and installs an empty alias document.
  State() = {};
  SetMasterDocument(MasterSource::kUserAliases, {});
}

}  // namespace tavo

#include "data/railway_data.h"

#include <filesystem>
#include <system_error>

#include "data/connection_tables.h"
#include "data/context.h"
#include "data/csv.h"
#include "data/data_files.h"
#include "data/fare_files.h"
#include "data/line_extras.h"
#include "data/manifest.h"
#include "data/station_master.h"
#include "data/suburban_network.h"
#include "data/tariff_file.h"
#include "data/user_files.h"
#include "data/word_file.h"

namespace tavo {
namespace {

struct ProgramPathPart {
  std::string path;
};

std::string& StoredProgramPath() { return Session().parts.Get<ProgramPathPart>().path; }

// The data directory and the presence of the user files; an error when the
// station master is missing.
DataStatus FindDataFiles(std::string_view directory) {
  DataDirectory() = std::string(directory);
  UserFilesAvailable() = DataFileExists(DataFilePath(kUserAliasFile));
  const std::string master = DataFilePath(kStationMasterFile);
  if (DataFileExists(master)) return DataOk();
  DataStatus s;
  s.ok = false;
  s.caption = kDataFileErrorCaption;
  s.text = "データファイル" + master + "が見つかりません。";
  s.detail = "station master missing";
  return s;
}

// The files the calculations read later, checked now so that a damaged one
// stops the program at start and not in the middle of a calculation: each
// one present (all of them in a set with a manifest) is read whole.
DataStatus CheckCalculationFiles(bool required) {
  for (const char* name : {kSectionFareFile, kRouteFareFile, kSuburbanNetworkFile}) {
    if (!required && !DataFileExists(DataFilePath(name))) continue;
    const DataStatus s = name == std::string_view(kSectionFareFile) ? SectionFareRecords().status
                         : name == std::string_view(kRouteFareFile) ? RouteFareRecords().status
                                                                    : CheckSuburbanNetwork();
    if (!s) return s;
  }
  return DataOk();
}

}  // namespace

DataStatus LoadRailwayTables() {
  ManifestCheck manifest = CheckManifest(DataDirectory());
  if (!manifest.status) return manifest.status;
  // Each file is read from disk once: the loaders below take the bytes
  // the manifest check has read and checked.
  const PrereadFiles preread(std::move(manifest.files));
  if (DataStatus s = LoadStationMaster(); !s) return s;
  if (DataStatus s = LoadConnectionKmTable(); !s) return s;
  BuildNameTables();
  if (DataStatus s = LoadStationIndex(); !s) return s;
  if (DataStatus s = LoadLineJunctionTable(); !s) return s;
  if (DataStatus s = LoadLineExtras(); !s) return s;
  if (DataStatus s = LoadTariffs(manifest.present); !s) return s;
  return CheckCalculationFiles(manifest.present);
}

void SetProgramPath(std::string path) { StoredProgramPath() = std::move(path); }

std::string ProgramPath() {
  if (!StoredProgramPath().empty()) return StoredProgramPath();
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

std::string DirectoryOfPath(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

DataStatus FindRailwayData(std::string_view programPath) {
  ResetRailwayData();
  const std::string candidate = DirectoryOfPath(programPath);
  const bool besideProgram = DataFileExists(candidate + kStationMasterFile);
  return FindDataFiles(besideProgram ? candidate : std::string());
}

DataStatus LoadDataSet(std::string_view directory) {
  ResetRailwayData();
  if (DataStatus s = FindDataFiles(directory); !s) return s;
  return LoadRailwayTables();
}

void ResetRailwayData() {
  // A new data set: contexts still calculating on the old one keep it.
  // The resets below tell the caches kept from the old one that its
  // tables are gone.
  StartNewDataSet();
  ResetStationMaster();
  ResetConnectionTables();
  ResetLineExtras();
  ResetFareFiles();
  ResetSuburbanNetwork();
  ResetTariffs();
  ResetUserFiles();
}

}  // namespace tavo

// The data-set manifest TAVO_MF.CSV: written by the data compiler beside
// the files it produced, checked by the loader before any table is read.
//
// It names every file of the set with its size in bytes, its record count
// (text lines for a .CSV file, 16-bit words for a .DAT file), its CRC-32,
// the data set's version (a digest of all those entries) and the tariff era
// whose fare tables the set was compiled for. Its last line holds the CRC-32
// of all the lines before it, so a damaged manifest is found as well.
//
//   TAVO-MANIFEST,1
//   dataset,<16 hex digits>
//   era,<first day>,<last day>
//   file,<name>,<bytes>,<records>,<crc32: 8 hex digits>     (one per file)
//   end,<crc32 of everything above>
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "data/csv.h"
#include "data/data_status.h"

namespace tavo {

inline constexpr const char* kManifestFile = "TAVO_MF.CSV";
// The era of the fare tables built into this program.
inline constexpr std::string_view kTariffEraFirstDay = "2025-04-01";
inline constexpr std::string_view kTariffEraLastDay = "2026-03-13";

// The files the program reads from a compiled set; a manifest that does not
// list one of them describes another kind of set and is refused.
inline constexpr const char* kManifestRequiredFiles[] = {
    "TAVO_SD.CSV", "TAVO_NN.DAT", "TAVO_CD.DAT", "TAVO_CS.DAT",
    "TAVO_LX.CSV", "TAVO_SF.DAT", "TAVO_JT.DAT", "TAVO_DKK.DAT", "TAVO_TF.CSV"};

std::uint32_t Crc32(std::string_view bytes);
// Text lines (a last line without a line end counts) for a name ending in
// ".CSV", else 16-bit words (a trailing odd byte counts as one).
long long ManifestRecordCount(std::string_view fileName, std::string_view bytes);

// The manifest for files given by name with their bytes.
std::string WriteManifest(const std::map<std::string, std::string>& files);

struct ManifestCheck {
  bool present = false;  // false: the directory has no manifest (a set made by hand)
  std::string version;   // the data set's version when present and sound
  // The bytes of every listed file by path, as mapped and checked (sound
  // sets only): the loaders take them instead of reading the files again.
  std::map<std::string, LoadedBytes> files;
  DataStatus status;
};
// Checks the set in `directory` (with its trailing separator, empty = the
// working directory) against its manifest. A missing manifest is no error
// (`present` false): sets written by hand for tests and tools have none.
// Otherwise every listed file must exist with the listed size, record count
// and CRC-32, the manifest itself must be intact, list the files the
// program reads and be of this program's tariff era; the first failure is
// the data-file error naming the file concerned.
ManifestCheck CheckManifest(const std::string& directory);

}  // namespace tavo

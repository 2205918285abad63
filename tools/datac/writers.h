// Writers of the data files from the compiled network. Each returns the
// whole file as bytes; the same network always gives the same bytes.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "network.h"

namespace tavo::datac {

// TAVO_SD.CSV, and for every station key the file line (counted from 1)
// that holds it, as the station index needs.
struct StationMaster {
  std::string bytes;
  std::map<std::pair<LineCode, KmTenths>, int> fileLineOfStation;
};
StationMaster WriteStationMaster(const Network& network);

std::string WriteStationIndex(const Network& network, const StationMaster& master);  // TAVO_NN.DAT
std::string WriteConnectionKm(const Network& network);                              // TAVO_CD.DAT
std::string WriteLineJunctions(const Network& network);                             // TAVO_CS.DAT
std::string WriteLineExtras(const Network& network,
                            const std::vector<std::string>& extraRows);             // TAVO_LX.CSV

// Little-endian signed 16-bit words.
void AppendWord(std::string* bytes, int value);

}  // namespace tavo::datac

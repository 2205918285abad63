// Finding and loading the railway data set.
//
// The data directory is the program's own directory when it holds
// TAVO_SD.CSV, else the working directory (DataDirectory() empty). The
// tables are loaded in this order: station master, connection kilometres,
// name tables, station index, line junctions, line extras. Before the
// tables, a set that carries a manifest (TAVO_MF.CSV, see data/manifest.h)
// is checked against it, so that a damaged or mixed set is refused naming
// the file. After them TAVO_SF.DAT, TAVO_JT.DAT and TAVO_DKK.DAT, which the
// calculations use, are read and checked too (in a set without a manifest
// only those present), so that their damage also shows at start.
//
// The program's start-up load, with the settings and the memory slots, is
// app/load_data.h.
#pragma once

#include <string>
#include <string_view>

#include "data/data_status.h"

namespace tavo {

// The program's own path (main sets it; by default the system is asked).
void SetProgramPath(std::string path);
std::string ProgramPath();
// The part of a path up to and including its last separator ("/" or "\");
// empty when it has none.
std::string DirectoryOfPath(std::string_view path);

// Empties the tables and finds the data set of a program at
// `programPath`: sets DataDirectory() and UserFilesAvailable(). An error
// (with the caption and text of the error dialog) when the station master
// is in neither place.
DataStatus FindRailwayData(std::string_view programPath);
// Loads the start-up tables of DataDirectory(), in the order above; the
// error result carries the caption and text of the error dialog.
DataStatus LoadRailwayTables();

// Loads the start-up tables of a data set in `directory` (with its trailing
// separator; empty = working directory) without settings or memory slots:
// for tests and tools.
DataStatus LoadDataSet(std::string_view directory);
// Empties every railway table, the cached calculation files and the user
// files.
void ResetRailwayData();

}  // namespace tavo

// Finding and loading the railway data set at start.
//
// The data directory is the program's own directory when it holds
// TAVO_SD.CSV, else the working directory (DataDirectory() empty). Then the
// settings are read and the tables loaded in this order: station master,
// connection kilometres, name tables, station index, line junctions, line
// extras; finally the memory slots are reset. Before the tables, a set that
// carries a manifest (TAVO_MF.CSV, see data/manifest.h) is checked against
// it, so that a damaged or mixed set is refused naming the file. After
// them TAVO_SF.DAT, TAVO_JT.DAT and TAVO_DKK.DAT, which the calculations
// use, are read and checked too (in a set without a manifest only those
// present), so that their damage also shows at start.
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

// The whole start-up load for a program at `programPath`, without ending
// the process: sets DataDirectory() and UserFilesAvailable(), reads the
// settings, loads every start-up table and resets the memory slots. The
// error result carries the caption and text of the error dialog.
DataStatus TryLoadRailwayData(std::string_view programPath);
// The same for ProgramPath(); on an error shows the dialog with
// Hooks().ErrorBox and ends the process with exit code 1.
void LoadRailwayData();

// Loads the start-up tables of a data set in `directory` (with its trailing
// separator; empty = working directory) without settings or memory slots:
// for tests and tools.
DataStatus LoadDataSet(std::string_view directory);
// Empties every railway table, the cached calculation files and the user
// files.
void ResetRailwayData();

}  // namespace tavo

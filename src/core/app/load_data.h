// Loading the data set when the program starts: the railway tables of
// data/railway_data.h and the user's files of data/user_files.h, with the
// settings read and the memory slots emptied as part of the load.
//
// The order is: the data directory found (the tables emptied first), the
// settings read from it, the start-up tables loaded, the memory slots
// reset. A load that stops on an error leaves the steps after it undone.
#pragma once

#include <string_view>

#include "data/data_status.h"

namespace tavo {

// The whole start-up load for a program at `programPath`, without ending
// the process: sets DataDirectory() and UserFilesAvailable(), reads the
// settings, loads every start-up table and resets the memory slots. The
// error result carries the caption and text of the error dialog.
DataStatus TryLoadRailwayData(std::string_view programPath);
// The same for ProgramPath(); on an error shows the dialog with
// Hooks().ErrorBox and ends the process with exit code 1.
void LoadRailwayData();

// TryLoadUserFiles; on an error shows it with Hooks().ErrorBox and ends the
// process with exit code 1.
void LoadUserFiles();

}  // namespace tavo

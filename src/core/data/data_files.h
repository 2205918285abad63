// Where the data files are and whether the user's files are used.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// The directory (with its trailing separator) from which every data file,
// tavo.ini and the history file are opened; empty = working directory.
std::string& DataDirectory();
// True when TAVO_USD.CSV exists and the settings allow the user files.
bool& UserFilesAvailable();
// DataDirectory() followed by the file name.
std::string DataFilePath(std::string_view fileName);

}  // namespace tavo

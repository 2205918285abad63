// Settings of the program (tavo.ini in the data directory) and the
// command-line switches that override them for one run.
#pragma once

#include <string>
#include <vector>

#include "data/settings_record.h"

namespace tavo {

inline constexpr const char* kSettingsFileName = "tavo.ini";

// The command-line parameters of this run (without the program name); set
// by main() before the data are loaded.
void SetCommandLine(std::vector<std::string> args);

// DataDirectory() + "tavo.ini" (read and written through app/ini_file.h).
std::string SettingsFilePath();

// Reads the "General" settings from DataDirectory + "tavo.ini", applies the
// command line, then reads "Troubleshooting". Also clears
// UserFilesAvailable when UseUserFile is off or switch A is given.
// Missing keys and integers that do not read as integers give the
// defaults; a boolean is true exactly when its first character is "1".
// A MyDPI of 0 or below is not used: the layout density stays 96.
//
// Command-line switches (written with "/" or "-", letter in either case):
// A no user files; C CursorMoveLikeTQ on; K+ / K suburban notice on / off;
// O <file> OutputFileName for this run (only when the next parameter is
// not a switch); R RemoveHistory on; V2 / V1 / V LimitViaInput 2 / 1 / 0.
void ReadSettings();
void ReadWindowPositions();
// Writes the fourteen position keys (the main window's Top and Left are
// to be stored into CurrentWindowPositions() by the caller first), keeping
// every other key of the file. Returns false (and leaves the file
// unchanged) when it cannot be written.
bool WriteWindowPositions();

}  // namespace tavo

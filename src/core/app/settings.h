// Settings of the program (tavo.ini in the data directory) and the
// command-line switches that override them for one run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

struct Settings {
  std::string OutputFileName = "tavo_out.txt";
  std::uint8_t LimitViaInput = 1;  // 0 off, 1 on with aliases, other: on without
  bool RemoveHistory = false;
  bool OutputSjis = false;
  bool CursorMoveLikeTQ = false;
  bool PressEnterOnResult = true;
  bool DontMemoryOutfilename = true;
  int MyDPI = 96;
  int SleepAfterSelectAll = 0;
  bool SuburbanAlternativeNotice = true;  // command line only
};

struct WindowPositions {
  int Top = 0, Left = 0;
  int ResTop = 0, ResLeft = 0;
  int SelTop = 0, SelLeft = 0;
  int OptTop = 0, OptLeft = 0;
  int DbgTop = 0, DbgLeft = 0;
  int MemTop = 0, MemLeft = 0;
  int MmrTop = 0, MmrLeft = 0;
};

Settings& CurrentSettings();
WindowPositions& CurrentWindowPositions();

// The command-line parameters of this run (without the program name); set
// by main() before the data are loaded.
void SetCommandLine(std::vector<std::string> args);

// Reads the "General" settings from DataDirectory + "tavo.ini", applies the
// command line, then reads "Troubleshooting". Also clears
// UserFilesAvailable when UseUserFile is off or switch A is given.
void ReadSettings();
void ReadWindowPositions();
// Returns false (and leaves the file unchanged) when it cannot be written.
bool WriteWindowPositions();

}  // namespace tavo

// The settings of the session (its workspace) as the program uses them:
// read from tavo.ini and the command line by the application, read by
// route entry and the report.
#pragma once

#include <cstdint>
#include <string>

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

// The settings and window positions of the workspace in use.
Settings& CurrentSettings();
WindowPositions& CurrentWindowPositions();

}  // namespace tavo

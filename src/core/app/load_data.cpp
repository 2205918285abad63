/*
 * Runs the start-up load as steps that each return a DataStatus and stops at the first failure;
 * the void wrappers turn a failure into Hooks().ErrorBox and exit code 1.
 */
#include "app/load_data.h"

#include <cstdlib>

#include "app/settings.h"
#include "data/hooks.h"
#include "data/railway_data.h"
#include "data/user_files.h"
#include "engine/records.h"

namespace tavo {

DataStatus TryLoadRailwayData(std::string_view programPath) {
  if (DataStatus s = FindRailwayData(programPath); !s) return s;
  // Comes after FindRailwayData because the settings file lies in the data directory.
  ReadSettings();
  if (DataStatus s = LoadRailwayTables(); !s) return s;
  ResetMemorySlots();
  return DataOk();
}

void LoadRailwayData() {
  const DataStatus s = TryLoadRailwayData(ProgramPath());
  if (s) return;
  Hooks().ErrorBox(s.caption, s.text);
  std::exit(1);
}

void LoadUserFiles() {
  const DataStatus s = TryLoadUserFiles();
  if (s) return;
  Hooks().ErrorBox(s.caption, s.text);
  std::exit(1);
}

}  // namespace tavo

// Placeholder: defaults only, until the settings file reader lands.
#include "app/settings.h"

namespace tavo {
Settings& CurrentSettings() { static Settings s; return s; }
WindowPositions& CurrentWindowPositions() { static WindowPositions p; return p; }
void SetCommandLine(std::vector<std::string>) {}
void ReadSettings() {}
void ReadWindowPositions() {}
bool WriteWindowPositions() { return true; }
}  // namespace tavo

// tavo.ini: any file is read into the settings and window positions; a
// value written to it then reads back exactly as written, and the file's
// other lines survive the write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/ini_file.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavo;
  fuzz::Bytes in(data, size);
  // The first line is the value to write, the rest the file.
  std::string value = in.Until('\n');
  if (!value.empty() && value.back() == '\r') value.pop_back();
  const std::string file(reinterpret_cast<const char*>(data) + std::min(size, value.size() + 1),
                         size - std::min(size, value.size() + 1));
  DataDirectory() = fuzz::ScratchDir();
  const std::string path = SettingsFilePath();
  fuzz::WriteFile(path, file);
  SetCommandLine({});
  ReadSettings();
  ReadWindowPositions();
  IniFile before;
  if (LoadIniFile(path, before) != IniLoad::kLoaded) std::abort();

  if (IniWriteString(path, "General", "OutputFileName", value)) {
    IniFile after;
    if (LoadIniFile(path, after) != IniLoad::kLoaded) std::abort();
    if (IniReadString(after, "General", "OutputFileName", "\x01") != value) std::abort();
    // Every other key of the sections keeps its value.
    for (const char* key : {"LimitViaInput", "MyDPI", "RemoveHistory", "Top", "Left"})
      for (const char* section : {"General", "Troubleshooting"})
        if (IniValue(before, section, key) != IniValue(after, section, key)) std::abort();
  }
  (void)WriteWindowPositions();
  CurrentSettings() = Settings{};
  CurrentWindowPositions() = WindowPositions{};
  DataDirectory().clear();
  return 0;
}

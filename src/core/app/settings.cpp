#include "app/settings.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/fare_day.h"
#include "app/ini_file.h"
#include "data/context.h"
#include "data/data_files.h"

namespace tavo {

namespace {

constexpr std::string_view kGeneral = "General";
constexpr std::string_view kTroubleshooting = "Troubleshooting";
constexpr int kDefaultDpi = 96;

// The fourteen window-position keys of section "General".
struct PositionKey {
  std::string_view key;
  int WindowPositions::*field;
};
constexpr std::array<PositionKey, 14> kPositionKeys = {{
    {"Top", &WindowPositions::Top},
    {"Left", &WindowPositions::Left},
    {"ResTop", &WindowPositions::ResTop},
    {"ResLeft", &WindowPositions::ResLeft},
    {"SelTop", &WindowPositions::SelTop},
    {"SelLeft", &WindowPositions::SelLeft},
    {"OptTop", &WindowPositions::OptTop},
    {"OptLeft", &WindowPositions::OptLeft},
    {"DbgTop", &WindowPositions::DbgTop},
    {"DbgLeft", &WindowPositions::DbgLeft},
    {"MemTop", &WindowPositions::MemTop},
    {"MemLeft", &WindowPositions::MemLeft},
    {"MmrTop", &WindowPositions::MmrTop},
    {"MmrLeft", &WindowPositions::MmrLeft},
}};

struct CommandLinePart {
  std::vector<std::string> args;
};

std::vector<std::string>& CommandLine() { return Session().parts.Get<CommandLinePart>().args; }

bool IsSwitch(const std::string& parameter) {
  return !parameter.empty() && (parameter[0] == '/' || parameter[0] == '-');
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The switches of this run, applied in order so that a later one wins.
// Nothing here is written to the settings file.
void ApplyCommandLine(Settings& s, const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& p = args[i];
    if (!IsSwitch(p) || p.size() < 2) continue;
    const char third = p.size() >= 3 ? p[2] : '\0';
    switch (LowerAscii(p[1])) {
      case 'a':
        UserFilesAvailable() = false;
        break;
      case 'c':
        s.CursorMoveLikeTQ = true;
        break;
      case 'k':
        s.SuburbanAlternativeNotice = third == '+';
        break;
      case 'o':
        if (i + 1 < args.size() && !IsSwitch(args[i + 1])) {
          s.OutputFileName = args[i + 1];
          ++i;  // the file name is not examined as a parameter again
        }
        break;
      case 'r':
        s.RemoveHistory = true;
        break;
      case 'v':
        s.LimitViaInput = third == '2' ? 2 : third == '1' ? 1 : 0;
        break;
      default:
        break;
    }
  }
}

}  // namespace

void SetCommandLine(std::vector<std::string> args) { CommandLine() = std::move(args); }

std::string SettingsFilePath() { return DataFilePath(kSettingsFileName); }

void ReadSettings() {
  const Settings defaults;
  Settings& s = CurrentSettings();
  // A missing or unreadable file gives every key its default.
  IniFile ini;
  LoadIniFile(SettingsFilePath(), ini);

  s.OutputFileName = IniReadString(ini, kGeneral, "OutputFileName", defaults.OutputFileName);
  // Kept as read in 8 bits; the route grid treats values above 1 as 2.
  s.LimitViaInput = static_cast<std::uint8_t>(IniReadInteger(ini, kGeneral, "LimitViaInput", defaults.LimitViaInput));
  s.RemoveHistory = IniReadBool(ini, kGeneral, "RemoveHistory", defaults.RemoveHistory);
  const bool useUserFile = IniReadBool(ini, kGeneral, "UseUserFile", false);
  UserFilesAvailable() = UserFilesAvailable() && useUserFile;
  s.OutputSjis = IniReadBool(ini, kGeneral, "OutputSjis", defaults.OutputSjis);
  s.CursorMoveLikeTQ = IniReadBool(ini, kGeneral, "CursorMoveLikeTQ", defaults.CursorMoveLikeTQ);
  s.PressEnterOnResult = IniReadBool(ini, kGeneral, "PressEnterOnResult", defaults.PressEnterOnResult);
  s.DontMemoryOutfilename = IniReadBool(ini, kGeneral, "DontMemoryOutfilename", defaults.DontMemoryOutfilename);
  s.MyDPI = IniReadInteger(ini, kGeneral, "MyDPI", defaults.MyDPI);
  // The windows are rescaled by a division by this density: a value of 0
  // or below would make them unusable, so the layout density stays 96.
  if (s.MyDPI <= 0) s.MyDPI = kDefaultDpi;

  s.SuburbanAlternativeNotice = true;
  ApplyCommandLine(s, CommandLine());

  s.SleepAfterSelectAll = IniReadInteger(ini, kTroubleshooting, "SleepAfterSelectAll", defaults.SleepAfterSelectAll);
  ReadFareDay();
}

void ReadWindowPositions() {
  IniFile ini;
  LoadIniFile(SettingsFilePath(), ini);
  WindowPositions& w = CurrentWindowPositions();
  for (const PositionKey& k : kPositionKeys) w.*k.field = IniReadInteger(ini, kGeneral, k.key, 0);
}

bool WriteWindowPositions() {
  const WindowPositions& w = CurrentWindowPositions();
  std::vector<std::pair<std::string, std::string>> values;
  for (const PositionKey& k : kPositionKeys) values.emplace_back(k.key, std::to_string(w.*k.field));
  return IniWriteValues(SettingsFilePath(), kGeneral, values);
}

}  // namespace tavo

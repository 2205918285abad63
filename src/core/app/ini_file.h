// A small INI text file reader and writer for tavo.ini.
//
// Syntax: section lines "[name]" and key lines "key=value"; blanks around
// names, keys and values are ignored; lines starting with ";" or "#" are
// comments; key lines before the first section belong to no section.
// Sections and keys are matched without regard to ASCII letter case; when
// a section or key appears twice, the first one counts. Values are UTF-8
// text; a value written in double quotes is read without them (the writer
// quotes values that start or end with a blank or a quote, so that every
// value reads back as written).
//
// Writing changes only the key lines concerned and keeps every other line
// (other sections, keys, comments) as it was. The new text is written to a
// temporary file beside the INI file and then renamed over it, so a failed
// write leaves the old file intact.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo {

struct IniFile {
  std::vector<std::string> lines;  // without their line ends
  bool crlf = false;               // lines end in CR LF (else LF)
  bool bom = false;                // the file starts with a UTF-8 byte-order mark
};

enum class IniLoad { kLoaded, kMissing, kFailed };

// kMissing leaves `ini` empty; kFailed (the file exists but cannot be
// read) too.
IniLoad LoadIniFile(const std::string& path, IniFile& ini);

std::optional<std::string> IniValue(const IniFile& ini, std::string_view section, std::string_view key);
// Missing key: `fallback`.
std::string IniReadString(const IniFile& ini, std::string_view section, std::string_view key,
                          std::string_view fallback);
// Missing key or a value that is not a decimal integer: `fallback`.
int IniReadInteger(const IniFile& ini, std::string_view section, std::string_view key, int fallback);
// Missing or empty value: `fallback`; otherwise true exactly when the
// first character is "1".
bool IniReadBool(const IniFile& ini, std::string_view section, std::string_view key, bool fallback);

// Sets a key in memory, adding the key (and the section) when missing.
// False, with nothing changed, for an empty key or section, a key with
// "=" or a leading "[", ";" or "#", a section with "]", or a line break
// in any of the three.
bool IniSetValue(IniFile& ini, std::string_view section, std::string_view key, std::string_view value);
// Writes the whole file through a temporary file; false on failure (the
// old file is then unchanged).
bool SaveIniFile(const std::string& path, const IniFile& ini);

// Reads the file, sets the keys and writes it back in one step. False,
// with the file unchanged, when it exists but cannot be read, when a key
// or value cannot be stored, or when the write fails.
bool IniWriteValues(const std::string& path, std::string_view section,
                    const std::vector<std::pair<std::string, std::string>>& values);
bool IniWriteString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);
bool IniWriteInteger(const std::string& path, std::string_view section, std::string_view key, int value);
bool IniWriteBool(const std::string& path, std::string_view section, std::string_view key, bool value);

}  // namespace tavo

/*
 * Loads an INI file as a list of lines, noting its line-end style and byte-order mark, answers
 * lookups by scanning those lines, edits single key lines in place and writes the list back whole.
 * Lookups and edits bound a section with FindSection and parse key lines with KeyOf, so every
 * other line passes through a load and save untouched. The IniWrite functions load, set and save
 * in one call.
 */
#include "app/ini_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "data/decimal_text.h"

namespace tavo {

namespace {

constexpr std::string_view kBlanks = " \t";
// Stripped on load and written back on save when IniFile.bom is set.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Only ASCII letters fold, so the bytes of UTF-8 names must match exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool IsComment(std::string_view trimmed) {
  return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

// The section name of a section line, or nothing.
std::optional<std::string_view> SectionOf(std::string_view line) {
  const std::string_view t = Trim(line);
  // Text after the first ']' is ignored, and "[]" gives an empty name.
  if (t.size() < 2 || t[0] != '[') return std::nullopt;
  const std::size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> KeyOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || IsComment(t) || t[0] == '[') return std::nullopt;
  // The first '=' splits the line, so a value may hold '=': "a=b=c" gives key "a" and value "b=c".
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(t.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return KeyLine{key, Trim(t.substr(eq + 1))};
}

std::string Unquote(std::string_view value) {
  // Only a matching pair is removed; a lone '"' is kept as written.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return std::string(value.substr(1, value.size() - 2));
  }
  return std::string(value);
}

std::string Quote(std::string_view value) {
  // A value with a blank or a quote at either edge is wrapped: '"x"' is written as '""x""', and
  // Unquote strips just the outer pair back to '"x"'.
  const bool needs = !value.empty() && (kBlanks.find(value.front()) != std::string_view::npos ||
                                        kBlanks.find(value.back()) != std::string_view::npos ||
                                        value.front() == '"' || value.back() == '"');
  if (!needs) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Index range [begin, end) of the lines after the first section line named
// `section`, or begin = npos when there is none.
struct SectionRange {
  // npos in header marks a missing section; end is one past its last line.
  std::size_t header = std::string::npos;
  std::size_t end = 0;
};

SectionRange FindSection(const IniFile& ini, std::string_view section) {
  SectionRange range;
  for (std::size_t i = 0; i < ini.lines.size(); ++i) {
    const auto name = SectionOf(ini.lines[i]);
    if (!name) continue;
    // Any later section line ends the range, even one of the same name, so a repeated section is
    // never read or written.
    if (range.header != std::string::npos) {
      range.end = i;
      return range;
    }
    if (SameName(*name, section)) range.header = i;
  }
  range.end = ini.lines.size();
  return range;
}

}  // namespace

IniLoad LoadIniFile(const std::string& path, IniFile& ini) {
  ini = IniFile{};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    // A file that exists, or whose existence cannot be checked, but does not open counts as a
    // failure, not as missing.
    return exists || ec ? IniLoad::kFailed : IniLoad::kMissing;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return IniLoad::kFailed;
  std::string_view rest = text;
  if (rest.substr(0, kBom.size()) == kBom) {
    ini.bom = true;
    rest.remove_prefix(kBom.size());
  }
  // The line-end style is taken from the first line end only; a file that mixes CR LF and LF is
  // saved all in that style.
  bool sawLineEnd = false;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (nl != std::string_view::npos && !sawLineEnd) {
      sawLineEnd = true;
      ini.crlf = !line.empty() && line.back() == '\r';
    }
    // CR is stripped from every line, so keys and values never end in it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ini.lines.emplace_back(line);
    // A final line without a newline is kept, and a trailing newline adds no empty line: "a\nb\n"
    // loads as two lines.
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return IniLoad::kLoaded;
}

std::optional<std::string> IniValue(const IniFile& ini, std::string_view section, std::string_view key) {
  const SectionRange range = FindSection(ini, section);
  if (range.header == std::string::npos) return std::nullopt;
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const auto kv = KeyOf(ini.lines[i]);
    if (kv && SameName(kv->key, key)) return Unquote(kv->value);
  }
  return std::nullopt;
}

std::string IniReadString(const IniFile& ini, std::string_view section, std::string_view key,
                          std::string_view fallback) {
  const auto value = IniValue(ini, section, key);
  return value ? *value : std::string(fallback);
}

int IniReadInteger(const IniFile& ini, std::string_view section, std::string_view key, int fallback) {
  const auto value = IniValue(ini, section, key);
  if (!value) return fallback;
  return ParseDecimal(Trim(*value)).value_or(fallback);
}

bool IniReadBool(const IniFile& ini, std::string_view section, std::string_view key, bool fallback) {
  const auto value = IniValue(ini, section, key);
  if (!value || value->empty()) return fallback;
  // Only a leading '1' is true: "1" and "10" are true, "true" and "0" are false.
  return (*value)[0] == '1';
}

bool IniSetValue(IniFile& ini, std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view k = Trim(key);
  const std::string_view s = Trim(section);
  if (k.empty() || s.empty() || HasLineBreak(key) || HasLineBreak(section) || HasLineBreak(value) ||
      k.find('=') != std::string_view::npos || k[0] == '[' || IsComment(k) ||
      s.find(']') != std::string_view::npos) {
    return false;
  }
  const std::string line = std::string(k) + "=" + Quote(value);
  const SectionRange range = FindSection(ini, s);
  if (range.header == std::string::npos) {
    // A blank line separates the new section from non-blank text above it.
    if (!ini.lines.empty() && !Trim(ini.lines.back()).empty()) ini.lines.emplace_back();
    ini.lines.push_back("[" + std::string(s) + "]");
    ini.lines.push_back(line);
    return true;
  }
  // The new key goes after the section's last non-blank line, so blank lines before the next
  // section stay below it.
  std::size_t lastContent = range.header;
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const auto kv = KeyOf(ini.lines[i]);
    if (kv && SameName(kv->key, k)) {
      // Keep the key as the file spells it.
      ini.lines[i] = std::string(kv->key) + "=" + Quote(value);
      return true;
    }
    if (!Trim(ini.lines[i]).empty()) lastContent = i;
  }
  ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1), line);
  return true;
}

bool SaveIniFile(const std::string& path, const IniFile& ini) {
  std::string text;
  if (ini.bom) text += kBom;
  const std::string_view lineEnd = ini.crlf ? "\r\n" : "\n";
  for (const std::string& line : ini.lines) {
    text += line;
    text += lineEnd;
  }
  // Writing beside the file and renaming keeps the old file whole until the new text is fully
  // written.
  const std::string temp = path + ".tmp";
  bool ok = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.flush();
      ok = static_cast<bool>(out);
      out.close();
      ok = ok && !out.fail();
    }
  }
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temp, path, ec);
    ok = !ec;
  }
  // The temporary file is removed on any failure; the error from removing it is ignored.
  if (!ok) std::filesystem::remove(temp, ec);
  return ok;
}

bool IniWriteValues(const std::string& path, std::string_view section,
                    const std::vector<std::pair<std::string, std::string>>& values) {
  IniFile ini;
  // A missing file loads empty, so writing creates it with the new section.
  if (LoadIniFile(path, ini) == IniLoad::kFailed) return false;
  for (const auto& [key, value] : values) {
    // Returning before SaveIniFile drops changes already made in memory, so the file stays as it
    // was.
    if (!IniSetValue(ini, section, key, value)) return false;
  }
  return SaveIniFile(path, ini);
}

bool IniWriteString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
  return IniWriteValues(path, section, {{std::string(key), std::string(value)}});
}

bool IniWriteInteger(const std::string& path, std::string_view section, std::string_view key, int value) {
  return IniWriteString(path, section, key, std::to_string(value));
}

bool IniWriteBool(const std::string& path, std::string_view section, std::string_view key, bool value) {
  return IniWriteString(path, section, key, value ? "1" : "0");
}

}  // namespace tavo

/*
 * Reads the compiler's tab-separated source tables and holds the small text routines the writers
 * share: kilometre figures in tenths, kana conversion, UTF-8 counting and cutting, CSV quoting and
 * trimming. ReadSourceTable turns a file into a SourceTable. Its Column and Cell lookups tolerate
 * absent columns and short rows, returning -1 and an empty string. The UTF-8 helpers all walk text
 * through DecodeUtf8, so a malformed byte counts as one character in every one of them.
 */
#include "text.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace tavo::datac {

// Linear scan; when two header cells have the same name, the leftmost column wins.
int SourceTable::Column(std::string_view name) const {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return static_cast<int>(i);
  }
  return -1;
}

const std::string& SourceTable::Cell(std::size_t row, int column) const {
  // A function-local static, so the returned reference stays valid after the call and callers may
  // hold it just like a reference to a real cell.
  static const std::string kEmpty;
  if (row >= rows.size() || column < 0) return kEmpty;
  const std::vector<std::string>& cells = rows[row];
  if (static_cast<std::size_t>(column) >= cells.size()) return kEmpty;
  return cells[static_cast<std::size_t>(column)];
}

namespace {

// Every tab ends a cell, so "a\t\tb" gives three cells with an empty middle one, and a trailing
// tab gives an empty last cell; no quoting is recognised.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    if (tab == std::string::npos) {
      cells.push_back(line.substr(start));
      break;
    }
    cells.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  return cells;
}

}  // namespace

std::optional<SourceTable> ReadSourceTable(const std::string& path,
                                const std::vector<std::string>& requiredColumns,
                                std::string* error) {
  // Binary mode delivers line endings unchanged, so the '\r' strip below is what makes CRLF files
  // read like LF files.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return std::nullopt;
  }
  SourceTable table;
  table.path = path;
  std::string line;
  int lineNumber = 0;
  bool haveHeader = false;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNumber == 1 && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      line.erase(0, 3);
    }
    // The first line that is neither blank nor a comment becomes the header. Skipped lines never
    // become rows, yet lineNumber still counts them, so messages point at the real file line.
    if (line.empty() || line[0] == '#') continue;
    if (!haveHeader) {
      table.header = SplitTabs(line);
      haveHeader = true;
      continue;
    }
    table.rows.push_back(SplitTabs(line));
    // Kept parallel to rows: lineNumbers[k] is the file line of rows[k].
    table.lineNumbers.push_back(lineNumber);
  }
  if (!haveHeader) {
    if (error) *error = path + ": no header row";
    return std::nullopt;
  }
  // Required columns are checked only after the whole file is read, and only the first absent one
  // is reported; rows with fewer cells than the header are not rejected here.
  for (const std::string& column : requiredColumns) {
    if (table.Column(column) < 0) {
      if (error) *error = path + ": column '" + column + "' missing";
      return std::nullopt;
    }
  }
  return table;
}

std::optional<KmTenths> ParseKmTenths(std::string_view text) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  bool negative = false;
  std::size_t i = 0;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    i = 1;
  }
  std::int64_t whole = 0;
  int wholeDigits = 0;
  // Stopping once the whole part passes 100000 keeps the 64-bit sum from overflowing on long digit
  // strings; any such value would fail the 16-bit check anyway.
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    whole = whole * 10 + (t[i] - '0');
    ++wholeDigits;
    ++i;
    if (whole > 100000) return std::nullopt;
  }
  int tenth = 0;
  // Exactly one digit may follow the point: "5." and "5.55" fail, and ".5" fails below because no
  // whole digit was read. For "-5.5" this gives whole 5, tenth 5, value 55, then -55.
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (i >= t.size() || t[i] < '0' || t[i] > '9') return std::nullopt;
    tenth = t[i] - '0';
    ++i;
  }
  if (i != t.size() || wholeDigits == 0) return std::nullopt;
  std::int64_t value = whole * 10 + tenth;
  if (negative) value = -value;
  if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return static_cast<KmTenths>(value);
}

std::string FormatKm(KmTenths km) {
  std::string sign = km < 0 ? "-" : "";
  // Negating in long long keeps the most negative value from overflowing; 7 formats as "0.7".
  long long a = km < 0 ? -static_cast<long long>(km) : km;
  return sign + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

namespace {

// Decodes one UTF-8 character at text[i]; returns its length (1 for a
// malformed byte, whose value is then 0xFFFD).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t* cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  // The lead byte's high bits give the length. A continuation byte or other invalid lead yields 0,
  // and so does a sequence cut off by the end of the text.
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > text.size()) {
    *cp = 0xFFFD;
    return 1;
  }
  char32_t value = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      *cp = 0xFFFD;
      return 1;
    }
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  *cp = value;
  return len;
}

void EncodeUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string HiraganaToKatakana(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    std::size_t len = DecodeUtf8(text, i, &cp);
    // A real U+FFFD decodes with length 3, so length 1 marks a malformed byte, which is copied
    // through unchanged rather than replaced.
    if (cp == 0xFFFD && len == 1) {
      out.push_back(text[i]);
    } else {
      // Each hiragana sits 0x60 below its katakana, so U+3042 becomes U+30A2.
      if ((cp >= 0x3041 && cp <= 0x3096) || cp == 0x309D || cp == 0x309E) cp += 0x60;
      EncodeUtf8(cp, &out);
    }
    i += len;
  }
  return out;
}

bool IsKatakanaReading(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    // A malformed byte decodes to U+FFFD, which is outside the accepted set, so such text is
    // rejected.
    i += DecodeUtf8(text, i, &cp);
    bool ok = (cp >= 0x30A1 && cp <= 0x30FA) || cp == 0x30FC || cp == 0x30FB ||
              cp == 0x30FD || cp == 0x30FE;
    if (!ok) return false;
  }
  return true;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    i += DecodeUtf8(text, i, &cp);
    ++count;
  }
  return count;
}

std::string Utf8Cut(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    std::size_t len = DecodeUtf8(text, i, &cp);
    // Stops at the first character that would cross the limit. With maxBytes 4, two three-byte
    // characters cut to the first one; maxBytes 0 gives an empty string.
    if (i + len > maxBytes) break;
    i += len;
    end = i;
  }
  return std::string(text.substr(0, end));
}

std::string CsvCell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  // Inner quotes are doubled and the whole cell is wrapped, so a"b becomes "a""b".
  for (char c : text) {
    if (c == '"') out += "\"\"";
    else out.push_back(c);
  }
  out += "\"";
  return out;
}

std::string Trim(std::string_view text) {
  std::size_t b = 0;
  // Only spaces and tabs are trimmed; other whitespace such as '\r' stays.
  std::size_t e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace tavo::datac

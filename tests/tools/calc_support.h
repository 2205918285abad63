// Helpers of the tavo-calc tests: running the built program with arguments
// and an input, and a small JSON reader to check what it prints.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_support.h"

namespace tavo::test {

// TAVO_BIN_DIR is joined to the program name with no separator added, so it must end with one; the
// same holds for TAVO_DATA_DIR in RealDataAvailable.
inline std::string CalcProgram() { return std::string(TAVO_BIN_DIR) + "tavo-calc"; }
inline std::string RealDataDir() { return TAVO_DATA_DIR; }
// The set counts as present when TAVO_SD.CSV is in it, and the tests that need it skip otherwise.
inline bool RealDataAvailable() { return std::filesystem::exists(RealDataDir() + "TAVO_SD.CSV"); }

// exitCode stays -1 when the program did not end through a normal exit, for example when a signal
// killed it; out and err hold the captured standard output and error byte for byte.
struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Inside single quotes the shell expands nothing, and each embedded quote closes the quote, adds
// an escaped quote and reopens it: it's becomes 'it'\''s'.
inline std::string ShellQuoted(std::string_view arg) {
  std::string q = "'";
  for (char c : arg) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// Runs tavo-calc with `args` in the working directory `cwd` (the test's
// own when empty), the standard input read from `input`.
// The day the tests price for unless they name one: a day of the tariff
// of the built-in tables, whose fares the tests hold.
inline constexpr const char* kTestPricingDay = "2025-10-01";

// Builds one shell command and runs it through std::system, with input, output and error
// redirected to files in a temporary directory that are read back afterwards.
inline RunResult RunCalc(std::vector<std::string> args, const std::string& input = {},
                         const std::filesystem::path& cwd = {}) {
  bool dated = false;
  // rfind with position 0 is a prefix test, so both "--date D" and "--date=D" count as naming a
  // day.
  for (const std::string& a : args) dated = dated || a == "--date" || a.rfind("--date=", 0) == 0;
  // Inserted at the front, so with RunCalcOnRealData the final order is --date, the day, --data,
  // the directory, then the test's own arguments.
  if (!dated) args.insert(args.begin(), {"--date", kTestPricingDay});
  TempDir io;
  // The input file is written even when empty, so the program reads an immediate end of input; the
  // interactive test relies on this to leave a question unanswered.
  WriteText(io.file("in"), input);
  std::string command;
  // The cd is joined with &&, so if it fails the program is not run and the status is the shell's.
  if (!cwd.empty()) command = "cd " + ShellQuoted(cwd.string()) + " && ";
  command += ShellQuoted(CalcProgram());
  for (const std::string& a : args) command += " " + ShellQuoted(a);
  command +=
      " <" + ShellQuoted(io.file("in")) + " >" + ShellQuoted(io.file("out")) + " 2>" + ShellQuoted(io.file("err"));
  const int status = std::system(command.c_str());
  RunResult r;
  // WEXITSTATUS gives the code the program passed to exit (0 to 255), for example 3 for a
  // question.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadText(io.file("out"));
  r.err = ReadText(io.file("err"));
  return r;
}

// tavo-calc on the compiled data set.
inline RunResult RunCalcOnRealData(std::vector<std::string> args, const std::string& input = {}) {
  args.insert(args.begin(), {"--data", RealDataDir()});
  return RunCalc(args, input);
}

// Splits on '\n' and drops the separators; a final newline adds no empty last line, but empty
// lines inside are kept: "a\n\nb\n" gives {"a", "", "b"}, and empty text gives no lines.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// ---- a small JSON reader ------------------------------------------------------

struct JsonMember;

// A single struct stands for every kind of value; only the fields of its kind are filled and the
// others keep their defaults.
struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  // The tests compare this text, such as "556.4", so that they do not depend on floating-point
  // rounding.
  std::string numberText;  // the number as written
  std::string text;        // a string, unescaped
  std::vector<Json> items;
  // Duplicate keys are kept as written, and Find returns the first of them.
  std::vector<JsonMember> members;  // in the order written

  bool IsNull() const { return kind == Kind::kNull; }
  // The member `key` of an object; nothing when there is none.
  const Json* Find(std::string_view key) const;
  // The member `key`; a null value when there is none (the test then
  // fails on what it expected).
  const Json& operator[](std::string_view key) const;
  std::vector<std::string> Keys() const;
};

// One member of an object (a type of its own rather than a pair, which
// could not hold the Json that is still being declared).
struct JsonMember {
  JsonMember(std::string key, Json value) : first(std::move(key)), second(std::move(value)) {}
  std::string first;
  Json second;
};

inline const Json* Json::Find(std::string_view key) const {
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

// A missing key yields a function-local static null value, so chained lookups such as
// j["km"]["total"] on absent members give null instead of failing.
inline const Json& Json::operator[](std::string_view key) const {
  static const Json none;
  const Json* v = Find(key);
  return v ? *v : none;
}

// Keys come in the order written, duplicates included, so a test can compare them with JourneyKeys
// in sequence.
inline std::vector<std::string> Json::Keys() const {
  std::vector<std::string> keys;
  for (const auto& m : members) keys.push_back(m.first);
  return keys;
}

// A recursive-descent reader over a string_view, with p_ as the cursor; each step advances p_ as
// it consumes text and returns false at the first error, after which Parse drops everything.
class JsonReader {
 public:
  // One JSON value and nothing after it but blanks; nothing when the text
  // is not valid JSON.
  static std::optional<Json> Parse(std::string_view text) {
    JsonReader r(text);
    Json v;
    if (!r.Value(v, 0)) return std::nullopt;
    r.Blanks();
    // Only blanks may follow the value, so "1 2" is rejected.
    if (r.p_ != text.size()) return std::nullopt;
    return v;
  }

 private:
  explicit JsonReader(std::string_view t) : t_(t) {}

  // Only the four JSON whitespace characters count as blanks.
  void Blanks() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
  }
  bool Eat(char c) {
    Blanks();
    if (p_ < t_.size() && t_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  // Compares the exact bytes at the cursor without skipping blanks, so callers skip them first.
  bool Word(std::string_view w) {
    if (t_.substr(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }
  // Encodes the code point in 1 to 4 bytes; U+FFFD, being below 0x10000, becomes EF BF BD, the
  // bytes the escaping test expects.
  static void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Needs four hex digits of either case; it fails if fewer than four characters remain.
  bool Hex4(unsigned long& v) {
    if (p_ + 4 > t_.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = t_[p_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned long>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<unsigned long>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned long>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }
  // Bytes from 0x20 upward other than backslash are copied unchanged, so UTF-8 text passes through
  // as it is.
  bool String(std::string& out) {
    if (p_ >= t_.size() || t_[p_] != '"') return false;
    ++p_;
    while (p_ < t_.size()) {
      const unsigned char c = static_cast<unsigned char>(t_[p_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;  // control characters must be escaped
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (p_ >= t_.size()) return false;
      const char e = t_[p_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned long cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned long low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  // Follows the JSON number grammar: an optional minus, an integer part, then optionally a
  // fraction and an exponent, each of which needs at least one digit.
  bool Number(Json& v) {
    const std::size_t start = p_;
    if (p_ < t_.size() && t_[p_] == '-') ++p_;
    const auto digits = [&] {
      const std::size_t s = p_;
      while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
      return p_ - s;
    };
    const std::size_t intStart = p_;
    const std::size_t n = digits();
    // Rejects an empty integer part and a leading zero followed by more digits: "0" passes, "01"
    // fails.
    if (n == 0 || (n > 1 && t_[intStart] == '0')) return false;
    if (p_ < t_.size() && t_[p_] == '.') {
      ++p_;
      if (digits() == 0) return false;
    }
    if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
      ++p_;
      if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
      if (digits() == 0) return false;
    }
    v.kind = Json::Kind::kNumber;
    v.numberText = std::string(t_.substr(start, p_ - start));
    v.number = std::strtod(v.numberText.c_str(), nullptr);
    return true;
  }
  bool Value(Json& v, int depth) {
    // The depth limit bounds the recursion on deeply nested input.
    if (depth > 64) return false;
    Blanks();
    if (p_ >= t_.size()) return false;
    const char c = t_[p_];
    if (c == '{') {
      ++p_;
      v.kind = Json::Kind::kObject;
      // An empty object is accepted here; after that, each comma must be followed by a member, so
      // a trailing comma fails in String.
      if (Eat('}')) return true;
      do {
        Blanks();
        std::string key;
        if (!String(key) || !Eat(':')) return false;
        Json member;
        if (!Value(member, depth + 1)) return false;
        v.members.emplace_back(std::move(key), std::move(member));
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      ++p_;
      v.kind = Json::Kind::kArray;
      if (Eat(']')) return true;
      do {
        Json item;
        if (!Value(item, depth + 1)) return false;
        v.items.push_back(std::move(item));
      } while (Eat(','));
      return Eat(']');
    }
    if (c == '"') {
      v.kind = Json::Kind::kString;
      return String(v.text);
    }
    // null leaves v at its default kind, kNull.
    if (Word("null")) return true;
    if (Word("true")) {
      v.kind = Json::Kind::kBool;
      v.boolean = true;
      return true;
    }
    if (Word("false")) {
      v.kind = Json::Kind::kBool;
      return true;
    }
    return Number(v);
  }

  std::string_view t_;
  std::size_t p_ = 0;
};

// The keys of every journey object, in the order they are written.
inline const std::vector<std::string>& JourneyKeys() {
  // Built once as a function-local static; question objects add "question" and "choices" after
  // these keys.
  static const std::vector<std::string> keys = {"from",          "to",    "route_entered",  "route",  "km",     "fares",
                                                "validity_days", "notes", "shortest_route", "special_fare_unknown",
                                                "tariff",        "message"};
  return keys;
}

}  // namespace tavo::test

#include "json_writer.h"

#include <array>
#include <charconv>

namespace tavo::calc {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The short escapes; other control characters are written as \u00XX.
struct ShortEscape {
  char byte;
  std::string_view text;
};
constexpr std::array<ShortEscape, 7> kShortEscapes = {
    {{'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}, {'\b', "\\b"}, {'\f', "\\f"}}};

// Bytes that a JSON string may hold as they are (ASCII only; the bytes of
// UTF-8 sequences are checked on their own).
constexpr bool PlainAscii(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

// The length of the valid UTF-8 sequence at `i` (a lead byte of 0x80 or
// more), or 0 when the bytes there do not form one (stray continuation
// byte, truncated or overlong sequence, surrogate, beyond U+10FFFF).
std::size_t ValidSequenceLength(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n = 0;
  unsigned int lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

void AppendControl(std::string& out, unsigned char c) {
  for (const ShortEscape& e : kShortEscapes)
    if (static_cast<unsigned char>(e.byte) == c) {
      out += e.text;
      return;
    }
  constexpr std::string_view kHex = "0123456789abcdef";
  out += "\\u00";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

void AppendJsonEscaped(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // A run of bytes written as they are.
    std::size_t run = i;
    for (;;) {
      if (run >= text.size()) break;
      const unsigned char c = static_cast<unsigned char>(text[run]);
      if (PlainAscii(c)) {
        ++run;
        continue;
      }
      if (c < 0x80) break;
      const std::size_t n = ValidSequenceLength(text, run);
      if (n == 0) break;
      run += n;
    }
    out.append(text.data() + i, run - i);
    i = run;
    if (i >= text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
      AppendControl(out, c);  // '"', '\', control characters and DEL
    else
      out += kReplacement;  // a byte that is not UTF-8
    ++i;
  }
}

std::string JsonEscape(std::string_view text) {
  std::string out;
  AppendJsonEscaped(out, text);
  return out;
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (depth_ > 0 && depth_ <= kMaxDepth) {
    bool& has = hasValue_[static_cast<std::size_t>(depth_ - 1)];
    if (has) Put(',');
    has = true;
  }
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  Put(bracket);
  // Deeper levels than the writer keeps are not written by this program;
  // the depth still counts them so that the brackets stay balanced.
  if (depth_ < kMaxDepth) hasValue_[static_cast<std::size_t>(depth_)] = false;
  ++depth_;
}

void JsonWriter::Close(char bracket) {
  Put(bracket);
  if (depth_ > 0) --depth_;
}

JsonWriter& JsonWriter::BeginObject() {
  Open('{');
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Open('[');
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  Put('"');
  Put(name);
  Put("\":");
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  Put('"');
  Flush();
  AppendJsonEscaped(out_, text);
  Put('"');
  return *this;
}

JsonWriter& JsonWriter::OptionalString(const std::optional<std::string>& text) { return text ? String(*text) : Null(); }

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  Put(value ? std::string_view("true") : std::string_view("false"));
  return *this;
}

JsonWriter& JsonWriter::Int(long long value) {
  BeforeValue();
  Room(24);  // a sign and the 19 digits of a long long
  used_ = static_cast<std::size_t>(
      std::to_chars(buffer_.data() + used_, buffer_.data() + buffer_.size(), value).ptr - buffer_.data());
  return *this;
}

JsonWriter& JsonWriter::OptionalInt(const std::optional<long long>& value) { return value ? Int(*value) : Null(); }

JsonWriter& JsonWriter::Tenths(long long tenths) {
  BeforeValue();
  const unsigned long long magnitude =
      tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths) : static_cast<unsigned long long>(tenths);
  Room(24);  // a sign, 19 digits, the point and the tenth
  if (tenths < 0) buffer_[used_++] = '-';
  used_ = static_cast<std::size_t>(
      std::to_chars(buffer_.data() + used_, buffer_.data() + buffer_.size(), magnitude / 10).ptr - buffer_.data());
  buffer_[used_++] = '.';
  buffer_[used_++] = static_cast<char>('0' + magnitude % 10);
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  Put("null");
  return *this;
}

}  // namespace tavo::calc

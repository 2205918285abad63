// A small writer for one JSON value on one line: objects, arrays, strings
// with the standard escapes, integers, kilometres with one decimal and
// null. The caller gives the structure; the writer puts the commas and
// the escapes. It appends to a text the caller owns, so that a batch can
// collect its lines in one buffer: the punctuation, names and numbers
// are gathered in a buffer of the writer's own and handed over a piece at
// a time, so the text is whole once the writer is gone (or after Flush).
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::calc {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}
  ~JsonWriter() { Flush(); }
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  // Hands what is gathered to the text.
  void Flush() {
    out_.append(buffer_.data(), used_);
    used_ = 0;
  }

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the current object: a name of the
  // program's own, written as it is (letters, digits and "_" only).
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view text);
  JsonWriter& OptionalString(const std::optional<std::string>& text);
  JsonWriter& Int(long long value);
  JsonWriter& Bool(bool value);
  JsonWriter& OptionalInt(const std::optional<long long>& value);
  // Tenths of a kilometre as a number with one decimal (1234 -> 123.4).
  JsonWriter& Tenths(long long tenths);
  JsonWriter& Null();

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  // Room for `bytes` more in the buffer (at most its size).
  void Room(std::size_t bytes) {
    if (buffer_.size() - used_ < bytes) Flush();
  }
  void Put(char c) {
    Room(1);
    buffer_[used_++] = c;
  }
  void Put(std::string_view text) {
    if (text.size() > buffer_.size()) {
      Flush();
      out_.append(text);
      return;
    }
    Room(text.size());
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }

  std::string& out_;
  std::array<char, 512> buffer_;
  std::size_t used_ = 0;
  // Per open object or array (at most kMaxDepth deep): whether a value has
  // been written in it.
  static constexpr int kMaxDepth = 16;
  std::array<bool, kMaxDepth> hasValue_{};
  int depth_ = 0;
  bool afterKey_ = false;
};

// Appends the text as the content of a JSON string (without the quotes):
// '"', '\' and the control characters escaped, other bytes, UTF-8
// included, as they are. Bytes that are not valid UTF-8 become U+FFFD,
// so that the output is always valid JSON.
void AppendJsonEscaped(std::string& out, std::string_view text);
std::string JsonEscape(std::string_view text);

}  // namespace tavo::calc

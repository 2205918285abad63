// A small writer for one JSON value on one line: objects, arrays, strings
// with the standard escapes, integers, kilometres with one decimal and
// null. The caller gives the structure; the writer puts the commas and
// the escapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::calc {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the current object.
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view text);
  JsonWriter& OptionalString(const std::optional<std::string>& text);
  JsonWriter& Int(long long value);
  JsonWriter& OptionalInt(const std::optional<long long>& value);
  // Tenths of a kilometre as a number with one decimal (1234 -> 123.4).
  JsonWriter& Tenths(long long tenths);
  JsonWriter& Null();

  const std::string& text() const { return out_; }

 private:
  void BeforeValue();

  std::string out_;
  // Per open object or array: whether a value has been written in it.
  std::vector<bool> hasValue_;
  bool afterKey_ = false;
};

// The text as the content of a JSON string (without the quotes): '"',
// '\' and the control characters escaped; other bytes, UTF-8 included,
// as they are. Bytes that are not valid UTF-8 become U+FFFD so that the
// output is always valid JSON.
std::string JsonEscape(std::string_view text);

}  // namespace tavo::calc

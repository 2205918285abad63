// Files of little-endian signed 16-bit words, read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavo {

struct WordFile {
  std::vector<std::int16_t> words;
  bool trailingByte = false;  // the file ended in half a word (not in `words`)

  std::size_t size() const { return words.size(); }
  // Word `index` counted from 0; 0 outside the file (callers check sizes).
  std::int16_t at(std::size_t index) const { return index < words.size() ? words[index] : 0; }
};

// Nothing when the file cannot be opened or read.
std::optional<WordFile> ReadWordFile(const std::string& path);
// Whether the file can be opened for reading (and is closed again).
bool DataFileExists(const std::string& path);

}  // namespace tavo

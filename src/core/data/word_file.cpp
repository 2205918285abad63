/*
 * Reads a file whole into signed 16-bit words, low byte first, and tells whether a file opens; an
 * odd last byte is kept out of the words and only flagged.
 */
#include "data/word_file.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <limits>

#include "data/csv.h"

namespace tavo {

std::optional<WordFile> ReadWordFile(const std::string& path) {
  const std::optional<LoadedBytes> text = ReadFileBytes(path, std::numeric_limits<std::size_t>::max() - 1);
  if (!text) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text->data());
  const std::size_t size = text->size();
  WordFile file;
  if constexpr (std::endian::native == std::endian::little) {
    // The file's words are already in this machine's order: one copy.
    file.words.resize(size / 2);
    if (size >= 2) std::memcpy(file.words.data(), bytes, size / 2 * 2);
  } else {
    file.words.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
      // Low byte first: bytes 0x34 then 0x12 give 0x1234; a high bit set in the second byte makes
      // the word negative.
      const auto u = static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8));
      file.words.push_back(static_cast<std::int16_t>(u));
    }
  }
  // Both branches above skip an odd last byte, so this flag is the only trace of it.
  file.trailingByte = size % 2 != 0;
  return file;
}

bool DataFileExists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

}  // namespace tavo

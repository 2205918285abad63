#include "data/word_file.h"

#include <fstream>
#include <iterator>

namespace tavo {

std::optional<WordFile> ReadWordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  WordFile file;
  file.words.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto u = static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8));
    file.words.push_back(static_cast<std::int16_t>(u));
  }
  file.trailingByte = bytes.size() % 2 != 0;
  return file;
}

bool DataFileExists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

}  // namespace tavo

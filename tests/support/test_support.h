// Helpers shared by the tests: a temporary directory removed at the end of
// the test, and writers for fixture files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The directory with a trailing separator, as DataDirectory holds it.
  std::string dir() const { return path_.string() + "/"; }
  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void WriteText(const std::string& path, std::string_view text);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Little-endian signed 16-bit words.
void WriteWords(const std::string& path, const std::vector<std::int16_t>& words);
std::string ReadText(const std::string& path);

}  // namespace tavo::test

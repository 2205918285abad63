// Shared pieces of the fuzz targets: a scratch directory of the process
// and the compiled data set loaded once, as tavo-calc loads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "data/context.h"
#include "data/data_files.h"
#include "data/railway_data.h"
#include "data/user_files.h"
#include "app/settings.h"
#include "engine/records.h"
#include "engine/rule_names.h"

namespace tavo::fuzz {

// The session of the fuzz target, bound to the main thread (the one that
// runs the inputs) from the start of the process.
inline const BoundSession kSession;

// A directory of this process under the system's temporary directory,
// removed at exit; with a trailing separator.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavo-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    static std::string removed;
    removed = pattern;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed, ec);
    });
    return pattern + "/";
  }();
  return dir;
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The compiled data set, its settings and rule tables, loaded at the first
// call; aborts when it is not there (the targets that need it are
// meaningless without it).
inline void LoadRealDataOnce() {
  static const bool loaded = [] {
    SetCommandLine({});
    if (!LoadDataSet(TAVO_DATA_DIR)) std::abort();
    ReadSettings();
    ResetMemorySlots();
    if (!ResolveRuleTablesStatus()) std::abort();
    return true;
  }();
  (void)loaded;
}

// Reads little pieces of the input in turn.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>((Byte() | (Byte() << 8)) % n); }
  // Up to the next `separator` (consumed) or the end.
  std::string Until(char separator) {
    std::string out;
    while (at_ < size_) {
      const char c = static_cast<char>(data_[at_++]);
      if (c == separator) break;
      out += c;
    }
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace tavo::fuzz

#include "data/data_files.h"

namespace tavo {

std::string& DataDirectory() {
  static std::string dir;
  return dir;
}

bool& UserFilesAvailable() {
  static bool available = false;
  return available;
}

std::string DataFilePath(std::string_view fileName) {
  std::string path = DataDirectory();
  path += fileName;
  return path;
}

}  // namespace tavo

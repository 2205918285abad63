#include "data/data_files.h"

#include "data/context.h"

namespace tavo {

namespace {

// The session's data directory and whether its user files are in use.
struct DataFolder {
  std::string dir;
  bool userFilesAvailable = false;
};

}  // namespace

std::string& DataDirectory() { return Session().parts.Get<DataFolder>().dir; }

bool& UserFilesAvailable() { return Session().parts.Get<DataFolder>().userFilesAvailable; }

std::string DataFilePath(std::string_view fileName) {
  std::string path = DataDirectory();
  path += fileName;
  return path;
}

}  // namespace tavo

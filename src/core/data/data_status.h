// The outcome of reading or looking up railway data: errors are results.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace tavo {

inline constexpr std::string_view kDataFileErrorCaption = "データファイルエラー";

struct DataStatus {
  bool ok = true;
  std::string caption;  // "データファイルエラー" for a data file, else empty
  std::string text;     // the message for the user
  std::string detail;   // what exactly was wrong, for diagnostics and tests
  explicit operator bool() const { return ok; }
};

// A value together with the status of reading it; `value` is the default
// value when the status is not ok.
template <class T>
struct DataResult {
  T value{};
  DataStatus status;
  bool ok() const { return status.ok; }
};

inline DataStatus DataOk() { return {}; }

// A data file that cannot be opened or read, or that ends too early:
// "データファイル "<path>"を開けませんでした。" CR LF "異常終了します。"
DataStatus DataFileNotReadable(std::string_view path, std::string detail = {});
// A data file that can be read but whose contents cannot be used.
DataStatus DataFileInvalid(std::string_view path, std::string detail);
// An internal inconsistency found while working on the loaded tables.
DataStatus DataInconsistent(std::string text);

}  // namespace tavo

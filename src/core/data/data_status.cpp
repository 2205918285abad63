/*
 * Builds failed DataStatus values: the two file errors set the data file caption and quote the
 * path inside a fixed message.
 */
#include "data/data_status.h"

namespace tavo {

DataStatus DataFileNotReadable(std::string_view path, std::string detail) {
  DataStatus s;
  s.ok = false;
  s.caption = kDataFileErrorCaption;
  s.text = "データファイル \"";
  s.text += path;
  s.text += "\"を開けませんでした。\r\n異常終了します。";
  s.detail = std::move(detail);
  return s;
}

DataStatus DataFileInvalid(std::string_view path, std::string detail) {
  DataStatus s;
  s.ok = false;
  s.caption = kDataFileErrorCaption;
  s.text = "データファイル \"";
  s.text += path;
  s.text += "\"の内容が正しくありません。\r\n異常終了します。";
  s.detail = std::move(detail);
  return s;
}

DataStatus DataInconsistent(std::string text) {
  DataStatus s;
  s.ok = false;
  // Copied into detail before text takes it by move, so both hold the same message.
  s.detail = text;
  s.text = std::move(text);
  return s;
}

}  // namespace tavo

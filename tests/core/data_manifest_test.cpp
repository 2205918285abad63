// The compiled data set checked against its manifest at start: every file
// of the set (the manifest included) truncated, emptied, doubled, with one
// byte changed or swapped with another is refused before any table is
// used, with the data-file error naming that file. Skipped until the data
// set has been compiled into TAVO_DATA_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/load_data.h"
#include "data/data_files.h"
#include "data/fare_files.h"
#include "data/manifest.h"
#include "data/railway_data.h"
#include "test_support.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempDir;
using test::WriteText;

std::string Invalid(const std::string& path) {
  return "データファイル \"" + path + "\"の内容が正しくありません。\r\n異常終了します。";
}

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(TAVO_DATA_DIR) + kManifestFile))
      GTEST_SKIP() << "the compiled railway data set is not in " << TAVO_DATA_DIR;
  }
  void TearDown() override {
    ResetRailwayData();
    DataDirectory().clear();
    UserFilesAvailable() = false;
  }
  // The compiled set's files, as its manifest lists them (the manifest last).
  static std::vector<std::string> SetFiles() {
    std::vector<std::string> names;
    const std::string text = ReadText(std::string(TAVO_DATA_DIR) + kManifestFile);
    std::size_t at = 0;
    while ((at = text.find("\nfile,", at)) != std::string::npos) {
      at += 6;
      names.push_back(text.substr(at, text.find(',', at) - at));
    }
    names.push_back(kManifestFile);
    return names;
  }
  static void CopySet(const TempDir& dir) {
    for (const std::string& name : SetFiles()) fs::copy_file(std::string(TAVO_DATA_DIR) + name, dir.file(name));
  }
};

TEST_F(ManifestTest, TheCompiledSetIsSoundAndListsEveryFileItReads) {
  TempDir dir;
  CopySet(dir);
  const ManifestCheck check = CheckManifest(dir.dir());
  EXPECT_TRUE(check.present);
  ASSERT_TRUE(check.status.ok) << check.status.detail;
  EXPECT_EQ(check.version.size(), 16u);
  const std::vector<std::string> names = SetFiles();
  for (const char* required : kManifestRequiredFiles)
    EXPECT_NE(std::find(names.begin(), names.end(), required), names.end()) << required;
  const DataStatus s = TryLoadRailwayData(dir.file("tavo"));
  EXPECT_TRUE(s.ok) << s.text << " " << s.detail;
  // The files of the calculations were read at start.
  EXPECT_TRUE(SectionFareRecords().ok());
}

TEST_F(ManifestTest, EveryDamagedFileIsRefusedAtStartByName) {
  struct Damage {
    const char* what;
    std::function<std::string(const std::string&)> apply;
  };
  const std::vector<Damage> damages = {
      {"truncated", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
      {"emptied", [](const std::string&) { return std::string(); }},
      {"doubled", [](const std::string& b) { return b + b; }},
      {"byte flipped",
       [](const std::string& b) {
         std::string d = b.empty() ? std::string(1, '\0') : b;
         d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 0x20);
         return d;
       }},
  };
  const std::vector<std::string> names = SetFiles();
  ASSERT_GE(names.size(), 9u);
  for (const std::string& name : names) {
    const std::string original = ReadText(std::string(TAVO_DATA_DIR) + name);
    for (const Damage& damage : damages) {
      const std::string damaged = damage.apply(original);
      if (damaged == original) continue;  // an empty file cannot be emptied
      TempDir dir;
      CopySet(dir);
      WriteText(dir.file(name), damaged);
      const DataStatus s = TryLoadRailwayData(dir.file("tavo"));
      EXPECT_FALSE(s.ok) << name << " " << damage.what;
      EXPECT_EQ(s.caption, "データファイルエラー") << name << " " << damage.what;
      EXPECT_EQ(s.text, Invalid(dir.file(name))) << name << " " << damage.what << ": " << s.detail;
    }
  }
  // Each file swapped with the next one: the first of the two in the
  // manifest's order is named, or the manifest when it is one of them (it
  // is read before the files it lists).
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const std::string a = ReadText(std::string(TAVO_DATA_DIR) + names[i]);
    const std::string b = ReadText(std::string(TAVO_DATA_DIR) + names[i + 1]);
    if (a == b) continue;
    TempDir dir;
    CopySet(dir);
    WriteText(dir.file(names[i]), b);
    WriteText(dir.file(names[i + 1]), a);
    const DataStatus s = TryLoadRailwayData(dir.file("tavo"));
    const std::string named = names[i + 1] == kManifestFile ? names[i + 1] : names[i];
    EXPECT_EQ(s.text, Invalid(dir.file(named))) << names[i] << " <-> " << names[i + 1] << ": " << s.detail;
  }
}

TEST_F(ManifestTest, MissingFilesAndSetsOfAnotherEraAreRefused) {
  for (const char* name : {"TAVO_DKK.DAT", "TAVO_SF.DAT", "TAVO_JT.DAT", "TAVO_TF.CSV"}) {
    TempDir dir;
    CopySet(dir);
    fs::remove(dir.file(name));
    const DataStatus s = TryLoadRailwayData(dir.file("tavo"));
    EXPECT_EQ(s.text, "データファイル \"" + dir.file(name) + "\"を開けませんでした。\r\n異常終了します。") << name;
  }
  // A manifest written for other tariff tables, its checksum made right.
  TempDir dir;
  CopySet(dir);
  std::string text = ReadText(dir.file(kManifestFile));
  text.replace(text.find(kTariffEraFirstDay), kTariffEraFirstDay.size(), "2019-10-01");
  text.erase(text.rfind("end,"));
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(text)));
  WriteText(dir.file(kManifestFile), text + "end," + crc + "\n");
  const DataStatus s = TryLoadRailwayData(dir.file("tavo"));
  EXPECT_EQ(s.text, Invalid(dir.file(kManifestFile)));
  EXPECT_NE(s.detail.find("2019-10-01"), std::string::npos) << s.detail;
}

TEST(Manifest, WrittenAndCheckedForAnySetOfFiles) {
  TempDir dir;
  const std::map<std::string, std::string> files = {
      {"TAVO_SD.CSV", "a,b\nc,d"}, {"TAVO_NN.DAT", std::string("\x01\x00\x02", 3)}, {"TAVO_CD.DAT", ""},
      {"TAVO_CS.DAT", "x"},        {"TAVO_LX.CSV", "k\n"},                           {"TAVO_SF.DAT", ""},
      {"TAVO_JT.DAT", ""},         {"TAVO_DKK.DAT", ""},                             {"TAVO_NEW.DAT", "new"},
      {"TAVO_TF.CSV", "TAVO-TARIFFS,1\n"}};
  for (const auto& [name, bytes] : files) WriteText(dir.file(name), bytes);
  EXPECT_FALSE(CheckManifest(dir.dir()).present);  // a set made by hand
  const std::string manifest = WriteManifest(files);
  EXPECT_NE(manifest.find("file,TAVO_SD.CSV,7,2,"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("file,TAVO_NN.DAT,3,2,"), std::string::npos) << manifest;
  WriteText(dir.file(kManifestFile), manifest);
  EXPECT_TRUE(CheckManifest(dir.dir()).status.ok) << CheckManifest(dir.dir()).status.detail;
  WriteText(dir.file("TAVO_NEW.DAT"), "neW");  // a file no loader reads is checked all the same
  EXPECT_EQ(CheckManifest(dir.dir()).status.text, Invalid(dir.file("TAVO_NEW.DAT")));
  // Known CRC-32 values: eight bytes at a time with 1, 3 and no bytes left.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  EXPECT_EQ(Crc32("12345678"), 0x9AE0DAAFu);
  EXPECT_EQ(Crc32(""), 0u);
}

// Long texts take the 16-byte blocks at once (carry-less multiplication
// where the processor has it): every length around the steps of 16 and 64
// bytes, from every start within a block, against the CRC a bit at a time.
TEST(Manifest, Crc32OfEveryLengthAndStart) {
  const auto bitwise = [](std::string_view text) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : text) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  };
  std::string bytes(1200, '\0');
  std::uint32_t seed = 12345;
  for (char& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<char>(seed >> 24);
  }
  for (std::size_t start = 0; start < 16; start += 5)
    for (std::size_t length = 0; start + length <= bytes.size(); length += length < 300 ? 1 : 61) {
      const std::string_view text = std::string_view(bytes).substr(start, length);
      ASSERT_EQ(Crc32(text), bitwise(text)) << start << "+" << length;
    }
  EXPECT_EQ(Crc32(std::string(1000, 'a')), bitwise(std::string(1000, 'a')));
}

// Manifests of almost nothing: each is refused naming the manifest, and
// none is read past its end (a lone line end once made the end-line search
// wrap round).
TEST_F(ManifestTest, AManifestOfAlmostNothingIsRefusedByName) {
  for (const char* text : {"\n", "\n\n", "end,00000000\n", ",\n", "TAVO manifest\n"}) {
    TempDir dir;
    CopySet(dir);
    WriteText(dir.file(kManifestFile), text);
    const ManifestCheck check = CheckManifest(dir.dir());
    EXPECT_TRUE(check.present);
    EXPECT_FALSE(check.status.ok) << "manifest " << testing::PrintToString(std::string(text));
    EXPECT_EQ(check.status.text, Invalid(dir.file(kManifestFile))) << testing::PrintToString(std::string(text));
  }
}

}  // namespace
}  // namespace tavo

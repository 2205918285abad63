/*
 * Tests how tavo.ini is read into the settings and window positions, how command-line switches and
 * the alias file decide what is used, and how window positions are written back. A temporary file
 * is written and renamed over the old one, and the lower-level IniFile helpers are tested
 * directly. Settings, window positions, the data directory and the user-file flag are reached
 * through functions returning references. The fixture resets them before and after each test so no
 * test sees another's values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ini_file.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "test_support.h"

namespace tavo {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

// Each test gets its own temporary data directory, so tavo.ini and TAVO_USD.CSV live only for that
// test.
class SettingsTest : public ::testing::Test {
 protected:
  // Points the data directory at the temporary one before anything builds a path from it, then
  // restores defaults left by earlier tests.
  void SetUp() override {
    DataDirectory() = dir_.dir();
    CurrentSettings() = Settings{};
    CurrentWindowPositions() = WindowPositions{};
    SetCommandLine({});
  }
  // Clears every piece of shared state again, so tests outside this fixture do not read or write
  // this test's directory.
  void TearDown() override {
    DataDirectory().clear();
    UserFilesAvailable() = false;
    CurrentSettings() = Settings{};
    CurrentWindowPositions() = WindowPositions{};
    SetCommandLine({});
  }
  std::string Ini() const { return dir_.file("tavo.ini"); }
  // As the loader does before the settings: user files are available when
  // the alias file exists.
  void FindUserFiles() { UserFilesAvailable() = std::filesystem::exists(dir_.file("TAVO_USD.CSV")); }
  // Mirrors the load order. The alias-file check sets the user-file flag first, and ReadSettings
  // can then turn it off. The cases below show it never turns it on.
  void Read(std::vector<std::string> args = {}) {
    FindUserFiles();
    SetCommandLine(std::move(args));
    ReadSettings();
  }

  TempDir dir_;
};

// The alias file is written so the flag starts true; its being false afterwards shows that the
// absent UseUserFile key clears it.
TEST_F(SettingsTest, NoFileGivesTheDefaults) {
  WriteText(dir_.file("TAVO_USD.CSV"), "x\n");
  Read();
  ReadWindowPositions();
  const Settings& s = CurrentSettings();
  EXPECT_EQ(s.OutputFileName, "tavo_out.txt");
  EXPECT_EQ(s.LimitViaInput, 1);
  EXPECT_FALSE(s.RemoveHistory);
  EXPECT_FALSE(UserFilesAvailable());  // UseUserFile defaults to off
  EXPECT_FALSE(s.OutputSjis);
  EXPECT_FALSE(s.CursorMoveLikeTQ);
  EXPECT_TRUE(s.PressEnterOnResult);
  EXPECT_TRUE(s.DontMemoryOutfilename);
  EXPECT_EQ(s.MyDPI, 96);
  EXPECT_EQ(s.SleepAfterSelectAll, 0);
  EXPECT_TRUE(s.SuburbanAlternativeNotice);
  const WindowPositions& w = CurrentWindowPositions();
  EXPECT_EQ(w.Top, 0);
  EXPECT_EQ(w.Left, 0);
  EXPECT_EQ(w.MmrLeft, 0);
  EXPECT_FALSE(std::filesystem::exists(Ini()));  // reading creates nothing
}

// Shows that section and key names match in any case, CRLF endings and ';' lines are accepted, and
// blanks around '=' are trimmed while a blank inside the value is kept. SleepAfterSelectAll is
// read from its own section.
TEST_F(SettingsTest, ReadsEveryKeyWithoutRegardToCase) {
  WriteText(Ini(),
            "; comment line\r\n"
            "[general]\r\n"
            "outputfilename = 結果 出力.txt\r\n"
            "LIMITVIAINPUT=2\r\n"
            "RemoveHistory=1\r\n"
            "OutputSjis=1\r\n"
            "CursorMoveLikeTQ=1\r\n"
            "PressEnterOnResult=0\r\n"
            "DontMemoryOutfilename=0\r\n"
            "MyDPI=120\r\n"
            "Top=-20\r\n"
            "resleft=35\r\n"
            "[TROUBLESHOOTING]\r\n"
            "SleepAfterSelectAll=250\r\n");
  Read();
  ReadWindowPositions();
  const Settings& s = CurrentSettings();
  EXPECT_EQ(s.OutputFileName, "結果 出力.txt");
  EXPECT_EQ(s.LimitViaInput, 2);
  EXPECT_TRUE(s.RemoveHistory);
  EXPECT_TRUE(s.OutputSjis);
  EXPECT_TRUE(s.CursorMoveLikeTQ);
  EXPECT_FALSE(s.PressEnterOnResult);
  EXPECT_FALSE(s.DontMemoryOutfilename);
  EXPECT_EQ(s.MyDPI, 120);
  EXPECT_EQ(s.SleepAfterSelectAll, 250);
  EXPECT_EQ(CurrentWindowPositions().Top, -20);
  EXPECT_EQ(CurrentWindowPositions().ResLeft, 35);
}

// Shows that an integer must be whole integer text or the default is kept, e.g. "96dpi" gives 96
// and "1.5" gives 0. A flag is true only when its first character is '1', and an empty value keeps
// the default.
TEST_F(SettingsTest, ValuesOfTheWrongFormGiveDefaultsOrFalse) {
  WriteText(Ini(),
            "[General]\n"
            "LimitViaInput=two\n"
            "CursorMoveLikeTQ=yes\n"
            "OutputSjis=1yes\n"
            "PressEnterOnResult=\n"
            "DontMemoryOutfilename=true\n"
            "MyDPI=96dpi\n"
            "Top=1.5\n"
            "[Troubleshooting]\n"
            "SleepAfterSelectAll=\n");
  Read();
  ReadWindowPositions();
  const Settings& s = CurrentSettings();
  EXPECT_EQ(s.LimitViaInput, 1);
  EXPECT_FALSE(s.CursorMoveLikeTQ);       // "yes" does not start with 1
  EXPECT_TRUE(s.OutputSjis);              // first character 1
  EXPECT_TRUE(s.PressEnterOnResult);      // empty: the default
  EXPECT_FALSE(s.DontMemoryOutfilename);  // "true" does not start with 1
  EXPECT_EQ(s.MyDPI, 96);
  EXPECT_EQ(s.SleepAfterSelectAll, 0);
  EXPECT_EQ(CurrentWindowPositions().Top, 0);
}

TEST_F(SettingsTest, DensityOfZeroOrBelowKeepsTheLayoutDensity) {
  for (const char* value : {"0", "-96"}) {
    WriteText(Ini(), std::string("[General]\nMyDPI=") + value + "\n");
    // The in-memory 72 shows that a value of zero or below is replaced by 96, not by whatever was
    // held before the read.
    CurrentSettings().MyDPI = 72;
    Read();
    EXPECT_EQ(CurrentSettings().MyDPI, 96) << value;
  }
}

// The user files are available only when all three hold: the alias file exists, UseUserFile is 1,
// and neither "/A" nor "-a" is given.
TEST_F(SettingsTest, UserFilesNeedTheSettingTheFileAndNoSwitchA) {
  struct Case {
    bool aliasFile;
    const char* useUserFile;  // nullptr: key absent
    std::vector<std::string> args;
    bool available;
  };
  const Case cases[] = {
      {true, "1", {}, true},
      {false, "1", {}, false},  // UseUserFile=1 but no TAVO_USD.CSV
      {true, nullptr, {}, false},
      {true, "0", {}, false},
      {true, "1", {"/A"}, false},
      {true, "1", {"-a"}, false},
  };
  for (const Case& c : cases) {
    // All cases share one directory, so the alias file is removed first and rewritten only where
    // the case asks for it.
    std::filesystem::remove(dir_.file("TAVO_USD.CSV"));
    if (c.aliasFile) WriteText(dir_.file("TAVO_USD.CSV"), "x\n");
    const std::string ini = c.useUserFile ? std::string("[General]\nUseUserFile=") + c.useUserFile + "\n" : "";
    WriteText(Ini(), ini);
    Read(c.args);
    EXPECT_EQ(UserFilesAvailable(), c.available) << "case " << (&c - cases);
    // "/A" changes only the in-memory flag; the file text must stay byte for byte as written.
    EXPECT_EQ(ReadText(Ini()), ini);  // switches write nothing
  }
}

// Switches start with '/' or '-' and match in any case. O takes the next argument as the file name
// unless it is missing or is itself a switch. K clears the notice unless '+' follows. V with 1 or
// 2 sets LimitViaInput, while a bare V or V9 gives 0. C sets CursorMoveLikeTQ.
TEST_F(SettingsTest, CommandLineSwitches) {
  struct Case {
    std::vector<std::string> args;
    std::string outputFile;
    bool removeHistory;
    bool notice;
    int limitViaInput;
    bool cursorLikeTQ;
  };
  const std::string kFileName = "from-ini.txt";
  const Case cases[] = {
      {{}, kFileName, false, true, 1, false},
      {{"/O", "run.txt", "/R"}, "run.txt", true, true, 1, false},
      {{"/Orun.txt"}, kFileName, false, true, 1, false},           // joined: no argument
      {{"-R", "/O"}, kFileName, true, true, 1, false},             // last: nothing
      {{"/o", "-R"}, kFileName, true, true, 1, false},             // a switch is no file name
      {{"-O", "a.txt", "-O", "b.txt"}, "b.txt", false, true, 1, false},
      {{"/O", "/R"}, kFileName, true, true, 1, false},
      {{"-k+"}, kFileName, false, true, 1, false},
      {{"/K"}, kFileName, false, false, 1, false},
      {{"/K+", "-k"}, kFileName, false, false, 1, false},
      {{"/Kx"}, kFileName, false, false, 1, false},
      {{"/V1", "/V"}, kFileName, false, true, 0, false},
      {{"-v2"}, kFileName, false, true, 2, false},
      {{"/V2", "/V1"}, kFileName, false, true, 1, false},
      {{"/V9"}, kFileName, false, true, 0, false},
      {{"/c"}, kFileName, false, true, 1, true},
      // Not switches or unknown letters: ignored.
      {{"R", "O", "x.txt", "/", "-", "/Z", "/Q+"}, kFileName, false, true, 1, false},
      // The file name after O is not examined as a switch again.
      {{"/O", "R"}, "R", false, true, 1, false},
  };
  const std::string ini = "[General]\nOutputFileName=" + kFileName + "\n";
  WriteText(Ini(), ini);
  for (const Case& c : cases) {
    // Each case starts from the defaults, so a switch from an earlier case cannot show through.
    CurrentSettings() = Settings{};
    Read(c.args);
    const Settings& s = CurrentSettings();
    const auto label = "case " + std::to_string(&c - cases);
    EXPECT_EQ(s.OutputFileName, c.outputFile) << label;
    EXPECT_EQ(s.RemoveHistory, c.removeHistory) << label;
    EXPECT_EQ(s.SuburbanAlternativeNotice, c.notice) << label;
    EXPECT_EQ(s.LimitViaInput, c.limitViaInput) << label;
    EXPECT_EQ(s.CursorMoveLikeTQ, c.cursorLikeTQ) << label;
  }
  // No switch writes to the file.
  EXPECT_EQ(ReadText(Ini()), ini);
}

// Writing positions rewrites only the keys that exist. "top=5" becomes "top=100", keeping the
// file's spelling and CRLF endings. Left under [Other] is a different key from Left under
// [General].
TEST_F(SettingsTest, WritingPositionsKeepsEveryOtherLine) {
  const std::string before =
      "; TAVO settings\r\n"
      "[General]\r\n"
      "OutputFileName=out.txt\r\n"
      "top=5\r\n"
      "MyDPI=120\r\n"
      "\r\n"
      "[Troubleshooting]\r\n"
      "SleepAfterSelectAll=30\r\n"
      "[Other]\r\n"
      "Left=77\r\n";
  WriteText(Ini(), before);
  WindowPositions& w = CurrentWindowPositions();
  w.Top = 100;
  w.Left = -8;
  w.ResTop = 12;
  w.MmrLeft = 640;
  ASSERT_TRUE(WriteWindowPositions());

  const std::string after = ReadText(Ini());
  EXPECT_EQ(after.rfind("; TAVO settings\r\n[General]\r\nOutputFileName=out.txt\r\ntop=100\r\nMyDPI=120\r\n", 0),
            0u)
      << after;
  EXPECT_NE(after.find("\r\n[Troubleshooting]\r\nSleepAfterSelectAll=30\r\n[Other]\r\nLeft=77\r\n"),
            std::string::npos)
      << after;
  // Top was matched to the existing "top" line, so no second line was added.
  EXPECT_EQ(after.find("\r\nTop="), std::string::npos);  // updated in place, not added twice

  CurrentWindowPositions() = WindowPositions{};
  ReadWindowPositions();
  Read();
  EXPECT_EQ(CurrentWindowPositions().Top, 100);
  EXPECT_EQ(CurrentWindowPositions().Left, -8);
  EXPECT_EQ(CurrentWindowPositions().ResTop, 12);
  EXPECT_EQ(CurrentWindowPositions().MmrLeft, 640);
  // SelTop was never set, so it reads back as the default 0.
  EXPECT_EQ(CurrentWindowPositions().SelTop, 0);
  EXPECT_EQ(CurrentSettings().OutputFileName, "out.txt");
  EXPECT_EQ(CurrentSettings().MyDPI, 120);
  EXPECT_EQ(CurrentSettings().SleepAfterSelectAll, 30);
  // After a successful write, no temporary file is left.
  EXPECT_FALSE(std::filesystem::exists(Ini() + ".tmp"));
}

TEST_F(SettingsTest, WritingPositionsCreatesAMissingFile) {
  // No tavo.ini exists yet; the write must create it and add the section and key.
  CurrentWindowPositions().DbgTop = 3;
  ASSERT_TRUE(WriteWindowPositions());
  CurrentWindowPositions() = WindowPositions{};
  ReadWindowPositions();
  EXPECT_EQ(CurrentWindowPositions().DbgTop, 3);
}

TEST_F(SettingsTest, AFailedWriteLeavesTheFileAsItWas) {
  const std::string before = "[General]\nTop=1\n";
  WriteText(Ini(), before);
  // The temporary file cannot be created where a directory stands.
  std::filesystem::create_directory(Ini() + ".tmp");
  CurrentWindowPositions().Top = 50;
  // The failure is reported, and the rename never happens.
  EXPECT_FALSE(WriteWindowPositions());
  EXPECT_EQ(ReadText(Ini()), before);
}

// The new text goes to a temporary file that is then renamed over the old
// one: the old file is never rewritten in place, so a reader holding it (a
// second name for it here) sees the old text whole, never half of each.
TEST_F(SettingsTest, TheFileIsReplacedByRenamingATemporaryFile) {
  const std::string before = "[General]\nTop=1\n; comment\n";
  WriteText(Ini(), before);
  const std::string second = Ini() + ".old";
  std::filesystem::create_hard_link(Ini(), second);
  CurrentWindowPositions().Top = 50;
  ASSERT_TRUE(WriteWindowPositions());
  EXPECT_EQ(ReadText(second), before);
  EXPECT_NE(ReadText(Ini()).find("Top=50"), std::string::npos);
  // A link count of 1 shows tavo.ini is a new file and no longer shares its data with the ".old"
  // name.
  EXPECT_EQ(std::filesystem::hard_link_count(Ini()), 1u);
  EXPECT_FALSE(std::filesystem::exists(Ini() + ".tmp"));
}

// Values with outer blanks, quotes, '=', ';', an empty string, or a lone quote must read back
// unchanged. Reading uses other letter cases than writing.
TEST(IniFile, ValuesReadBackAsWritten) {
  TempDir dir;
  const std::string path = dir.file("tavo.ini");
  const std::string values[] = {"  blanks around  ", "\"quoted\"", "a=b;c", "", "\"", "東京 都区内"};
  for (const std::string& v : values) {
    ASSERT_TRUE(IniWriteString(path, "General", "OutputFileName", v));
    IniFile ini;
    ASSERT_EQ(LoadIniFile(path, ini), IniLoad::kLoaded);
    EXPECT_EQ(IniReadString(ini, "general", "outputfilename", "default"), v);
  }
}

// A value holding a line break, a key holding '=', a section holding ']', and an empty key are
// each refused, and the file is not touched.
TEST(IniFile, RefusesTextThatWouldBreakTheFileApart) {
  TempDir dir;
  const std::string path = dir.file("tavo.ini");
  const std::string before = "[General]\nMyDPI=96\n";
  WriteText(path, before);
  EXPECT_FALSE(IniWriteString(path, "General", "OutputFileName", "x\n[General]\nMyDPI=1"));
  EXPECT_FALSE(IniWriteString(path, "General", "Key=", "1"));
  EXPECT_FALSE(IniWriteString(path, "Gen]eral", "Key", "1"));
  EXPECT_FALSE(IniWriteString(path, "General", "", "1"));
  EXPECT_EQ(ReadText(path), before);
}

// "Top=9" precedes every section and so belongs to none. Only the first [General] and its first
// Top count, so the read gives 1 and Left from the second [General] is not seen.
TEST(IniFile, FirstOfRepeatedSectionsAndKeysCounts) {
  IniFile ini;
  ini.lines = {"Top=9", "[General]", "Top=1", "top=2", "[General]", "Top=3", "Left=4"};
  EXPECT_EQ(IniReadInteger(ini, "General", "Top", 0), 1);
  EXPECT_EQ(IniReadInteger(ini, "General", "Left", 0), 0);
  // The key is matched in any case, but the line keeps the file's spelling, and the second "top=2"
  // is left alone.
  ASSERT_TRUE(IniSetValue(ini, "General", "TOP", "7"));
  EXPECT_EQ(ini.lines[2], "Top=7");  // spelt as in the file
  EXPECT_EQ(ini.lines[3], "top=2");
}

// A new key goes after the last key of its section, before the blank line that ends it. A new
// section is appended last, after a blank line.
TEST(IniFile, NewKeysJoinTheirSectionAndNewSectionsGoLast) {
  IniFile ini;
  ini.lines = {"[General]", "Top=1", "", "[Troubleshooting]", "SleepAfterSelectAll=0"};
  ASSERT_TRUE(IniSetValue(ini, "general", "Left", "2"));
  ASSERT_TRUE(IniSetValue(ini, "Extra", "Key", "v"));
  const std::vector<std::string> expected = {"[General]",   "Top=1", "Left=2", "", "[Troubleshooting]",
                                             "SleepAfterSelectAll=0", "",    "[Extra]", "Key=v"};
  EXPECT_EQ(ini.lines, expected);
}

}  // namespace
}  // namespace tavo

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/settings.h"
#include "data/data_files.h"
#include "entry/history.h"
#include "test_support.h"

namespace tavo {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

constexpr std::size_t kRec = 100;

HistoryRecord Entry(const std::string& name, const std::string& reading = "", std::uint8_t line = 1,
                    std::int16_t position = 0) {
  HistoryRecord r = BlankHistoryRecord();
  r.name = name;
  r.reading = reading.empty() ? name + "ヨミ" : reading;
  r.lines[1] = {line, position};
  return r;
}

std::string Station(int i) { return "駅" + std::to_string(i); }

// One raw 100-byte record.
std::string RawRecord(const std::string& name, const std::string& reading, int prev, int next) {
  std::string raw(kRec, '\0');
  raw[0] = static_cast<char>(name.size());
  raw.replace(1, name.size(), name);
  raw[34] = static_cast<char>(reading.size());
  raw.replace(35, reading.size(), reading);
  raw[65] = static_cast<char>(prev);
  raw[66] = static_cast<char>(next);
  return raw;
}

// A sound file holding `newestFirst`; entry i (1-based, newest first) is
// record i.
std::string ListFile(const std::vector<std::string>& newestFirst) {
  const int k = static_cast<int>(newestFirst.size());
  std::string file = RawRecord("", "", k > 0 ? 1 : 0, k);
  for (int i = 1; i <= k; ++i) {
    const std::string& name = newestFirst[static_cast<std::size_t>(i - 1)];
    file += RawRecord(name, name + "ヨミ", i < k ? i + 1 : 0, i - 1);
  }
  return file;
}

std::vector<std::string> Stations(int from, int to) {  // newest first: from, from-1, .. to
  std::vector<std::string> names;
  for (int i = from; i >= to; --i) names.push_back(Station(i));
  return names;
}

// Checks the file on its own terms (length, links both ways, every record
// in the list, no duplicates) and returns the names newest first.
std::vector<std::string> SoundFileNames(const std::string& path) {
  const std::string bytes = ReadText(path);
  std::vector<std::string> names;
  EXPECT_EQ(bytes.size() % kRec, 0u);
  const int count = static_cast<int>(bytes.size() / kRec);
  EXPECT_GE(count, 1);
  EXPECT_LE(count, kHistoryRecords);
  if (count < 1 || bytes.size() % kRec != 0) return names;
  auto byte = [&](int rec, std::size_t at) { return static_cast<std::uint8_t>(bytes[rec * kRec + at]); };
  EXPECT_EQ(byte(0, 0), 0) << "header name";
  int cur = 0;
  std::set<std::pair<std::string, std::string>> seen;
  for (int steps = 0; steps <= count; ++steps) {
    const int p = byte(cur, 65);
    EXPECT_LT(p, count);
    if (p >= count) return names;
    EXPECT_EQ(byte(p, 66), cur) << "next of " << p;
    if (p == 0) {
      EXPECT_EQ(static_cast<int>(names.size()), count - 1) << "records outside the list";
      return names;
    }
    const std::string name = bytes.substr(p * kRec + 1, byte(p, 0));
    const std::string reading = bytes.substr(p * kRec + 35, byte(p, 34));
    EXPECT_TRUE(seen.insert({name, reading}).second) << "duplicate " << name;
    names.push_back(name);
    cur = p;
  }
  ADD_FAILURE() << "the list does not come back to the header";
  return names;
}

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataDirectory() = dir_.dir();
    CurrentSettings().RemoveHistory = false;
  }
  void TearDown() override {
    CurrentSettings().RemoveHistory = false;
    CloseHistory();
    DataDirectory().clear();
  }
  std::string File() const { return dir_.file(kHistoryFileName); }

  // What the main window's history list shows: HistoryPrevious from the
  // header until the header comes back (bounded, so a fault cannot hang).
  static std::vector<std::string> NewestFirst() {
    std::vector<std::string> names;
    std::uint8_t cursor = 0;
    for (int i = 0; i <= kHistoryEntries + 1; ++i) {
      const HistoryRecord r = HistoryPrevious(cursor);
      if (cursor == 0) {
        EXPECT_TRUE(r.name.empty());
        return names;
      }
      names.push_back(r.name);
    }
    ADD_FAILURE() << "HistoryPrevious never came back to the header";
    return names;
  }
  static std::vector<std::string> OldestFirst() {
    std::vector<std::string> names;
    std::uint8_t cursor = 0;
    for (int i = 0; i <= kHistoryEntries + 1; ++i) {
      const HistoryRecord r = HistoryNext(cursor);
      if (cursor == 0) return names;
      names.push_back(r.name);
    }
    ADD_FAILURE() << "HistoryNext never came back to the header";
    return names;
  }
  void Add(int from, int to) {
    for (int i = from; i <= to; ++i) ASSERT_TRUE(AddToHistory(Entry(Station(i))));
  }

  TempDir dir_;
};

TEST_F(HistoryTest, MissingFileIsCreatedWithABlankHeader) {
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  EXPECT_EQ(ReadText(File()), std::string(kRec, '\0'));
  std::uint8_t cursor = 0;
  EXPECT_EQ(HistoryPrevious(cursor), BlankHistoryRecord());
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(HistoryNext(cursor), BlankHistoryRecord());
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(ReadHistoryRecord(5), BlankHistoryRecord());
  EXPECT_EQ(ReadHistoryRecord(-1), BlankHistoryRecord());
}

TEST_F(HistoryTest, KeepsTheTwentyNewestAndReusesTheOldestRecord) {
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  Add(1, 20);
  EXPECT_EQ(std::filesystem::file_size(File()), 21 * kRec);
  Add(21, 21);
  EXPECT_EQ(std::filesystem::file_size(File()), 21 * kRec);
  EXPECT_EQ(ReadHistoryRecord(1).name, Station(21));  // in place of the first one
  EXPECT_EQ(NewestFirst(), Stations(21, 2));
  std::vector<std::string> oldest = Stations(21, 2);
  std::reverse(oldest.begin(), oldest.end());
  EXPECT_EQ(OldestFirst(), oldest);
  EXPECT_EQ(SoundFileNames(File()), Stations(21, 2));

  // The list survives a restart unchanged.
  ASSERT_TRUE(CloseHistory());
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  EXPECT_EQ(NewestFirst(), Stations(21, 2));
}

TEST_F(HistoryTest, ChoosingAStationAgainMovesItToTheNewestEnd) {
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  ASSERT_TRUE(AddToHistory(Entry("東京", "トウキョウ", 5, 0)));
  Add(2, 3);
  // The stored record is kept as it was stored.
  ASSERT_TRUE(AddToHistory(Entry("東京", "トウキョウ", 9, 99)));
  EXPECT_EQ(NewestFirst(), (std::vector<std::string>{"東京", Station(3), Station(2)}));
  EXPECT_EQ(std::filesystem::file_size(File()), 4 * kRec);
  const HistoryRecord tokyo = ReadHistoryRecord(1);
  EXPECT_EQ(tokyo.reading, "トウキョウ");
  EXPECT_EQ(tokyo.lines[1], (StationLineEntry{5, 0}));

  // The oldest one, then one in the middle.
  Add(2, 2);
  EXPECT_EQ(NewestFirst(), (std::vector<std::string>{Station(2), "東京", Station(3)}));
  ASSERT_TRUE(AddToHistory(Entry("東京", "トウキョウ")));
  EXPECT_EQ(NewestFirst(), (std::vector<std::string>{"東京", Station(2), Station(3)}));
  EXPECT_EQ(SoundFileNames(File()), NewestFirst());
}

TEST_F(HistoryTest, ChoosingTheNewestAgainWritesNothing) {
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  Add(1, 3);
  const std::string before = ReadText(File());
  ASSERT_TRUE(AddToHistory(Entry(Station(3))));
  EXPECT_EQ(ReadText(File()), before);
}

TEST_F(HistoryTest, SameNameWithAnotherReadingIsAnotherEntry) {
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  ASSERT_TRUE(AddToHistory(Entry("大久保", "オオクボ")));
  ASSERT_TRUE(AddToHistory(Entry("大久保", "オオクホ")));
  ASSERT_TRUE(AddToHistory(Entry("大久保", "オオクボ")));
  EXPECT_EQ(NewestFirst(), (std::vector<std::string>{"大久保", "大久保"}));
  std::uint8_t cursor = 0;
  EXPECT_EQ(HistoryPrevious(cursor).reading, "オオクボ");
  EXPECT_EQ(HistoryPrevious(cursor).reading, "オオクホ");
}

TEST_F(HistoryTest, FieldsRoundTripAndLongTextsAreCutAtWholeCharacters) {
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  HistoryRecord e = Entry("東京都区内新宿渋谷池袋品川", "トウキョウトクナイシンジュクシブヤ");
  for (int k = 1; k <= kStationLines; ++k) {
    e.lines[static_cast<std::size_t>(k)] = {static_cast<std::uint8_t>(200 + k),
                                            static_cast<std::int16_t>(k == 8 ? -1 : 1000 * k)};
  }
  ASSERT_TRUE(AddToHistory(e));
  const HistoryRecord r = ReadHistoryRecord(1);
  EXPECT_EQ(r.name, "東京都区内新宿渋谷池袋");             // 33 bytes
  EXPECT_EQ(r.reading, "トウキョウトクナイシ");             // 30 bytes
  EXPECT_EQ(r.lines, e.lines);
  // An entry without a name would read as the header: not stored.
  ASSERT_TRUE(AddToHistory(Entry("", "ヨミ")));
  EXPECT_EQ(std::filesystem::file_size(File()), 2 * kRec);
}

TEST_F(HistoryTest, RemoveHistoryDeletesTheFileAtClose) {
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  Add(1, 2);
  ASSERT_TRUE(CloseHistory());
  EXPECT_TRUE(std::filesystem::exists(File()));

  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  CurrentSettings().RemoveHistory = true;
  ASSERT_TRUE(CloseHistory());
  EXPECT_FALSE(std::filesystem::exists(File()));
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  EXPECT_EQ(ReadText(File()), std::string(kRec, '\0'));
}

TEST_F(HistoryTest, FailuresAreResults) {
  EXPECT_FALSE(AddToHistory(Entry("東京")));  // not open
  std::uint8_t cursor = 3;
  EXPECT_EQ(HistoryPrevious(cursor), BlankHistoryRecord());
  EXPECT_EQ(cursor, 0);

  DataDirectory() = dir_.dir() + "no-such-directory/";
  EXPECT_EQ(OpenHistory(), HistoryStatus::kFailed);
  EXPECT_FALSE(HistoryIsOpen());
  EXPECT_NE(HistoryErrorText().find(kHistoryFileName), std::string::npos);

  // A directory where the file should be cannot be opened or replaced.
  DataDirectory() = dir_.dir();
  std::filesystem::create_directory(File());
  EXPECT_EQ(OpenHistory(), HistoryStatus::kFailed);
  EXPECT_TRUE(std::filesystem::is_directory(File()));
}

struct Damage {
  const char* what;
  std::string bytes;
  std::vector<std::string> kept;  // newest first after the repair
};

std::string WithByte(std::string file, std::size_t at, int value) {
  file[at] = static_cast<char>(value);
  return file;
}

std::vector<Damage> DamagedFiles() {
  const std::string three = ListFile({"A", "B", "C"});  // records 1..3 = A, B, C
  std::vector<Damage> d;
  d.push_back({"empty file", "", {}});
  d.push_back({"length not a multiple of 100", three + std::string(50, '\x07'), {"A", "B", "C"}});
  d.push_back({"length below one record", std::string(60, '\0'), {}});
  // Header prev points past the end: the next chain still tells the order.
  d.push_back({"link past the end", WithByte(three, 65, 9), {"A", "B", "C"}});
  // B's prev skips C: C is reached only from the header's next.
  d.push_back({"broken link", WithByte(three, 2 * kRec + 65, 0), {"A", "B", "C"}});
  // C (record 3) points back to A: a cycle that never returns to the header.
  d.push_back({"cycle", WithByte(WithByte(three, 3 * kRec + 65, 1), 1 * kRec + 66, 3), {"A", "B", "C"}});
  d.push_back({"all links 0xFF", WithByte(WithByte(WithByte(WithByte(three, 65, 255), 66, 255),
                                                   kRec + 65, 255), kRec + 66, 255),
               {"A", "B", "C"}});
  d.push_back({"more than 21 records", ListFile(Stations(25, 1)), Stations(25, 6)});
  d.push_back({"header with a name", WithByte(three, 0, 1), {"A", "B", "C"}});
  d.push_back({"name length past its field", WithByte(three, 2 * kRec, 200), {"A", "C"}});
  d.push_back({"entry without a name", WithByte(three, 3 * kRec, 0), {"A", "B"}});
  {
    std::string dup = three;
    dup.replace(3 * kRec, kRec, RawRecord("A", "Aヨミ", 0, 2));
    d.push_back({"duplicate entry", dup, {"A", "B"}});
  }
  {
    // A record that no link reaches.
    std::string orphan = three + RawRecord("D", "Dヨミ", 0, 0);
    d.push_back({"record outside the list", orphan, {"A", "B", "C", "D"}});
  }
  d.push_back({"garbage", std::string(777, '\xA5'), {}});
  return d;
}

TEST_F(HistoryTest, DamagedFilesAreRebuiltFromWhatCanBeRead) {
  for (const Damage& d : DamagedFiles()) {
    SCOPED_TRACE(d.what);
    CloseHistory();
    WriteText(File(), d.bytes);
    ASSERT_EQ(OpenHistory(), HistoryStatus::kRepaired);
    EXPECT_EQ(NewestFirst(), d.kept);
    EXPECT_EQ(SoundFileNames(File()), d.kept);
    EXPECT_FALSE(std::filesystem::exists(File() + ".tmp"));
    // The rebuilt list works and stays sound.
    ASSERT_TRUE(AddToHistory(Entry("新")));
    EXPECT_EQ(SoundFileNames(File()).front(), "新");
    CloseHistory();
    EXPECT_EQ(OpenHistory(), HistoryStatus::kOk);
  }
}

// The list the history holds after choosing `chosen` in turn, newest
// first: what any sound run must leave.
std::vector<std::string> ExpectedList(const std::vector<int>& chosen) {
  std::vector<std::string> names;
  for (int c : chosen) {
    const std::string name = Station(c);
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    names.insert(names.begin(), name);
    if (names.size() > static_cast<std::size_t>(kHistoryEntries)) names.pop_back();
  }
  return names;
}

// An update stopped after any number of its writes leaves, at the next
// start, exactly the list before it or the list after it.
TEST_F(HistoryTest, AnUpdateStoppedBetweenWritesLeavesTheOldOrTheNewList) {
  struct Scenario {
    const char* what;
    int stations;  // stations 1..n chosen before
    int chosen;    // the station chosen when the writes stop
  };
  const Scenario scenarios[] = {
      {"new station, file grows", 3, 4},
      {"station moved to the newest end", 3, 2},
      {"oldest moved to the newest end", 3, 1},
      {"new station replaces the oldest", 20, 21},
  };
  for (const Scenario& s : scenarios) {
    std::vector<int> before;
    for (int i = 1; i <= s.stations; ++i) before.push_back(i);
    std::vector<int> after = before;
    after.push_back(s.chosen);
    for (int writes = 0; writes <= 7; ++writes) {
      SCOPED_TRACE(std::string(s.what) + ", writes " + std::to_string(writes));
      CloseHistory();
      std::filesystem::remove(File());
      ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
      Add(1, s.stations);
      LimitHistoryWritesForTest(writes);
      const bool done = AddToHistory(Entry(Station(s.chosen)));
      if (!done) {
        // The half-updated list is no longer followed in this run.
        EXPECT_FALSE(HistoryIsOpen());
        EXPECT_TRUE(NewestFirst().empty());
      }
      CloseHistory();
      LimitHistoryWritesForTest(-1);
      const HistoryStatus status = OpenHistory();
      ASSERT_NE(status, HistoryStatus::kFailed);
      // Stopped before its journal was whole: the old list, untouched.
      // Stopped after: the journal finishes the update.
      EXPECT_EQ(status == HistoryStatus::kOk, done || writes == 0);
      const std::vector<std::string> names = SoundFileNames(File());
      EXPECT_EQ(NewestFirst(), names);
      EXPECT_EQ(names, ExpectedList(writes == 0 && !done ? before : after));
      EXPECT_FALSE(std::filesystem::exists(dir_.file(kHistoryJournalName)));
    }
  }
}

// A half-written or damaged journal is an update that never began.
TEST_F(HistoryTest, AJournalThatIsNotWholeIsIgnored) {
  ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
  Add(1, 3);
  CloseHistory();
  for (const std::string& journal : {std::string("TVHJ"), std::string("TVHJ\x01\x02") + std::string(100, 'x') + "abcd",
                                     std::string(405, '\xff')}) {
    WriteText(dir_.file(kHistoryJournalName), journal);
    ASSERT_EQ(OpenHistory(), HistoryStatus::kOk);
    EXPECT_EQ(NewestFirst(), ExpectedList({1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir_.file(kHistoryJournalName)));
    CloseHistory();
  }
}

// A child process chooses stations without end and is killed at a moment
// that differs from round to round; the file it leaves opens as the list
// after some whole number of its choices.
TEST_F(HistoryTest, AProcessKilledDuringAnUpdateLeavesTheOldOrTheNewList) {
  constexpr int kRounds = 40;
  // The child's choices: 25 stations in turn, so that the oldest is reused.
  std::vector<int> sequence;
  for (int i = 0; i < 2000; ++i) sequence.push_back(1 + (i * 7) % 25);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CloseHistory();
    std::filesystem::remove(File());
    std::filesystem::remove(dir_.file(kHistoryJournalName));
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (OpenHistory() == HistoryStatus::kFailed) _exit(2);
      for (;;)
        for (int c : sequence)
          if (!AddToHistory(Entry(Station(c)))) _exit(3);
    }
    // Let the child run a while, then kill it without warning.
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + 997 * round));
    kill(child, SIGKILL);
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the child ended on its own: " << WEXITSTATUS(wstatus);

    ASSERT_NE(OpenHistory(), HistoryStatus::kFailed);
    const std::vector<std::string> names = SoundFileNames(File());
    EXPECT_EQ(NewestFirst(), names);
    // Some whole number of choices (of the endless repetition) is done.
    bool matches = false;
    std::vector<std::string> expected;
    for (int k = 0; k <= 4 * static_cast<int>(sequence.size()) && !matches; ++k) {
      matches = names == expected;
      const std::string next = Station(sequence[static_cast<std::size_t>(k) % sequence.size()]);
      expected.erase(std::remove(expected.begin(), expected.end(), next), expected.end());
      expected.insert(expected.begin(), next);
      if (expected.size() > static_cast<std::size_t>(kHistoryEntries)) expected.pop_back();
    }
    EXPECT_TRUE(matches) << "a list no run of whole choices gives, newest " << (names.empty() ? "" : names.front());
  }
}

}  // namespace
}  // namespace tavo

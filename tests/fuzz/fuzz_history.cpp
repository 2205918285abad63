// The station history file: any file (and any journal left beside it) is
// opened, repaired when it must be, and then used: stations added, the
// cursor stepped both ways. Whatever the file was, after the program's own
// updates it opens again as a sound list, with no repair.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/settings.h"
#include "data/data_files.h"
#include "entry/history.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavo;
  fuzz::Bytes in(data, size);
  const std::string& dir = fuzz::ScratchDir();
  DataDirectory() = dir;
  CurrentSettings().RemoveHistory = true;  // CloseHistory at the end deletes both files
  // The file: a length (at most 27 records), then its bytes; a journal
  // beside it when the next byte is odd.
  const int length = in.Below(2701);
  std::string file;
  for (int i = 0; i < length && !in.empty(); ++i) file += static_cast<char>(in.Byte());
  fuzz::WriteFile(dir + kHistoryFileName, file);
  if (in.Byte() & 1) {
    const int journalLength = in.Below(1200);
    std::string journal = "TVHJ";
    for (int i = 0; i < journalLength && !in.empty(); ++i) journal += static_cast<char>(in.Byte());
    fuzz::WriteFile(dir + kHistoryJournalName, journal);
  }
  if (OpenHistory() == HistoryStatus::kFailed) std::abort();
  std::uint8_t cursor = 0;
  int steps = 0;
  while (!in.empty() && steps++ < 64) {
    switch (in.Byte() % 4) {
      case 0: {
        HistoryRecord r = BlankHistoryRecord();
        const int n = in.Below(30);
        r.name = "駅" + std::to_string(n);
        r.reading = n % 3 == 0 ? std::string(40, 'x') : "エキ";
        r.lines[1] = {static_cast<std::uint8_t>(n), static_cast<std::int16_t>(n * 10)};
        if (!AddToHistory(r)) std::abort();
        break;
      }
      case 1:
        (void)HistoryPrevious(cursor);
        break;
      case 2:
        (void)HistoryNext(cursor);
        break;
      default:
        (void)ReadHistoryRecord(in.Below(300) - 5);
        break;
    }
  }
  // The program's own writes leave a sound list: it opens without repair
  // and the walk from the header comes back to it.
  CurrentSettings().RemoveHistory = false;
  CloseHistory();
  if (OpenHistory() != HistoryStatus::kOk) std::abort();
  cursor = 0;
  int walked = 0;
  do {
    (void)HistoryPrevious(cursor);
  } while (cursor != 0 && ++walked <= kHistoryEntries);
  if (walked > kHistoryEntries) std::abort();
  CurrentSettings().RemoveHistory = true;
  CloseHistory();
  CurrentSettings() = Settings{};
  DataDirectory().clear();
  return 0;
}

#include "entry/history.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "data/context.h"
#include "data/data_files.h"
#include "data/manifest.h"
#include "data/settings_record.h"
#include "entry/text_utils.h"

namespace tavo {

namespace {

using RawRecord = std::array<std::uint8_t, kHistoryRecordBytes>;

// Byte offsets inside a record.
constexpr std::size_t kNameLengthAt = 0;
constexpr std::size_t kNameAt = 1;
constexpr std::size_t kReadingLengthAt = 34;
constexpr std::size_t kReadingAt = 35;
constexpr std::size_t kPrevAt = 65;
constexpr std::size_t kNextAt = 66;
constexpr std::size_t kLinesAt = 68;
constexpr std::size_t kLinePairBytes = 4;
// Links are 8-bit, so no record past 255 can ever be part of the list.
constexpr int kLinkableRecords = 256;

struct HistoryFile {
  std::FILE* file = nullptr;
  std::string path;
  std::string error;
  int writeBudget = -1;  // < 0: no limit
};

HistoryFile& History() {
  return Session().parts.Get<HistoryFile>();
}

std::string HistoryPath() { return DataFilePath(kHistoryFileName); }

// ---- record encoding -----------------------------------------------------

RawRecord Encode(const HistoryRecord& r) {
  RawRecord raw{};
  const std::string name = CutToBytes(r.name, kNameBytes);
  const std::string reading = CutToBytes(r.reading, kReadingBytes);
  raw[kNameLengthAt] = static_cast<std::uint8_t>(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) raw[kNameAt + i] = static_cast<std::uint8_t>(name[i]);
  raw[kReadingLengthAt] = static_cast<std::uint8_t>(reading.size());
  for (std::size_t i = 0; i < reading.size(); ++i) {
    raw[kReadingAt + i] = static_cast<std::uint8_t>(reading[i]);
  }
  raw[kPrevAt] = r.prev;
  raw[kNextAt] = r.next;
  for (int k = 1; k <= kStationLines; ++k) {
    const StationLineEntry& e = r.lines[static_cast<std::size_t>(k)];
    const std::size_t at = kLinesAt + static_cast<std::size_t>(k - 1) * kLinePairBytes;
    const auto pos = static_cast<std::uint16_t>(e.position);
    raw[at] = e.line;
    raw[at + 2] = static_cast<std::uint8_t>(pos & 0xFF);
    raw[at + 3] = static_cast<std::uint8_t>(pos >> 8);
  }
  return raw;
}

// Decodes a record; lengths beyond their fields are cut to the field and
// reported through `sound` = false.
HistoryRecord Decode(const RawRecord& raw, bool* sound = nullptr) {
  HistoryRecord r;
  std::size_t nameLength = raw[kNameLengthAt];
  std::size_t readingLength = raw[kReadingLengthAt];
  bool ok = nameLength <= kNameBytes && readingLength <= kReadingBytes;
  nameLength = std::min(nameLength, kNameBytes);
  readingLength = std::min(readingLength, kReadingBytes);
  r.name.assign(reinterpret_cast<const char*>(raw.data() + kNameAt), nameLength);
  r.reading.assign(reinterpret_cast<const char*>(raw.data() + kReadingAt), readingLength);
  r.prev = raw[kPrevAt];
  r.next = raw[kNextAt];
  for (int k = 1; k <= kStationLines; ++k) {
    const std::size_t at = kLinesAt + static_cast<std::size_t>(k - 1) * kLinePairBytes;
    StationLineEntry& e = r.lines[static_cast<std::size_t>(k)];
    e.line = raw[at];
    e.position = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw[at + 2] | (raw[at + 3] << 8)));
  }
  if (sound != nullptr) *sound = ok;
  return r;
}

bool SameStation(const HistoryRecord& a, const HistoryRecord& b) {
  return a.name == b.name && a.reading == b.reading;
}

// ---- file access -----------------------------------------------------------

long FileBytes(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  return std::ftell(f);
}

int RecordCount() {
  HistoryFile& h = History();
  if (h.file == nullptr) return 0;
  const long bytes = FileBytes(h.file);
  if (bytes < 0) return 0;
  return static_cast<int>(bytes / kHistoryRecordBytes);
}

bool ReadRaw(std::FILE* f, int n, RawRecord& raw) {
  if (n < 0) return false;
  if (std::fseek(f, static_cast<long>(n) * kHistoryRecordBytes, SEEK_SET) != 0) return false;
  return std::fread(raw.data(), 1, raw.size(), f) == raw.size();
}

bool WriteRaw(std::FILE* f, int n, const RawRecord& raw) {
  HistoryFile& h = History();
  if (h.writeBudget == 0) return false;
  if (h.writeBudget > 0) --h.writeBudget;
  if (std::fseek(f, static_cast<long>(n) * kHistoryRecordBytes, SEEK_SET) != 0) return false;
  if (std::fwrite(raw.data(), 1, raw.size(), f) != raw.size()) return false;
  return std::fflush(f) == 0;
}

void CloseFile() {
  HistoryFile& h = History();
  if (h.file != nullptr) std::fclose(h.file);
  h.file = nullptr;
}

bool Fail(std::string text) {
  History().error = std::move(text);
  return false;
}

// ---- the update journal ------------------------------------------------------
//
// An update changes up to five records. Before the first of them is
// written, all the new records go to the journal TAVOHISW.JNL (written to a
// temporary file and renamed, so it is there whole or not at all); the
// journal is removed once every record is written. A run that stops in
// between leaves the journal, and the next OpenHistory writes its records
// again: the file then holds either the list before the update (no
// journal) or the list after it.
//
// Journal layout: "TVHJ", the number of records k (8-bit), k x (record
// number (8-bit), the record's 100 bytes), the CRC-32 of all that
// (little-endian 32-bit).

using JournalEntries = std::vector<std::pair<int, RawRecord>>;
constexpr std::string_view kJournalMagic = "TVHJ";

std::string JournalPath() { return DataFilePath(kHistoryJournalName); }

bool WriteJournal(const JournalEntries& entries) {
  HistoryFile& h = History();
  if (h.writeBudget == 0) return false;
  if (h.writeBudget > 0) --h.writeBudget;
  std::string bytes(kJournalMagic);
  bytes += static_cast<char>(entries.size());
  for (const auto& [n, raw] : entries) {
    bytes += static_cast<char>(n);
    bytes.append(reinterpret_cast<const char*>(raw.data()), raw.size());
  }
  const std::uint32_t crc = Crc32(bytes);
  for (int k = 0; k < 4; ++k) bytes += static_cast<char>((crc >> (8 * k)) & 0xFF);
  const std::string path = JournalPath();
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// The records of a whole journal; nothing when there is none or it is not
// whole (then the update never began and the file holds the old list).
std::optional<JournalEntries> ReadJournal() {
  std::FILE* f = std::fopen(JournalPath().c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < 8192) bytes.append(buffer, got);
  std::fclose(f);
  const std::size_t head = kJournalMagic.size() + 1;
  if (bytes.size() < head + 4 || bytes.compare(0, kJournalMagic.size(), kJournalMagic) != 0) return std::nullopt;
  const std::size_t k = static_cast<std::uint8_t>(bytes[kJournalMagic.size()]);
  if (bytes.size() != head + k * (1 + kHistoryRecordBytes) + 4) return std::nullopt;
  std::uint32_t crc = 0;
  for (int i = 3; i >= 0; --i) crc = (crc << 8) | static_cast<std::uint8_t>(bytes[bytes.size() - 4 + static_cast<std::size_t>(i)]);
  if (crc != Crc32(std::string_view(bytes).substr(0, bytes.size() - 4))) return std::nullopt;
  JournalEntries entries;
  for (std::size_t i = 0; i < k; ++i) {
    const std::size_t at = head + i * (1 + kHistoryRecordBytes);
    const int n = static_cast<std::uint8_t>(bytes[at]);
    if (n >= kHistoryRecords) return std::nullopt;
    RawRecord raw{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), kHistoryRecordBytes, raw.begin());
    entries.emplace_back(n, raw);
  }
  return entries;
}

void RemoveJournal() {
  std::error_code ec;
  std::filesystem::remove(JournalPath(), ec);
  std::filesystem::remove(JournalPath() + ".tmp", ec);
}

// Finishes an update that a stopped run left in its journal. True when
// records were written again.
bool ReplayJournal(const std::string& path) {
  const std::optional<JournalEntries> entries = ReadJournal();
  bool replayed = false;
  if (entries && !entries->empty()) {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (f == nullptr) f = std::fopen(path.c_str(), "w+b");
    if (f == nullptr) return false;
    bool ok = true;
    for (const auto& [n, raw] : *entries) {
      ok = ok && std::fseek(f, static_cast<long>(n) * kHistoryRecordBytes, SEEK_SET) == 0 &&
           std::fwrite(raw.data(), 1, raw.size(), f) == raw.size();
    }
    ok = (std::fflush(f) == 0) && ok;
    std::fclose(f);
    if (!ok) return false;  // keep the journal for the next start
    replayed = true;
  }
  RemoveJournal();
  return replayed;
}

// ---- checking and rebuilding ----------------------------------------------

struct LoadedRecords {
  std::vector<HistoryRecord> records;
  std::vector<bool> usable;  // an entry with a sound, non-empty name
  bool lengthsSound = true;  // every length byte within its field
};

LoadedRecords LoadAll(std::FILE* f, int count, bool& readOk) {
  LoadedRecords all;
  readOk = true;
  for (int n = 0; n < count; ++n) {
    RawRecord raw{};
    if (!ReadRaw(f, n, raw)) {
      readOk = false;
      return all;
    }
    bool sound = true;
    all.records.push_back(Decode(raw, &sound));
    all.usable.push_back(n > 0 && sound && !all.records.back().name.empty());
    if (!sound) all.lengthsSound = false;
  }
  return all;
}

// True when the records form exactly the list described in history.h.
bool IsSoundList(const LoadedRecords& all) {
  const int count = static_cast<int>(all.records.size());
  if (count < 1 || count > kHistoryRecords || !all.lengthsSound) return false;
  const HistoryRecord& header = all.records[0];
  if (!header.name.empty() || !header.reading.empty()) return false;
  for (int n = 1; n < count; ++n) {
    if (!all.usable[static_cast<std::size_t>(n)]) return false;
    for (int m = 1; m < n; ++m) {
      if (SameStation(all.records[static_cast<std::size_t>(m)], all.records[static_cast<std::size_t>(n)])) {
        return false;
      }
    }
  }
  // Follow prev from the header; each step must be mirrored by next and
  // the walk must come back to the header after visiting every entry.
  std::vector<bool> visited(static_cast<std::size_t>(count), false);
  int visits = 0;
  int cur = 0;
  for (;;) {
    const int p = all.records[static_cast<std::size_t>(cur)].prev;
    if (p >= count) return false;
    if (all.records[static_cast<std::size_t>(p)].next != cur) return false;
    if (p == 0) break;
    if (visited[static_cast<std::size_t>(p)]) return false;
    visited[static_cast<std::size_t>(p)] = true;
    ++visits;
    cur = p;
  }
  return visits == count - 1;
}

// The usable entries in the order the links suggest, newest first: the
// prev chain from the header as far as it holds, then entries no chain
// reaches, then the next chain from the header (oldest last). Duplicates
// keep their newest copy; at most 20 remain.
std::vector<HistoryRecord> SalvageEntries(const LoadedRecords& all) {
  const int count = static_cast<int>(all.records.size());
  std::vector<bool> taken(static_cast<std::size_t>(count), false);
  auto walk = [&](bool byPrev) {
    std::vector<int> chain;
    if (count == 0) return chain;
    int cur = 0;
    for (;;) {
      const HistoryRecord& r = all.records[static_cast<std::size_t>(cur)];
      const int p = byPrev ? r.prev : r.next;
      if (p <= 0 || p >= count || taken[static_cast<std::size_t>(p)] ||
          !all.usable[static_cast<std::size_t>(p)]) {
        break;
      }
      taken[static_cast<std::size_t>(p)] = true;
      chain.push_back(p);
      cur = p;
    }
    return chain;
  };
  std::vector<int> order = walk(true);
  const std::vector<int> oldestFirst = walk(false);
  for (int n = 1; n < count; ++n) {
    if (!taken[static_cast<std::size_t>(n)] && all.usable[static_cast<std::size_t>(n)]) order.push_back(n);
  }
  order.insert(order.end(), oldestFirst.rbegin(), oldestFirst.rend());

  std::vector<HistoryRecord> entries;
  for (int n : order) {
    const HistoryRecord& r = all.records[static_cast<std::size_t>(n)];
    bool duplicate = false;
    for (const HistoryRecord& e : entries) duplicate = duplicate || SameStation(e, r);
    if (duplicate) continue;
    entries.push_back(r);
    if (static_cast<int>(entries.size()) == kHistoryEntries) break;
  }
  return entries;
}

// Writes header + entries (newest first as records 1..k) to a temporary
// file and puts it in place of the history file.
bool ReplaceWithList(const std::string& path, const std::vector<HistoryRecord>& entries) {
  const int k = static_cast<int>(entries.size());
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) return Fail("履歴ファイル " + temp + " を作成できません。");
  bool ok = true;
  HistoryRecord header = BlankHistoryRecord();
  header.prev = static_cast<std::uint8_t>(k > 0 ? 1 : 0);
  header.next = static_cast<std::uint8_t>(k);
  std::vector<RawRecord> raws{Encode(header)};
  for (int i = 1; i <= k; ++i) {
    HistoryRecord r = entries[static_cast<std::size_t>(i - 1)];
    r.next = static_cast<std::uint8_t>(i - 1);
    r.prev = static_cast<std::uint8_t>(i < k ? i + 1 : 0);
    raws.push_back(Encode(r));
  }
  for (const RawRecord& raw : raws) ok = ok && std::fwrite(raw.data(), 1, raw.size(), f) == raw.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    return Fail("履歴ファイル " + path + " を修復できません。");
  }
  return true;
}

// ---- list operations on the open file --------------------------------------

// The update is worked out on a copy of the records in memory; the records
// it changes are then written through the journal.
struct Update {
  std::vector<RawRecord> records;
  std::vector<int> changed;  // record numbers in the order first written
};

bool ReadRecord(int n, int count, HistoryRecord& r) {
  if (n < 0 || n >= count) return false;
  RawRecord raw{};
  if (!ReadRaw(History().file, n, raw)) return false;
  r = Decode(raw);
  return true;
}

bool ReadRecord(const Update& u, int n, HistoryRecord& r) {
  if (n < 0 || n >= static_cast<int>(u.records.size())) return false;
  r = Decode(u.records[static_cast<std::size_t>(n)]);
  return true;
}

bool WriteRecord(Update& u, int n, const HistoryRecord& r) {
  if (n < 0 || n > static_cast<int>(u.records.size()) || n >= kHistoryRecords) return false;
  if (n == static_cast<int>(u.records.size())) u.records.emplace_back();
  u.records[static_cast<std::size_t>(n)] = Encode(r);
  if (std::find(u.changed.begin(), u.changed.end(), n) == u.changed.end()) u.changed.push_back(n);
  return true;
}

bool Commit(const Update& u) {
  if (u.changed.empty()) return true;
  JournalEntries entries;
  for (int n : u.changed) entries.emplace_back(n, u.records[static_cast<std::size_t>(n)]);
  if (!WriteJournal(entries)) return false;
  for (const auto& [n, raw] : entries)
    if (!WriteRaw(History().file, n, raw)) return false;  // the journal finishes it at the next start
  RemoveJournal();
  return true;
}

bool AddToOpenHistory(const HistoryRecord& wanted) {
  const int count = RecordCount();
  if (count < 1 || count > kHistoryRecords) return false;
  Update u;
  for (int n = 0; n < count; ++n) {
    RawRecord raw{};
    if (!ReadRaw(History().file, n, raw)) return false;
    u.records.push_back(raw);
  }

  // 1. Search.
  int found = 0;
  HistoryRecord f;
  for (int n = 1; n < count && found == 0; ++n) {
    HistoryRecord r;
    if (!ReadRecord(u, n, r)) return false;
    if (SameStation(r, wanted)) {
      found = n;
      f = r;
    }
  }
  // 2. Already the newest.
  if (found != 0 && f.next == 0) return true;

  // 3. Target record.
  int target = found;
  HistoryRecord unlinked = f;
  const bool grows = found == 0 && count <= kHistoryEntries;
  if (found == 0) {
    if (grows) {
      target = count;
    } else {
      HistoryRecord header;
      if (!ReadRecord(u, 0, header)) return false;
      target = header.next;
      if (target < 1 || !ReadRecord(u, target, unlinked)) return false;
    }
  }

  // 4. Unlink the found or reused record.
  if (!grows) {
    HistoryRecord r;
    if (!ReadRecord(u, unlinked.next, r)) return false;
    r.prev = unlinked.prev;
    if (!WriteRecord(u, unlinked.next, r)) return false;
    if (!ReadRecord(u, unlinked.prev, r)) return false;
    r.next = unlinked.next;
    if (!WriteRecord(u, unlinked.prev, r)) return false;
  }

  // 5. Link the target as the newest.
  HistoryRecord header;
  if (!ReadRecord(u, 0, header)) return false;
  const int old = header.prev;
  header.prev = static_cast<std::uint8_t>(target);
  if (!WriteRecord(u, 0, header)) return false;
  HistoryRecord oldRecord;
  if (!ReadRecord(u, old, oldRecord)) return false;
  oldRecord.next = static_cast<std::uint8_t>(target);
  if (!WriteRecord(u, old, oldRecord)) return false;
  HistoryRecord newest = found != 0 ? f : wanted;
  newest.next = 0;
  newest.prev = static_cast<std::uint8_t>(old);
  if (!WriteRecord(u, target, newest)) return false;
  return Commit(u);
}

}  // namespace

// ---- public operations ------------------------------------------------------

HistoryRecord BlankHistoryRecord() { return HistoryRecord{}; }

HistoryStatus OpenHistory() {
  HistoryFile& h = History();
  CloseFile();
  h.writeBudget = -1;
  h.error.clear();
  h.path = HistoryPath();
  const bool replayed = ReplayJournal(h.path);

  std::FILE* f = std::fopen(h.path.c_str(), "r+b");
  if (f == nullptr) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(h.path, ec);
    if (exists || ec) {
      Fail("履歴ファイル " + h.path + " を開けません。");
      return HistoryStatus::kFailed;
    }
    f = std::fopen(h.path.c_str(), "w+b");
    if (f == nullptr) {
      Fail("履歴ファイル " + h.path + " を作成できません。");
      return HistoryStatus::kFailed;
    }
    h.file = f;
    if (!WriteRaw(f, 0, Encode(BlankHistoryRecord()))) {
      CloseFile();
      std::filesystem::remove(h.path, ec);
      Fail("履歴ファイル " + h.path + " を作成できません。");
      return HistoryStatus::kFailed;
    }
    return HistoryStatus::kOk;
  }

  const long bytes = FileBytes(f);
  if (bytes < 0) {
    std::fclose(f);
    Fail("履歴ファイル " + h.path + " を読めません。");
    return HistoryStatus::kFailed;
  }
  const long whole = bytes / kHistoryRecordBytes;
  const int readable = static_cast<int>(std::min<long>(whole, kLinkableRecords));
  bool readOk = true;
  const LoadedRecords all = LoadAll(f, readable, readOk);
  if (!readOk) {
    std::fclose(f);
    Fail("履歴ファイル " + h.path + " を読めません。");
    return HistoryStatus::kFailed;
  }
  if (bytes % kHistoryRecordBytes == 0 && whole <= kHistoryRecords && IsSoundList(all)) {
    h.file = f;
    return replayed ? HistoryStatus::kRepaired : HistoryStatus::kOk;
  }

  std::fclose(f);
  if (!ReplaceWithList(h.path, SalvageEntries(all))) return HistoryStatus::kFailed;
  h.file = std::fopen(h.path.c_str(), "r+b");
  if (h.file == nullptr) {
    Fail("履歴ファイル " + h.path + " を開けません。");
    return HistoryStatus::kFailed;
  }
  return HistoryStatus::kRepaired;
}

bool CloseHistory() {
  HistoryFile& h = History();
  CloseFile();
  if (!CurrentSettings().RemoveHistory) return true;
  const std::string path = h.path.empty() ? HistoryPath() : h.path;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) return Fail("履歴ファイル " + path + " を削除できません。");
  RemoveJournal();
  return true;
}

bool HistoryIsOpen() { return History().file != nullptr; }

const std::string& HistoryErrorText() { return History().error; }

bool AddToHistory(const HistoryRecord& entry) {
  HistoryFile& h = History();
  if (h.file == nullptr) return Fail("履歴ファイルが開かれていません。");
  HistoryRecord wanted = entry;
  wanted.name = CutToBytes(entry.name, kNameBytes);
  wanted.reading = CutToBytes(entry.reading, kReadingBytes);
  if (wanted.name.empty()) return true;
  if (AddToOpenHistory(wanted)) return true;
  // The list may now be half updated: stop using it for this run so that
  // no one follows broken links; the next OpenHistory repairs the file.
  CloseFile();
  return Fail("履歴ファイル " + h.path + " に書き込めません。");
}

HistoryRecord ReadHistoryRecord(int n) {
  HistoryRecord r;
  if (History().file == nullptr || !ReadRecord(n, RecordCount(), r)) return BlankHistoryRecord();
  return r;
}

HistoryRecord HistoryPrevious(std::uint8_t& cursor) {
  cursor = ReadHistoryRecord(cursor).prev;
  HistoryRecord r;
  if (History().file == nullptr || !ReadRecord(cursor, RecordCount(), r)) {
    cursor = 0;
    return ReadHistoryRecord(0);
  }
  return r;
}

HistoryRecord HistoryNext(std::uint8_t& cursor) {
  cursor = ReadHistoryRecord(cursor).next;
  HistoryRecord r;
  if (History().file == nullptr || !ReadRecord(cursor, RecordCount(), r)) {
    cursor = 0;
    return ReadHistoryRecord(0);
  }
  return r;
}

void LimitHistoryWritesForTest(int writes) { History().writeBudget = writes; }

}  // namespace tavo

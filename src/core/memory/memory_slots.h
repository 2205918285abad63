// The eight memory slots as the windows use them: the item texts of the
// slot choice, the order of storing (which slot a new result goes to
// first), storing with its status line, erasing and restoring, the rows of
// the memory list and the check marks of that list.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records.h"

namespace tavo {

inline constexpr std::string_view kOverwriteCaption = "メモリ上書き確認";

// The order in which results were stored: a running counter and, per slot,
// the counter value of the last store into it (0 = never stored).
struct MemoryOrder {
  int counter = 0;
  std::array<int, kMemorySlots + 1> sequence{};  // 1..8
};
MemoryOrder& MemoryStoreOrder();
// Back to the state at start: no slot stored.
void ResetMemoryStoreOrder();

// "メモリk：" followed by "未使用" for a slot without a result, else the
// departure and arrival names of its route joined by "→".
std::string MemoryItemText(int slot);
// The slot a new result goes to by default: the one stored longest ago
// (never stored counts as oldest), the lowest number among equals.
int SlotToPreselect();
// "メモリkを上書きします。よろしいですか？"
std::string OverwriteQuestion(int slot);
// Stores the current route and the current result into the slot (both
// halves overwritten), records the store in the order and returns the
// status line "メモリkに計算結果を保存しました。". Empty (nothing stored)
// for a number outside 1..8.
std::string StoreIntoSlot(int slot);
// Resets both halves of the slot.
void EraseSlot(int slot);
// Restores a slot for editing: its route becomes the current route, its
// result the current result (and its route copy route buffer 1). False,
// with nothing changed, when the slot holds no result.
bool RestoreSlot(int slot);

// The columns of one row of the memory list; all empty for a slot that
// holds no result.
struct MemoryListRow {
  std::string from;      // 発駅
  std::string to;        // 着駅
  std::string via;       // 経由, lines joined by "，"
  std::string fare;      // 片道運賃: the adult one-way fare + "円"
  std::string validity;  // 有効: days + "日"
  std::string kind;      // the fare-table kind (a hidden column)
};
MemoryListRow MemoryListRowOf(int slot);

// The check marks of the memory list, one per slot. A check on a slot that
// holds no result is removed by every Refresh.
class MemoryChecks {
 public:
  bool IsChecked(int slot) const;
  void Set(int slot, bool checked);
  void Toggle(int slot);
  // Every slot in use takes the opposite of the check of the lowest slot
  // in use (nothing when no slot is in use).
  void InvertByFirstInUse();
  void CheckAllInUse();
  void UncheckAll();
  // Removes the checks of slots without a result; returns how many
  // checked slots remain.
  int Refresh();
  // The checked slots that hold a result, in ascending order.
  std::vector<int> CheckedInUse() const;

  // Which actions the checked slots allow.
  struct Actions {
    bool load = false;     // exactly one
    bool erase = false;    // at least one
    bool chain = false;    // at least two
    bool combine = false;  // at least two
  };
  Actions Allowed() const;

 private:
  std::array<bool, kMemorySlots + 1> checked_{};
};

}  // namespace tavo

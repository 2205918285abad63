/*
 * Keeps the memory slots usable from the windows. Item texts and list rows read a slot.
 * StoreIntoSlot copies the current route and result into a slot and stamps it with a rising
 * counter, and RestoreSlot copies a slot back into the current records. MemoryChecks holds the
 * list's check marks. Whether a slot is in use is asked of SlotHoldsResult each time, so a row, a
 * check count or the allowed actions follow what the slot holds at the moment they are read, not
 * when the mark was set.
 */
#include "memory/memory_slots.h"

#include "data/context.h"
#include "entry/report.h"

namespace tavo {

namespace {

// Slots are numbered from 1 and index the arrays here directly, so element 0 of sequence and
// checked_ stays unused.
constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

bool IsSlot(int slot) { return slot >= 1 && slot <= kMemorySlots; }

// No range check of its own; every caller first passes the number through IsSlot or
// SlotHoldsResult.
MemorySlot& Slot(int slot) { return MemorySlots()[At(slot)]; }

}  // namespace

MemoryOrder& MemoryStoreOrder() {
  return Session().parts.Get<MemoryOrder>();
}

void ResetMemoryStoreOrder() { MemoryStoreOrder() = {}; }

std::string MemoryItemText(int slot) {
  if (!IsSlot(slot)) return {};
  std::string text = "メモリ" + std::to_string(slot) + "：";
  if (!SlotHoldsResult(slot)) return text + "未使用";
  const RouteRecord& r = Slot(slot).route;
  return text + r.ssk + "→" + r.dsk;
}

// Takes the smallest stamp, and never-stored slots count 0. The strict < keeps the lowest number
// among equals. Example: stamps 3,0,5,0 for slots 1 to 4 and higher for the rest pick slot 2,
// because slot 4's 0 is not below slot 2's 0.
int SlotToPreselect() {
  const MemoryOrder& order = MemoryStoreOrder();
  int best = 1;
  for (int k = 2; k <= kMemorySlots; ++k)
    if (order.sequence[At(k)] < order.sequence[At(best)]) best = k;
  return best;
}

std::string OverwriteQuestion(int slot) {
  return "メモリ" + std::to_string(slot) + "を上書きします。よろしいですか？";
}

// The counter is raised before the stamp is written, so the slot just stored carries the largest
// stamp and becomes the last candidate for SlotToPreselect.
std::string StoreIntoSlot(int slot) {
  if (!IsSlot(slot)) return {};
  MemorySlot& s = Slot(slot);
  SaveRouteRecord(s.route);
  StoreResult(s.result);
  MemoryOrder& order = MemoryStoreOrder();
  ++order.counter;
  order.sequence[At(slot)] = order.counter;
  return "メモリ" + std::to_string(slot) + "に計算結果を保存しました。";
}

// The order stamp is left as it was, so an erased slot keeps its place in the preselection order.
void EraseSlot(int slot) {
  if (!IsSlot(slot)) return;
  ResetRouteRecord(Slot(slot).route);
  ResetResult(Slot(slot).result);
}

bool RestoreSlot(int slot) {
  if (!SlotHoldsResult(slot)) return false;
  // A copy: the slot stays as it is whatever the current records share.
  const MemorySlot s = Slot(slot);
  LoadRouteRecord(s.route);
  LoadResult(s.result);
  return true;
}

// The fare column is fareTable[1][1], which the header calls the adult one-way fare. The kind
// column shows the kind's number, not a name.
MemoryListRow MemoryListRowOf(int slot) {
  if (!SlotHoldsResult(slot)) return {};
  const MemorySlot& s = Slot(slot);
  MemoryListRow row;
  row.from = s.route.ssk;
  row.to = s.route.dsk;
  row.via = RouteText(s.route, "，");
  row.fare = std::to_string(s.result.fareTable[1][1]) + "円";
  row.validity = std::to_string(s.result.validityDays) + "日";
  row.kind = std::to_string(s.result.fareKind);
  return row;
}

bool MemoryChecks::IsChecked(int slot) const { return IsSlot(slot) && checked_[At(slot)]; }

void MemoryChecks::Set(int slot, bool checked) {
  if (IsSlot(slot)) checked_[At(slot)] = checked;
}

void MemoryChecks::Toggle(int slot) {
  if (IsSlot(slot)) checked_[At(slot)] = !checked_[At(slot)];
}

// Only the lowest slot in use decides the new value. Slots not in use keep their marks, and
// Refresh later drops them. Example: slots 2 and 5 in use with 2 checked leaves both unchecked.
void MemoryChecks::InvertByFirstInUse() {
  for (int k = 1; k <= kMemorySlots; ++k) {
    if (!SlotHoldsResult(k)) continue;
    const bool to = !checked_[At(k)];
    for (int j = k; j <= kMemorySlots; ++j)
      if (SlotHoldsResult(j)) checked_[At(j)] = to;
    return;
  }
}

void MemoryChecks::CheckAllInUse() {
  for (int k = 1; k <= kMemorySlots; ++k)
    if (SlotHoldsResult(k)) checked_[At(k)] = true;
}

void MemoryChecks::UncheckAll() { checked_.fill(false); }

// Clearing and counting happen in one pass, so a mark on an unused slot is never counted.
int MemoryChecks::Refresh() {
  int n = 0;
  for (int k = 1; k <= kMemorySlots; ++k) {
    if (!SlotHoldsResult(k)) checked_[At(k)] = false;
    if (checked_[At(k)]) ++n;
  }
  return n;
}

std::vector<int> MemoryChecks::CheckedInUse() const {
  std::vector<int> slots;
  for (int k = 1; k <= kMemorySlots; ++k)
    if (checked_[At(k)] && SlotHoldsResult(k)) slots.push_back(k);
  return slots;
}

MemoryChecks::Actions MemoryChecks::Allowed() const {
  // Chain and combine both need at least two checked slots in use, load exactly one, and erase at
  // least one.
  const int n = static_cast<int>(CheckedInUse().size());
  return {n == 1, n > 0, n > 1, n > 1};
}

}  // namespace tavo

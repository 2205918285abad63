#include "engine/records.h"

#include "data/context.h"

namespace tavo {

namespace {

bool IsRouteBuffer(int n) { return n >= 1 && n <= kRouteBuffers; }
bool IsMemorySlot(int slot) { return slot >= 1 && slot <= kMemorySlots; }

}  // namespace

namespace {

struct MemorySlotsPart {
  MemorySlotArray slots;
};

}  // namespace

MemorySlotArray& MemorySlots() { return Session().parts.Get<MemorySlotsPart>().slots; }

// Copied from one empty record (a constant): the strings keep their
// buffers, and no second record is built and cleared for each reset.
void ResetRouteRecord(RouteRecord& r) {
  static const RouteRecord kEmpty{};
  AssignRouteRecord(r, kEmpty);
}

void SaveRouteRecord(RouteRecord& r) { AssignRouteRecord(r, CurrentRoute()); }

void LoadRouteRecord(const RouteRecord& r) { AssignRouteRecord(CurrentRoute(), r); }

void ClearRouteBuffers() {
  for (int n = 1; n <= kRouteBuffers; ++n) ResetRouteRecord(Engine().buffers[static_cast<std::size_t>(n)]);
}

void SaveRouteBuffer(int n) {
  if (!IsRouteBuffer(n)) return;
  SaveRouteRecord(Engine().buffers[static_cast<std::size_t>(n)]);
}

void LoadRouteBuffer(int n) {
  if (!IsRouteBuffer(n)) return;
  LoadRouteRecord(Engine().buffers[static_cast<std::size_t>(n)]);
}

void ResetResult(datamixhoi& d) {
  // The defaults of the record are the empty result: every fare, counter
  // and flag 0, validityDays and fareKind -1, texts empty, an empty route.
  static const datamixhoi kEmpty{};
  AssignResult(d, kEmpty);
}

void StoreResult(datamixhoi& d) {
  // The route copy is route buffer 1 (the route as it stood before the
  // city-zone step); the current route itself is not touched.
  AssignResult(d, CurrentResult());
  AssignRouteRecord(d.routeCopy, Engine().buffers[1]);
}

void LoadResult(const datamixhoi& d) {
  AssignResult(CurrentResult(), d);
  AssignRouteRecord(Engine().buffers[1], d.routeCopy);
}

void ResetMemorySlots() {
  for (int slot = 1; slot <= kMemorySlots; ++slot) {
    MemorySlot& s = MemorySlots()[static_cast<std::size_t>(slot)];
    ResetRouteRecord(s.route);
    ResetResult(s.result);
  }
}

bool SlotHoldsResult(int slot) {
  if (!IsMemorySlot(slot)) return false;
  return MemorySlots()[static_cast<std::size_t>(slot)].result.validityDays > 0;
}

}  // namespace tavo

// Placeholder until the record operations land.
#include "engine/records.h"

namespace tavo {
EngineState& Engine() {
  static EngineState state;
  return state;
}
void ResetMemorySlots() {}
}  // namespace tavo

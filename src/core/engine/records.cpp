#include "engine/records.h"

namespace tavo {
EngineState& Engine() {
  static EngineState state;
  return state;
}
}  // namespace tavo

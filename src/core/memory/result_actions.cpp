/*
 * Remembers per workspace how the result window was left and applies its effect. Back and memory
 * load reload route buffer 1. Clear empties the buffers, the result, the single-station flags and
 * the alias lines. Cheapest route adopts the found route. A recalculation is only requested
 * through Completion(), never run here.
 */
#include "memory/result_actions.h"

#include "data/context.h"
#include "engine/city_zones.h"
#include "engine/records.h"
#include "entry/complete_route.h"
#include "entry/line_entry.h"

namespace tavo {

namespace {

// Held in a struct so the session's parts store can keep it by type; it starts at kBack.
struct ResultActionPart {
  ResultAction action = ResultAction::kBack;
};

}  // namespace

ResultAction& CurrentResultAction() { return Session().parts.Get<ResultActionPart>().action; }

void ApplyResultAction(ResultAction action, bool calculateLoaded) {
  switch (action) {
    case ResultAction::kBack:
    case ResultAction::kMemoryLoaded:
      LoadRouteBuffer(1);
      if (action == ResultAction::kMemoryLoaded && calculateLoaded) Completion().recalculateRequested = true;
      break;
    case ResultAction::kClear:
      // The buffers are emptied before buffer 1 is loaded, so the current route is taken from the
      // emptied buffer.
      ClearRouteBuffers();
      LoadRouteBuffer(1);
      ResetResult(CurrentResult());
      CityZoneState().ssTaneki = false;
      CityZoneState().dsTaneki = false;
      ReleaseAllAliasLines();
      CurrentRoute().cursorCell = 1;
      break;
    case ResultAction::kCheapestRoute:
      AdoptFoundRoute();
      Completion().recalculateRequested = true;
      break;
    case ResultAction::kExit:
      break;
  }
}

}  // namespace tavo

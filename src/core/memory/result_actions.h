// How the result window was left, and what that does to the current route
// and result before the main window takes over again.
#pragma once

namespace tavo {

enum class ResultAction : int {
  kBack = 0,           // back to the route grid (Esc, 戻る)
  kClear = 1,          // clear everything for a new journey
  kCheapestRoute = 2,  // recalculate on the cheapest suburban route
  kExit = 3,           // end the program (asked first)
  kMemoryLoaded = 4,   // a memory slot was loaded from the memory list
};

// One value per workspace: kBack at start, kept between showings.
ResultAction& CurrentResultAction();

// The engine's part of leaving the result window:
// - back and memory loaded: the route as last calculated (route buffer 1)
//   becomes the current route; after a memory load with `calculateLoaded`
//   the calculation starts over on it;
// - clear: route buffers, current route and current result emptied, the
//   single-station options off, the alias line codes released, the cursor
//   cell 1;
// - cheapest route: the route the suburban search found replaces the rows
//   (when it found one) and the calculation starts over;
// - exit: nothing.
void ApplyResultAction(ResultAction action, bool calculateLoaded = false);

}  // namespace tavo

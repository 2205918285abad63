#include "data/hooks.h"

#include "data/context.h"

namespace tavo {
namespace {
// The hooks a calculation context reports through: those set, else a
// recorder of its own.
struct HooksPart {
  RecordingHooks recorder;
  UiHooks* hooks = nullptr;
};
}  // namespace

UiHooks& Hooks() {
  HooksPart& h = Calc().parts.Get<HooksPart>();
  return h.hooks != nullptr ? *h.hooks : h.recorder;
}
void SetHooks(UiHooks* hooks) { Calc().parts.Get<HooksPart>().hooks = hooks; }

}  // namespace tavo

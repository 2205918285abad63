#include "app/hooks.h"

namespace tavo {
namespace {
RecordingHooks g_defaultHooks;
UiHooks* g_hooks = &g_defaultHooks;
}  // namespace

UiHooks& Hooks() { return *g_hooks; }
void SetHooks(UiHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }

}  // namespace tavo

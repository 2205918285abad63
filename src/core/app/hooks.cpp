#include "app/hooks.h"

namespace tavo {
namespace {
// The hooks of each thread that calculates.
thread_local RecordingHooks g_defaultHooks;
thread_local UiHooks* g_hooks = nullptr;
}  // namespace

UiHooks& Hooks() { return g_hooks != nullptr ? *g_hooks : g_defaultHooks; }
void SetHooks(UiHooks* hooks) { g_hooks = hooks; }

}  // namespace tavo

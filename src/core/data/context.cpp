#include "data/context.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tavo {
namespace {

// The context bound to this thread by a ContextScope, if any.
thread_local CalcContext* t_bound = nullptr;

// The workspace and context of a thread that binds none: tests and the
// tools that price one journey at a time on their main thread.
struct OwnContext {
  Workspace workspace;
  CalcContext context{workspace};
};

}  // namespace

std::size_t Parts::NextIndex() {
  static std::atomic<std::size_t> next{0};
  const std::size_t index = next.fetch_add(1, std::memory_order_relaxed);
  if (index >= kMaxKinds) {
    std::fputs("Internal error: more kinds of context part than Parts::kMaxKinds\n", stderr);
    std::abort();
  }
  return index;
}

void Parts::Clear() {
  for (std::atomic<PartBase*>& slot : parts_) delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

Workspace::Workspace() : data(std::make_shared<RailwayData>()) {}

CalcContext::CalcContext(Workspace& w) : workspace(w), data(w.data) {}

ContextScope::ContextScope(CalcContext& context) : outer_(t_bound) { t_bound = &context; }

ContextScope::~ContextScope() { t_bound = outer_; }

CalcContext& Calc() {
  if (t_bound != nullptr) return *t_bound;
  thread_local OwnContext own;
  t_bound = &own.context;
  return own.context;
}

RailwayData& StartNewDataSet() {
  CalcContext& c = Calc();
  c.data = std::make_shared<RailwayData>();
  c.workspace.data = c.data;
  return *c.data;
}

}  // namespace tavo

/*
 * Holds the thread-local binding that Calc() reads and ContextScope sets and restores. It also
 * holds the index and slot bookkeeping behind Parts::Get, and the data-set swap that
 * StartNewDataSet does for both a context and its workspace.
 */
#include "data/context.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tavo {
namespace context_detail {

constinit thread_local CalcContext* bound = nullptr;

void NoContextBound() {
  std::fputs("Internal error: the core is used on a thread without a calculation context\n", stderr);
  std::abort();
}

}  // namespace context_detail

std::size_t Parts::AssignIndex(std::atomic<std::size_t>& index) {
  static std::atomic<std::size_t> next{1};  // 0 stands for "no index yet"
  const std::size_t fresh = next.fetch_add(1, std::memory_order_relaxed);
  if (fresh >= kMaxKinds) {
    std::fputs("Internal error: more kinds of context part than Parts::kMaxKinds\n", stderr);
    std::abort();
  }
  // Two threads that both find index 0 each draw a number. The compare-exchange keeps the first
  // one stored, and the other number goes unused.
  std::size_t expected = 0;
  return index.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel) ? fresh : expected;
}

void Parts::Clear() {
  for (std::atomic<PartBase*>& slot : parts_) delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

Workspace::Workspace() : data(std::make_shared<RailwayData>()) {}

CalcContext::CalcContext(Workspace& w) : workspace(w), data(w.data) {}

ContextScope::ContextScope(CalcContext& context) : outer_(context_detail::bound) {
  context_detail::bound = &context;
}

ContextScope::~ContextScope() { context_detail::bound = outer_; }

void StartNewDataSet() {
  CalcContext& c = Calc();
  c.data = std::make_shared<RailwayData>();
  c.workspace.data = c.data;
}

}  // namespace tavo

// Who owns what the program changes.
//
// - RailwayData: the data set as loaded (station master, connection and
//   junction tables, line extras, fare files, the suburban network, the
//   tariffs and the rule tables resolved from them). It is built by one
//   load and then only read; every calculation that uses the set shares it
//   by reference.
// - Workspace: what one user's session holds (settings, the chosen fare
//   day, the memory slots and their order, the history, the result
//   window's last action) and the data set it works on. The windows and
//   the command-line calculator each hold one.
// - CalcContext: what one calculation changes (the current route and
//   result, the route buffers, the city-zone, suburban and completion
//   working state, the tariff in force, the station chosen, the caches the
//   calculation keeps, the hooks it reports through). Several contexts may
//   calculate at once over one workspace and one data set, one context per
//   thread.
//
// Each module keeps its own part of these objects (Parts::Get<T>, a part
// per private type, made on first use), so that the state stays private to
// the module that owns it. A calculation runs in the context bound to its
// thread by a ContextScope: the program's entry points (the windows, the
// calculator and each of its batch threads, the tests) bind one before
// anything calculates. Using the core on a thread that has bound none is a
// programming error: the process ends with a diagnostic.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace tavo {

class Parts {
 public:
  // More kinds of part than the program has are a programming error,
  // reported at the first use of the kind too many.
  static constexpr std::size_t kMaxKinds = 96;

  Parts() = default;
  ~Parts() { Clear(); }
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  // The part of type T, made (value-initialised) on first use. Parts of an
  // object shared by several threads (the data set) may be asked for by
  // all of them at once: a part is made once.
  // Read on every step of a calculation: a few instructions, inline.
  template <class T>
  [[gnu::always_inline]] T& Get() {
    std::size_t i = index_<T>.load(std::memory_order_acquire);
    if (i == 0) [[unlikely]] i = AssignIndex(index_<T>);
    std::atomic<PartBase*>& slot = parts_[i];
    PartBase* p = slot.load(std::memory_order_acquire);
    if (p == nullptr) [[unlikely]] p = Make<T>(slot);
    return static_cast<Part<T>*>(p)->value;
  }
  // Drops every part (each is made afresh when next asked for); only while
  // no other thread uses the object.
  void Clear();

 private:
  struct PartBase {
    virtual ~PartBase() = default;
  };
  template <class T>
  struct Part final : PartBase {
    T value{};
  };
  // A kind's index, given at its first use (0 = none yet; two threads
  // that meet there agree on one).
  template <class T>
  static inline std::atomic<std::size_t> index_{0};
  [[gnu::noinline]] static std::size_t AssignIndex(std::atomic<std::size_t>& index);
  template <class T>
  [[gnu::noinline]] static PartBase* Make(std::atomic<PartBase*>& slot) {
    auto made = std::make_unique<Part<T>>();
    PartBase* expected = nullptr;
    if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return made.release();
    return expected;
  }

  std::array<std::atomic<PartBase*>, kMaxKinds> parts_{};
};

class RailwayData {
 public:
  Parts parts;
};

class Workspace {
 public:
  Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  Parts parts;
  // The data set the session works on; a load replaces it.
  std::shared_ptr<RailwayData> data;
};

class CalcContext {
 public:
  // A context of `workspace`, calculating on the workspace's data set.
  explicit CalcContext(Workspace& workspace);
  CalcContext(const CalcContext&) = delete;
  CalcContext& operator=(const CalcContext&) = delete;

  Workspace& workspace;
  std::shared_ptr<RailwayData> data;
  Parts parts;
};

// Binds a context to the calling thread while it lives (the context bound
// before comes back at its end).
class ContextScope {
 public:
  explicit ContextScope(CalcContext& context);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  CalcContext* outer_;
};

namespace context_detail {
// The context bound to this thread by a ContextScope, if any.
extern constinit thread_local CalcContext* bound;
[[noreturn]] void NoContextBound();
}  // namespace context_detail

// The context bound to this thread.
inline CalcContext& Calc() {
  CalcContext* c = context_detail::bound;
  if (c == nullptr) [[unlikely]] context_detail::NoContextBound();
  return *c;
}
// The context bound to this thread, or nothing.
inline CalcContext* BoundContext() { return context_detail::bound; }
inline Workspace& Session() { return Calc().workspace; }
inline RailwayData& Data() { return *Calc().data; }

// A workspace with one context, bound to the calling thread while it
// lives: what a program or a test holds for its session.
class BoundSession {
 public:
  BoundSession() : context(workspace), scope_(context) {}

  Workspace workspace;
  CalcContext context;

 private:
  ContextScope scope_;
};

// Replaces the data set of the calling context and of its workspace by a
// new, empty one (a load fills it); other contexts that share the old one
// keep it as long as they live.
void StartNewDataSet();

}  // namespace tavo

#pragma once
// How many network transfers are in flight. The network code holds a Transfers::Scope for each
// transfer; while any is held the headless loop keeps to real time and its stall check waits, since
// the virtual clock would otherwise run minutes ahead of a download in a few real seconds.
#include <atomic>

namespace engine {

class Transfers {
 public:
  /// Transfers in flight now. Safe from any thread.
  static int InFlight() { return count_.load(std::memory_order_acquire); }

  /// Counts one transfer for its lifetime.
  class Scope {
   public:
    Scope() { count_.fetch_add(1, std::memory_order_acq_rel); }
    ~Scope() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

 private:
  static inline std::atomic<int> count_{0};
};

}  // namespace engine

#pragma once
// Actions handed to the main thread from other threads (download workers, ad callbacks). Post is
// safe from any thread; the frame loop runs the queued actions once per frame, in posting order.
#include <cstddef>

#include "engine/core/Callback.h"

namespace engine {

class MainThreadQueue {
 public:
  using Action = Callback<void()>;
  /// Queues `action` for the next drain. Any thread.
  static void Post(Action action);
  /// Runs every action queued before the call, in order; actions they post wait for the next drain.
  /// Main thread (the frame loop calls it after the end-of-frame routines).
  static void Drain();
  /// Actions waiting. Any thread.
  static std::size_t PendingCount();
  /// Drops every waiting action without running it.
  static void Clear();
};

}  // namespace engine

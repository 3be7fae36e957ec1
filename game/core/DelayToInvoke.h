#pragma once
// Delayed calls in game time. Each returns a routine for the caller to start on one of its own
// components (StartRoutine): the call belongs to that component and is dropped with it if the
// component is destroyed or deactivated first. Waits in scaled time, so a pause (time scale 0)
// freezes every delayed call of a run. Starting one allocates nothing once the routine pool is warm.
#include "engine/core/Callback.h"
#include "engine/core/Routine.h"

namespace game {

class DelayToInvoke {
 public:
  /// Calls `action` once after `delaySeconds` of game time; 0 calls it on the next frame.
  static engine::Routine DelayToInvokeDo(engine::Callback<void()> action, float delaySeconds);
  /// Tests `predicate` once per frame and calls `action` on the first frame it is true.
  static engine::Routine DelayToInvokeDo(engine::Callback<void()> action, engine::Callback<bool()> predicate);
  /// Calls `action` at the end of the current frame, after rendering.
  static engine::Routine DelayToInvokeDo_EndOfFrame(engine::Callback<void()> action);
};

}  // namespace game

#pragma once
// Delayed calls built on routines. Each returns a Routine for the caller to start on one of its
// components (StartRoutine), so the call is dropped if that component is destroyed or deactivated
// first. The action lives inside the routine's pooled frame: no allocation once the pool is warm.
#include "engine/core/Callback.h"
#include "engine/core/Routine.h"

namespace engine {

/// Calls `action` once after `seconds` of scaled time (frozen while the time scale is 0);
/// 0 calls it on the next frame.
Routine DelayCall(Callback<void()> action, float seconds);
/// Calls `action` once after `seconds` of unscaled time.
Routine DelayCallRealtime(Callback<void()> action, float seconds);
/// Tests `predicate` once per frame (from the next frame on) and calls `action` on the first frame
/// it is true.
Routine DelayCallUntil(Callback<void()> action, Callback<bool()> predicate);
/// Calls `action` at the end of the current frame, after rendering.
Routine DelayCallEndOfFrame(Callback<void()> action);

}  // namespace engine

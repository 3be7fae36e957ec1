/*
 * Forwards delayed calls, by time, by predicate or at the end of the frame, to the engine's
 * matching routines; callbacks are moved along, and no state is kept here.
 */
#include "game/core/DelayToInvoke.h"

#include "engine/core/DelayCall.h"

namespace game {

engine::Routine DelayToInvoke::DelayToInvokeDo(engine::Callback<void()> action, float delaySeconds) {
  return engine::DelayCall(std::move(action), delaySeconds);
}

engine::Routine DelayToInvoke::DelayToInvokeDo(engine::Callback<void()> action, engine::Callback<bool()> predicate) {
  return engine::DelayCallUntil(std::move(action), std::move(predicate));
}

engine::Routine DelayToInvoke::DelayToInvokeDo_EndOfFrame(engine::Callback<void()> action) {
  return engine::DelayCallEndOfFrame(std::move(action));
}

}  // namespace game

// Out of line on purpose: clang 14 cannot emit its function sanitizer's data for inline coroutines.
#include "engine/core/DelayCall.h"

namespace engine {

Routine DelayCall(Callback<void()> action, float seconds) {
  co_await Wait(seconds);
  action();
}

Routine DelayCallRealtime(Callback<void()> action, float seconds) {
  co_await WaitRealtime(seconds);
  action();
}

Routine DelayCallUntil(Callback<void()> action, Callback<bool()> predicate) {
  co_await Until([&predicate] { return predicate(); });
  action();
}

Routine DelayCallEndOfFrame(Callback<void()> action) {
  co_await EndOfFrame();
  action();
}

}  // namespace engine

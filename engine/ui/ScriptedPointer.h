#pragma once
// Pointer gestures for scripted (headless) runs, queued through Input like real touches: they reach
// the UI in the next frame's Input phase, raycast like a finger would.
#include "engine/core/Math.h"

namespace engine {

class GameObject;

class ScriptedPointer {
 public:
  /// Queues a press and a release at the screen centre of `object`'s rect; false (nothing queued)
  /// when it is missing, dead, inactive or has no RectTransform.
  static bool Tap(const GameObject* object, int pointerId = 0);
  /// Queues a press at `from`, a move to `to` and the release there (screen pixels).
  static void Drag(int pointerId, Vec2 from, Vec2 to);
};

}  // namespace engine

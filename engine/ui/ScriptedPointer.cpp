/*
 * Turns scripted taps and drags into pointer events queued in Input, under the pointer id the
 * caller gives.
 */
#include "engine/ui/ScriptedPointer.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool ScriptedPointer::Tap(const GameObject* object, int pointerId) {
  if (object == nullptr || !object->IsAlive() || !object->activeInHierarchy()) return false;
  const RectTransform* rect = object->GetComponent<RectTransform>();
  if (rect == nullptr) return false;
  // Refreshed before the centre is read, because the screen point is worked out through the
  // canvas.
  if (Canvas* canvas = rect->canvas()) canvas->Refresh();
  const Vec2 at = rect->screenCenter();
  Input::InjectPointerDown(pointerId, at);
  Input::InjectPointerUp(pointerId, at);
  return true;
}

void ScriptedPointer::Drag(int pointerId, Vec2 from, Vec2 to) {
  Input::InjectPointerDown(pointerId, from);
  // One move covers the whole distance, with no points between.
  Input::InjectPointerMove(pointerId, to);
  Input::InjectPointerUp(pointerId, to);
}

}  // namespace engine

/*
 * Finds a UI object by path and injects a mouse press and release at its centre.
 */
#include "game/runner/UiTap.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"

namespace game {

bool TapUiObject(const std::string& path) {
  engine::GameObject* object = engine::GameObject::Find("Canvas/" + path);
  if (!object) object = engine::GameObject::Find("UICanvas/" + path);
  if (!object) object = engine::GameObject::Find(path);
  // The first object found is final: if it has no rect the tap fails, without trying the remaining
  // roots.
  if (!object) return false;
  auto* rect = object->GetComponent<engine::RectTransform>();
  if (!rect) return false;
  const engine::Vec2 at = rect->screenCenter();
  engine::Input::InjectPointerDown(engine::Input::kMousePointerId, at);
  engine::Input::InjectPointerUp(engine::Input::kMousePointerId, at);
  return true;
}

}  // namespace game

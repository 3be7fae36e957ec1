/*
 * Attaches the scroll to a prefab's object, fills its fields, and hands each drag on to UIScroll
 * unchanged.
 */
#include "game/ui/ResultSongScroll.h"

#include "engine/core/GameObject.h"

namespace game {

engine::Component* ResultSongScroll::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* scroll = object.AddComponent<ResultSongScroll>();
  if (scroll) ReadFields(*scroll, fields);
  return scroll;
}

void ResultSongScroll::onScrollDrag() { UIScroll::onScrollDrag(); }

}  // namespace game

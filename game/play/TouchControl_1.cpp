/*
 * Publishes the right sight control as Instance when it starts, then runs the shared start, so the
 * left control and injected drags can find it.
 */
#include "game/play/TouchControl_1.h"

#include "engine/assets/PrefabFields.h"

namespace game {

void TouchControl_1::Start() {
  Instance = this;
  SightControl::Start();
}

void TouchControl_1::ResetClassState() { TouchControl_1::Instance = {}; }

engine::Component* TouchControl_1::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* c = object.AddComponent<TouchControl_1>();
  if (!c) return nullptr;
  c->ReadPrefabFields(fields);
  return c;
}

}  // namespace game

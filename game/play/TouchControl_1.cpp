#include "game/play/TouchControl_1.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/ResetRegistry.h"

namespace game {

void TouchControl_1::Start() {
  Instance = this;
  SightControl::Start();
}

namespace {
void ResetTouchControl_1() { TouchControl_1::Instance = {}; }
VANTU_REGISTER_RESET(ResetTouchControl_1);

VANTU_COMPONENT(TouchControl_1, "TouchControl_1", [](engine::GameObject& o, engine::PrefabFields& f) -> engine::Component* {
  auto* c = o.AddComponent<TouchControl_1>();
  if (!c) return nullptr;
  c->ReadPrefabFields(f);
  return c;
});
}  // namespace

}  // namespace game

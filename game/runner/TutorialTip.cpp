#include "game/runner/TutorialTip.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "game/play/BigBox.h"

namespace game {

void TutorialTip::OnBeginDrag(const engine::PointerEvent&) {
  if (BigBox::Instance) BigBox::Instance->DRAGTOUCH();
}

namespace {
VANTU_COMPONENT(TutorialTip, "TutorialTip", [](engine::GameObject& o, engine::PrefabFields&) -> engine::Component* {
  return o.AddComponent<TutorialTip>();
});
}  // namespace

}  // namespace game

/*
 * Hands the start of a drag on the tip to the current BigBox, and does nothing while there is
 * none.
 */
#include "game/runner/TutorialTip.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "game/play/BigBox.h"

namespace game {

void TutorialTip::OnBeginDrag(const engine::PointerEvent&) {
  if (BigBox::Instance) BigBox::Instance->DRAGTOUCH();
}

}  // namespace game

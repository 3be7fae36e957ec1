/*
 * Shifts a touch strip once at start: y 100, height 200 and factor 0.8 give 125 + 20 = 145, while
 * factor 1 changes nothing.
 */
#include "game/play/OnPlayTouchArea.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/play/CameraSetting.h"

namespace game {

void OnPlayTouchArea::Start() {
  auto* strip = gameObject()->GetComponent<engine::RectTransform>();
  if (!strip) return;
  const engine::Vec2 at = strip->anchoredPosition();
  strip->SetAnchoredPosition({at.x, FittedY(at.y, strip->rect().height, CameraSetting::CameraMult)});
}

}  // namespace game

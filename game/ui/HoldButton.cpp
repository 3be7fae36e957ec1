/*
 * Pairs each release with an accepted press: held_ is set only when the canvas groups allow the
 * press, so a refused press calls neither onDown nor, later, onUp.
 */
#include "game/ui/HoldButton.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/PanelParts.h"

namespace game {

HoldButton* HoldButton::On(engine::Transform* root, const char* path, std::function<void()> down,
                           std::function<void()> up) {
  engine::GameObject* object = FindPart(root, path);
  auto* button = object ? object->AddComponent<HoldButton>() : nullptr;
  if (!button) return nullptr;
  button->onDown = std::move(down);
  button->onUp = std::move(up);
  return button;
}

void HoldButton::OnPointerDown(const engine::PointerEvent& /*event*/) {
  if (!engine::CanvasGroup::AllowsInteraction(gameObject())) return;
  held_ = true;
  if (onDown) onDown();
}

void HoldButton::OnPointerUp(const engine::PointerEvent& /*event*/) {
  if (!held_) return;
  // Cleared before the call, so onUp already finds the control released.
  held_ = false;
  if (onUp) onUp();
}

}  // namespace game

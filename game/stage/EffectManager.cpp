/*
 * Checks the animator's layer 0 each frame and deactivates the object once the normalized time
 * reaches 1, one full play-through.
 */
#include "game/stage/EffectManager.h"

namespace game {

void EffectManager::Awake() { ani = gameObject()->GetComponent<engine::Animator>(); }

void EffectManager::Update() {
  if (!ani || !ani->hasController()) return;
  info = ani->GetCurrentAnimatorStateInfo(0);
  if (info.normalizedTime >= 1) gameObject()->SetActive(false);
}

}  // namespace game

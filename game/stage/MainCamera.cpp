/*
 * Keeps the camera's object across scene loads only when it succeeds in claiming the single
 * instance.
 */
#include "game/stage/MainCamera.h"

namespace game {

void MainCamera::Awake() {
  if (ClaimInstance()) engine::Object::DontDestroyOnLoad(gameObject());
}

}  // namespace game

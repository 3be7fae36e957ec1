/*
 * Looks up a lane's picture in a list filled from the prefab, and treats a lane outside that list
 * as having none.
 */
#include "game/stage/BgMaskArray.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"

namespace game {

std::shared_ptr<engine::Sprite> BgMaskArray::PictureOf(int lane) const {
  // Tested before the cast, which would turn a negative lane into a huge index.
  if (lane < 0 || lane >= static_cast<int>(bgmask.size())) return nullptr;
  return bgmask[static_cast<std::size_t>(lane)];
}

engine::Component* BgMaskArray::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* masks = object.AddComponent<BgMaskArray>();
  if (masks) fields.ReadSprites("bgmask", masks->bgmask);
  return masks;
}

}  // namespace game

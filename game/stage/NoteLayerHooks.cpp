#include "game/stage/NoteLayerHooks.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"
#include "game/core/StageHooks.h"
#include "game/stage/BgMaskArray.h"

namespace game {

void NoteLayerHooks::Install() { StageHooks::ShowLaneMask = &ShowLaneMask; }

void NoteLayerHooks::ShowLaneMask(int lane) {
  engine::GameObject* mask = RunState::bgaskObj.Get();
  if (!mask) return;
  const auto* pictures = mask->GetComponent<BgMaskArray>();
  auto* renderer = mask->GetComponent<engine::SpriteRenderer>();
  if (!pictures || !renderer) return;
  if (std::shared_ptr<engine::Sprite> picture = pictures->PictureOf(lane)) renderer->sprite = std::move(picture);
}

}  // namespace game

#include "game/stage/NoteLayerHooks.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"
#include "game/core/StageHooks.h"
#include "game/stage/BgMaskArray.h"

namespace game {

void NoteLayerHooks::Install() {
  StageHooks::ShowLaneMask = &ShowLaneMask;
  StageHooks::IdleOpponent = &IdleOpponent;
}

void NoteLayerHooks::ShowLaneMask(int lane) {
  engine::GameObject* mask = RunState::bgaskObj.Get();
  if (!mask) return;
  const auto* pictures = mask->GetComponent<BgMaskArray>();
  auto* renderer = mask->GetComponent<engine::SpriteRenderer>();
  if (!pictures || !renderer) return;
  if (std::shared_ptr<engine::Sprite> picture = pictures->PictureOf(lane)) renderer->sprite = std::move(picture);
}

void NoteLayerHooks::IdleOpponent(bool second) {
  engine::GameObject* stage = RunState::CurModeScene.Get();
  engine::Transform* opponent = stage ? stage->transform()->Find(second ? "ot1" : "ot") : nullptr;
  if (auto* animator = opponent ? opponent->gameObject()->GetComponent<engine::Animator>() : nullptr)
    animator->Play("Other_Idle");
}

}  // namespace game

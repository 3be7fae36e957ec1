/*
 * Connects note play to the stage through function pointers that Install places in StageHooks.
 * Each hook looks up its mask or opponent afresh on every call and does nothing when a piece is
 * absent, so no pointer to a stage object is kept between calls.
 */
#include "game/stage/NoteLayerHooks.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"
#include "game/core/StageHooks.h"
#include "game/stage/BgMaskArray.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/RivalFSM1.h"

namespace game {

void NoteLayerHooks::Install() {
  StageHooks::ShowLaneMask = &ShowLaneMask;
  StageHooks::IdleOpponent = &IdleOpponent;
  StageHooks::SetOpponentMachines = &SetOpponentMachines;
}

void NoteLayerHooks::ShowLaneMask(int lane) {
  engine::GameObject* mask = RunState::bgaskObj.Get();
  if (!mask) return;
  const auto* pictures = mask->GetComponent<BgMaskArray>();
  auto* renderer = mask->GetComponent<engine::SpriteRenderer>();
  if (!pictures || !renderer) return;
  // A lane without a picture leaves the previous one showing instead of blanking the layer.
  if (std::shared_ptr<engine::Sprite> picture = pictures->PictureOf(lane)) renderer->sprite = std::move(picture);
}

namespace {

// The stage's direct child `name` (an opponent), or null.
engine::GameObject* Opponent(const char* name) {
  // Looked up on each call, so the search follows whichever stage is current.
  engine::GameObject* stage = RunState::CurModeScene.Get();
  engine::Transform* child = stage ? stage->transform()->Find(name) : nullptr;
  return child ? child->gameObject() : nullptr;
}

}  // namespace

void NoteLayerHooks::SetOpponentMachines(bool first, bool second) {
  // The two opponents are handled independently, so a stage with only one of them still gets its
  // machine switched.
  if (engine::GameObject* ot = Opponent("ot"))
    if (auto* machine = ot->GetComponent<RivalFSM>()) machine->SetEnabled(first);
  if (engine::GameObject* ot1 = Opponent("ot1"))
    if (auto* machine = ot1->GetComponent<RivalFSM1>()) machine->SetEnabled(second);
}

void NoteLayerHooks::IdleOpponent(bool second) {
  engine::GameObject* opponent = Opponent(second ? "ot1" : "ot");
  if (auto* animator = opponent ? opponent->GetComponent<engine::Animator>() : nullptr) animator->Play("Other_Idle");
}

}  // namespace game

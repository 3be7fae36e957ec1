/*
 * Makes eight transparent light sprites over the lane markers at Start, then shows and hides them
 * purely through opacity and scale tweens. Short lights take index lane and long lights 4 + lane,
 * and both kinds are looked up through LightAt. A call made before Start, or for a lane without a
 * marker, finds no light and does nothing.
 */
#include "game/play/ButtonEffect.h"

#include <string>

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteCache.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "game/play/TouchEffect.h"

namespace game {

namespace {
constexpr std::array<const char*, 4> kLaneNames = {"Left", "Down", "Up", "Right"};
}  // namespace

void ButtonEffect::Awake() {
  ClaimInstance();
}

void ButtonEffect::Start() {
  const TouchEffect* lanes = gameObject()->GetComponent<TouchEffect>();
  for (int lane = 0; lane < 4; ++lane) {
    engine::GameObject* marker = lanes ? lanes->Note[static_cast<std::size_t>(lane)].Get() : nullptr;
    if (!marker) continue;
    const auto* base = marker->GetComponent<engine::SpriteRenderer>();
    const std::string lit = std::string("Game/Lanes/Note_") + kLaneNames[static_cast<std::size_t>(lane)] + "/pressed";
    for (int kind = 0; kind < 2; ++kind) {
      // Lane 2 gives index 2 for its short light and 6 for its long one; a slot that is already
      // filled is kept.
      const int index = lane + 4 * kind;
      if (Light[static_cast<std::size_t>(index)]) continue;
      engine::GameObject* object = engine::GameObject::Create(kind == 0 ? "ShortLight" : "LongLight", marker->transform());
      auto* renderer = object->AddComponent<engine::SpriteRenderer>();
      if (!renderer) continue;
      renderer->sprite = engine::SpriteCache::GetSprite(lit);
      renderer->color.a = 0;
      if (base) {
        renderer->sortingLayer = base->sortingLayer;
        // Over a marker at order 5 the short light draws at 6 and the long light at 7.
        renderer->sortingOrder = base->sortingOrder + 1 + kind;
        renderer->layer = base->layer;
      }
      Light[static_cast<std::size_t>(index)] = renderer;
    }
  }
}

engine::SpriteRenderer* ButtonEffect::LightAt(int light) const {
  if (light < 0 || light >= static_cast<int>(Light.size())) return nullptr;
  return Light[static_cast<std::size_t>(light)].Get();
}

void ButtonEffect::ShortLight(bool /*isOpen*/, int i) {
  engine::SpriteRenderer* light = LightAt(i);
  // LightAt accepts 4 to 7 as well, so this test keeps a tap from flashing a long light.
  if (!light || i >= 4) return;
  // Opacity and scale are tweened on different targets, so both are killed; otherwise an
  // unfinished flash would fight the restarted one.
  engine::Tween::KillTweensOf(light);
  engine::Tween::KillTweensOf(light->transform());
  light->color.a = 1;
  light->transform()->localScale = {1.15f, 1.15f, 1};
  engine::TweenAlpha(light, 0, kShortSeconds).SetEase(engine::Ease::OutQuad);
  engine::TweenLocalScale(light->transform(), 1.0f, kShortSeconds).SetEase(engine::Ease::OutQuad);
}

void ButtonEffect::LongLight(bool isOpen, int i) {
  if (i < 0 || i >= 4) return;
  if (!isOpen) {
    StopLight(4 + i);
    return;
  }
  engine::SpriteRenderer* light = LightAt(4 + i);
  if (!light) return;
  // The glow loops without end, so a second start must first kill the running one.
  engine::Tween::KillTweensOf(light);
  // The glow swings between 0.9 and 0.9 × 0.55 = 0.495.
  light->color.a = kLongAlpha;
  // A slow breathing glow while the hold is kept.
  engine::TweenAlpha(light, kLongAlpha * 0.55f, 0.3f).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
}

void ButtonEffect::StopLight(int light) {
  engine::SpriteRenderer* renderer = LightAt(light);
  if (!renderer) return;
  engine::Tween::KillTweensOf(renderer);
  engine::Tween::KillTweensOf(renderer->transform());
  renderer->color.a = 0;
  // A flash cut short leaves a scale between 1 and 1.15.
  renderer->transform()->localScale = {1, 1, 1};
}

}  // namespace game

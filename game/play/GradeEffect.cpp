#include "game/play/GradeEffect.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/render/SpriteCache.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/UiTweens.h"

namespace game {

namespace {
constexpr std::array<const char*, 3> kGradeNames = {"miss", "good", "perfect"};
}  // namespace

void GradeEffect::Awake() {
  if (!blackScreen) blackScreen = gameObject()->GetComponent<engine::Image>();
  for (std::size_t i = 0; i < kGradeNames.size(); ++i) {
    if (!WhileImg[i]) WhileImg[i] = engine::SpriteCache::GetSprite(std::string("Game/Grade/white/") + kGradeNames[i]);
    if (!YellowImg[i]) YellowImg[i] = engine::SpriteCache::GetSprite(std::string("Game/Grade/yellow/") + kGradeNames[i]);
  }
  if (!pars && !parsPath.empty())
    if (engine::Transform* burst = transform()->Find(parsPath)) pars = burst->gameObject();
  if (engine::GameObject* burst = pars.Get()) burst->SetActive(false);
}

void GradeEffect::OnEnable() {
  engine::Image* image = blackScreen.Get();
  if (!image) return;
  engine::Tween::KillTweensOf(image);
  engine::Tween::KillTweensOf(transform());
  image->color = engine::Color::White();
  // A small pop in size while the picture holds, then the fade.
  transform()->localScale = {1.15f, 1.15f, 1};
  engine::TweenLocalScale(transform(), 1.0f, kHoldSeconds).SetEase(engine::Ease::OutBack);
  const engine::Weak<engine::GameObject> self(gameObject());
  engine::Sequence::Create()
      .Append(engine::TweenAlpha(image, 1, kHoldSeconds))
      .Append(engine::TweenAlpha(image, 0, kFadeSeconds))
      .OnComplete([self] {
        if (engine::GameObject* popup = self.Get()) popup->SetActive(false);
      });
}

void GradeEffect::Burst() {
  engine::GameObject* burst = pars.Get();
  if (!burst) return;
  burst->SetActive(true);
  engine::Transform* t = burst->transform();
  engine::Tween::KillTweensOf(t);
  t->localScale = {0.6f, 0.6f, 1};
  engine::TweenLocalScale(t, 1.5f, 0.35f).SetEase(engine::Ease::OutQuad);
  if (auto* image = burst->GetComponent<engine::Image>()) {
    engine::Tween::KillTweensOf(image);
    image->color.a = 1;
    const engine::Weak<engine::GameObject> weak(burst);
    engine::TweenAlpha(image, 0, 0.35f).OnComplete([weak] {
      if (engine::GameObject* b = weak.Get()) b->SetActive(false);
    });
  }
}

namespace {
VANTU_COMPONENT(GradeEffect, "GradeEffect", [](engine::GameObject& o, engine::PrefabFields& f) -> engine::Component* {
  auto* c = o.AddComponent<GradeEffect>();
  f.Read("pars", c->parsPath);
  for (std::size_t i = 0; i < kGradeNames.size(); ++i) {
    f.ReadSprite(std::string("white_") + kGradeNames[i], c->WhileImg[i]);
    f.ReadSprite(std::string("yellow_") + kGradeNames[i], c->YellowImg[i]);
  }
  return c;
});
}  // namespace

}  // namespace game

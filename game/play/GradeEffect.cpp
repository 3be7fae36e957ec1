/*
 * Runs a short pop-up and an optional spark burst. Awake fills in the references and pictures that
 * the prefab left unset. Each activation then restarts the picture at full opacity, and a sequence
 * holds it, fades it and deactivates the object. Burst is started separately by a caller and
 * switches the burst object off when the sparks have faded. Both completion callbacks hold weak
 * references, so they do nothing once their object is gone.
 */
#include "game/play/GradeEffect.h"

#include <cmath>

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
  // The burst stays hidden until Burst() activates it.
  if (engine::GameObject* burst = pars.Get()) burst->SetActive(false);
}

void GradeEffect::OnEnable() {
  engine::Image* image = blackScreen.Get();
  if (!image) return;
  // The object may be activated again while earlier tweens still run; left alive, they would go on
  // writing the same colour and scale as the new ones.
  engine::Tween::KillTweensOf(image);
  engine::Tween::KillTweensOf(transform());
  image->color = engine::Color::White();
  // A small pop in size while the picture holds, then the fade.
  transform()->localScale = {1.15f, 1.15f, 1};
  engine::TweenLocalScale(transform(), 1.0f, kHoldSeconds).SetEase(engine::Ease::OutBack);
  const engine::Weak<engine::GameObject> self(gameObject());
  // The alpha is already 1, so the first tween only fills the hold of 0.2 s; the fade then ends
  // 0.5 s after activation.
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
  // Each child spark flies out from the picture's centre along its own direction and fades.
  engine::Transform* root = burst->transform();
  const int count = root->childCount();
  for (int i = 0; i < count; ++i) {
    engine::Transform* spark = root->GetChild(i);
    auto* image = spark->gameObject()->GetComponent<engine::Image>();
    if (!image) continue;
    engine::Tween::KillTweensOf(spark);
    engine::Tween::KillTweensOf(image);
    // Directions are spaced evenly, starting at 15 degrees: six children fly at 15, 75, 135
    // degrees and so on. The reach differs by axis, so the ends lie on an ellipse; the first lands
    // near (319, 39).
    const float angle = (360.0f * static_cast<float>(i) / static_cast<float>(count) + 15) * engine::kDegToRad;
    spark->localPosition = {0, 0, 0};
    spark->localScale = {0.4f, 0.4f, 1};
    image->color.a = 1;
    engine::TweenLocalPosition(spark, {kSparkReach.x * std::cos(angle), kSparkReach.y * std::sin(angle), 0}, kSparkSeconds)
        .SetEase(engine::Ease::OutCubic);
    engine::TweenLocalScale(spark, 0.9f, kSparkSeconds).SetEase(engine::Ease::OutQuad);
    engine::Tween fade = engine::TweenAlpha(image, 0, kSparkSeconds).SetEase(engine::Ease::InQuad);
    // The fades have equal length, so one callback stands for the whole burst. It hangs on the
    // last child, which must therefore have an Image.
    if (i == count - 1)
      fade.OnComplete([weak = engine::Weak<engine::GameObject>(burst)] {
        if (engine::GameObject* b = weak.Get()) b->SetActive(false);
      });
  }
}

engine::Component* GradeEffect::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* c = object.AddComponent<GradeEffect>();
  if (!c) return nullptr;
  fields.Read("pars", c->parsPath);
  for (std::size_t i = 0; i < kGradeNames.size(); ++i) {
    fields.ReadSprite(std::string("white_") + kGradeNames[i], c->WhileImg[i]);
    fields.ReadSprite(std::string("yellow_") + kGradeNames[i], c->YellowImg[i]);
  }
  return c;
}

}  // namespace game

/*
 * Flies a prop again and again, with t as the gate between flights. Update calls Fly only while t
 * is 1; Fly sets it to 0, picks random end points and starts a tween whose completion sets it back
 * to 1 through Landed. The scene events work the same gate from outside: one opens it, the other
 * stops the flight and closes it.
 */
#include "game/stage/BgMove.h"

#include <cmath>

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/core/EventManager.h"

namespace game {

namespace {

using FloatBus = EventManager<GameSceneEvent, float>;
using engine::Random;

float Length(engine::Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Length(engine::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Seconds of a flight over `distance` at `unitsPerSecond`.
float SpeedBased(float distance, float unitsPerSecond) { return unitsPerSecond > 0 ? distance / unitsPerSecond : 0; }

constexpr engine::Vec3 kPutAway{0, -20, 0};

}  // namespace

engine::Component* BgMove::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* move = object.AddComponent<BgMove>();
  if (!move) return nullptr;
  fields.Read("speed", move->speed);
  fields.Read("t", move->t);
  fields.Read("Songid", move->Songid);
  fields.Read("obj", move->objPath_);
  return move;
}

void BgMove::Awake() {
  // A path that leads nowhere leaves obj empty, and Prop then falls back to this object.
  if (!objPath_.empty())
    if (engine::Transform* found = transform()->Find(objPath_)) obj = found->gameObject();
  FloatBus::AddListener(GameSceneEvent::SceneUIMaskStart, this, [this](engine::Component*, const float&) { t = 1; });
  FloatBus::AddListener(GameSceneEvent::SceneUIMaskCloss, this,
                        [this](engine::Component*, const float&) { PutAway(); });
}

engine::GameObject* BgMove::Prop() const {
  engine::GameObject* prop = obj.Get();
  return prop ? prop : gameObject();
}

void BgMove::Update() {
  // An exact test is enough because the code here assigns t only 0 or 1; another value read from
  // the prefab keeps the prop waiting for the start event.
  if (t == 1) Fly();
}

void BgMove::Fly() {
  engine::GameObject* prop = Prop();
  engine::Transform* own = transform();
  engine::Transform* flown = prop->transform();
  const auto land = [this] { Landed(); };
  if (Songid == kRisingProps) {
    t = 0;
    own->localPosition = {Random::Range(-4.0f, 5.0f), -10, 0};
    flown->localScale = engine::Vec3{1, 1, 1} * Random::Range(1.0f, 3.0f);
    engine::TweenLocalScale(flown, Random::Range(0.2f, 1.0f), 3);
    startPosition = flown->localPosition;
    endPosition = {Random::Range(-4.0f, 5.0f), 7, 0};
    // The duration follows from the distance, so long flights do not look faster: straight up from
    // -10 to 7 is 17 units, which at 5 units a second takes 3.4 s.
    engine::TweenLocalPosition(flown, endPosition, SpeedBased(Length(endPosition - startPosition), Random::Range(3.0f, 6.0f)))
        .OnComplete(land);
  } else if (Songid == kFloatingLights && prop->GetComponent<engine::Image>()) {
    auto* rect = prop->GetComponent<engine::RectTransform>();
    // Returns with t still 1, so the next frame tries again.
    if (!rect) return;
    t = 0;
    const engine::Vec2 from{static_cast<float>(Random::Range(-450, 451)), static_cast<float>(Random::Range(-700, -499))};
    rect->SetAnchoredPosition(from);
    flown->localScale = engine::Vec3{1, 1, 1} * Random::Range(3.0f, 8.0f);
    engine::TweenLocalScale(flown, Random::Range(1.0f, 2.0f), 3);
    engine::TweenAlpha(prop->GetComponent<engine::Image>(), 0.5f, 1).SetLoops(-1, engine::LoopType::Yoyo);
    const engine::Vec2 to{static_cast<float>(Random::Range(-450, 451)), static_cast<float>(Random::Range(-100, 101))};
    // The flight is tweened in anchored coordinates; these two fields only keep a record of it,
    // with z at 0.
    startPosition = {from.x, from.y, 0};
    endPosition = {to.x, to.y, 0};
    engine::TweenAnchoredPosition(rect, to, SpeedBased(Length(to - from), Random::Range(10.0f, 40.0f))).OnComplete(land);
  } else if (Songid == kFloatingLights) {
    // Reached only by props without an Image, because the branch above has already taken those
    // with one. The duration is drawn directly here, so the speed varies with the distance.
    t = 0;
    if (auto* sprite = prop->GetComponent<engine::SpriteRenderer>()) sprite->sortingOrder = Random::Range(0, 4);
    startPosition = {Random::Range(-9.0f, 2.0f), Random::Range(15.0f, 20.0f), 0};
    endPosition = {Random::Range(-9.0f, 2.0f), Random::Range(-16.0f, -13.0f), 0};
    flown->localPosition = startPosition;
    engine::TweenLocalPosition(flown, endPosition, Random::Range(5.0f, 10.0f)).OnComplete(land);
  } else if (Songid == kFallingProps) {
    t = 0;
    startPosition = {Random::Range(-3.7f, 3.7f), Random::Range(4.5f, 6.0f), 0};
    // The subtraction puts the end height between -16 and -10, well under the lowest start of 4.5.
    endPosition = {Random::Range(-3.7f, 3.7f), Random::Range(-6.0f, 0.0f) - 10, 0};
    flown->localPosition = startPosition;
    engine::TweenLocalPosition(flown, endPosition, Random::Range(5.0f, 10.0f)).OnComplete(land);
  }
}

// The flight has to be killed before the prop is moved, or the running tween would pull it back
// onto its path. With t at 0, no new flight begins until SceneUIMaskStart.
void BgMove::PutAway() {
  engine::GameObject* prop = Prop();
  engine::Tween::KillTweensOf(prop->transform());
  // UI flights are tweened on the RectTransform rather than the Transform, so they need a kill of
  // their own.
  if (auto* rect = prop->GetComponent<engine::RectTransform>()) engine::Tween::KillTweensOf(rect);
  prop->transform()->localPosition = kPutAway;
  t = 0;
}

}  // namespace game

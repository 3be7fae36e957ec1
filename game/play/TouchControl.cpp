/*
 * Adds to the shared sight control what only the left one does: it publishes itself as Instance,
 * and on Tuo it stops the tweens of both sights and hides both hands.
 */
#include "game/play/TouchControl.h"

#include "engine/assets/PrefabFields.h"
#include "engine/tween/Tween.h"
#include "game/core/EventManager.h"
#include "game/play/TouchControl_1.h"

namespace game {

namespace {
// A tween may target either the transform or the rectangle, so both are cleared.
void StopSightTweens(SightControl* control) {
  if (!control) return;
  if (engine::RectTransform* sight = control->SightObj.Get()) {
    engine::Tween::KillTweensOf(sight->transform());
    engine::Tween::KillTweensOf(sight);
  }
}
}  // namespace

void TouchControl::Awake() {
  SightControl::Awake();
  EventManager<GameEvent>::AddListener(GameEvent::Tuo, engine::Weak<engine::Component>(this), [this](engine::Component*) {
    // The right control may start after this one, leaving touch1 empty until it is looked up again
    // here.
    if (!touch1) touch1 = TouchControl_1::Instance;
    StopSightTweens(this);
    StopSightTweens(touch1.Get());
    if (engine::GameObject* hand = Hand.Get()) hand->SetActive(false);
    if (TouchControl_1* right = touch1.Get())
      if (engine::GameObject* hand = right->Hand.Get()) hand->SetActive(false);
  });
}

void TouchControl::Start() {
  Instance = this;
  touch1 = TouchControl_1::Instance;
  SightControl::Start();
}

void TouchControl::OnBeginDrag(const engine::PointerEvent& event) {
  // Set even when the base ignores this finger because another one is already dragging.
  IsTouch = true;
  SightControl::OnBeginDrag(event);
}

// The base calls this from both Start and ResetSight, before it places the zone, so no tween is
// left pulling the sight away.
void TouchControl::OnSightReset() {
  IsTouch = false;
  StopSightTweens(this);
}

void TouchControl::ResetClassState() { TouchControl::Instance = {}; }

engine::Component* TouchControl::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* c = object.AddComponent<TouchControl>();
  if (!c) return nullptr;
  c->ReadPrefabFields(fields);
  return c;
}

}  // namespace game

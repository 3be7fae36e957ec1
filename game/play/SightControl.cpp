/*
 * Moves an aim sight sideways under one finger and keeps a judgement zone in the game world
 * beneath it. Awake finds the objects and Start records the sight's starting place, which
 * ResetSight returns to. During a drag, TouchPoint carries the finger's last x from event to
 * event, and DragStep turns each difference into the sight's new x. Between drags, initPos carries
 * that x, so the next drag resumes where the last one ended. PlaceZone runs every frame and again
 * after each move.
 */
#include "game/play/SightControl.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/tween/Tween.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/play/CameraSetting.h"

namespace game {

// The range test uses the plain move, before the gain. With range -285 to -130 and gain 1.8, x
// -200 and delta -10 test -190, which is inside, and return -182. From x -135 the same delta tests
// -125, past the maximum, and returns -130.
float SightControl::DragStep(float x, float delta, SightRange r, float gain) {
  const float unscaled = x - delta;
  if (unscaled > r.maximum || unscaled < r.minimum) return delta < 0 ? r.maximum : r.minimum;
  return x - gain * delta;
}

float SightControl::GainFor(float sensitivity) {
  // The default's ratio is one exactly (the same float over itself), so its gain is kGain's bits.
  return kGain * ((sensitivity + 1) / (kDefaultSensitivity + 1));
}

float SightControl::Gain() { return GainFor(SaveData::Instance().Sensitivity); }

namespace {
engine::Camera* CameraAt(const std::string& path) {
  engine::GameObject* object = path.empty() ? nullptr : engine::GameObject::Find(path);
  return object ? object->GetComponent<engine::Camera>() : nullptr;
}
}  // namespace

void SightControl::Awake() {
  Self = gameObject()->GetComponent<engine::RectTransform>();
  Canvas = Self ? Self->parentRect() : nullptr;
  // The sight is a sibling of this control, so it is searched for from the parent and not among
  // the control's own children.
  if (Canvas && !sightPath.empty())
    if (engine::Transform* sight = Canvas->transform()->Find(sightPath))
      SightObj = sight->gameObject()->GetComponent<engine::RectTransform>();
  if (!SightObj) engine::Log::Warning(gameObject()->name() + ": no sight at \"" + sightPath + "\" beside it");
  if (!zonePath.empty()) BoxColliderObj = engine::GameObject::Find(zonePath);
  if (!handPath.empty()) Hand = engine::GameObject::Find(handPath);

  const engine::Weak<engine::Component> self(this);
  // Revive only ends the drag and leaves the sight where it is, while OverGame also sends it back
  // to its start.
  EventManager<GameSceneEvent>::AddListener(GameSceneEvent::Revive, self, [this](engine::Component*) { EndTouch(); });
  EventManager<GameSceneEvent, GameDataUI*>::AddListener(GameSceneEvent::OverGame, self,
                                                         [this](engine::Component*, GameDataUI* const&) { ResetSight(); });
}

void SightControl::Start() {
  UICamera = CameraAt(uiCameraPath);
  GameCamera = CameraAt(gameCameraPath);
  if (Self) {
    const engine::Rect area = Self->rect();
    // The new height and the zone's new size both build on the current values, so running Start
    // twice would apply them twice.
    Self->SetSize({kAreaWidth, area.height + kAreaExtraHeight});
  }
  if (engine::GameObject* zone = BoxColliderObj.Get())
    if (auto* box = zone->GetComponent<engine::BoxCollider2D>()) box->size *= CameraSetting::CameraMult * kZoneScale;
  if (engine::RectTransform* sight = SightObj.Get()) {
    initObjSightpos = sight->transform()->position();
    initUISightpos = sight->anchoredPosition();
    initPos = {initUISightpos.x, 0};
  }
  OnSightReset();
  PlaceZone();
}

void SightControl::Update() { PlaceZone(); }

// With the sight, zone or camera gone, the zone keeps its last position.
void SightControl::PlaceZone() {
  engine::RectTransform* sight = SightObj.Get();
  engine::GameObject* zone = BoxColliderObj.Get();
  engine::Camera* camera = GameCamera.Get();
  if (!sight || !zone || !camera) return;
  const engine::Vec2 screen = sight->LocalToScreenPoint({0, 0});
  const float depth = -camera->transform()->position().z;  // the plane z = 0 seen from the camera
  const engine::Vec3 world = camera->ScreenToWorldPoint({screen.x, screen.y, depth});
  zone->transform()->SetPosition({world.x, world.y, 0});
}

bool SightControl::FingerX(engine::Vec2 screen, float& x) const {
  engine::Vec2 local;
  if (!Canvas || !Canvas->ScreenPointToLocalPoint(screen, local)) return false;
  x = local.x;
  return true;
}

void SightControl::OnBeginDrag(const engine::PointerEvent& event) {
  if (isTouching) return;  // a second finger on the same area does not take the sight over
  float x = 0;
  if (!FingerX(event.position, x)) return;
  // Undoes whatever moved the sight since the last drag ended, so the drag starts from a known x.
  if (engine::RectTransform* sight = SightObj.Get()) sight->SetAnchoredPosition(initPos);
  TouchPoint = x;
  dragPointer_ = event.pointerId;
  isTouching = true;
}

void SightControl::OnDrag(const engine::PointerEvent& event) {
  if (!isTouching || event.pointerId != dragPointer_) return;
  engine::RectTransform* sight = SightObj.Get();
  float a = 0;
  if (!sight || !FingerX(event.position, a)) return;
  const float delta = TouchPoint - a;
  // Each event measures from the one before: a finger going from 40 to 50 gives delta -10, not its
  // distance from the press.
  TouchPoint = a;
  engine::Transform* t = sight->transform();
  t->localPosition = {DragStep(t->localPosition.x, delta, range, Gain()), t->localPosition.y, 0};
  PlaceZone();
}

void SightControl::OnEndDrag(const engine::PointerEvent& event) {
  if (!isTouching || event.pointerId != dragPointer_) return;
  EndTouch();
}

// Revive calls this with the finger possibly still down. Clearing isTouching makes the rest of
// that finger's drag events do nothing until a new drag begins.
void SightControl::EndTouch() {
  PlaceZone();
  TouchPoint = 0;
  if (engine::RectTransform* sight = SightObj.Get()) {
    initPos = {sight->anchoredPosition().x, 0};
    oldPos = sight->transform()->position();
  }
  isTouching = false;
}

void SightControl::ResetSight() {
  // The anchored position alone: the start's world position is stale once the window was resized.
  if (engine::RectTransform* sight = SightObj.Get()) sight->SetAnchoredPosition(initUISightpos);
  // Without this the next drag would begin where the last one ended instead of at the start
  // position.
  initPos = {initUISightpos.x, 0};
  TouchPoint = 0;
  isTouching = false;
  OnSightReset();
  PlaceZone();
}

void SightControl::ReadPrefabFields(engine::PrefabFields& f) {
  f.Read("sight", sightPath);
  f.Read("zone", zonePath);
  f.Read("hand", handPath);
  f.Read("uiCamera", uiCameraPath);
  f.Read("gameCamera", gameCameraPath);
}

void SightControl::OnPointerUp(const engine::PointerEvent&) {
  if (ClosePausePanel) ClosePausePanel();
}

void SightControl::ResetClassState() { SightControl::ClosePausePanel = nullptr; }

}  // namespace game

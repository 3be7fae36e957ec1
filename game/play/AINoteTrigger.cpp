/*
 * Makes the left sight follow incoming notes by itself. A note's world position goes through the
 * game camera to a screen point, then into the local space of the sight's parent, where the slide
 * is made.
 */
#include "game/play/AINoteTrigger.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/RectTransform.h"
#include "game/play/NoteObj.h"
#include "game/play/NoteTrigger.h"
#include "game/play/TouchControl.h"

namespace game {

void AINoteTrigger::OnTriggerEnter2D(engine::Collider2D* other) {
  const NoteObj* note = NoteTrigger::NoteOf(other);
  // The name test lets one part of a note steer, so its other colliders cause no further slides.
  if (!note || !note->Note_Who || other->gameObject()->name() != "Head") return;
  TouchControl* control = TouchControl::Instance.Get();
  if (!control) return;
  engine::RectTransform* sight = control->SightObj.Get();
  const engine::Camera* camera = control->GameCamera.Get();
  const engine::RectTransform* strip = sight ? sight->parentRect() : nullptr;
  if (!sight || !camera || !strip) return;
  const engine::Vec3 screen = camera->WorldToScreenPoint(note->transform()->position());
  engine::Vec2 local;
  // If the point cannot be converted, the sight stays where it is.
  if (!strip->ScreenPointToLocalPoint({screen.x, screen.y}, local)) return;
  engine::TweenLocalPositionX(sight->transform(), local.x, kSlideSeconds);
}

}  // namespace game

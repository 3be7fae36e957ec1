#include "game/play/SightDrag.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/play/SightControl.h"
#include "game/play/TouchControl.h"
#include "game/play/TouchControl_1.h"

namespace game {
namespace {

// Finger ids of the injected drags, one per sight, clear of the first fingers a person puts down.
constexpr int kDragFinger[2] = {8, 9};

SightControl* ControlOf(SightSide side) {
  if (side == SightSide::Left) return TouchControl::Instance.Get();
  return TouchControl_1::Instance.Get();
}

}  // namespace

void InjectSightDrag(SightSide side, float x) {
  SightControl* control = ControlOf(side);
  if (!control || !control->Self || !control->Canvas) return;
  engine::RectTransform* area = control->Self.Get();
  engine::RectTransform* strip = control->Canvas.Get();
  // Screen pixels per unit of the strip the finger is measured in.
  const float perUnit = (strip->LocalToScreenPoint({100, 0}).x - strip->LocalToScreenPoint({0, 0}).x) / 100;
  if (perUnit == 0) return;
  // One drag step of d units moves the sight by the gain × d while its unscaled step stays in
  // range; a target past an end snaps there.
  const float from = control->initPos.x;
  const float target = std::clamp(x, control->range.minimum, control->range.maximum);
  float move = (target - from) / SightControl::Gain();
  if (x != target) move += (x > target ? 1.0f : -1.0f) * (control->range.maximum - control->range.minimum);
  const engine::Vec2 press = area->screenCenter();
  const int finger = kDragFinger[side == SightSide::Left ? 0 : 1];
  const float threshold = engine::EventSystem::dragThreshold() + 1;
  engine::Input::InjectPointerDown(finger, press);
  if (std::abs(move * perUnit) < threshold) {
    // A step too short to begin a drag: go past the threshold toward the far end of the range and
    // come back, which nets the same move.
    const float middle = 0.5f * (control->range.minimum + control->range.maximum);
    const float away = (from < middle ? 1.0f : -1.0f) * threshold / perUnit;
    engine::Input::InjectPointerMove(finger, {press.x + (move + away) * perUnit, press.y});
  }
  const engine::Vec2 release{press.x + move * perUnit, press.y};
  engine::Input::InjectPointerMove(finger, release);
  engine::Input::InjectPointerUp(finger, release);
}

}  // namespace game

#pragma once
// What an input script's line does to the game, the same for `vantu` and `vantu play`, and where
// a script's canvas point is on the screen.
#include <string_view>

#include "engine/core/Math.h"
#include "game/runner/InputScript.h"

namespace game {

/// A point of the 1080-wide layout, origin at the centre of the screen, y up. Held in full: at the
/// default screen size a screen point goes there and back exactly.
struct CanvasPoint {
  double x = 0, y = 0;
};

/// Screen pixels of a canvas point, and back.
engine::Vec2 CanvasToScreen(CanvasPoint canvas);
CanvasPoint ScreenToCanvas(engine::Vec2 screen);

/// Performs `action` (input queued for the next frame, as from outside the game); a tap at nothing
/// or an unknown key is a warning naming `program`.
void PerformAction(const InputAction& action, std::string_view program);

/// While alive, injected input counts as from outside the game (what a recording keeps).
class OutsideInput {
 public:
  OutsideInput();
  ~OutsideInput();
  OutsideInput(const OutsideInput&) = delete;
  OutsideInput& operator=(const OutsideInput&) = delete;
};

}  // namespace game

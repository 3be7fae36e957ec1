#pragma once
// Fits a horizontal strip of the play screen (the sights' touch strip) to the screen's shape, so it
// stays on the judgement line: at start its anchored y becomes y / CameraMult +
// height × (1 − CameraMult) × 0.5.
#include "engine/core/Component.h"

namespace game {

class OnPlayTouchArea : public engine::Component {
 public:
  /// The anchored y a strip at `y` and `height` high moves to for a screen-fit factor `mult`.
  static float FittedY(float y, float height, float mult) { return y / mult + height * (1 - mult) * 0.5f; }

 protected:
  void Start() override;
};

}  // namespace game

#pragma once
// Fits a persistent camera to the screen shape: its orthographic size comes from the ratio of the
// content area (width / height, to two decimals), and it lives across scene loads.
#include "engine/core/Component.h"

namespace game {

class CameraAdjustSize : public engine::Component {
 public:
  /// The orthographic size for a content area of `width` × `height` pixels.
  static float SizeFor(int width, int height);

 protected:
  void Awake() override;
};

}  // namespace game

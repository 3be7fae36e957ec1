#pragma once
// The two screen-fit values that notes, sights and the stage use to scale positions and sizes to
// the screen, computed from the screen size and the camera this component sits on.
#include "engine/core/Component.h"

namespace game {

class CameraSetting : public engine::Component {
 public:
  /// (screen width / screen height) / 0.5625: 1 on a 1080 x 1920 screen.
  static inline float CameraMult = 1;
  /// Visible world width: (width / height) × 2 × the camera's orthographic size.
  static inline float CameraWidth = 0;

  /// CameraMult for a screen of `width` × `height` pixels.
  static float MultFor(int width, int height);
  /// CameraWidth for a screen of `width` × `height` pixels and an orthographic size.
  static float WidthFor(int width, int height, float orthographicSize);
  /// Recomputes both values from the current screen and this object's camera.
  void Compute();

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

 protected:
  void Awake() override;
};

}  // namespace game

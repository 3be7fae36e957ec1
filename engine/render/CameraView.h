#pragma once
// A camera fixed for one frame: how world points land on the screen. Screen points are pixels of
// the game's screen, origin top-left, y down; depth is the distance along the camera's view (+z).
#include "engine/core/Math.h"

namespace engine {

class Camera;

struct CameraView {
  Mat4 worldToCamera;
  Mat4 cameraToWorld;
  bool orthographic = true;
  float scale = 100;  ///< orthographic: pixels per world unit; perspective: focal length in pixels
  float centerX = 0, centerY = 0;
  float nearClip = 0.3f, farClip = 1000;

  /// The view of `camera` over the viewport (x, y, w, h) in screen pixels.
  static CameraView For(const Camera& camera, float x, float y, float w, float h);

  /// Screen point and depth of a world point; false when a perspective camera cannot see it
  /// (nearer than the near plane or beyond the far plane).
  bool Project(Vec3 world, Vec2& screen, float& depth) const;
  /// The world point under a screen point at `depth` along the view.
  Vec3 Unproject(Vec2 screen, float depth) const;
};

}  // namespace engine

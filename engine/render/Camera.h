#pragma once
// A camera: draws the drawables of its culling layers into its viewport, orthographic (half the
// view height in world units) or perspective (vertical field of view; an object's size on screen
// shrinks with its depth). Cameras draw in order of depth, lower first. It looks along its +z.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/CameraView.h"

namespace engine {

enum class CameraClear { SolidColor, DepthOnly, Nothing };

/// A fraction of the screen: x, y from the top-left corner, w, h of its size.
struct ViewportRect {
  float x = 0, y = 0, w = 1, h = 1;
};

class Camera : public Component {
 public:
  bool orthographic = true;
  /// Half the view height in world units (orthographic).
  float orthographicSize = 5;
  /// Vertical field of view in degrees (perspective).
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  /// Draw order among cameras: lower first.
  float depth = 0;
  /// Bits of the culling layers drawn (RenderLayer::Bit); all by default.
  std::uint32_t cullingMask = 0xFFFFFFFFu;
  CameraClear clearFlags = CameraClear::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  ViewportRect rect;

  /// Screen pixels (origin top-left) and depth along the view of a world point.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  /// The world point under screen point (x, y) at depth z along the view.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  /// The viewport in screen pixels for the current screen size.
  void PixelRect(float& x, float& y, float& w, float& h) const;
  /// This frame's view over the current screen.
  CameraView View() const;

  /// Order of creation, the tie-breaker among cameras of equal depth.
  std::uint64_t serial() const { return serial_; }

  Camera();
  Camera(const Camera& other);
  ~Camera() override;

 private:
  friend class Renderer;
  std::uint64_t serial_ = 0;
  int registryIndex_ = -1;
};

}  // namespace engine

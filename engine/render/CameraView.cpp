/*
 * Takes a camera's pose and lens settings into a fixed view, then maps points both ways with one
 * scale factor and the viewport's centre.
 */
#include "engine/render/CameraView.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace engine {

CameraView CameraView::For(const Camera& camera, float x, float y, float w, float h) {
  CameraView view;
  const Transform* t = camera.transform();
  // Built with unit scale, so scaling the camera's object does not resize the picture.
  view.cameraToWorld = Mat4::TRS(t->position(), t->eulerAngles(), Vec3{1, 1, 1});
  view.worldToCamera = view.cameraToWorld.Inverse();
  view.orthographic = camera.orthographic;
  if (camera.orthographic) {
    // A size of 5 in a viewport 720 high gives 720 / 10 = 72 pixels per unit.
    view.scale = camera.orthographicSize > 0 ? h / (2 * camera.orthographicSize) : 0;
  } else {
    // The clamp keeps the tangent above zero and the half angle below 90 degrees, where it would
    // blow up.
    const float half = Clamp(camera.fieldOfView, 0.01f, 179.0f) * 0.5f * kDegToRad;
    view.scale = (h * 0.5f) / std::tan(half);
  }
  view.centerX = x + w * 0.5f;
  view.centerY = y + h * 0.5f;
  view.nearClip = camera.nearClipPlane;
  view.farClip = camera.farClipPlane;
  return view;
}

bool CameraView::Project(Vec3 world, Vec2& screen, float& depth) const {
  const Vec3 p = worldToCamera.MultiplyPoint(world);
  depth = p.z;
  if (orthographic) {
    screen = {centerX + p.x * scale, centerY - p.y * scale};
    return true;
  }
  if (p.z < nearClip || p.z > farClip) return false;
  const float s = scale / p.z;
  screen = {centerX + p.x * s, centerY - p.y * s};
  return true;
}

Vec3 CameraView::Unproject(Vec2 screen, float depth) const {
  float s = scale;
  if (!orthographic) s = depth > 0 ? scale / depth : scale;
  // With a zero scale all points share the centre pixel, so the point on the view axis is returned
  // instead of dividing by zero.
  if (s == 0) return cameraToWorld.MultiplyPoint({0, 0, depth});
  const Vec3 p{(screen.x - centerX) / s, (centerY - screen.y) / s, depth};
  return cameraToWorld.MultiplyPoint(p);
}

}  // namespace engine

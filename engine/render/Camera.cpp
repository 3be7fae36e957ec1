/*
 * Keeps each camera registered with the renderer for its lifetime and converts between world and
 * screen points. Each conversion builds a new view from the current transform and screen size, so
 * nothing cached can go stale.
 */
#include "engine/render/Camera.h"

#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace engine {

Camera::Camera() { Renderer::Register(this); }

// serial_ and registryIndex_ are not copied: the copy is registered as a camera of its own.
Camera::Camera(const Camera& other)
    : Component(other),
      orthographic(other.orthographic),
      orthographicSize(other.orthographicSize),
      fieldOfView(other.fieldOfView),
      nearClipPlane(other.nearClipPlane),
      farClipPlane(other.farClipPlane),
      depth(other.depth),
      cullingMask(other.cullingMask),
      clearFlags(other.clearFlags),
      backgroundColor(other.backgroundColor),
      rect(other.rect) {
  Renderer::Register(this);
}

Camera::~Camera() { Renderer::Unregister(this); }

void Camera::PixelRect(float& x, float& y, float& w, float& h) const {
  const auto sw = static_cast<float>(Screen::width());
  const auto sh = static_cast<float>(Screen::height());
  // A rect.x of 0.5 on a screen 1280 wide gives x = 640.
  x = rect.x * sw;
  y = rect.y * sh;
  w = rect.w * sw;
  h = rect.h * sh;
}

CameraView Camera::View() const {
  float x = 0, y = 0, w = 0, h = 0;
  PixelRect(x, y, w, h);
  return CameraView::For(*this, x, y, w, h);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const CameraView view = View();
  const Vec3 p = view.worldToCamera.MultiplyPoint(world);
  float s = view.scale;
  if (!view.orthographic) {
    // Behind a perspective camera there is no screen point; the depth tells the caller so.
    if (p.z <= 0) return {view.centerX, view.centerY, p.z};
    // Size falls with depth: a scale of 600 at depth 3 gives 200 pixels per world unit. The near
    // and far planes are not tested here, unlike in CameraView::Project.
    s = view.scale / p.z;
  }
  return {view.centerX + p.x * s, view.centerY - p.y * s, p.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return View().Unproject({screen.x, screen.y}, screen.z); }

}  // namespace engine

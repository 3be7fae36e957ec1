/*
 * Gives graphics their way to the renderer and their cached RectTransform. A graphic turns local
 * corners into screen points with ToScreen and hands the quad to Submit, which drops it or
 * attaches the clip.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Vec2 CanvasDrawContext::ToScreen(Vec2 local) const {
  return Canvas::WorldToScreen(canvas, localToWorld.MultiplyPoint(local));
}

void CanvasDrawContext::Submit(ScreenQuad& quad) const {
  if (clipped) {
    // Bounds of the four corners, since a quad may be rotated. With a clip from x 100 to 150, a
    // quad starting at 150 is dropped and one starting at 140 is queued with the clip.
    float x0 = quad.corners[0].x, x1 = x0, y0 = quad.corners[0].y, y1 = y0;
    for (const Vec2& c : quad.corners) {
      x0 = std::min(x0, c.x);
      x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y);
      y1 = std::max(y1, c.y);
    }
    const auto cx0 = static_cast<float>(clip.x), cy0 = static_cast<float>(clip.y);
    if (clip.w <= 0 || clip.h <= 0 || x1 <= cx0 || y1 <= cy0 || x0 >= cx0 + static_cast<float>(clip.w) ||
        y0 >= cy0 + static_cast<float>(clip.h))
      return;
    quad.clipped = true;
    quad.clip = clip;
  }
  Renderer::SubmitScreenQuad(quad);
}

RectTransform* Graphic::rectTransform() const {
  if (RectTransform* cached = rect_.Get()) return cached;
  RectTransform* found = gameObject()->GetComponent<RectTransform>();
  // A null result doesn't stick, so a RectTransform added later is still found.
  rect_ = found;
  return found;
}

void Graphic::Awake() {
  if (rectTransform() == nullptr) rect_ = gameObject()->AddComponent<RectTransform>();
}

}  // namespace engine

/*
 * Works out the pixel boxes that masks clip and hit-test with. ScreenBox projects a rect to the
 * screen, Intersect combines two boxes, and Contains tests a point against one.
 */
#include "engine/ui/RectMask.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

PixelBox RectMask::ScreenBox(const Canvas* canvas, const Mat4& localToWorld) const {
  const RectTransform* rect = gameObject()->GetComponent<RectTransform>();
  if (rect == nullptr) return {};
  const Rect r = rect->rect();
  const Vec2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  // A rotated rect gives the box around its corners, not its exact outline. The first corner seeds
  // the bounds, because starting from 0 would pull the screen's origin into them.
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = Canvas::WorldToScreen(canvas, localToWorld.MultiplyPoint(local[i]));
    x0 = i == 0 ? p.x : std::min(x0, p.x);
    x1 = i == 0 ? p.x : std::max(x1, p.x);
    y0 = i == 0 ? p.y : std::min(y0, p.y);
    y1 = i == 0 ? p.y : std::max(y1, p.y);
  }
  // Whole pixels whose centres lie inside the rectangle.
  const int left = static_cast<int>(std::lround(x0)), top = static_cast<int>(std::lround(y0));
  // Edges at 10.4 and 20.6 round to 10 and 21: 11 pixels, with centres from 10.5 to 20.5.
  const int right = static_cast<int>(std::lround(x1)), bottom = static_cast<int>(std::lround(y1));
  return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

PixelBox RectMask::Intersect(const PixelBox& a, const PixelBox& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Boxes that only touch count as not meeting. {0, 0, 100, 100} and {60, 20, 100, 50} give {60,
  // 20, 40, 50}.
  if (x1 <= x0 || y1 <= y0) return {a.x, a.y, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectMask::Contains(const PixelBox& box, Vec2 screen) {
  // Both ends count, so a box at x 10 with width 20 takes points from 10 to 30.
  return screen.x >= static_cast<float>(box.x) && screen.x <= static_cast<float>(box.x + box.w) &&
         screen.y >= static_cast<float>(box.y) && screen.y <= static_cast<float>(box.y + box.h);
}

}  // namespace engine

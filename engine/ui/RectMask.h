#pragma once
// Clips what its children draw to its own rectangle (on screen, the bounds of its corners), and lets
// pointers hit its children only inside it. Masks nest: a child of two masks shows where both do.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTarget.h"

namespace engine {

class Canvas;

class RectMask : public Component {
 public:
  /// The screen box (pixels, y down) of this object's rect for an object with the matrix
  /// `localToWorld` seen through `canvas`; an empty box without a RectTransform.
  PixelBox ScreenBox(const Canvas* canvas, const Mat4& localToWorld) const;

  /// The overlap of two boxes (empty, at a's corner, when they do not meet).
  static PixelBox Intersect(const PixelBox& a, const PixelBox& b);
  static bool Contains(const PixelBox& box, Vec2 screen);
};

}  // namespace engine
